/*
 * Keeps a fixed table of player records and takes each one through joining, binding to a
 * controller or connection, control of an entity, and departure. Controllers that want to play
 * wait in the shared join slot arrays; JoinLocalPlayer turns a slot into a bound record, or on a
 * network client into a request to the server. On the server AssignToConnection merely reserves a
 * record, and UpdateAll, run per frame, finishes the join through RunClientAssignment once that
 * client has loaded the map. Scripts take part through the joining, joined, assigned and left
 * events, so record fields must be set before the events that expose them.
 */
#include "gcgamecore/gcgame/gcplayer.h"

#include <cstdio>
#include <cstring>

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/einput/euser.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

// The game's player events by index (gcGame::EVENT_NAMES).
constexpr int GAME_PLAYERASSIGNED = 14;
constexpr int GAME_PLAYERJOINING = 38;
constexpr int GAME_PLAYERJOINED = 39;
constexpr int GAME_PLAYERLEFT = 40;

// Channels of the player messages.
constexpr int CHANNEL_UNRELIABLE = 0;
constexpr int CHANNEL_RELIABLE = 2;

// A handle that no longer resolves to a connection counts as not live, and so does a connection in
// a state other than connected.
bool IsLive(nwConnectionHandle handle) {
    const nwConnection* connection = nwConnection::FromHandle(handle);
    return connection && connection->GetStatus() == nwConnection::CS_CONNECTED;
}

// The pointer is used without its own null test because IsLive stands first in the condition and
// is false for a handle that gives no connection. Keep that order.
bool HasLoadedMap(nwConnectionHandle handle) {
    const nwConnection* connection = nwConnection::FromHandle(handle);
    return IsLive(handle) && (connection->GetSendMask() & gcNetGame::SM_HAS_LOADED_MAP) != 0;
}

bool IsStreamedCinematicPlaying() { return gcStreamedCinematic::GetCurrent() != nullptr; }

// The map exists and was read from its file.
bool IsMapReady() {
    const gcMap* map = gcMap::Get();
    return map && map->IsNetworked();
}

// Without a game the event is dropped silently. The initiator may be null, since RaiseJoinEvents
// passes on whatever the record's entity handle resolves to.
void RaiseGameEvent(int event, cBase* initiator, float param1, float param2) {
    gcGame* game = gcGame::Get();
    if (!game) return;
    gcEventParams params(initiator);
    gcScriptFrame frame(param1, param2);
    game->GetEvent(event).Raise(params, frame);
}

// The same for the current map's own events; a player who joins before a map exists raises none
// here.
void RaiseMapEvent(int event, cBase* initiator, float param1, float param2) {
    gcMap* map = gcMap::Get();
    if (!map) return;
    gcEventParams params(initiator);
    gcScriptFrame frame(param1, param2);
    map->GetEvent(event).Raise(params, frame);
}

}  // namespace

// The controller waiting in each join slot, -1 when the slot is empty. Eight initialisers are
// written out: if MAX_PLAYERS grew, the additional slots would start at 0, which reads as
// controller 0 instead of empty.
int32_t gcPlayer::s_anJoinSlots[MAX_PLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1};
// A value paired with each join slot. It travels to the record's m_fJoinValue, or to the server in
// the request message, and ends up as the second parameter of the join events.
float gcPlayer::s_afJoinValues[MAX_PLAYERS] = {};

cCLASS_NOCOPY(gcPlayer, "Player", 190, cRecord<gcPlayer, cBase, gcPlayer::VERSION, gcPlayer::VERSION>);

// The table is a function static, so it is built on the first call and its records keep their
// addresses for the rest of the run. GetIndex depends on that.
gcPlayer* gcPlayer::Table() {
    // Each record is named after its index once the table is made.
    struct cTable {
        gcPlayer aPlayers[MAX_PLAYERS];
        cTable() {
            for (int i = 0; i < MAX_PLAYERS; ++i)
                std::snprintf(aPlayers[i].m_szName, sizeof(aPlayers[i].m_szName), "Player%i", i);
        }
    };
    static cTable s_table;
    return s_table.aPlayers;
}

gcPlayer::gcPlayer(cBase* owner) : cBase(owner) {}

