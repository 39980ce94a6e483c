#pragma once
// The entities as the game sees them: the passes over the world's entities and the calls the game
// makes on one entity. The game links no entity code: the entities' start-up installs the layer
// that does the work, and until then (or in a program without entities) a neutral one answers:
// it does nothing, and its queries give null, false, 0 or the identity.
//
// gcEntity stays an incomplete class here. Type tests go by the type registry (ENTITY_TYPE_ID,
// TEMPLATE_TYPE_ID), which holds no record of a class that is not linked, and the layer turns an
// entity into the object it is and back. Main thread only.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "nwnetwork/nwconnectionhandle.h"

class cGUID;
class cGroup;
class cMemPool;
class cObject;
class eDynamicGeom;
class eSoundData;
class eWorld;
class gcEntity;
class gcEventParams;
class gcPlayer;
class gcReplication;
class gcScriptFrame;
class gcTrigger;
class mMatrix4;

class gcEntityLayer {
public:
    // The registered ids of gcEntity and gcEntityTemplate.
    static constexpr int ENTITY_TYPE_ID = 140;
    static constexpr int TEMPLATE_TYPE_ID = 142;

    constexpr gcEntityLayer() = default;
    gcEntityLayer(const gcEntityLayer&) = delete;
    gcEntityLayer& operator=(const gcEntityLayer&) = delete;
    virtual ~gcEntityLayer() = default;

    // The installed layer, else the neutral one; never null.
    static gcEntityLayer* Get() { return s_pInstalled ? s_pInstalled : &Neutral(); }
    // The layer answers from now on (kept, not copied); null restores the neutral one.
    static void Install(gcEntityLayer* layer) { s_pInstalled = layer; }
    // The built-in layer that answers while none is installed.
    static gcEntityLayer& Neutral();

    // -- By the registry --
    // The records of the entity and template classes; null while they are not registered.
    static const cType* EntityType() { return cType::Find(ENTITY_TYPE_ID); }
    static const cType* TemplateType() { return cType::Find(TEMPLATE_TYPE_ID); }
    // The object is an entity; false for null or while no entity class is registered.
    static bool IsEntity(const cObject* object);
    // The entity the object is; null for null or an object of another class.
    static gcEntity* ToEntity(cObject* object);
    // The object the entity is (null for null).
    static cObject* ToObject(gcEntity* entity) { return entity ? Get()->AsObject(entity) : nullptr; }
    // The live entity the handle names, or null.
    static gcEntity* Resolve(const cHandleT<gcEntity>& handle);
    // The live object the handle names, or null (what events and messages take).
    static cObject* ResolveObject(const cHandleT<gcEntity>& handle);
    // The handle names the entity (null clears it).
    static void Assign(cHandleT<gcEntity>& handle, gcEntity* entity);

    // -- The conversions the entities' layer knows --
    // The object an entity is, and the entity an object known to be one is; null in the neutral
    // layer, where no entity can exist.
    virtual cObject* AsObject(gcEntity* entity) const;
    virtual gcEntity* AsEntity(cObject* object) const;

    // -- Passes over the world's entities --
    virtual void UpdateAll(cTime dt);
    virtual void CompactActiveList();
    virtual void DispatchPostedMessages();
    virtual void DestroyAllDynamic();
    // Dynamic entities without a template or whose template lies in the pool.
    virtual void DestroyDynamicInPool(cMemPool* pool);
    // Dynamic entities made from what carries one of the reference marks.
    virtual void DestroyDynamicInPool(cMemPool* pool, uint32_t marks);
    // The entities of the pool's group, and those whose template lies in the pool, are destroyed.
    virtual void DestroyPoolEntities(cMemPool* pool);
    // Every entity's own reset of the pool.
    virtual void ResetPoolAll(cMemPool* pool, uint32_t mask);
    // After a network game's cinematic, the entities spawned while it played are kept or destroyed.
    virtual void ValidateCinematicSpawns();
    // The map's dynamic entities, in its late replication.
    virtual void ReplicateDynamicEntities(gcReplication& replication);
    // The entities' state, then their spawns and acknowledgements, for the listed connections.
    virtual void SendEntityStates(int count, const nwConnectionHandle* connections, bool full);
    virtual void SendSpawnsAndAcks(int count, const nwConnectionHandle* connections);
    // Every entity forgets what the connection holds.
    virtual void ClearEntityChecksums(nwConnectionHandle connection);
    virtual void TestTrigger(gcTrigger* trigger, bool active);

