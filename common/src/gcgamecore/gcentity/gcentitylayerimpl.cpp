/*
 * Implements the gcEntityLayer interface by passing each request on to gcEntity, so code that
 * knows only the interface can still drive entities. Requests about all entities, a pool or a
 * connection go to static functions of gcEntity; requests about one entity go to the object passed
 * in. Those calls go straight through the pointer, so the entity must not be null. Install has to
 * run before the interface can lead here, and the single instance keeps no state of its own in
 * this code.
 */
#include "gcgamecore/gcentity/gcentitylayerimpl.h"

#include "ccore/cdynamiccast.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"

// The instance is built on the first call and lives until the program ends, so the address given
// out by Install stays valid.
gcEntityLayerImpl& gcEntityLayerImpl::Instance() {
    static gcEntityLayerImpl s_layer;
    return s_layer;
}

void gcEntityLayerImpl::Install() { gcEntityLayer::Install(&Instance()); }

cObject* gcEntityLayerImpl::AsObject(gcEntity* entity) const { return entity; }
// The cast does not check the type: the caller must already know that the object is a gcEntity. A
// null pointer stays null.
gcEntity* gcEntityLayerImpl::AsEntity(cObject* object) const { return static_cast<gcEntity*>(object); }

void gcEntityLayerImpl::UpdateAll(cTime dt) { gcEntity::UpdateAll(dt); }
void gcEntityLayerImpl::CompactActiveList() { gcEntity::CompactActiveList(); }
void gcEntityLayerImpl::DispatchPostedMessages() { gcEntity::DispatchPostedMessages(); }
void gcEntityLayerImpl::DestroyAllDynamic() { gcEntity::DestroyAllDynamic(); }
void gcEntityLayerImpl::DestroyDynamicInPool(cMemPool* pool) { gcEntity::DestroyDynamicInPool(pool); }
// This overload hands a set of marks to gcEntity along with the pool; the one above leaves that
// choice to gcEntity.
void gcEntityLayerImpl::DestroyDynamicInPool(cMemPool* pool, uint32_t marks) {
    gcEntity::DestroyDynamicInPool(pool, marks);
}
void gcEntityLayerImpl::DestroyPoolEntities(cMemPool* pool) { gcEntity::DestroyPoolEntities(pool); }
void gcEntityLayerImpl::ResetPoolAll(cMemPool* pool, uint32_t mask) { gcEntity::ResetPoolAll(pool, mask); }
void gcEntityLayerImpl::ValidateCinematicSpawns() { gcEntity::ValidateCinematicSpawns(); }
void gcEntityLayerImpl::ReplicateDynamicEntities(gcReplication& replication) {
    gcEntity::ReplicateDynamicEntities(replication);
}
void gcEntityLayerImpl::SendEntityStates(int count, const nwConnectionHandle* connections, bool full) {
    gcEntity::SendEntityStates(count, connections, full);
}
void gcEntityLayerImpl::SendSpawnsAndAcks(int count, const nwConnectionHandle* connections) {
    gcEntity::SendSpawnsAndAcks(count, connections);
}
void gcEntityLayerImpl::ClearEntityChecksums(nwConnectionHandle connection) {
    gcEntity::ClearEntityChecksums(connection);
}
void gcEntityLayerImpl::TestTrigger(gcTrigger* trigger, bool active) {
    gcEntity::TestTrigger(trigger, active);
}