// The index is not stored but comes from the record's position: a record at table + 3 gives 3. A
// record outside the table, such as a separate copy, gives -1.
int gcPlayer::GetIndex() const {
    const gcPlayer* table = Table();
    if (this < table || this >= table + MAX_PLAYERS) return -1;
    return static_cast<int>(this - table);
}

#if !defined(KG_FINAL)
void gcPlayer::GetName(char* out, int size) const {
    if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", m_szName);
}
#endif

// A source that is null, of another type or this record itself changes nothing. The entity handle
// is copied directly and not through SetEntity, so the entity's own player index still names the
// record it had before.
void gcPlayer::CopyFrom(const cBase* source) {
    if (!source || !source->IsA(Type()) || source == this) return;
    const gcPlayer& other = *static_cast<const gcPlayer*>(source);
    m_hEntity = other.m_hEntity;
    std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
    m_nControllerId = other.m_nControllerId;
    m_nRemoteId = other.m_nRemoteId;
    m_hConnection = other.m_hConnection;
    m_time = other.m_time;
    m_nViewport = other.m_nViewport;
    m_bLocal = other.m_bLocal;
    m_bNeedsClientAssignment = other.m_bNeedsClientAssignment;
    m_bAssigning = other.m_bAssigning;
    m_fJoinValue = other.m_fJoinValue;
    m_vAvatarOffset = other.m_vAvatarOffset;
    m_replicationGroup = other.m_replicationGroup;
}

// -- The table --------------------------------------------------------------------------------------

gcPlayer* gcPlayer::FindByController(int controllerId) {
    // -1 marks a record without a controller, so a search for a negative id would return the first
    // unbound record as if it were a match.
    cASSERTEXPR(controllerId >= 0, "nControllerId >= 0", nullptr);
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (Table()[i].m_nControllerId == controllerId) return &Table()[i];
    return nullptr;
}

gcPlayer* gcPlayer::FindByConnection(nwConnectionHandle connection) {
    // Records can keep the handle of a connection that has ended, since CheckDeparture leaves
    // m_hConnection as it is. Testing the handle first keeps such a record from being found.
    if (!IsLive(connection)) return nullptr;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (Table()[i].m_hConnection == connection) return &Table()[i];
    return nullptr;
}

gcPlayer* gcPlayer::FindByCamera(const gcCamera* camera) {
    cASSERTEXPR(camera != nullptr, "pCamera != NULL", nullptr);
    // The loop tests the camera again because the assertion is absent in Final. A null camera
    // would otherwise equal the null that GetCamera returns for a viewport without one.
    gcPlayer* players = Table();
    for (int i = 0; camera && i < MAX_PLAYERS; ++i)
        if (players[i].m_nViewport >= 0 && players[i].GetCamera() == camera) return &players[i];
    return nullptr;
}

// A record is taken by a local controller or by a live connection. When a remote client's
// connection ends, its record therefore counts as free at once, whatever its other fields still
// hold.
bool gcPlayer::IsInUse() const { return m_nControllerId >= 0 || IsLive(m_hConnection); }

// Takes the preferred record when it is in range and free, otherwise the lowest free one; -1 when
// the table is full. Passing -1 as the preference goes straight to the search.
int gcPlayer::FindFreeSlot(int preferred) {
    if (preferred >= 0 && preferred < MAX_PLAYERS && !Table()[preferred].IsInUse()) return preferred;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (!Table()[i].IsInUse()) return i;
    return -1;
}

// -- Controllers and joins --------------------------------------------------------------------------

int gcPlayer::FindPressingController() {
    // Pads are tried in ascending order and before keyboard and mouse, so if pads 1 and 3 are
    // pressed together the answer is 1.
    for (int pad = 0; pad < MAX_CONTROLLERS; ++pad)
        if (eInputJoystick::GetButton(pad, PAD_JOIN_BUTTON_A).IsPressed() ||
            eInputJoystick::GetButton(pad, PAD_JOIN_BUTTON_B).IsPressed())
            return pad;
    // Keyboard and mouse have no id of their own: they report controller 0, the same as the first
    // pad, so the two cannot join as separate players.
    if (eInputKeyboard::GetKey(KEY_JOIN_A).IsPressed() || eInputKeyboard::GetKey(KEY_JOIN_B).IsPressed() ||
        eInputMouse::GetButton(MOUSE_JOIN_BUTTON).IsPressed())
        return 0;
    return -1;
}

