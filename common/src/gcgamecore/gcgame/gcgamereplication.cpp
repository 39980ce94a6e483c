// The game's replicated state: the time scale (save games only), then the values of the game's
// variables and of its external variables, as bare short-form floats in group order. Also the
// game-level save state, the per-frame network update and the reset of a connection's
// bookkeeping.
#include "ccore/cbitstream.h"
#include "ccore/cgroup.h"
#include "eengine/eaudio/eaudio.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

constexpr int TIMESCALE_UPDATE_DELAY = 1;
constexpr int VARIABLES_UPDATE_DELAY = 30;
// The game's group slots of variables and of external variables.
constexpr int GROUP_VARIABLES = 6;
constexpr int GROUP_EXTERNAL_VARIABLES = 14;
constexpr int RELIABLE_CHANNEL = 2;

// One run for the group's values, written as an array is: the writer's state stays in registers
// between fields.
template <class T>
void WriteValues(cBitStreamWriter& out, const cGroup* group) {
    cBitStreamWriter::cRun run(out);
    cObject* o = group ? group->GetFirst() : nullptr;
    // The callback hands out one value per call and returns false at the group's end; a null group
    // ends at once. No count goes into the stream, so a reader must walk the same group in the
    // same order.
    run.TransferFloatsFrom(
        [&](float& value) {
            if (!o) return false;
            value = static_cast<T*>(o)->GetValue();
            o = group->GetNext(o);
            return true;
        },
        true);
}

// Values of a peer or a file go only into the variables this game holds; the stream's end ends
// the read.
template <class T>
void ReadValues(cBitStreamReader& in, cGroup* group) {
    for (cObject* o = group ? group->GetFirst() : nullptr; o; o = group->GetNext(o)) {
        // A stream shorter than the group is accepted: the variables not reached keep their
        // present values.
        if (in.GetBitsLeft() < 2) return;
        const float value = in.ReadFloat(true);
        // Tested between the read and SetValue, so a value cut off by the stream's end is dropped
        // instead of stored.
        if (in.IsUnderrun()) return;
        static_cast<T*>(o)->SetValue(value);
    }
}

// Handles both directions, so writer and reader share one record and one group order. A null
// stream from the Begin call skips the values, but the matching End call is made either way. An
// operation that is neither a write nor a read does nothing here.
template <class T>
void ReplicateValues(gcReplication& replication, gcReplicationGroup& record, cGroup* group) {
    if (replication.IsWriteOp()) {
        if (cBitStreamWriter* out = replication.BeginWriteGroup(&record, VARIABLES_UPDATE_DELAY))
            WriteValues<T>(*out, group);
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&record)) ReadValues<T>(*in, group);
        replication.EndReadGroup();
    }
}

}  // namespace

void gcGame::ReplicateTimeScale(gcReplication& replication) {
    // Network passes carry the group without the value: peers keep their own time scale.
    const bool save = !replication.IsNetOp();
    // The group is opened and closed even when no time scale goes into it, so the sequence of
    // groups is the same for saves and for network passes.
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.BeginWriteGroup(&m_aReplicationGroups[0], TIMESCALE_UPDATE_DELAY);
        if (out && save) out->TransferFloat(gcConfig::GetTimeScale(), true);
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        cBitStreamReader* in = replication.BeginReadGroup(&m_aReplicationGroups[0]);
        if (in && save) {
            const float scale = in->ReadFloat(true);
            // An underrun leaves the current time scale in force.
            if (!in->IsUnderrun()) gcConfig::SetTimeScale(scale);
        }
        replication.EndReadGroup();
    }
}

// Records 0, 1 and 2 belong to the time scale, the variables and the external variables. The
// values carry no names, so another order here would put data written under the old one into the
// wrong variables.
void gcGame::Replicate(gcReplication& replication) {
    ReplicateTimeScale(replication);
    ReplicateValues<gcVariable>(replication, m_aReplicationGroups[1], m_apGroups[GROUP_VARIABLES]);
    ReplicateValues<gcExternalVariable>(replication, m_aReplicationGroups[2],
                                        m_apGroups[GROUP_EXTERNAL_VARIABLES]);
}

