#pragma once
// The game's players: a static table of MAX_PLAYERS records for the whole run. A player is a local
// person on a game controller, or (on the server of a network game) a remote person on a
// connection; each has the entity it drives, the controller it responds to, the viewport it looks
// through, a name, a join value for the join events, an avatar offset and a play-time counter.
// Beside the table: the default controller and eight join slots, each holding a controller that
// asks for a player and its join value.
//
// Type "gcPlayer", "Player", id 190, parent cBase. Its record is a version-1 block holding only the
// cBase part; the state travels by replication (Replicate). Main thread only.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "mmath/mvector3.h"
#include "nwnetwork/nwconnectionhandle.h"

class gcCamera;
class gcEntity;
class cBitStreamReader;
class gcReplication;

class gcPlayer : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_PLAYERS = 8;
    // Characters of a name with its terminator.
    static constexpr int NAME_SIZE = 20;
    // Game pads that can ask to join; controller ids run 0..MAX_CONTROLLERS - 1.
    static constexpr int MAX_CONTROLLERS = 4;
    // Update delay of the player's replication group.
    static constexpr int UPDATE_DELAY = 30;
    // The avatar offset's fixed-point split: +-256 in steps of 1/16.
    static constexpr int OFFSET_INT_BITS = 9;
    static constexpr int OFFSET_FRAC_BITS = 4;
    // The join requests: pad buttons, keys and the mouse button.
    static constexpr int PAD_JOIN_BUTTON_A = 30;
    static constexpr int PAD_JOIN_BUTTON_B = 32;
    static constexpr int KEY_JOIN_A = 61;
    static constexpr int KEY_JOIN_B = 94;
    static constexpr int MOUSE_JOIN_BUTTON = 1;

    static cType* Type();

    // No entity or controller; the table's records are named "Player%i" with their index.
    explicit gcPlayer(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The name.
    void GetName(char* out, int size) const override;
#endif
    // Version 1 only.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field but the table index.
    void CopyFrom(const cBase* source) override;
    // The player's share of replication, with events blocked, in one group of delay UPDATE_DELAY:
    // the entity (a run-time entity as its template and object id), for network passes the name and
    // in lock-step the entity's controlling machine, then the avatar offset.
    virtual void Replicate(gcReplication& replication);

    // -- The table --
    // The record of the index; null outside 0..MAX_PLAYERS - 1.
    static gcPlayer* Get(int index) { return index >= 0 && index < MAX_PLAYERS ? &Table()[index] : nullptr; }
    // The record's index in the table; -1 for a record outside it.
    int GetIndex() const;
    // The first record with the controller (asserts "nControllerId >= 0"); null.
    static gcPlayer* FindByController(int controllerId);
    // The record bound to the live connection of the handle; null, also for a dead connection.
    static gcPlayer* FindByConnection(nwConnectionHandle connection);
    // The first record whose viewport's camera is the camera (asserts "pCamera != NULL"); null.
    static gcPlayer* FindByCamera(const gcCamera* camera);
    // A record with no controller and no live connection: the preferred index when free, else the
    // lowest free one; -1 when none.
    static int FindFreeSlot(int preferred);

    // -- Controllers and joins --
    // The first pad (0..3) with join button 30 or 32 pressed; else 0 for key 61 or 94 or mouse
    // button 1; else -1.
    static int FindPressingController();
    // The pressing controller becomes the default controller and the current user; it, or -1.
    static int BindDefaultController();
    // A pressing controller that no join slot holds goes into the first free slot; the slot or -1.
    static int FindNewController();
    // Binds the player of the index to the controller and records it in the player's join slot, so
    // that the next JoinAll joins it again (below 0: unbinds both); "PlayerAssignController: Invalid
    // player Id [%i]." outside 0..7.
    static void AssignController(int player, int controllerId);
    // Binds this record to the controller (below 0: unbinds it). With notify, on the server, the
    // join events run; with an entity, "OnPlayerAssigned" follows.
    void RespondToController(int controllerId, bool notify);
    // Gives the controller of the join slot a player; nothing for an empty slot. A network client
    // asks the server instead.
    static void JoinLocalPlayer(int slot, bool notify);
    // Slot 0 takes the default controller when no slot holds one; then every slot joins.
    static void JoinAll(bool notify);
    // FindNewController, then the slot's join; the slot or -1.
    static int JoinNewController();
    // The player's controller goes (asserts "( nPlayer >= 0 ) && ( nPlayer < MAX_PLAYERS )"), with
    // its join slot and join value.
    static void Unbind(int player);
    // Every player unbound and the default controller forgotten.
    static void UnbindAll();
    static void UnbindAllButFirst();
    // Server only: the connection's remote player takes a free record (preferring index connection
    // slot + 1) to be set up by the next update; false when none is free.
    static bool AssignToConnection(nwConnectionHandle connection, int remoteId, const char* name,
                                   float joinValue);

    // -- The frame --
    // Every record back to its start for a map: no entity or controller, its own viewport.
    static void ResetAll();
    // On a network server the departures and the remote players' set-up; then the play times.
    static void UpdateAll(cTime dt);
    // The eight records with the visitor, in order.
    static void ReplicateAll(gcReplication& replication);
    // The eight records forget what the connection slot was sent.
    static void ResetReplicationForConnection(int connection);
    // Player states to every live connection of the default socket.
    static void UpdatePlayerStates(bool full);
    // Player states to the listed connections that have loaded the map: a client acknowledges at
    // random, the server sends each connection its own players.
    static void SendPlayerStates(int count, const nwConnectionHandle* connections, bool full);
    // Reports "Not implemented.." and does nothing else.
    static void NotImplemented();

    // -- A record --
    const cHandleT<gcEntity>& GetEntityHandle() const { return m_hEntity; }
    // Binds the entity, whose player index becomes this record's (the old one's -1); null clears.
    void SetEntity(gcEntity* entity);
    int GetControllerId() const { return m_nControllerId; }
    // True while a controller or a live connection holds the record; the others are free slots.
    bool IsInUse() const;
    int GetRemoteId() const { return m_nRemoteId; }
    nwConnectionHandle GetConnection() const { return m_hConnection; }
    bool IsLocal() const { return m_bLocal; }
    bool NeedsClientAssignment() const { return m_bNeedsClientAssignment; }
    bool IsAssigning() const { return m_bAssigning; }
    // The viewport the player looks through; -1 for none.
    int GetViewport() const { return m_nViewport; }
    void SetViewport(int viewport) { m_nViewport = viewport; }
    // The camera of the player's viewport; null without one.
    gcCamera* GetCamera() const;
    cTime GetPlayTime() const { return m_time; }
    void SetPlayTime(cTime time) { m_time = time; }
    const char* GetPlayerName() const { return m_szName; }
    // At most NAME_SIZE - 1 characters; null is empty.
    void SetName(const char* name);
    float GetJoinValue() const { return m_fJoinValue; }
    void SetJoinValue(float value) { m_fJoinValue = value; }
    const mVector3& GetAvatarOffset() const { return m_vAvatarOffset; }
    void SetAvatarOffset(const mVector3& offset) { m_vAvatarOffset = offset; }

    // -- Join slots --
    static int GetDefaultController() { return s_nDefaultController; }
    static void SetDefaultController(int controller) { s_nDefaultController = controller; }
    // The controller of the slot, -1 when free or outside 0..7.
    static int GetJoinSlot(int slot);
    // Puts the controller and its join value into the slot (0..7); -1 frees it.
    static void SetJoinSlot(int slot, int controllerId, float joinValue);
    // The join value of the slot alone, its controller kept: a free slot keeps it for the controller
    // that joins there. A slot outside 0..7 asserts "nJoinSlot >= 0 && nJoinSlot < MAX_PLAYERS" and
    // stores nothing, in every build.
    static void SetJoinData(int slot, float value);

private:
    struct Record;

    static gcPlayer* Table();
    // The lobby's local player name into out; empty without a lobby.
    static void LobbyPlayerName(char* out, int size);
    // Frees the record of a remote player whose connection went; true when it did.
    bool CheckDeparture();
    void RunClientAssignment();
    bool IsClientReady() const;
    void RaiseJoinEvents(bool joining);
    void RaiseAssigned();
    // The group's fields as Replicate writes them; a short stream leaves the record as it was.
    void ReadState(cBitStreamReader& in, bool netOp);

    static inline int32_t s_nDefaultController = -1;
    static int32_t s_anJoinSlots[MAX_PLAYERS];
    static float s_afJoinValues[MAX_PLAYERS];

    cHandleT<gcEntity> m_hEntity;
    char m_szName[NAME_SIZE] = {};
    int32_t m_nControllerId = -1;
    int32_t m_nRemoteId = -1;
    nwConnectionHandle m_hConnection;
    cTime m_time;
    int32_t m_nViewport = -1;
    bool m_bLocal = true;
    bool m_bNeedsClientAssignment = false;
    bool m_bAssigning = false;
    float m_fJoinValue = 0.0f;
    mVector3 m_vAvatarOffset = mVector3::Zero();
    gcReplicationGroup m_replicationGroup;
};