// Remembers the pressing controller as the fallback that JoinAll uses when no join slot is filled,
// and makes it the current user. With nothing pressed, the earlier default stays.
int gcPlayer::BindDefaultController() {
    const int controller = FindPressingController();
    if (controller < 0) return -1;
    s_nDefaultController = controller;
    cLogInfo("Default controller bound to [%i]", controller);
    eUser::SetCurrentUser(controller);
    cLogInfo("Current user set to [%i]", controller);
    return controller;
}

// Claims a join slot for a controller that has none yet and returns the slot, not the controller.
// -1 stands for no press, a controller already waiting, or no empty slot.
int gcPlayer::FindNewController() {
    const int controller = FindPressingController();
    if (controller < 0) return -1;
    // The whole array is searched for the controller before a slot is claimed. In a single
    // combined pass, a controller already in slot 3 would also take an empty slot 0.
    for (int slot = 0; slot < MAX_PLAYERS; ++slot)
        if (s_anJoinSlots[slot] == controller) return -1;
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
        if (s_anJoinSlots[slot] >= 0) continue;
        s_anJoinSlots[slot] = controller;
        return slot;
    }
    return -1;
}

// Binds a given record directly, without the search for a free one. A negative controller id
// unbinds the record, since RespondToController treats it that way. Join events are not raised
// because notify is false, but the assigned event still can be.
void gcPlayer::AssignController(int player, int controllerId) {
    gcPlayer* record = Get(player);
    if (!record) {
        cLogError("PlayerAssignController: Invalid player Id [%i].", player);
        return;
    }
    if (controllerId >= 0) s_anJoinSlots[player] = controllerId;
    record->RespondToController(controllerId, false);
}

// Raises the game's event and then the map's, each with the player index and join value. The
// entity is resolved anew on each call, so the joined events see an entity that a script gave the
// record during the joining events.
void gcPlayer::RaiseJoinEvents(bool joining) {
    const float index = static_cast<float>(GetIndex());
    cObject* entity = gcEntityLayer::ResolveObject(m_hEntity);
    RaiseGameEvent(joining ? GAME_PLAYERJOINING : GAME_PLAYERJOINED, entity, index, m_fJoinValue);
    RaiseMapEvent(joining ? gcMap::EVENT_PLAYERJOINING : gcMap::EVENT_PLAYERJOINED, entity, index,
                  m_fJoinValue);
}

// Says that a controller now drives an entity, so it is skipped while the record has none. The
// map's event additionally waits for a map that IsMapReady accepts.
void gcPlayer::RaiseAssigned() {
    cObject* entity = gcEntityLayer::ResolveObject(m_hEntity);
    if (!entity) return;
    const float index = static_cast<float>(GetIndex()), controller = static_cast<float>(m_nControllerId);
    RaiseGameEvent(GAME_PLAYERASSIGNED, entity, index, controller);
    if (IsMapReady()) RaiseMapEvent(gcMap::EVENT_PLAYERASSIGNED, entity, index, controller);
}

// Binds the record to a controller and raises the events in the order joining, joined, assigned.
// Negative ids are turned into an Unbind of this record.
void gcPlayer::RespondToController(int controllerId, bool notify) {
    if (controllerId < 0) {
        Unbind(GetIndex());
        return;
    }
    // The controller, m_bLocal and m_bAssigning are set before events are raised, so scripts that
    // run inside them see the record already bound.
    m_nControllerId = controllerId;
    cLogInfo("Player[%i][%s] now responds to controller [%i]", GetIndex(), m_szName, controllerId);
    m_bLocal = true;
    m_bAssigning = true;
    // The join is announced just where the server logic runs and the caller asks for it.
    // RaiseAssigned below is not tied to either condition.
    if (gcNetGame::IsServer() && notify) {
        RaiseJoinEvents(true);
        RaiseJoinEvents(false);
    }
    RaiseAssigned();
    m_bAssigning = false;
}