// Fills out with handles of live connections and returns their number. A full update takes every
// live connection that fits; any other takes at most two, going round the slots from where the
// last such call stopped.
int gcGame::ChooseReplicationConnections(const nwSocket* socket, bool full, nwConnectionHandle* out,
                                         int capacity) {
    const int slots = socket ? socket->GetMaxConnections() : 0;
    if (slots <= 0 || !out || capacity <= 0) return 0;
    int chosen = 0;
    if (full) {
        for (int slot = 0; slot < slots && chosen < capacity; ++slot)
            if (!socket->GetConnection(slot).IsEmpty()) out[chosen++] = socket->GetConnection(slot);
        return chosen;
    }
    int live = 0;
    for (int slot = 0; slot < slots; ++slot) live += socket->GetConnection(slot).IsEmpty() ? 0 : 1;
    // Half the live connections, with odd counts rounded down or up by the counter's low bit. One
    // live connection gives 0 on an even counter and 1 on an odd one, so it is served every second
    // update; three give 1, then 2; from four on the cap of 2 holds.
    int quota = ((gcReplication::GetCounter() & 1) + live) / 2;
    quota = quota < 2 ? quota : 2;
    quota = quota < capacity ? quota : capacity;
    // Wrapped before use, since the socket may have fewer slots now than when the cursor was
    // stored.
    uint32_t cursor = m_nConnectionCursor % static_cast<uint32_t>(slots);
    // At most one round is made, so no slot is chosen twice. With four live slots, a cursor of 3
    // and a quota of 2, slots 3 and 0 are taken and the cursor is stored as 1.
    for (int visited = 0; visited < slots && chosen < quota; ++visited, ++cursor) {
        const nwConnectionHandle handle = socket->GetConnection(static_cast<int>(cursor % slots));
        if (!handle.IsEmpty()) out[chosen++] = handle;
    }
    m_nConnectionCursor = cursor % static_cast<uint32_t>(slots);
    return chosen;
}

// The order of the calls is the layout of the save: each part takes its share of the same stream,
// so writing and reading must pass through the same sequence. A network client does neither.
void gcGame::ReplicateSaveState(gcReplication& replication) {
    if (gcNetGame::IsClient()) return;
    // Lives until the function returns, so it spans every restore step and the closing of the
    // dialog.
    gcEventBlocker blocker;
    if (replication.IsWriteOp()) {
        if (cBitStreamWriter* out = replication.GetOutStream()) eAudio::WriteState(*out);
    } else if (cBitStreamReader* in = replication.GetInStream()) {
        eAudio::ReadState(*in);
    }
    Replicate(replication);
    gcViewport::VisitInterfaces(replication);
    if (gcMap* map = gcMap::Get()) map->ReplicateLate(replication);
    gcPlayer::ReplicateAll(replication);
    gcViewport::ReplicateDialogs(replication);
    (void)gcCinematic::ReplicateInstances(replication);
    // Only a read goes on to the dialog; writing a save leaves an open skip dialog as it is.
    if (!replication.IsReadOp()) return;
    gcUILayer& ui = gcUILayer::GetGlobal();
    gcUIDialog* dialog = ui.AsDialog(m_ahDialogs[DIALOG_CINEMATICSKIP].Get());
    if (dialog && ui.IsDialogOpen(dialog)) ui.CloseDialog(dialog);
}

// One network pass: pick the connections, send them the game, map and player states, then flush
// just those connections.
void gcGame::UpdateNetworkReplication(bool full) {
    if (!gcNetGame::IsNetGame() || gcNetGame::GetMaxConnections() == 0) return;
    gcMap* map = gcMap::Get();
    // While a streamed cinematic is active no new state is sent and the counter stands still; only
    // what is already queued goes out.
    if (map && map->IsStreamedCinematicActive()) {
        gcNetGame::Flush();
        return;
    }
    const nwSocket* socket = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
    if (!socket) return;
    // Advanced before the choice below, whose quota depends on the low bit. The cast wraps 65535
    // to 0.
    gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + 1));
    // Sized to the most slots a socket has: a full update serves every live connection.
    nwConnectionHandle chosen[NWCFG_MAX_CONNECTIONS];
    const int count = ChooseReplicationConnections(socket, full, chosen, NWCFG_MAX_CONNECTIONS);
    // An ordinary result, not an error: a single live connection gets nothing on an even counter
    // unless the update is full.
    if (count == 0) return;
    // The game state message comes only from a server, while the map and player calls below run on
    // either side.
    if (gcNetGame::IsServer()) {
        gcMsgUpdateGameState message(full);
        gcNetGame::SendToList(RELIABLE_CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP, count, chosen);
    }
    if (map) map->SendState(count, chosen, full);
    gcPlayer::SendPlayerStates(count, chosen, full);
    gcNetGame::FlushList(count, chosen);
}

// Goes through the same Replicate as a send, but with the clearing operation and a single
// connection, so the groups it visits stay in step with those that are sent.
void gcGame::ResetConnectionReplication(int connection) {
    gcReplication replication(gcReplication::RVOP_NET_CLEAR_CRC);
    replication.SetConnection(connection);
    Replicate(replication);
    gcPlayer::ResetReplicationForConnection(connection);
    gcMap* map = gcMap::Get();
    const nwSocket* socket = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
    // The map wants a handle, so the index must lie within the socket's slots before it is looked
    // up. The steps above have run even without a map or socket.
    if (map && socket && connection >= 0 && connection < socket->GetMaxConnections())
        map->ResetConnectionState(socket->GetConnection(connection));
}
