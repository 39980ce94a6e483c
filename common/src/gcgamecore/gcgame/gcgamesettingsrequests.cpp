// The settings' capture and restore runs: the latched requests carried out by the map update
// between two frames, and the restore that continues on the next map when a save game was
// captured on another one.
#include <cstring>

#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "eengine/ephysics/ephysics.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcsavegameheader.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventblocker.h"

namespace {

constexpr int SETTINGS_RELIABLE_CHANNEL = 2;

// The capture writes here first: a state that does not fit leaves the buffer as it was.
uint8_t s_aCaptureScratch[gcGameSettings::MAX_SAVE_BUFFER_SIZE];

// Positions must be current both in what a capture writes and in what a restore leaves behind.
void RefreshBroadphase() {
    if (ePhysics* physics = ePhysics::Get()) physics->GetBroadphase().Canonicalize();
}

void BroadcastRegions(const cGUID* regions, bool restore) {
    if (!gcNetGame::IsServer()) return;
    gcMsgLoadRegions message(regions, restore);
    gcNetGame::Broadcast(SETTINGS_RELIABLE_CHANNEL, message, 0);
    if (restore) gcNetGame::Flush();
}

gcSaveGameHeader MakeHeader(const gcMap& map, const gcGame& game) {
    gcSaveGameHeader header;
    const gcPlayer* player = gcPlayer::Get(0);
    header.m_nPlayTime = player ? player->GetPlayTime().GetTicks() : 0;
    header.m_mapGUID = map.GetGUID();
    header.m_loadingScreenGUID = game.GetNextLoadingScreen();
    map.GetLoadedRegionGUIDs(header.m_aLoadedRegions);
    map.GetRegionsToRestore(header.m_aRestoreRegions);
    return header;
}

}  // namespace

void gcGameSettings::ProcessRequests() {
    if (m_nRequests & REQUEST_SAVE)
        RunCapture();
    else if (m_nRequests & REQUEST_RESTORE)
        RunRestore();
}

void gcGameSettings::RestoreAtMapStart() {
    if (!(m_nRequests & REQUEST_RESTORE_MAP)) return;
    SaveGameRestore(m_nRequestedBuffer);
    // A refused restore must not make the next map think it is restoring too.
    if (!(m_nRequests & REQUEST_RESTORE)) m_nRequests &= ~REQUEST_RESTORE_MAP;
}

// -- Capture --------------------------------------------------------------------------------------

bool gcGameSettings::CanCaptureNow() const {
    const gcMap* map = gcMap::Get();
    if (!gcGame::Get() || !map) return false;
    if (!map->HasMapFlags(gcMap::MF_REGIONLOADING)) return true;
    const gcBackgroundLoader* loader = gcBackgroundLoader::Find();
    return !loader || loader->GetFrameCounter() > 1;
}

void gcGameSettings::RunCapture() {
    if (!CanCaptureNow()) return;
    const int i = m_nRequestedBuffer;
    // Either failure is reported once: the request ends with it.
    m_nRequests &= ~REQUEST_SAVE;
    if (i < 0 || i >= m_buffers.GetSize()) {
        Report("SaveGameCapture: Invalid save buffer index [%i].", i);
        return;
    }
    gcProfile* profile = GetCurrentProfile();
    if (!profile) {
        cREPORT("SaveGameCapture: No current profile set.");
        return;
    }
    gcGame& game = *gcGame::Get();
    if (!game.GetEvent(gcGame::EVENT_GAMECANSAVE).IsEmpty() &&
        game.RaiseEvent(gcGame::EVENT_GAMECANSAVE) == 0.0f) {
        cLogWarning("SaveGameCapture: Capture ignored. OnGameCanSave returned false");
        return;
    }
    RefreshBroadphase();
    const int size = m_buffers[i].GetSize();
    int used = 0;
    const int written = WriteState(*gcMap::Get(), game, *profile, s_aCaptureScratch, size, &used);
    const int touched = written < 0 ? -written : written;
    cLogInfo("SaveGameCapture: [%i] bytes ( %5.2f%% ) into buffer [%i].", touched,
             size > 0 ? 100.0 * touched / size : 0.0, i);
    if (written < 0) {
        Report("SaveGameCapture: Buffer [%i] full.  Unable to save current game state.", i);
        return;
    }
    // The buffer gets the state over zeros: the scratch's bytes past the used ones are not the
    // state's.
    uint8_t* data = m_buffers[i].GetData();
    std::memcpy(data, s_aCaptureScratch, static_cast<size_t>(used));
    std::memset(data + used, 0, static_cast<size_t>(size - used));
    m_validFlags[i] = 1;
    game.RaiseEvent(gcGame::EVENT_GAMESAVED);
}