// The text is ended first, so without a lobby the caller gets an empty name and not uninitialised
// bytes. The buffer must hold at least one character.
void gcPlayer::LobbyPlayerName(char* out, int size) {
    out[0] = 0;
    if (nwILobby* lobby = nwNetwork::GetLobby()) lobby->GetPlayerName(out, size);
}

// Carries out the join waiting in one slot; an empty or out-of-range slot does nothing. The slot
// stays filled afterwards, which is how FindNewController recognises a controller that has already
// joined.
void gcPlayer::JoinLocalPlayer(int slot, bool notify) {
    const int controller = GetJoinSlot(slot);
    if (controller < 0) return;
    // A network client may not choose a record itself. It sends the controller, name, join value
    // and map instance to the server and returns without touching the table.
    if (gcNetGame::IsNetGame() && gcNetGame::IsClient()) {
        const gcMap* map = gcMap::Get();
        char name[NAME_SIZE];
        LobbyPlayerName(name, sizeof(name));
        gcMsgRequestPlayerId request(controller, name, s_afJoinValues[slot], map ? map->GetInstanceId() : 0);
        gcNetGame::SendToServer(CHANNEL_RELIABLE, request);
        return;
    }
    // The player index need not equal the join slot: with records 0 and 1 in use, slot 0 receives
    // record 2.
    gcPlayer* player = Get(FindFreeSlot(-1));
    if (!player) {
        cLogError("Unable to find an available player.");
        return;
    }
    if (gcNetGame::IsNetGame()) {
        char name[NAME_SIZE];
        LobbyPlayerName(name, sizeof(name));
        player->SetName(name);
    }
    // Must come before RespondToController, because the join events raised there pass m_fJoinValue
    // to the scripts.
    player->m_fJoinValue = s_afJoinValues[slot];
    player->RespondToController(controller, notify);
}

// Joins the controllers in all slots. If none is filled, the default controller is put in slot 0
// first; when there is no default either, that slot stays at -1 and the loop does nothing.
void gcPlayer::JoinAll(bool notify) {
    bool any = false;
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) any = any || s_anJoinSlots[slot] >= 0;
    if (!any) s_anJoinSlots[0] = s_nDefaultController;
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) JoinLocalPlayer(slot, notify);
}

// Returns the claimed slot even if no record was free, or if on a client the request has merely
// been sent. The result tells that a new controller was noticed, not that a player exists.
int gcPlayer::JoinNewController() {
    const int slot = FindNewController();
    if (slot >= 0) JoinLocalPlayer(slot, true);
    return slot;
}

// Releases the controller and also empties the join slot and value of the same number, so that the
// controller can be noticed again. The record's entity, name and connection are left alone.
void gcPlayer::Unbind(int player) {
    cASSERTEXPR(player >= 0 && player < MAX_PLAYERS, "( nPlayer >= 0 ) && ( nPlayer < MAX_PLAYERS )",
                nullptr);
    gcPlayer* record = Get(player);
    if (!record) return;
    if (record->m_nControllerId >= 0)
        cLogInfo("Player[%i][%s] no longer responds to controller [%i]", player, record->m_szName,
                 record->m_nControllerId);
    record->m_nControllerId = -1;
    s_anJoinSlots[player] = -1;
    s_afJoinValues[player] = 0.0f;
}

// Also forgets the default controller, so JoinAll has no fallback until BindDefaultController sees
// another press.
void gcPlayer::UnbindAll() {
    for (int i = 0; i < MAX_PLAYERS; ++i) Unbind(i);
    if (s_nDefaultController >= 0) cLogInfo("Default controller unbound from [%i]", s_nDefaultController);
    s_nDefaultController = -1;
}

// Starts at 1, which keeps player 0 bound and leaves the default controller in place.
void gcPlayer::UnbindAllButFirst() {
    for (int i = 1; i < MAX_PLAYERS; ++i) Unbind(i);
}

