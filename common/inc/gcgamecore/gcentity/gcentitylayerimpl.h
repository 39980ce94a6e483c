/*
 * Lets game code work on entities through the abstract gcEntityLayer, without needing the entity
 * classes' definitions. The calls come in two kinds: passes that name no entity, such as the
 * per-frame update and the network sends, and calls that take the one entity they act on. The
 * class declares no fields, so the state behind a call lives in the entities and not in the layer.
 */
#pragma once
// The entities' side of the game's entity layer (gcgame/gcentitylayer.h): each call goes to the
// entity or to gcEntity's passes over the world. The entities' start-up installs it first.

#include "gcgamecore/gcgame/gcentitylayer.h"

class gcEntityLayerImpl : public gcEntityLayer {
public:
    // The one layer of the entities.
    static gcEntityLayerImpl& Instance();
    // The entities' start-up: the game's calls reach the entities from now on.
    static void Install();

    // Converting between gcEntity and cObject pointers needs the full class definition, which a
    // caller with only a forward declaration lacks.
    cObject* AsObject(gcEntity* entity) const override;
    gcEntity* AsEntity(cObject* object) const override;

    // An entity's own step comes from gcEntityMotion::Scale, which drops the fraction: 33 ticks at
    // a time scale of 0.5 become 16.
    void UpdateAll(cTime dt) override;
    // The active list is bounded: once it holds 2048 entries, gcEntityTemplate::Spawn returns
    // null.
    void CompactActiveList() override;
    void DispatchPostedMessages() override;
    void DestroyAllDynamic() override;
    void DestroyDynamicInPool(cMemPool* pool) override;
    void DestroyDynamicInPool(cMemPool* pool, uint32_t marks) override;
    void DestroyPoolEntities(cMemPool* pool) override;
    void ResetPoolAll(cMemPool* pool, uint32_t mask) override;
    void ValidateCinematicSpawns() override;
    void ReplicateDynamicEntities(gcReplication& replication) override;
    // The connections pointer must lead to at least count handles.
    void SendEntityStates(int count, const nwConnectionHandle* connections, bool full) override;
    void SendSpawnsAndAcks(int count, const nwConnectionHandle* connections) override;
    void ClearEntityChecksums(nwConnectionHandle connection) override;
    void TestTrigger(gcTrigger* trigger, bool active) override;

    void AddToWorld(gcEntity* entity, eWorld* world) override;
    void Replicate(gcEntity* entity, gcReplication& replication) override;
    // An entity fresh from gcEntityTemplate::Spawn is in the world but not yet active.
    void Activate(gcEntity* entity, bool active) override;
    void Destroy(gcEntity* entity, cTime fadeOut) override;
    void Revive(gcEntity* entity, bool activate) override;
    // Null unless the object is an entity template.
    gcEntity* Spawn(cObject* entityTemplate, const cGUID& guid, int initialController,
                    int controlOwner) override;
    int PlaySound(gcEntity* entity, int channel, const cHandleT<eSoundData>& sound, float volume, float pitch,
                  cTime fade) override;
    void StopSound(gcEntity* entity, int channel) override;
    float HandleSystemMessage(gcEntity* entity, int a, int b, int message, gcEventParams* params,
                              gcScriptFrame* frame) override;
    void SnapTo(gcEntity* entity, const mMatrix4& transform, bool resetVelocity) override;
    cObject* GetNodeObject(const gcEntity* entity, const gcEnumerationEntryRef& entry) const override;
    bool HasAnySearchCategory(const gcEntity* entity, int count,
                              const gcEnumerationEntryRef* entries) const override;
    gcEntity* GetParent(const gcEntity* entity) const override;
    gcPlayer* GetPlayer(const gcEntity* entity) const override;
    eDynamicGeom* GetGeom(const gcEntity* entity) const override;
    // There is no return value, so a caller cannot learn of a failure from the call itself.
    void GetLocalToWorld(const gcEntity* entity, mMatrix4& out) const override;
    bool IsLocallyControlled(const gcEntity* entity) const override;
    bool IsDynamic(const gcEntity* entity) const override;
    // The handle is untyped, so its object's type has to be established before use as a
    // gcEntityTemplate.
    cHandle GetTemplate(const gcEntity* entity) const override;
    int8_t GetControlOwner(const gcEntity* entity) const override;
    void AssignControl(gcEntity* entity, int8_t owner, nwConnectionHandle connection) override;
    void SendJoiningState(nwConnectionHandle connection) override;
    // Belongs before DestroyUnconfirmed, which then judges entities by confirmations made after
    // this call.
    void ClearNetConfirmed() override;
    void DestroyUnconfirmed() override;
    void SetPlayerIndex(gcEntity* entity, int32_t index) override;
};
