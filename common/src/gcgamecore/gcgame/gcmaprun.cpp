// The map's run: its start, the fixed-step loop, its end, its place in the world and its share of
// state replication for the network and for save games.
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/ccore.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/crandom.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/eworld/ecamerabins.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateregionstate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "nwnetwork/nwconnection.h"

namespace {

constexpr int MAP_RELIABLE_CHANNEL = 2;
// Index into m_apGroups. ReplicateVariables casts each object of that group to gcVariable without
// a check, so the group must hold nothing else.
constexpr int MAP_GROUP_VARIABLES = 9;
// The save's section of the region state store, and that of the map's variables.
constexpr int STORE_UPDATE_DELAY = 1;
constexpr int MAP_VARIABLES_UPDATE_DELAY = 30;
// The render switches a started map turns on.
constexpr uint32_t MAP_RENDER_FLAGS = 0x8 | 0x10 | 0x20;

}  // namespace

// -- Run ------------------------------------------------------------------------------------------

void gcMap::Run() {
    Start();
    // The flag goes up only after Start returns, so the lobby wait and the start events run before
    // this call sets MF_STARTED.
    SetMapFlags(MF_STARTED, true);
    RunFrameLoop();
    if (!cCore::PumpMessages()) gcNetGame::Stop();
    // MF_START_800 keeps RaiseStartEvents from raising the map's and the regions' start events.
    // Clearing it here limits that to one run.
    SetMapFlags(MF_STARTED | MF_START_800, false);
    EndRun();
}

// Works from the outside in: streaming and dialogs close first, the end events are raised while
// the regions are still in the world, and only then do the connection states, the world and the
// sound go.
void gcMap::EndRun() {
    if (gcBackgroundLoader* loader = gcBackgroundLoader::Find()) loader->Finish();
    gcStreamedCinematic::OnRegionUnloaded(nullptr);
    if (m_pGame) m_pGame->ReleaseStreaming();
    gcViewport::CloseAndResetDialogs();
    RaiseEvent(&m_aEvents[EVENT_MAPENDED]);
    if (m_pGame) m_pGame->RaiseMapEnded();
    // The clients follow to the next map, and every peer reports its map again.
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer()) {
        gcMsgLoadMap next = gcMsgLoadMap::FromGame();
        gcNetGame::Broadcast(MAP_RELIABLE_CHANNEL, next, 0);
    }
    gcNetGame::SetSendMask(0, gcNetGame::SM_CLEAR_MASK);
    gcNetGame::ClearAllConnectionStates();
    {
        // The blocker lives until the closing brace, so it spans the removal alone; the end events
        // above are raised before it exists.
        gcEventBlocker blocker;
        RemoveFromWorld();
    }
    gcViewport::ResetAll();
    eAudio::StopAll();
    eAudio::ResetGroupFaders();
    eInputJoystickPlatform::StopRumble(-1);
    // These groups belong to the game, not to the map, so leaving the world does not reset them.
    // Each goes back to its default state before another run uses it.
    if (m_pGame)
        for (gcReplicationGroup& group : m_pGame->m_aReplicationGroups) group = gcReplicationGroup();
}

void gcMap::Start() {
    // Lock-step peers must draw the same random numbers, so the generator gets a fixed state
    // before any other step of the start can draw from it.
    if (gcNetGame::IsLockStep()) cGameRandSetState(1, 0);
    // Only the strength is passed on, not the direction: (0, 0, -10) and (0, 0, 10) both give 10.
    if (ePhysics* physics = ePhysics::Get()) physics->SetGravity(m_gravity.Length());
    const gcGameSettings* settings = gcGame::GetSettings();
    // Read once, before the lobby, so the start events and the players' joining act on the same
    // answer.
    const bool restoring = settings && settings->IsRestoringMap();
    gcPlayer::ResetAll();
    AddToWorld();
    // Adds the switches to those already set: flags of 0x1 become 0x39.
    eCameraBins::SetRenderFlags(eCameraBins::GetRenderFlags() | MAP_RENDER_FLAGS);
    if (gcNetGame::IsNetGame()) RunLobby();
    // An end may be requested during the lobby. The start events and the joining are then skipped,
    // but Run still reaches EndRun, which takes the map out of the world again.
    if (IsEndRequested()) return;
    RaiseObjectLoaded();
    RaiseStartEvents(restoring);
    gcPlayer::JoinAll(!restoring);
}