// Reserves a record for a remote client and returns false when the table is full. No entity, event
// or message is involved yet: the flag set here makes UpdateAll call RunClientAssignment until the
// client is ready.
bool gcPlayer::AssignToConnection(nwConnectionHandle connection, int remoteId, const char* name,
                                  float joinValue) {
    cASSERTEXPR(gcNetGame::IsServer(), "gcNetGame::IsServer( )", nullptr);
    // Connection 0 prefers record 1, connection 1 record 2 and so on, which leaves record 0 to the
    // server's own player where possible. If the preferred record is taken, the lowest free one is
    // used.
    gcPlayer* player = Get(FindFreeSlot(connection.GetConnectionIndex() + 1));
    if (!player) return false;
    player->m_hConnection = connection;
    player->m_bLocal = false;
    player->m_bNeedsClientAssignment = true;
    // Kept so that it can be sent back to the client in gcMsgAssignPlayerId when the join is
    // finished.
    player->m_nRemoteId = remoteId;
    player->SetName(name);
    player->m_fJoinValue = joinValue;
    return true;
}

// A slot outside the array reads as -1, the same as an empty one, so callers need just one test.
int gcPlayer::GetJoinSlot(int slot) { return slot >= 0 && slot < MAX_PLAYERS ? s_anJoinSlots[slot] : -1; }

// Negative ids are stored as -1 and clear the join value too, so an empty slot carries no leftover
// value into a later join.
void gcPlayer::SetJoinSlot(int slot, int controllerId, float joinValue) {
    if (slot < 0 || slot >= MAX_PLAYERS) return;
    s_anJoinSlots[slot] = controllerId < 0 ? -1 : controllerId;
    s_afJoinValues[slot] = controllerId < 0 ? 0.0f : joinValue;
}

void gcPlayer::SetJoinData(int slot, float value) {
    // The assertion is gone in Final; the bound is not.
    const bool inRange = slot >= 0 && slot < MAX_PLAYERS;
    cASSERTEXPR(inRange, "nJoinSlot >= 0 && nJoinSlot < MAX_PLAYERS", nullptr);
    if (inRange) s_afJoinValues[slot] = value;
}

// -- The frame --------------------------------------------------------------------------------------

void gcPlayer::ResetAll() {
    // A client keeps the connection, pending assignment and remote id of each record; elsewhere
    // they are cleared. Names and play time survive the reset in both cases.
    const bool client = gcNetGame::IsClient();
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        gcPlayer& p = Table()[i];
        p.m_bLocal = !client;
        if (!client) {
            p.m_hConnection = nwConnectionHandle();
            p.m_bNeedsClientAssignment = false;
            p.m_nRemoteId = -1;
        }
        p.m_bAssigning = false;
        p.m_nControllerId = -1;
        // Each record gets the viewport of its own number again, which is what GetCamera and
        // FindByCamera go by.
        p.m_nViewport = i;
        p.m_fJoinValue = 0.0f;
        // Goes through SetEntity so that the released entity's player index is cleared as well.
        p.SetEntity(nullptr);
        p.m_vAvatarOffset = mVector3::Zero();
    }
}

// Handles a remote player whose connection has ended while its entity remains. Returns true when
// it has cleaned up; local records, live connections and records without an entity are left alone.
bool gcPlayer::CheckDeparture() {
    gcEntity* entity = gcEntityLayer::Resolve(m_hEntity);
    if (m_bLocal || !entity || IsLive(m_hConnection)) return false;
    // These events carry the index plus one: for record 2 the parameter is 3, while the join
    // events pass 2.
    const float param = static_cast<float>(GetIndex() + 1);
    gcEntityLayer* entities = gcEntityLayer::Get();
    // The events come before the entity is detached and destroyed, so that scripts still receive
    // it as their initiator.
    RaiseMapEvent(gcMap::EVENT_PLAYERLEFT, entities->AsObject(entity), param, 0.0f);
    RaiseGameEvent(GAME_PLAYERLEFT, entities->AsObject(entity), param, 0.0f);
    entities->SetPlayerIndex(entity, -1);
    entities->Destroy(entity, cTime());
    // An entity that was not spawned at run time keeps its handle, so RunClientAssignment can find
    // and revive it for the next client given this record.
    if (entities->IsDynamic(entity)) m_hEntity.Clear();
    // Marking the record local also keeps this departure from being handled again on the next
    // frame.
    m_bLocal = true;
    m_bNeedsClientAssignment = false;
    m_nRemoteId = -1;
    return true;
}

