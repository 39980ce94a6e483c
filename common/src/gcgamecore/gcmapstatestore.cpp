// The map's region state store: a replicated image of each region's triggers, portals and timers
// (and, in save games, entities), kept while the region is out of the world.
#include <cstring>

#include "ccore/clog.h"
#include "gcgamecore/gcgame.h"
#include "gcgamecore/gcgamesettings.h"
#include "gcgamecore/gcmap.h"
#include "gcgamecore/gcnetgame.h"
#include "gcgamecore/gcregion.h"
#include "gcgamecore/gcreplication.h"

// An invalid GUID is turned away first, so it cannot match an entry of the list that is invalid as
// well.
int gcMap::GetRegionIndex(const cGUID& guid) const {
    if (!guid.IsValid()) return -1;
    for (int i = 0; i < m_regions.GetSize(); ++i)
        if (m_regions[i] == guid) return i;
    return -1;
}

// Finds where the state at offset ends: at the nearest higher offset, or at m_nStateUsed for the
// last one. Sizes are not stored, so the states must lie without gaps. With offsets 100, -1, 0 and
// 160 bytes used, the state at 0 ends at 100 and the one at 100 ends at 160.
int gcMap::NextStateOffset(int offset) const {
    int next = m_nStateUsed;
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
        if (m_stateOffsets[i] > offset && m_stateOffsets[i] < next) next = m_stateOffsets[i];
    return next;
}

int gcMap::GetRegionStateSize(int index) const {
    if (index < 0 || index >= m_stateOffsets.GetSize() || m_stateOffsets[index] < 0) return -1;
    return NextStateOffset(m_stateOffsets[index]) - m_stateOffsets[index];
}

// An offset of -1 means that no state is stored; the buffer's bytes can stay, as nothing refers to
// them.
void gcMap::ResetRegionStates() {
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i) m_stateOffsets[i] = -1;
    m_nStateUsed = 0;
}

// The states after from move by delta bytes, and their offsets with them.
void gcMap::MoveStates(int from, int delta) {
    if (delta == 0) return;
    uint8_t* bytes = m_stateBuffer.GetData();
    // Source and target may overlap, hence memmove. m_nStateUsed must still hold the total from
    // before the move, so callers change it afterwards.
    std::memmove(bytes + from + delta, bytes + from, static_cast<size_t>(m_nStateUsed - from));
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
        if (m_stateOffsets[i] >= from) m_stateOffsets[i] += delta;
}

void gcMap::ClearRegionState(const cGUID& guid) {
    const int index = GetRegionIndex(guid);
    // An unknown region and one without a state both give -1 here. The size must be read before
    // the offset is dropped, as it is worked out from it.
    const int size = GetRegionStateSize(index);
    if (size < 0) return;
    const int offset = m_stateOffsets[index];
    m_stateOffsets[index] = -1;
    // Clearing 100 bytes at 0 with another 60 behind them moves those 60 down, turns their offset
    // from 100 to 0 and leaves 60 used. The last state has nothing behind it to move.
    if (offset + size < m_nStateUsed) MoveStates(offset + size, -size);
    m_nStateUsed -= size;
}

void gcMap::ClearRegionSetState(int group, int set) {
    if (const gcRegionSetGroup* g = GetRegionSetGroup(group)) g->ClearState(set);
}

// A state is never allowed to fill the buffer to its last byte.
bool gcMap::FitsStore(int used, const char* name) const {
    const int capacity = m_stateBuffer.GetSize();
    if (used < capacity) return true;
    cLogError("Region State buffer full. Unable to save region [%s]. (Total Used %5.2f%%)", name,
              capacity > 0 ? static_cast<double>(used) * 100.0 / capacity : 100.0);
    return false;
}

// Returns true also when there is nothing to capture: no region or one out of the world, a network
// client, a map not started, or a game being restored. False means that the region is unknown or
// its state did not fit.
bool gcMap::CaptureRegionState(gcRegionBase* region) {
    const gcGameSettings* settings = gcGame::GetSettings();
    if (!region || !region->IsAddedWorld() || (gcNetGame::IsNetGame() && !gcNetGame::IsServer()) ||
        !IsStarted() || (settings && settings->IsRestoringGame()))
        return true;
    const int index = GetRegionIndex(region->GetGUID());
    if (index < 0) return false;
    // The state goes to the scratch first, so an overflow leaves the stored one intact. The
    // scratch is static and shared by all calls, so captures must not overlap.
    static uint8_t s_aScratch[REGION_STATE_SCRATCH];
    cBitStreamWriter stream(s_aScratch, REGION_STATE_SCRATCH);
    gcReplication replication(gcReplication::RVOP_MEMCARD_WRITE);
    replication.SetOutStream(&stream);
    region->ReplicateLate(replication);
    if (stream.IsOverflow()) {
        cLogError("Region State buffer full. Unable to save region [%s].", region->GetName());
        return false;
    }
    const int size = stream.GetNumBytes();
    int offset = m_stateOffsets[index];
    if (offset < 0) {
        if (!FitsStore(m_nStateUsed + size, region->GetName())) return false;
        offset = m_stateOffsets[index] = m_nStateUsed;
        m_nStateUsed += size;
    } else {
        // Replaces a state in place, with the states behind it shifted by the difference. If 100
        // bytes at 0 become 120 and 60 bytes follow, the total goes from 160 to 180 and the
        // followers move up by 20. The fit is tested before anything moves, so a refusal keeps the
        // old state.
        const int old = GetRegionStateSize(index);
        const int used = m_nStateUsed + size - old;
        if (!FitsStore(offset + old < m_nStateUsed ? used : offset + size, region->GetName())) return false;
        if (offset + old < m_nStateUsed) MoveStates(offset + old, size - old);
        m_nStateUsed = offset + old < m_nStateUsed ? used : offset + size;
    }
    std::memcpy(m_stateBuffer.GetData() + offset, stream.GetBuffer(), static_cast<size_t>(size));
    // The writer keeps the scratch's old bits beyond its cursor: the stored state's last byte
    // takes only its own, so the same state always stores the same bytes.
    if (const int bits = stream.GetOffset() & 7)
        m_stateBuffer.GetData()[offset + size - 1] &= static_cast<uint8_t>((1u << bits) - 1);
    cLogInfo("Region [%s] captured [%i] bytes. (Total Used %5.2f%%)", region->GetName(), size,
             static_cast<double>(m_nStateUsed) * 100.0 / m_stateBuffer.GetSize());
    return true;
}

bool gcMap::RestoreRegionState(gcRegionBase* region) {
    const int index = region ? GetRegionIndex(region->GetGUID()) : -1;
    if (index < 0) return false;
    const int offset = m_stateOffsets[index];
    // A known region without a stored state is no failure; it just keeps what it has.
    if (offset < 0) return true;
    // The reader's span runs to the end of the buffer, not of the state: how much is read is up to
    // ReplicateLate.
    cBitStreamReader stream(m_stateBuffer.GetData() + offset, m_stateBuffer.GetSize() - offset);
    gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
    replication.SetInStream(&stream);
    region->ReplicateLate(replication);
    return true;
}

void gcMap::CaptureAllRegionStates() {
    // Results are dropped, so one region that does not fit does not stop the others.
    for (gcRegion* region : m_pLoadedRegions)
        if (region) CaptureRegionState(region);
}

void gcMap::RestoreAllRegionStates() {
    for (gcRegion* region : m_pLoadedRegions)
        if (region) RestoreRegionState(region);
}