// Both sides wait in a frame loop of their own, inside Start. A client first reports its loaded
// state to the server; otherwise the peers are asked for theirs.
void gcMap::RunLobby() {
    if (gcNetGame::IsClient()) {
        gcMsgLoadedState loaded(true);
        gcNetGame::SendToServer(MAP_RELIABLE_CHANNEL, loaded, 0);
    } else {
        gcMsgRequestLoadedState request;
        gcNetGame::Broadcast(MAP_RELIABLE_CHANNEL, request, 0);
    }
    SetMapFlags(MF_STARTING, true);
    if (m_pGame) m_pGame->RaiseEvent(gcGame::EVENT_INGAMELOBBYSTARTED);
    gcLobbyWait wait;
    gcUIFullscreenRenderLoop<gcLobbyWait> loop(&wait, nullptr);
    ::RunFrameLoop(&loop);
    SetMapFlags(MF_STARTING, false);
    if (gcNetGame::IsServer()) {
        // The run marks the map started once the start is over; its clients hear of it now.
        gcMsgLoadedState started(false);
        started.m_bStarted = true;
        GetLoadedRegionGUIDs(started.m_aRegions);
        gcNetGame::Broadcast(MAP_RELIABLE_CHANNEL, started, 0);
    }
}

void gcMap::RaiseStartEvents(bool restoring) {
    // Raised on both paths, unlike the map's own event below; the parameter tells them apart, 1
    // for a restore and 0 for a fresh start.
    if (m_pGame) m_pGame->RaiseEvent(gcGame::EVENT_MAPSTARTED, restoring ? 1.0f : 0.0f);
    // The order of the tests matters: a restore never tries the command line's cinematic, while a
    // fresh start tries it even with MF_START_800 set. A cinematic that starts replaces the events
    // below.
    if (!restoring && !(m_pGame && m_pGame->StartCommandLineCinematic()) && !HasMapFlags(MF_START_800)) {
        gcEventParams params;
        gcScriptFrame frame(0.0f);
        m_aEvents[EVENT_MAPSTARTED].Raise(params, frame);
        for (gcRegion* region : m_pLoadedRegions)
            if (region) region->m_onRegionLoaded.Raise(params, frame);
    }
    // A fresh start empties the store, so RestoreRegionState finds an offset of -1 and leaves the
    // region as it was loaded. A restore takes its state from the settings instead.
    if (!restoring)
        ResetRegionStates();
    else if (gcGameSettings* settings = gcGame::GetSettings())
        settings->RestoreAtMapStart();
}

// The :: is needed: inside the class the plain name finds this member, which takes no argument.
void gcMap::RunFrameLoop() { ::RunFrameLoop(this); }

// -- The world ------------------------------------------------------------------------------------

bool gcMap::AddToWorld() {
    // Asked first: the views take a world only once.
    if (IsAddedWorld()) return false;
    gcViewport::SetWorld(&m_world);
    // TODO(rendering): the map's world setting is handed to the world once the world takes one.
    gcRegionBase::AddToWorld();
    if (m_pDecalSystem) m_pDecalSystem->SetWorld(&m_world);
    // The weather's clouds draw from the world's bin while the map is in it.
    if (m_pWeatherSystem) m_pWeatherSystem->AddToWorld(&m_world);
    for (gcRegion* region : m_pLoadedRegions)
        if (region) region->AddToWorld();
    if (m_preset == gcConfig::MRP_WITHREGIONS && !m_pLoadedRegions[0] && !m_pLoadedRegions[1]) {
        char text[160];
        // A long map name is cut to fit, leaving at most 159 characters and the terminator.
        std::snprintf(text, sizeof(text), "Map [%s] has no initial regions!", GetName());
        cASSERTEXPR(false,
                    "( m_preset != gcConfig::MRP_WITHREGIONS ) || ( m_pLoadedRegions[0] != NULL ) || "
                    "( m_pLoadedRegions[1] != NULL )",
                    text);
    }
    return true;
}

// Weather and decals let go of the world first, then the dynamic entities and the regions leave,
// and the map's own part goes last, since AddToWorld put it in before the regions.
bool gcMap::RemoveFromWorld() {
    if (m_pWeatherSystem) m_pWeatherSystem->RemoveFromWorld();
    if (m_pDecalSystem && m_pDecalSystem->GetWorld()) m_pDecalSystem->ClearWorld();
    gcEntityLayer::Get()->DestroyAllDynamic();
    for (gcRegion* region : m_pLoadedRegions)
        if (region) region->RemoveFromWorld();
    return gcRegionBase::RemoveFromWorld();
}

// -- Replication ----------------------------------------------------------------------------------

void gcMap::Replicate(gcReplication& replication) {
    gcRegionBase::Replicate(replication);
    if (!replication.IsNetOp()) ReplicateStateStore(replication);
    ReplicateVariables(replication);
}

void gcMap::ReplicateStateStore(gcReplication& replication) {
    if (replication.IsWriteOp()) {
        // Brings the states of the loaded regions up to date before the store is written. Regions
        // that are not loaded keep the state last captured for them.
        CaptureAllRegionStates();
        if (cBitStreamWriter* out =
                replication.BeginWriteGroup(&m_aMapReplicationGroups[0], STORE_UPDATE_DELAY)) {
            // The layout is the used size, one offset per region, then the bytes. Offsets are
            // written one higher so that -1, no state, becomes 0: -1, 0 and 40 go out as 0, 1 and
            // 41. Their count is not written, so the reader must have the same number of regions.
            out->TransferS(m_nStateUsed, 32, true);
            for (int i = 0; i < m_stateOffsets.GetSize(); ++i)
                out->TransferS(m_stateOffsets[i] + 1, 32, true);
            out->WriteBytes(m_nStateUsed, m_stateBuffer.GetData());
        }
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&m_aMapReplicationGroups[0])) {
            if (ReadStateStore(*in))
                RestoreAllRegionStates();
            else
                cLogError("Map [%s]: the saved region states are damaged; none restored.", GetName());
        }
        replication.EndReadGroup();
    }
}