// The server needs a usable map with no streamed cinematic playing, and the client must have
// reported its map as loaded. Until then the assignment stays pending.
bool gcPlayer::IsClientReady() const {
    return IsMapReady() && !IsStreamedCinematicPlaying() && HasLoadedMap(m_hConnection);
}

// Finishes a join reserved by AssignToConnection. While the client is not ready it returns with
// the flag still set, and UpdateAll tries again next frame. The order matters: old entity,
// replication reset, game and map state, joining events, control of the entity, the id message,
// player states, joined events.
void gcPlayer::RunClientAssignment() {
    cASSERTEXPR(m_bNeedsClientAssignment, "m_bNeedsClientAssignment", nullptr);
    cASSERTEXPR(!m_hConnection.IsEmpty(), "m_hConnection", nullptr);
    if (!IsClientReady()) return;
    gcEntityLayer* entities = gcEntityLayer::Get();
    if (gcEntity* old = gcEntityLayer::Resolve(m_hEntity)) {
        // A run-time entity goes; any other comes back under the server's control.
        if (entities->IsDynamic(old)) {
            entities->Destroy(old, cTime());
            m_hEntity.Clear();
        } else {
            entities->Revive(old, true);
            entities->AssignControl(old, 0);
        }
    }
    // The joining client has none of the current state, so the replication bookkeeping of its
    // connection is cleared before state is sent to it.
    ResetReplicationForConnection(m_hConnection.GetConnectionIndex());
    if (!gcNetGame::IsLockStep()) {
        gcMsgUpdateGameState game(true);
        gcNetGame::SendTo(CHANNEL_RELIABLE, game, gcNetGame::SM_HAS_LOADED_MAP, m_hConnection);
        if (const gcMap* map = gcMap::Get()) {
            gcMsgUpdateMapState state(1, map->GetGUID());
            gcNetGame::SendTo(CHANNEL_RELIABLE, state, gcNetGame::SM_HAS_LOADED_MAP, m_hConnection);
        }
    }
    m_bAssigning = true;
    // Scripts are expected to give the record an entity during these events, which is why the
    // handle is resolved again right after them.
    RaiseJoinEvents(true);
    if (gcEntity* entity = gcEntityLayer::Resolve(m_hEntity)) {
        if (!gcNetGame::IsLockStep()) entities->SendJoiningState(m_hConnection);
        // Owner 0 is the server, so clients are numbered from 1: connection 0 owns as 1,
        // connection 3 as 4.
        entities->AssignControl(entity, static_cast<int8_t>(m_hConnection.GetConnectionIndex() + 1),
                                m_hConnection);
        gcMsgAssignPlayerId assign(m_nRemoteId, GetIndex(), entity, m_szName);
        if (nwConnection* connection = nwConnection::FromHandle(m_hConnection))
            connection->Send(CHANNEL_RELIABLE, assign, gcNetGame::SM_HAS_LOADED_MAP, nullptr);
        UpdatePlayerStates(true);
        RaiseJoinEvents(false);
    } else {
        cLogError("Joining client player was not assigned a valid entity during Game:OnPlayerJoining event.");
        if (nwConnection* connection = nwConnection::FromHandle(m_hConnection))
            if (IsLive(m_hConnection)) connection->Disconnect();
    }
    // Reached with or without an entity, so a join that failed is not attempted again every frame.
    m_bAssigning = false;
    m_bNeedsClientAssignment = false;
}

// Advances all records by one frame. A network server handles departures and pending joins here;
// play time is counted on every machine.
void gcPlayer::UpdateAll(cTime dt) {
    const bool server = gcNetGame::IsNetGame() && gcNetGame::IsServer();
    const gcMap* map = gcMap::Get();
    // Play time counts while a started map runs unpaused and no streamed cinematic plays.
    const bool playing = map && map->IsStarted() && !map->IsPaused() && !IsStreamedCinematicPlaying();
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        gcPlayer& p = Table()[i];
        if (server) {
            // Departures come first: they clear the pending flag, so a client that has gone is not
            // assigned an entity in the same pass.
            p.CheckDeparture();
            if (p.m_bNeedsClientAssignment) {
                if (IsLive(p.m_hConnection)) {
                    p.RunClientAssignment();
                } else {
                    // The client left before it was assigned. CheckDeparture skips records without
                    // an entity, so the record is returned to its local state here.
                    p.m_bNeedsClientAssignment = false;
                    p.m_bLocal = true;
                    p.m_nRemoteId = -1;
                }
            }
        }
        // Time grows just for records whose entity still resolves, so an unused record does not
        // gather play time.
        if (playing && gcEntityLayer::ResolveObject(p.m_hEntity)) p.m_time += dt.GetTicks();
    }
}