void gcEntityLayerImpl::AddToWorld(gcEntity* entity, eWorld* world) { entity->AddToWorld(world); }
void gcEntityLayerImpl::Replicate(gcEntity* entity, gcReplication& replication) {
    entity->Replicate(replication);
}
void gcEntityLayerImpl::Activate(gcEntity* entity, bool active) { entity->Activate(active); }
void gcEntityLayerImpl::Destroy(gcEntity* entity, cTime fadeOut) { entity->Destroy(fadeOut); }
void gcEntityLayerImpl::Revive(gcEntity* entity, bool activate) { entity->Revive(activate); }
// The template arrives as a plain cObject, so its type is checked first. An object of another
// class spawns nothing and gives null.
gcEntity* gcEntityLayerImpl::Spawn(cObject* entityTemplate, const cGUID& guid, int initialController,
                                   int controlOwner) {
    auto* made = DynamicCast<gcEntityTemplate>(entityTemplate);
    return made ? made->Spawn(guid, initialController, controlOwner) : nullptr;
}
int gcEntityLayerImpl::PlaySound(gcEntity* entity, int channel, const cHandleT<eSoundData>& sound,
                                 float volume, float pitch, cTime fade) {
    // Sounds started through the layer never use a game pad, hence false and -1. The channel is
    // returned as it came in, even when gcEntity reports it as invalid and plays nothing, so the
    // result is no proof of success.
    entity->PlaySound(channel, sound, volume, pitch, fade, false, -1);
    return channel;
}
void gcEntityLayerImpl::StopSound(gcEntity* entity, int channel) { entity->StopSound(channel); }
float gcEntityLayerImpl::HandleSystemMessage(gcEntity* entity, int a, int b, int message,
                                             gcEventParams* params, gcScriptFrame* frame) {
    // The interface carries the first value as an int; any value other than 0 counts as true.
    return entity->HandleSystemMessage(a != 0, b, message, params, frame);
}
void gcEntityLayerImpl::SnapTo(gcEntity* entity, const mMatrix4& transform, bool resetVelocity) {
    entity->SnapTo(transform, resetVelocity);
}
cObject* gcEntityLayerImpl::GetNodeObject(const gcEntity* entity, const gcEnumerationEntryRef& entry) const {
    return entity->GetNodeObject(entry);
}
bool gcEntityLayerImpl::HasAnySearchCategory(const gcEntity* entity, int count,
                                             const gcEnumerationEntryRef* entries) const {
    return entity->HasAnySearchCategory(count, entries);
}
gcEntity* gcEntityLayerImpl::GetParent(const gcEntity* entity) const { return entity->GetParent(); }
gcPlayer* gcEntityLayerImpl::GetPlayer(const gcEntity* entity) const { return entity->GetPlayer(); }
eDynamicGeom* gcEntityLayerImpl::GetGeom(const gcEntity* entity) const { return entity->GetGeom(); }
// The matrix is returned through out, which the entity fills.
void gcEntityLayerImpl::GetLocalToWorld(const gcEntity* entity, mMatrix4& out) const {
    entity->GetLocalToWorld(out);
}
bool gcEntityLayerImpl::IsLocallyControlled(const gcEntity* entity) const {
    return entity->IsLocallyControlled();
}
bool gcEntityLayerImpl::IsDynamic(const gcEntity* entity) const { return entity->IsDynamic(); }
cHandle gcEntityLayerImpl::GetTemplate(const gcEntity* entity) const { return entity->GetTemplate(); }
int8_t gcEntityLayerImpl::GetControlOwner(const gcEntity* entity) const { return entity->GetControlOwner(); }
void gcEntityLayerImpl::AssignControl(gcEntity* entity, int8_t owner, nwConnectionHandle connection) {
    entity->AssignControl(owner, connection);
}
// This request and the two after it have other names in gcEntity: SendAllEntitiesTo,
// UnconfirmDynamicEntities and DestroyUnconfirmedDynamicEntities. Search for those to find the
// work behind them.
void gcEntityLayerImpl::SendJoiningState(nwConnectionHandle connection) {
    gcEntity::SendAllEntitiesTo(connection);
}
void gcEntityLayerImpl::ClearNetConfirmed() { gcEntity::UnconfirmDynamicEntities(); }
void gcEntityLayerImpl::DestroyUnconfirmed() { gcEntity::DestroyUnconfirmedDynamicEntities(); }
void gcEntityLayerImpl::SetPlayerIndex(gcEntity* entity, int32_t index) { entity->SetPlayerIndex(index); }
