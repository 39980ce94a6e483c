#pragma once
// A game entity: an object placed in a map (a member of the map's or a region's gcEntityGroup) or
// spawned at run time (one block of the game's "Dynamic Instances" pool, EF_DYNAMIC), made from its
// template. The entity holds the per-instance part: its model, the run-time arrays built from the
// template (sub-geometries, sound channels, controllers, partial controllers, variables, time-since
// counters, relationships), its message handlers, the attachment links and its flags.
//
// Every entity in the world is in one world list (a ring through the next-in-world link and
// m_pPrev, with a head); the ones being updated are in the active list of MAX_ACTIVE entries. Both
// are main-thread globals.
//
// Type "gcEntity", "Entity", id 140, parent cObject, in "Entities" with extension "ent". Its record
// is a version-15 block (13 to 15): the cObject part, the template, the initial controller (8 bits,
// 255 is -1), the skin, the skin index, material set and surface set (8 bits each), the collision
// mask, two words in version 13 and one in 14 read and dropped, the local-to-world matrix (read
// into the model), the message handlers (owned objects), the two initial states (machine, then the
// 32-bit state), the relationships (per slot a handle array), then the model's own record. A good
// read runs Initialize (pool, false).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/clog.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "ccore/ctime.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcpartialentitycontroller.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstateref.h"
#include "mmath/mmatrix4.h"
#include "nwnetwork/nwconnectionhandle.h"

class eGeom;
class eSkin;
class eSound;
class eSoundData;
class eWorld;
class eDynamicGeom;
class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class gcEntityAnimationConfig;
class gcEntityAttackState;
class gcEntityController;
class gcEntityMotion;
class gcEntityRumbleConfig;
struct eAnimationEntry;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class gcEventParams;
class gcPartialEntityController;
class gcPlayer;
class gcReplication;
class gcScriptFrame;
class gcSubGeomController;
class gcTrigger;
class nwMsg;