int gcGameSettings::WriteState(gcMap& map, gcGame& game, const gcProfile& profile, uint8_t* out, int size,
                               int* used) {
    // Written as over a zeroed buffer, whatever out holds, so that two captures of one state are
    // alike: the writer zeroes what it uses just before it first uses it.
    cBitStreamWriter stream(out, size);
    stream.ClearAhead();
    gcReplication replication(gcReplication::RVOP_MEMCARD_WRITE);
    replication.SetOutStream(&stream);
    const gcSaveGameHeader header = MakeHeader(map, game);
    stream.WriteBytes(sizeof(header), &header);
    profile.WriteSaveGameVariables(stream);
    map.WriteDynamicObjects(stream);
    game.ReplicateSaveState(replication);
    map.WriteObjectBatch(stream);
    stream.Flush();
    const int written = stream.GetNumBytes();
    if (used) *used = stream.GetClearedBytes() > written ? stream.GetClearedBytes() : written;
    return stream.IsOverflow() ? -written : written;
}

// -- Restore --------------------------------------------------------------------------------------

void gcGameSettings::RunRestore() {
    const int i = m_nRequestedBuffer;
    if (i < 0 || i >= m_buffers.GetSize() || !IsBufferValid(i) || !GetCurrentProfile()) {
        // The request cannot run any more: it ends with one report.
        m_nRequests &= ~(REQUEST_RESTORE | REQUEST_RESTORE_MAP);
        if (i < 0 || i >= m_buffers.GetSize())
            Report("SaveGameRestore: Invalid save buffer index [%i].", i);
        else if (!IsBufferValid(i))
            cREPORT("SaveGameRestore: Could not restore save game, game state has not been stored.");
        else
            cREPORT("SaveGameRestore: No current profile set.");
        return;
    }
    gcGame* game = gcGame::Get();
    gcMap* map = gcMap::Get();
    if (!game || !map) return;
    m_nRequests |= REQUEST_RESTORING;
    m_nRequests &= ~REQUEST_RESTORE;
    ReadState(*map, *game, *GetCurrentProfile(), i);
    RefreshBroadphase();
    m_nRequests &= ~REQUEST_RESTORING;
}

void gcGameSettings::ReadState(gcMap& map, gcGame& game, gcProfile& profile, int i) {
    cBitStreamReader stream(m_buffers[i].GetData(), m_buffers[i].GetSize());
    gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
    replication.SetInStream(&stream);
    gcSaveGameHeader header;
    stream.ReadBytes(sizeof(header), &header);
    if (gcPlayer* player = gcPlayer::Get(0)) player->SetPlayTime(cTime(header.m_nPlayTime));
    profile.ReadSaveGameVariables(stream);
    gcMap::ReadObjectBatch(stream);
    if (header.m_mapGUID != map.GetGUID()) {
        RestoreOtherMap(map, game, header);
        return;
    }
    cLogInfo("SaveGameRestore: Restoring...");
    BroadcastRegions(header.m_aLoadedRegions, true);
    {
        gcEventBlocker blocker;
        ReloadForState(map, header);
        game.ReplicateSaveState(replication);
        map.RestoreObjectBatch(stream);
        m_nRequests &= ~REQUEST_RESTORE_MAP;
    }
    game.RaiseEvent(gcGame::EVENT_GAMERESTORED);
    BroadcastRegions(header.m_aRestoreRegions, false);
    if (map.GetPreset() == gcConfig::MRP_WITHREGIONS)
        map.PrepareRegionLoad(header.m_aRestoreRegions, nullptr, nullptr, false, false);
    cLogInfo("SaveGameRestore: Restored profile [%s] from buffer [%i].", profile.GetName(), i);
}

void gcGameSettings::RestoreOtherMap(gcMap& map, gcGame& game, const gcSaveGameHeader& header) {
    // Only a map of the game's own list may be loaded: any other would end this one for nothing.
    if (game.GetMapIndex(header.m_mapGUID) < 0) {
        Report("SaveGameRestore: Map [%08X:%08X] of the save game is not a map of this game.",
               static_cast<unsigned>(header.m_mapGUID.GetFirst()),
               static_cast<unsigned>(header.m_mapGUID.GetSecond()));
        return;
    }
    game.SetNextMapToLoad(header.m_mapGUID, header.m_loadingScreenGUID, header.m_aLoadedRegions, 0);
    map.SetStateFlag2();
    // The requested buffer stays: the next map restores the same one.
    m_nRequests |= REQUEST_RESTORE_MAP;
    cLogInfo("SaveGameRestore: Restored. Different map.");
}

void gcGameSettings::ReloadForState(gcMap& map, const gcSaveGameHeader& header) {
    gcBackgroundLoader::Get().WaitForFinish();
    const bool missing = map.HasUnbatchedObjects();
    if (map.GetPreset() == gcConfig::MRP_WITHREGIONS) {
        if (map.PrepareRegionLoad(header.m_aLoadedRegions, nullptr, nullptr, true, missing)) {
            if (missing) map.DeleteDynamicLoadedObjects(-1, cHandleT<gcEntity>());
            map.FinishRegionLoad(true, false);
        }
    } else if (missing) {
        map.DeleteDynamicLoadedObjects(-1, cHandleT<gcEntity>());
        map.LoadObjectsNow();
    }
}