    // -- One entity (never null) --
    virtual void AddToWorld(gcEntity* entity, eWorld* world);
    virtual void Replicate(gcEntity* entity, gcReplication& replication);
    // Takes the entity in or out of the update.
    virtual void Activate(gcEntity* entity, bool active);
    // Destroys the entity, fading out over the time.
    virtual void Destroy(gcEntity* entity, cTime fadeOut);
    // Brings back a destroyed placed entity, activated when asked.
    virtual void Revive(gcEntity* entity, bool activate);
    // A new entity of the template object under the GUID; null when none can be made.
    virtual gcEntity* Spawn(cObject* entityTemplate, const cGUID& guid, int initialController,
                            int controlOwner);
    // The channel the sound plays on; -1 when none.
    virtual int PlaySound(gcEntity* entity, int channel, const cHandleT<eSoundData>& sound, float volume,
                          float pitch, cTime fade);
    virtual void StopSound(gcEntity* entity, int channel);
    // The result of the game's system message delivered to the entity (0 when nothing took it).
    virtual float HandleSystemMessage(gcEntity* entity, int a, int b, int message, gcEventParams* params,
                                      gcScriptFrame* frame);
    // Moves the entity at once (its velocity reset when asked).
    virtual void SnapTo(gcEntity* entity, const mMatrix4& transform, bool resetVelocity);
    // The object held under the relationship entry; null when none.
    virtual cObject* GetNodeObject(const gcEntity* entity, const gcEnumerationEntryRef& entry) const;
    virtual bool HasAnySearchCategory(const gcEntity* entity, int count,
                                      const gcEnumerationEntryRef* entries) const;
    // The entity this one is attached to; null for a root entity.
    virtual gcEntity* GetParent(const gcEntity* entity) const;
    // The player the entity belongs to; null when none.
    virtual gcPlayer* GetPlayer(const gcEntity* entity) const;
    // The geometry of the entity's model; null when none.
    virtual eDynamicGeom* GetGeom(const gcEntity* entity) const;
    // The entity's local-to-world matrix; the identity without geometry.
    virtual void GetLocalToWorld(const gcEntity* entity, mMatrix4& out) const;
    // True when this machine controls the entity.
    virtual bool IsLocallyControlled(const gcEntity* entity) const;
    // Spawned at run time.
    virtual bool IsDynamic(const gcEntity* entity) const;
    // The handle of the entity's template; null when none.
    virtual cHandle GetTemplate(const gcEntity* entity) const;
    // The controlling machine: 0 the server, n the client on connection n - 1.
    virtual int8_t GetControlOwner(const gcEntity* entity) const;
    // A live connection, outside lock-step, is sent the entity's full state.
    virtual void AssignControl(gcEntity* entity, int8_t owner, nwConnectionHandle connection = {});
    // What a joining connection must know of the world: the run-time entities and the simulated
    // ones' state.
    virtual void SendJoiningState(nwConnectionHandle connection);
    // On a client, for a cinematic the server plays: every dynamic entity forgets that its full
    // state arrived; those the server controls whose full state did not arrive go.
    virtual void ClearNetConfirmed();
    virtual void DestroyUnconfirmed();
    // The player record the entity belongs to; -1 for none.
    virtual void SetPlayerIndex(gcEntity* entity, int32_t index);

private:
    static inline gcEntityLayer* s_pInstalled = nullptr;
};

// Typed handles of entities test what they read against the registry's record.
template <>
struct cHandleClass<gcEntity> {
    static const cType* Get() { return gcEntityLayer::EntityType(); }
};