class alignas(16) gcEntity : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Entities";
    static constexpr const char* TYPE_EXTENSION = "ent";
    static constexpr uint32_t VERSION = 15;
    static constexpr uint32_t OLDEST_VERSION = 13;
    // The active list's entries, which is also the spawn limit.
    static constexpr int MAX_ACTIVE = 2048;
    // Children that one walk over an entity's children visits at most.
    static constexpr int MAX_CHILDREN = 2048;
    // Replication records: one per group of the entity's network state.
    static constexpr int NUM_REPLICATION_GROUPS = 14;
    // Remote connections, and the world-list cursors the network state keeps for each.
    static constexpr int NUM_REMOTE_CONNECTIONS = 3;
    static constexpr int NUM_CURSORS = 4;
    // Commits that one CommitControllerChange makes at most beyond the controller slots.
    static constexpr int EXTRA_COMMITS = 1;

    // m_nFlags.
    static constexpr uint32_t EF_ACTIVE = 0x1;
    static constexpr uint32_t EF_WANT_ACTIVE = 0x2;
    static constexpr uint32_t EF_DESTROYED = 0x4;
    static constexpr uint32_t EF_IN_ACTIVELIST = 0x8;
    static constexpr uint32_t EF_JUST_INITIALIZED = 0x10;
    static constexpr uint32_t EF_SNAPPED = 0x20;
    static constexpr uint32_t EF_CONTROLLER_PENDING = 0x40;
    static constexpr uint32_t EF_DYNAMIC = 0x80;
    static constexpr uint32_t EF_VOLUME_EVENTS = 0x100;
    static constexpr uint32_t EF_STARTED = 0x200;
    static constexpr uint32_t EF_FADING_IN = 0x400;
    static constexpr uint32_t EF_FADING_OUT = 0x800;
    static constexpr uint32_t EF_SIMULATED_STATE_SENT = 0x1000;
    static constexpr uint32_t EF_NETWORKED = 0x2000;
    static constexpr uint32_t EF_NET_SIMULATED = 0x4000;
    static constexpr uint32_t EF_NET_SIMULATED_RELIABLE = 0x8000;
    static constexpr uint32_t EF_NET_LOCAL_ONLY = 0x10000;
    static constexpr uint32_t EF_CONFIRMED = 0x20000;
    static constexpr uint32_t EF_CINEMATIC_SPAWN = 0x40000;
    static constexpr uint32_t EF_UPDATED = 0x80000;
    static constexpr uint32_t EF_SNAP_ON_FIRST_STATE = 0x100000;
    static constexpr uint32_t EF_NET_BITS =
        EF_NETWORKED | EF_NET_SIMULATED | EF_NET_SIMULATED_RELIABLE | EF_NET_LOCAL_ONLY;

    // System messages the entity sends itself.
    static constexpr int SM_ENTERED_WORLD = 6;
    static constexpr int SM_DESTROYED = 7;
    static constexpr int SM_ATTACHED = 8;
    static constexpr int SM_DETACHED = 9;
    static constexpr int SM_FIRST_UPDATE = 12;
    static constexpr int SM_ANIMATION_COMPLETED = 14;
    static constexpr int SM_ATTACK_CHAIN_ENDED = 15;
    // Message routes: the primary controller's low- or high-level machine, or both in an order.
    static constexpr int ROUTE_LOW = 0;
    static constexpr int ROUTE_HIGH = 1;
    static constexpr int ROUTE_LOW_HIGH = 2;
    static constexpr int ROUTE_HIGH_LOW = 3;
    // Kinds of the volume test.
    static constexpr int VOLUME_MOVE = 0;
    static constexpr int VOLUME_ENTER = 1;
    static constexpr int VOLUME_EXIT = 2;

    // An enumeration entry that names a category or a relationship.
    using EntryRef = cSubHandle<gcEnumeration, gcEnumerationEntry>;

    // "gcEntity", "Entity", id 140, parent cObject, in "Entities" with extension "ent".
    static cType* Type();

    explicit gcEntity(cBase* owner = nullptr);
    // Reports an entity still in the active list or still linked to a parent or children, then
    // takes it out of both; moves the network cursors off it, leaves the world list and deletes what
    // it owns, its sub-geometries and sound channels included.
    ~gcEntity() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Rebuilds the run-time state from the template (the skin, model flags, sub-geometries, sound
    // channels, variables, time-since counters, relationships, motion record and controllers) and
    // sets EF_JUST_INITIALIZED and the network bits of the template's network mode.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject copy and the per-instance fields (flags 0, no primary controller), Initialize
    // (own pool, true), the model's transform and a unique name from the template's.
    void CopyFrom(const cBase* source) override;
    // Itself, the template, both initial states' machines, the skin, the related objects and the
    // message handlers.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Drops a path-completed event held in the pool ("MemPool [%s] containing OnPathCompleted for
    // entity [%s] is being deleted."), then resets the controllers and partial controllers.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;
    // OnPoolReset on every entity of the world list.
    static void ResetPoolAll(cMemPool* pool, uint32_t mask);

    // -- Flags and queries --
    uint32_t GetEntityFlags() const { return m_nFlags; }
    bool IsActive() const { return (m_nFlags & EF_ACTIVE) != 0; }
    bool IsDestroyed() const { return (m_nFlags & EF_DESTROYED) != 0; }
    bool IsDynamic() const { return (m_nFlags & EF_DYNAMIC) != 0; }
    bool IsNetworked() const { return (m_nFlags & EF_NETWORKED) != 0; }
    bool IsNetSimulated() const { return (m_nFlags & EF_NET_SIMULATED) != 0; }
    bool IsNetLocalOnly() const { return (m_nFlags & EF_NET_LOCAL_ONLY) != 0; }
    bool IsFirstUpdatePending() const { return (m_nFlags & EF_JUST_INITIALIZED) != 0; }
    bool IsInActiveList() const { return (m_nFlags & EF_IN_ACTIVELIST) != 0; }
    bool IsInWorldList() const { return m_pPrev != nullptr; }
    bool IsAttached() const { return m_pParent != nullptr; }
    // The player's avatar: its own player index is 0 or more; with includeParents, also when a
    // parent's index is above 0.
    bool IsPlayer(bool includeParents) const;
    gcEntityMotion* GetMotion() const { return m_pMotion; }
    eDynamicModel& GetModel() { return m_Model; }
    const eDynamicModel& GetModel() const { return m_Model; }
    // The model's geometry.
    eDynamicGeom* GetGeom() const { return const_cast<eDynamicModel*>(&m_Model); }
    // The model's local-to-world matrix.
    void GetLocalToWorld(mMatrix4& out) const;

    // -- Template and per-instance settings --
    const cHandleT<gcEntityTemplate>& GetTemplate() const { return m_hTemplate; }
    void SetTemplate(gcEntityTemplate* entityTemplate);
    int8_t GetInitialControllerIndex() const { return m_nInitialController; }
    void SetInitialControllerIndex(int8_t index) { m_nInitialController = index; }
    // The per-entity start state of the primary controller's low (0) or high (1) level machine.
    const gcStateRef& GetInitialState(int level) const {
        return level == 1 ? m_InitialStateHigh : m_InitialStateLow;
    }
    void SetInitialState(int level, const gcStateRef& state) {
        (level == 1 ? m_InitialStateHigh : m_InitialStateLow) = state;
    }
    // The skin number in the model template's list, and the material and surface sets in it.
    void SetSkin(int8_t skinIndex, int8_t materialSet, int8_t surfaceSet);
    int8_t GetSkinIndex() const { return m_nSkinIndex; }
    int8_t GetMaterialSet() const { return m_nMaterialSet; }
    int8_t GetSurfaceSet() const { return m_nSurfaceSet; }
    const eCollisionMask& GetCollisionMask() const { return m_nCollisionMask; }
    cBaseArray<gcMessageHandler>& GetMessageHandlers() { return m_MessageHandlers; }

    // -- Run-time arrays --
    int GetNumSoundChannels() const { return m_SoundChannels.GetSize(); }
    // The channel's sound; null outside the channels.
    eSound* GetSoundChannel(int channel) const;
    // The model node the channel follows; -1 for the entity's origin or outside the channels.
    int GetSoundNode(int channel) const;
    int GetNumControllers() const { return m_Controllers.GetSize(); }
    gcEntityController* GetController(int slot) const;
    const cArray<float>* GetVariables(int slot) const;
    const cArray<cTime>* GetTimeSinceCounters(int slot) const;
    int GetNumRelatedObjects() const { return m_RelatedObjects.GetSize(); }
    cObject* GetRelatedObject(int i) const;

    // -- The world and the active list --
    // Links the entity into the world list and its model, sub-geometries and sound channels into
    // the world, picks the initial primary controller and sends system message 6. Nothing when the
    // model already has a world or the entity is already listed.
    void AddToWorld(eWorld* world);
    // Requests activation or deactivation (EF_WANT_ACTIVE), then RefreshActive. Refused for an entity
    // without a template ("Entity [%s] does not have a template yet is being activated") and, on,
    // for a destroyed one ("Attempting to activate destroyed entity [%s]. Entity will not be
    // activated."). Deactivating a spawned root entity that is no avatar warns "Attempting to
    // deactivate non-attached/non-player, spawned entity [%s]." and still deactivates it.
    void Activate(bool active);
    // EF_ACTIVE follows the request (and, when attached, the parent's EF_ACTIVE); then each child.
    void RefreshActive();
    // Appends the entity unless it is listed; at MAX_ACTIVE "Active list full, unable to activate
    // entity [%s]" and the entity stays out.
    void AddToActiveList();
    // Removes every inactive entry (swapping the last one in); a destroyed dynamic root is deleted.
    static void CompactActiveList();
    // Takes the entity out of the active list as compaction does (hidden, sounds stopped, the exit
    // test), deleting nothing; nothing when it is not listed.
    void LeaveActiveList();
    static int GetActiveCount() { return s_nActive; }
    static gcEntity* GetActive(int i) { return i >= 0 && i < s_nActive ? s_apActive[i] : nullptr; }
    // The head of the world list and the next entity after this one; null at the end.
    static gcEntity* GetFirstInWorld() { return s_pWorldHead; }
    gcEntity* GetNextInWorld() const { return m_pNextInWorld != s_pWorldHead ? m_pNextInWorld : nullptr; }
    // Set around the entity pass; a forced primary controller change is refused meanwhile.
    static void SetInEntityPass(bool inPass) { s_bInEntityPass = inPass; }
    static bool IsInEntityPass() { return s_bInEntityPass; }
    // The volume and trigger test at the entity's position, kind VOLUME_ENTER or VOLUME_EXIT.
    void TestVolumes(int kind);

    // -- Destroying, fades and revival --
    // Marks the entity and its children destroyed, fading out over the time (0: deactivated at once)
    // and sends system message 7. Nothing for a destroyed entity whose fade has no duration.
    void Destroy(cTime fadeOut);
    void StartFadeIn(cTime time, bool children);
    void StartFadeOut(cTime time, bool children);
    // Runs the fade clock; a fade-out that ends deactivates the entity.
    void UpdateFade(cTime dt);
    // An attached entity takes its parent's fade; then its children.
    void InheritFade();
    // m_tFade / m_tFadeDuration while a fade runs, else 1.
    float GetFadeFactor() const;
    // Brings a destroyed placed entity back (rebuilt, initial controller, then Activate); a spawned
    // one is refused with "Unable to revive dynamic entity: [%s]".
    void Revive(bool activate);
    // Destroys the dynamic entities of the world list (fade 0), then compacts.
    static void DestroyAllDynamic();
    // The same for those whose template is null or lies in the pool.
    static void DestroyDynamicInPool(cMemPool* pool = nullptr);
    // The same for those made from a template carrying one of the reference marks.
    static void DestroyDynamicInPool(cMemPool* pool, uint32_t marks);
    // Destroys the entities of the pool factory's group and those whose template lies in the pool,
    // then compacts.
    static void DestroyPoolEntities(cMemPool* pool);

    // -- The primary controller --
    // The controller at m_nController; null for none.
    gcEntityController* GetPrimaryController() const { return GetController(m_nController); }
    int GetPrimaryControllerIndex() const { return m_nController; }
    int GetPendingControllerIndex() const { return m_nPendingController; }
    // The controller of the entity's initial index, else of the template's default; null for none.
    gcEntityController* GetInitialController() const;
    // Requests the controller at the index; with force, commits at once unless a state handler or
    // the entity pass runs ("Unable to force primary controller change on entity [%s] while in state
    // handlers or during entity updates."), logging "Forcing primary controller change: [%s]".
    void SetPrimaryController(int8_t index, bool force);
    // Requests the previous controller once.
    void RestorePreviousController(bool force);
    // Commits the pending change, and changes the hooks request; a bad index ("Entity [%s] does not
    // have a primary controller: [%i]") stays pending.
    void CommitControllerChange();

    // -- Control in a networked game --
    // True when this machine controls the entity.
    bool IsLocallyControlled() const;
    // The same answer for a game of the given kind: netGame, the current map's shared control and
    // the local machine's number.
    bool IsLocallyControlled(bool netGame, bool sharedControl, int localMachine) const;
    // The controlling machine (0 the server, n the client on connection n - 1) for the entity and its
    // children; owners outside 0-3 are refused.
    void AssignControl(int8_t owner, const nwConnectionHandle& connection);
    void AssignControl(uint8_t owner) { AssignControl(static_cast<int8_t>(owner), nwConnectionHandle()); }
    // -1 for an entity that no machine controls for the others (its state is not sent).
    int8_t GetControlOwner() const { return m_nControlOwner; }
    // Sends the message to the machine that controls the entity, skipping that connection.
    void SendToController(nwMsg& message, const nwConnectionHandle& skip);

    // -- The attachment tree --
    gcEntity* GetParent() const { return m_pParent; }
    gcEntity* GetFirstChild() const { return m_pFirstChild; }
    gcEntity* GetNextSibling() const { return m_pNextSibling; }
    int GetParentNode() const { return m_nNode; }
    // Attaches the entity as the parent's last child at the node of the parent's model (-1 its
    // origin), then activates it when asked. Nothing for the parent and node it already has; a
    // parent that is the entity itself or one of its descendants is refused. When the parent is
    // controlled by another machine the attachment is asked of that machine.
    void Attach(gcEntity* parent, int16_t node, bool activate);
    // Attach at the named node (an empty name takes the template's attach node); a name the
    // parent's model lacks is reported and attaches at the origin.
    void AttachToNode(gcEntity* parent, const char* nodeName, bool activate);
    // Leaves the parent (system message 9), and with children frees each child. Unless noNetwork,
    // an entity a client controls only for its attachment goes back to the server.
    void Detach(bool withChildren, bool noNetwork = false);
    // The named node's world matrix (an empty name: the entity's own); with searchChildren the
    // active children are asked in ring order when this model lacks it. False when not found.
    bool GetNodeTransform(const char* nodeName, bool searchChildren, mMatrix4& out) const;
    // The world matrix of the model's node; nodes outside the model count as -1 (the model's own).
    void GetNodeTransform(int node, mMatrix4& out) const;

    // -- Relationships and categories --
    // The slot of the entry's enumeration and its index (-1 each without a template or a match),
    // reporting "Relationship [%s] not found on Entity [%s/%s]" when asked.
    void FindRelationship(const EntryRef& entry, bool report, int& slot, int& index) const;
    // The entity's own object at the place, else the template's default; null for negative places.
    cObject* GetRelationshipObject(int slot, int index) const;
    // The objects of the enumeration's slot, at most maxCount of them into objects; the count.
    int GetRelationshipObjects(const gcEnumeration* enumeration, int maxCount, cObject** objects) const;
    // Sets the entity's own object at the entry (reported when not found); false when not found.
    bool SetRelationshipObject(const EntryRef& entry, cObject* object);
    // The relationship object of the entry, reporting an entry the template lacks.
    cObject* GetNodeObject(const EntryRef& entry) const;
    // The template declares a slot for the entry's enumeration.
    bool HasRelationship(const EntryRef& entry) const;
    bool HasRelationship(const gcEnumeration* enumeration) const;

    // -- Named values --
    // The slot of the entry's enumeration in the template's constant sets, variable sets or
    // time-since enumerations and the entry's index; -1 each without a template or a match, which
    // is reported when asked.
    void FindConstant(const EntryRef& entry, bool report, int& slot, int& index) const;
    void FindVariable(const EntryRef& entry, bool report, int& slot, int& index) const;
    void FindTimeSince(const EntryRef& entry, bool report, int& slot, int& index) const;
    bool HasConstant(const gcEnumeration* enumeration) const;
    bool HasVariable(const gcEnumeration* enumeration) const;
    bool HasTimeSince(const gcEnumeration* enumeration) const;
    // The template's constant of the entry; 0, reported, when it has none.
    float GetConstant(const EntryRef& entry) const;
    // The entity's own variable and time-since slots; null outside them.
    float* GetVariable(int slot, int index);
    cTime* GetTimeSince(int slot, int index);
    bool HasAnySearchCategory(int count, const EntryRef* entries) const;
    bool HasAllSearchCategories(int count, const EntryRef* entries) const;
    bool HasTemplateCategory(const EntryRef& entry) const;

    // -- The entity pass --
    // Every active root entity through update, move, the physics step, the post-physics move and
    // the final updates; then the active list is compacted. Nothing for a dt of 0.
    static void UpdateAll(cTime dt);
    // The per-entity steps; each carries the entity's active attached children.
    void Update(cTime dt);
    void Move(cTime dt);
    void UpdateFinal(cTime dt);
    // Places the sub-geometry of the slot on its node of the model.
    void AttachSubGeom(int slot);
    // One rumble configuration's effect on the player's pad and camera.
    void ApplyRumble(const gcEntityRumbleConfig& rumble, gcPlayer& player);
    // The volume and trigger test from one position to another; kind VOLUME_MOVE, VOLUME_ENTER or
    // VOLUME_EXIT; limited to the trigger's volume when one is given.
    void TestVolumes(const mVector3& from, const mVector3& to, int kind, gcTrigger* trigger);
    // Re-tests every active entity against the trigger after it was switched; stops when a handler
    // switches it again.
    static void TestTrigger(gcTrigger* trigger, bool activated);

    // -- Messages --
    // Delivers the message: the entity's own handlers first when asked, then the primary
    // controller's state machines by route. An entity without a template or not controlled here
    // takes nothing (0).
    float HandleMessage(bool tryHandlers, int route, const gcEnumerationEntryRef& message,
                        gcEventParams* params, gcScriptFrame* frame);
    // The same with the game's system message of the index.
    float HandleSystemMessage(bool tryHandlers, int route, int message, gcEventParams* params,
                              gcScriptFrame* frame);
    // Queues the message for the next DispatchPostedMessages.
    void PostMessage(bool tryHandlers, int route, const gcEnumerationEntryRef& message,
                     const gcEventParams* params, const gcScriptFrame* frame);
    void PostSystemMessage(bool tryHandlers, int route, int message, const gcEventParams* params,
                           const gcScriptFrame* frame);
    static void DispatchPostedMessages();

    // -- Animation configurations --
    // Switches to the requested configuration, raising the configurations' events; false exactly
    // when it made the request current.
    bool RunConfigurationTransition(cTime step, gcEntityAnimationConfig*& current,
                                    gcEntityAnimationConfig*& requested, const eAnimationEntry* top,
                                    gcEntityAttackState* attack, gcStateInfo** infos, int infoCount);
    // The configuration's update event, then its timed events that the step passes.
    void FireAnimationEvents(const gcEntityAnimationConfig* config, const eAnimationEntry* top, cTime step);
    // low..high on the game's generator; low, with a report, when high is below low.
    static int RandIntRange(int low, int high);

    // The primary controller when it is a T; null, with a report, otherwise.
    template <class T>
    T* GetPrimaryController() const;

    // -- Network state --
    // The entity's replication groups: variables, relationships, time-since values, the core
    // state, sub-geometries, sounds, motion and the controller state (in that order), around the
    // controllers' own groups. Nothing without a template, nor on a network pass outside the
    // world; script events are blocked throughout. A read that meets an index naming nothing here
    // (controller, parent, node, skin set) ends the entity's read and leaves the stream underrun.
    void Replicate(gcReplication& replication);
    // Clears EF_SNAP_ON_FIRST_STATE; whether it was set.
    bool TakeSnapOnFirstState() {
        const bool set = (m_nFlags & EF_SNAP_ON_FIRST_STATE) != 0;
        m_nFlags &= ~EF_SNAP_ON_FIRST_STATE;
        return set;
    }
    // The full state arrived (EF_CONFIRMED).
    bool IsConfirmed() const { return (m_nFlags & EF_CONFIRMED) != 0; }
    void SetConfirmed(bool confirmed) {
        m_nFlags = confirmed ? m_nFlags | EF_CONFIRMED : m_nFlags & ~EF_CONFIRMED;
    }
    // A map's dynamic entity list holds at most this many entries.
    static constexpr int MAX_DYNAMIC_ENTITIES = 2560;
    // The walks of the state schedule (three) and of the spawn schedule, per connection.
    static constexpr int CURSOR_SPAWNS = 3;
    // The entity's state message to the connection, on the reliable or the unreliable channel;
    // nothing to the client that controls it (server) or for an entity another machine controls
    // (client).
    void SendStateTo(nwConnectionHandle connection, bool reliable);
    // An acknowledgement for an entity that the connection's machine controls, or now and then a
    // spawn for a dynamic one; false when nothing went out.
    bool SendSpawnOrAckTo(nwConnectionHandle connection);
    // The spawns of every dynamic entity that is not local-only, the state of the avatars and what
    // hangs under them, and the simulated entities' state.
    static void SendAllEntitiesTo(nwConnectionHandle connection);
    // The per-frame state schedule: three walks over the world ring per connection, each resuming
    // where a saturated connection stopped it; with full, SendAllEntitiesTo first and no sampling.
    static void SendEntityStates(int count, const nwConnectionHandle* connections, bool full);
    // The per-frame spawn and acknowledgement schedule: at most two messages per connection.
    static void SendSpawnsAndAcks(int count, const nwConnectionHandle* connections);
    // Every entity forgets what the connection holds, so that all its groups go again.
    static void ClearEntityChecksums(nwConnectionHandle connection);
    // The map's dynamic entities (not those whose template has ETF_NOT_IN_DYNAMIC_LIST, nor those
    // another machine controls): the list of templates and identities, then each entity's state.
    // A reader spawns the ones missing. At most MAX_DYNAMIC_ENTITIES either way.
    static void ReplicateDynamicEntities(gcReplication& replication);
    // On a client, around a cinematic the server plays: every dynamic entity forgets that its full
    // state arrived; then those the server controls whose full state did not arrive go.
    static void UnconfirmDynamicEntities();
    static void DestroyUnconfirmedDynamicEntities();
    // After a cinematic of a network game, the entities spawned while it played survive by their
    // ancestors' control (on a client some locally controlled ancestor spawned before it, on the
    // server every ancestor locally controlled) and lose the mark; the others are destroyed.
    static void ValidateCinematicSpawns();
    // -- Sound channels (the template's sound configurations) --
    // Puts the sound on the channel (a loaded sound already there keeps its settings) and starts
    // it once the entity has started; the pad index (0-3) is used only with useGamePad.
    void PlaySound(int channel, const cHandleT<eSoundData>& sound, float volume, float frequency, cTime start,
                   bool useGamePad, int16_t padIndex);
    // Stops the channel and empties it; nothing on an inactive entity.
    void StopSound(int channel);
    void SetSoundVolume(int channel, float volume, bool smooth);
    float GetSoundVolume(int channel) const;
    void SetSoundFrequency(int channel, float frequency, bool smooth);
    float GetSoundFrequency(int channel) const;
    // Bit 0 of the channel configuration's flags; false outside the channels.
    bool IsSoundChannelNetworked(int channel) const;

    // -- Lookups --
    // The sub-geometry controller of the slot; outside the slots null, reported.
    gcSubGeomController* GetSubGeom(int slot) const;

    // -- Movement requests --
    // A smooth move over the time to the target's node (-1 its origin), or to the transform. An
    // attached entity is reported and still moves; one without a motion record is reported.
    void LerpTo(gcEntity* target, int16_t node, cTime time, bool positionOnly);
    void LerpToTransform(const mMatrix4& transform, cTime time, bool positionOnly);
    // Moves the entity at once (EF_SNAPPED), testing the volumes it leaves and enters; the camera
    // that follows it jumps with it.
    void SnapTo(const mMatrix4& transform, bool resetVelocity);
    // The motion record's velocity; nothing, and the zero vector, without one.
    void SetVelocity(const mVector3& velocity);
    void GetVelocity(mVector3& out) const;

    // -- Aiming --
    // The launch pitch (degrees) that reaches to from from at the speed under the map's gravity
    // times gravityScale; the straight pitch when out of reach or at speed 0, 0 for equal points.
    static float ComputeBallisticDirection(const mVector3& from, const mVector3& to, float speed,
                                           float gravityScale, bool highArc, bool correct);
    // Where a shot at the speed meets the moving target; the target's position when it cannot.
    static void ComputeInterceptPoint(const mVector3& shooter, const mVector3& shooterVelocity,
                                      const mVector3& target, const mVector3& targetVelocity, float speed,
                                      mVector3& out);
    // From the position of this entity's node to the point, to the other entity's node, or to the
    // intercept point of the target's node.
    void GetDirectionToPoint(const char* nodeName, const mVector3& point, mVector3& out) const;
    void GetDirectionToEntity(const char* nodeName, const gcEntity* other, const char* otherNode,
                              mVector3& out) const;
    void GetInterceptDirection(const char* nodeName, const gcEntity* target, const char* targetNode,
                               float speed, mVector3& out) const;
    // The first partial controller after `after` whose name is the entry (entry 0: any of its
    // enumeration) and of the type (null: any partial controller); reports a miss when asked.
    gcPartialEntityController* GetPartialController(const EntryRef& entry,
                                                    const gcPartialEntityController* after, const cType* type,
                                                    bool report) const;

    // The entity recorded as this one's originator; null when none or gone.
    gcEntity* GetOriginator() const { return m_hOriginator.Get(); }
    void SetOriginator(gcEntity* originator) { m_hOriginator = originator; }
    // The player of the nearest entity towards the root whose index is 0 or more; null for none.
    gcPlayer* GetPlayer() const;
    int32_t GetPlayerIndex() const { return m_nPlayer; }
    void SetPlayerIndex(int32_t index) {
        m_nPlayer = static_cast<int8_t>(index < -1 || index > 127 ? -1 : index);
    }

    // Reports a formatted text on the warning channel (the entity's and its template's reports).
    static void Report(const char* format, ...) cLOG_FORMAT(1, 2);

    // -- Spawning (the template's) --
    // The spawn set-up: EF_DYNAMIC and EF_SNAP_ON_FIRST_STATE, the control owner (negative: this
    // machine's number) and EF_CINEMATIC_SPAWN when asked.
    void MarkSpawned(int controlOwner, bool cinematicSpawn);
    // True when what the entity created while spawning lies in the block of size bytes at block.
    bool LiesInBlock(const void* block, uint32_t size) const;

private:
    struct Record;
    class ChildWalk;
    friend class ChildWalk;

    // Record hooks.
#if !defined(KG_FINAL)
    void WriteMatrix(cWriteBlock& block) const;
    void WriteModel(cFile& file) const;
#endif
    void ReadMatrix(cReadBlock& block);
    void ReadModel(cReadBlock& block);
    void InitializeAfterRead();
    // Initialize's steps.
    void ClearRunTimeArrays();
    void InitializeModel(const gcEntityTemplate& entityTemplate);
    void InitializeSubGeoms(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void InitializeSoundChannels(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void InitializeValues(const gcEntityTemplate& entityTemplate);
    void InitializeRelationships(const gcEntityTemplate& entityTemplate);
    void InitializeControllers(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void RebuildRelatedObjects();
    void DeleteMotion();
    // The list steps.
    void BecomeActive();
    void BecomeInactive();
    static void RemoveActiveAt(int index);
    static void UnlistActiveAt(int index);
    void OnRemovedFromActiveList();
    void StopSoundChannels();
    void LeaveWorldList();
    void PickInitialController();
    int InitialControllerIndex() const;
    void CommitOneChange();
    // The ring and model links only, for the destructor.
    void Unlink();
    void LinkAsLastChild(gcEntity* parent);
    bool IsSelfOrAncestorOf(const gcEntity* other) const;
    // Detach's network step: control goes back to the server.
    void ReturnControlAfterDetach();
    // The channel's sound of a valid channel, else reported with the format; null when reported.
    eSound* SoundChannelOrReport(int channel, const char* format) const;
    bool SendOwnSystemMessage(int message, bool ownHandlers);
    static void DestroyWhere(bool (*test)(const gcEntity&, cMemPool*, uint32_t), cMemPool* pool,
                             uint32_t marks);
    // The network state's groups that take more than a few lines; a reader's false ends the read.
    void WriteCoreState(cBitStreamWriter& out, bool full, bool netFull) const;
    bool ReadCoreState(cBitStreamReader& in, bool full, bool netFull);
    void WriteSounds(cBitStreamWriter& out, bool full) const;
    void ReadSounds(cBitStreamReader& in, bool full);
    void WriteControllerState(cBitStreamWriter& out, bool full) const;
    bool ReadControllerState(cBitStreamReader& in, bool full, bool netOp);

    cHandleT<gcEntityTemplate> m_hTemplate;
    gcStateRef m_InitialStateLow;
    gcStateRef m_InitialStateHigh;
    cHandleT<eSkin> m_hSkin;
    uint32_t m_nFlags = 0;
    int8_t m_nInitialController = -1;
    int8_t m_nSkinIndex = 0;
    int8_t m_nMaterialSet = 0;
    int8_t m_nSurfaceSet = 0;
    int8_t m_nPrevController = -1;
    int8_t m_nController = -1;
    int8_t m_nPendingController = -1;
    int8_t m_nPlayer = -1;
    int8_t m_nControlOwner = 0;
    int16_t m_nNode = -1;
    eCollisionMask m_nCollisionMask;
    cTime m_tAge;
    cTime m_tFade;
    cTime m_tFadeDuration;
    cTime m_tAnimTime;
    eDynamicModel m_Model{this};
    cArray<eGeom*> m_SubGeoms;
    cArray<eSound*> m_SoundChannels;
    cArray<int16_t> m_SoundNodes;
    cBaseArray<gcEntityController> m_Controllers{this};
    cBaseArray<gcPartialEntityController> m_PartialControllers{this};
    cArray<gcSubGeomController*> m_SubGeomControllers;
    gcEntityMotion* m_pMotion = nullptr;
    cArray<cArray<float>> m_Variables;
    cArray<cArray<cTime>> m_TimeSince;
    cHandleT<gcEntity> m_hOriginator;
    cArray<cArray<cHandle>> m_Relationships;
    cArray<cHandle> m_RelatedObjects;
    cBaseArray<gcMessageHandler> m_MessageHandlers{this};
    gcEntity* m_pParent = nullptr;
    gcEntity* m_pFirstChild = nullptr;
    gcEntity* m_pPrevSibling = nullptr;
    gcEntity* m_pNextSibling = nullptr;
    gcEntity* m_pNextInWorld = nullptr;
    gcEntity* m_pPrev = nullptr;
    gcReplicationGroup m_aReplication[NUM_REPLICATION_GROUPS];

    static inline gcEntity* s_pWorldHead = nullptr;
    static inline gcEntity* s_apActive[MAX_ACTIVE] = {};
    static inline int s_nActive = 0;
    static inline bool s_bInEntityPass = false;
    static inline gcEntity* s_apCursors[NUM_REMOTE_CONNECTIONS][NUM_CURSORS] = {};
};

cGROUP_CLASS(gcEntityGroup, gcEntity, 141);

template <class T>
T* gcEntity::GetPrimaryController() const {
    gcEntityController* primary = GetPrimaryController();
    if (primary && primary->IsA(T::Type())) return static_cast<T*>(primary);
    Report("Entity [%s] does not have a current primary controller of type: [%s]", GetName(),
           T::Type()->GetDisplayName());
    return nullptr;
}