void gcPlayer::ReplicateAll(gcReplication& replication) {
    for (int i = 0; i < MAX_PLAYERS; ++i) replication.Replicate(&Table()[i]);
}

void gcPlayer::ResetReplicationForConnection(int connection) {
    gcReplication clear(gcReplication::RVOP_NET_CLEAR_CRC);
    clear.SetConnection(connection);
    ReplicateAll(clear);
}

// Collects the live connections and sends to them. Socket slots can have gaps: with slots 0 and 2
// live, the list holds two handles at positions 0 and 1. Without a socket nothing is sent.
void gcPlayer::UpdatePlayerStates(bool full) {
    const nwSocket* socket = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
    if (!socket) return;
    nwConnectionHandle connections[NWCFG_MAX_CONNECTIONS];
    int count = 0;
    for (int slot = 0; slot < socket->GetMaxConnections() && count < NWCFG_MAX_CONNECTIONS; ++slot) {
        const nwConnectionHandle handle = socket->GetConnection(slot);
        if (IsLive(handle)) connections[count++] = handle;
    }
    SendPlayerStates(count, connections, full);
}

// A server sends each connection the state of the records that belong to it; a client sends
// acknowledgements for the records instead, and there the full flag has no effect.
void gcPlayer::SendPlayerStates(int count, const nwConnectionHandle* connections, bool full) {
    const bool client = gcNetGame::IsClient();
    for (int c = 0; c < count; ++c) {
        // HasLoadedMap is asked again for each player, which also guarantees that the connection
        // pointer fetched below is not null.
        for (int j = 0; j < MAX_PLAYERS && HasLoadedMap(connections[c]); ++j) {
            nwConnection* connection = nwConnection::FromHandle(connections[c]);
            if (client) {
                // The low three bits must all be set, one value in eight, so a client acknowledges
                // a given player about every eighth call. Lock-step play sends none.
                if (gcNetGame::IsLockStep() || (cRand() & 7u) != 7u) continue;
                gcMsgAckPlayerState ack(j);
                connection->Send(CHANNEL_UNRELIABLE, ack, gcNetGame::SM_HAS_LOADED_MAP, nullptr);
            } else if (Table()[j].m_hConnection == connections[c]) {
                gcMsgUpdatePlayerState update(j, full);
                connection->Send(CHANNEL_RELIABLE, update, gcNetGame::SM_HAS_LOADED_MAP, nullptr);
            }
        }
    }
}

void gcPlayer::NotImplemented() { cLogWarning("Not implemented.."); }

// -- A record ---------------------------------------------------------------------------------------

void gcPlayer::SetEntity(gcEntity* entity) {
    // Keeps the handle and the entity's player index in step: the old entity loses its index
    // before the new one receives it. Setting the same entity again does nothing.
    gcEntity* old = gcEntityLayer::Resolve(m_hEntity);
    if (old == entity) return;
    gcEntityLayer* entities = gcEntityLayer::Get();
    if (old) entities->SetPlayerIndex(old, -1);
    gcEntityLayer::Assign(m_hEntity, entity);
    if (entity) entities->SetPlayerIndex(entity, GetIndex());
}

// Null when the viewport number is out of range or the viewport has no camera.
gcCamera* gcPlayer::GetCamera() const {
    gcViewport* viewport =
        m_nViewport >= 0 && m_nViewport < gcViewport::MAX_VIEWPORTS ? gcViewport::Get(m_nViewport) : nullptr;
    return viewport ? viewport->GetCamera() : nullptr;
}

// A null name becomes empty, and one that is too long is cut to fit with its terminator.
void gcPlayer::SetName(const char* name) {
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}
