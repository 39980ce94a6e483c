// The map's region state store: a replicated image of each region's triggers, portals and timers
// (and, in save games, entities), kept while the region is out of the world.
#include <algorithm>
#include <climits>
#include <cstring>

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"

int gcMap::GetRegionIndex(const cGUID& guid) const {
    if (!guid.IsValid()) return -1;
    for (int i = 0; i < m_regions.GetSize(); ++i)
        if (m_regions[i] == guid) return i;
    return -1;
}

// Without branches on the offsets: which states lie beyond this one follows no pattern a predictor
// learns. Four running minimums keep the selects of neighbouring offsets apart.
int gcMap::NextStateOffset(int offset) const {
    const int32_t* offsets = m_stateOffsets.GetData();
    const int count = m_stateOffsets.GetSize();
    int next[4] = {m_nStateUsed, m_nStateUsed, m_nStateUsed, m_nStateUsed};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k)
            next[k] = std::min(next[k], offsets[i + k] > offset ? offsets[i + k] : INT_MAX);
    for (; i < count; ++i) next[0] = std::min(next[0], offsets[i] > offset ? offsets[i] : INT_MAX);
    return std::min(std::min(next[0], next[1]), std::min(next[2], next[3]));
}

int gcMap::GetRegionStateSize(int index) const {
    if (index < 0 || index >= m_stateOffsets.GetSize() || m_stateOffsets[index] < 0) return -1;
    return NextStateOffset(m_stateOffsets[index]) - m_stateOffsets[index];
}

void gcMap::ResetRegionStates() {
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i) m_stateOffsets[i] = -1;
    m_nStateUsed = 0;
}

// The states after from move by delta bytes, and their offsets with them.
void gcMap::MoveStates(int from, int delta) {
    if (delta == 0) return;
    uint8_t* bytes = m_stateBuffer.GetData();
    std::memmove(bytes + from + delta, bytes + from, static_cast<size_t>(m_nStateUsed - from));
    // Every offset is stored, moved or not: a select in place of a mispredicted jump.
    int32_t* offsets = m_stateOffsets.GetData();
    const int count = m_stateOffsets.GetSize();
    for (int i = 0; i < count; ++i) offsets[i] += offsets[i] >= from ? delta : 0;
}

void gcMap::ClearRegionState(const cGUID& guid) {
    const int index = GetRegionIndex(guid);
    const int size = GetRegionStateSize(index);
    if (size < 0) return;
    const int offset = m_stateOffsets[index];
    m_stateOffsets[index] = -1;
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

bool gcMap::CaptureRegionState(gcRegionBase* region) {
    const gcGameSettings* settings = gcGame::GetSettings();
    if (!region || !region->IsAddedWorld() || (gcNetGame::IsNetGame() && !gcNetGame::IsServer()) ||
        !IsStarted() || (settings && settings->IsRestoringGame()))
        return true;
    const int index = GetRegionIndex(region->GetGUID());
    if (index < 0) return false;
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
    if (offset < 0) return true;
    cBitStreamReader stream(m_stateBuffer.GetData() + offset, m_stateBuffer.GetSize() - offset);
    gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
    replication.SetInStream(&stream);
    region->ReplicateLate(replication);
    return true;
}

void gcMap::CaptureAllRegionStates() {
    for (gcRegion* region : m_pLoadedRegions)
        if (region) CaptureRegionState(region);
}

void gcMap::RestoreAllRegionStates() {
    for (gcRegion* region : m_pLoadedRegions)
        if (region) RestoreRegionState(region);
}