// A stored size beyond the buffer, or an offset outside the stored bytes, would read and later
// write outside the buffer: such a store is refused and left empty.
bool gcMap::ReadStateStore(cBitStreamReader& in) {
    const int used = in.ReadS(32, true);
    bool ok = used >= 0 && used <= m_stateBuffer.GetSize();
    for (int i = 0; i < m_stateOffsets.GetSize(); ++i) {
        const int offset = in.ReadS(32, true) - 1;
        // With 100 bytes used, a stored 0 gives -1 and passes, 100 gives 99 and passes, and 101
        // gives 100 and fails. Reading goes on after a failure, but ok stays false.
        ok = ok && offset >= -1 && offset < used;
        m_stateOffsets[i] = offset;
    }
    // The bytes are read only once the size is known to fit the buffer.
    if (ok) {
        in.ReadBytes(used, m_stateBuffer.GetData());
        m_nStateUsed = used;
    }
    // The underrun is asked for after the last read, so a stream that ends within the bytes is
    // caught too. The reset also drops the offsets already overwritten above.
    if (!ok || in.IsUnderrun()) {
        ResetRegionStates();
        return false;
    }
    return true;
}

// Values travel in group order without names or a count, so writer and reader must hold the same
// variables in the same order. A null group transfers no values.
void gcMap::ReplicateVariables(gcReplication& replication) {
    cGroup* variables = m_apGroups[MAP_GROUP_VARIABLES];
    auto each = [variables](auto&& f) {
        for (cObject* object = variables ? variables->GetFirst() : nullptr; object;
             object = variables->GetNext(object))
            f(*static_cast<gcVariable*>(object));
    };
    if (replication.IsWriteOp()) {
        if (cBitStreamWriter* out =
                replication.BeginWriteGroup(&m_aMapReplicationGroups[1], MAP_VARIABLES_UPDATE_DELAY))
            each([out](gcVariable& variable) { out->TransferFloat(variable.GetValue()); });
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&m_aMapReplicationGroups[1]))
            each([in](gcVariable& variable) { variable.SetValue(in->ReadFloat()); });
        replication.EndReadGroup();
    }
}

void gcMap::ReplicateLate(gcReplication& replication) {
    if (!gcStreamedCinematic::ReplicateSlots(replication))
        cLogError("Map [%s]: the streamed cinematics' slots did not replicate.", GetName());
    // The old dynamic entities go before the stream's are read, or both sets would exist side by
    // side.
    if (replication.IsReadOp()) gcEntityLayer::Get()->DestroyAllDynamic();
    gcEntityLayer::Get()->ReplicateDynamicEntities(replication);
    if (!gcStreamedCinematic::ReplicateState(replication))
        cLogError("Map [%s]: the streamed cinematics' state did not replicate.", GetName());
    gcRegionBase::ReplicateLate(replication);
}

bool gcMap::SendState(int count, const nwConnectionHandle* connections, bool full) {
    if (gcNetGame::IsServer()) {
        gcMsgUpdateMapState message(full ? 1 : 0, GetGUID());
        gcNetGame::SendToList(MAP_RELIABLE_CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP, count,
                              connections);
        for (gcRegion* region : m_pLoadedRegions) {
            // Only peers that hold the region get its state; a region without a bit is not sent.
            const uint32_t bit = region ? gcNetGame::RegionBit(GetRegionIndex(region->GetGUID())) : 0;
            if (!bit) continue;
            gcMsgUpdateRegionState state(region->GetGUID(), full);
            gcNetGame::SendToList(MAP_RELIABLE_CHANNEL, state, bit, count, connections);
        }
    }
    // Outside the server's branch: a client sends its entity states, spawns and acknowledgements
    // as well.
    gcEntityLayer::Get()->SendEntityStates(count, connections, full);
    gcEntityLayer::Get()->SendSpawnsAndAcks(count, connections);
    return true;
}

void gcMap::ResetConnectionState(nwConnectionHandle connection) {
    // A handle that names no live connection has no bookkeeping slot to clear.
    if (!nwConnection::FromHandle(connection)) return;
    // Sends nothing and sets no stream: the clearing operation goes through Replicate itself, with
    // the connection's index naming whose bookkeeping is meant. Entity checksums are kept by the
    // entity layer and are cleared separately.
    gcReplication replication(gcReplication::RVOP_NET_CLEAR_CRC);
    replication.SetConnection(connection.GetConnectionIndex());
    Replicate(replication);
    gcEntityLayer::Get()->ClearEntityChecksums(connection);
}
