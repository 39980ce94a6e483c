/*
 * Supplies the neutral behaviour of the entity layer: actions have empty bodies, and queries
 * answer with null, false, 0 or the identity matrix. The helpers at the top hold the only logic.
 * They go from objects and handles to entities through the layer that Get() returns, so that
 * layer's AsEntity decides how an object becomes an entity.
 */
#include "gcgamecore/gcgame/gcentitylayer.h"

#include "ccore/cobject.h"
#include "mmath/mmatrix4.h"

// The instance is built on the first call and lives until the program ends, so a caller may keep
// the reference.
gcEntityLayer& gcEntityLayer::Neutral() {
    static gcEntityLayer s_neutral;
    return s_neutral;
}

// A null object leaves type null and so is no entity. The same holds for each object while
// EntityType() yields null, so IsA is reached only with both present.
bool gcEntityLayer::IsEntity(const cObject* object) {
    const cType* type = object ? EntityType() : nullptr;
    return type && object->IsA(type);
}

// The type test comes first, so AsEntity is asked only about objects whose type matches; null and
// foreign objects give null.
gcEntity* gcEntityLayer::ToEntity(cObject* object) {
    return IsEntity(object) ? Get()->AsEntity(object) : nullptr;
}

// A typed handle is trusted to name an entity: only the conversion is asked.
gcEntity* gcEntityLayer::Resolve(const cHandleT<gcEntity>& handle) {
    // The qualified call reads the handle as a plain cHandle and so yields a cObject, which
    // AsEntity then converts.
    cObject* object = handle.cHandle::Get();
    return object ? Get()->AsEntity(object) : nullptr;
}

cObject* gcEntityLayer::ResolveObject(const cHandleT<gcEntity>& handle) { return handle.cHandle::Get(); }

// The handle refers to objects, so the entity is converted back to its object before it is stored.
void gcEntityLayer::Assign(cHandleT<gcEntity>& handle, gcEntity* entity) { handle.Set(ToObject(entity)); }

cObject* gcEntityLayer::AsObject(gcEntity*) const { return nullptr; }
gcEntity* gcEntityLayer::AsEntity(cObject*) const { return nullptr; }

void gcEntityLayer::UpdateAll(cTime) {}
void gcEntityLayer::CompactActiveList() {}
void gcEntityLayer::DispatchPostedMessages() {}
void gcEntityLayer::DestroyAllDynamic() {}
void gcEntityLayer::DestroyDynamicInPool(cMemPool*) {}
void gcEntityLayer::DestroyDynamicInPool(cMemPool*, uint32_t) {}
void gcEntityLayer::DestroyPoolEntities(cMemPool*) {}
void gcEntityLayer::ResetPoolAll(cMemPool*, uint32_t) {}
void gcEntityLayer::ValidateCinematicSpawns() {}
void gcEntityLayer::ReplicateDynamicEntities(gcReplication&) {}
void gcEntityLayer::SendEntityStates(int, const nwConnectionHandle*, bool) {}
void gcEntityLayer::SendSpawnsAndAcks(int, const nwConnectionHandle*) {}
void gcEntityLayer::ClearEntityChecksums(nwConnectionHandle) {}
void gcEntityLayer::TestTrigger(gcTrigger*, bool) {}

void gcEntityLayer::AddToWorld(gcEntity*, eWorld*) {}
void gcEntityLayer::Replicate(gcEntity*, gcReplication&) {}
void gcEntityLayer::Activate(gcEntity*, bool) {}
void gcEntityLayer::Destroy(gcEntity*, cTime) {}
void gcEntityLayer::Revive(gcEntity*, bool) {}
gcEntity* gcEntityLayer::Spawn(cObject*, const cGUID&, int, int) { return nullptr; }
int gcEntityLayer::PlaySound(gcEntity*, int, const cHandleT<eSoundData>&, float, float, cTime) { return -1; }
void gcEntityLayer::StopSound(gcEntity*, int) {}
float gcEntityLayer::HandleSystemMessage(gcEntity*, int, int, int, gcEventParams*, gcScriptFrame*) {
    return 0.0f;
}
void gcEntityLayer::SnapTo(gcEntity*, const mMatrix4&, bool) {}
cObject* gcEntityLayer::GetNodeObject(const gcEntity*, const gcEnumerationEntryRef&) const { return nullptr; }
bool gcEntityLayer::HasAnySearchCategory(const gcEntity*, int, const gcEnumerationEntryRef*) const {
    return false;
}
gcEntity* gcEntityLayer::GetParent(const gcEntity*) const { return nullptr; }
gcPlayer* gcEntityLayer::GetPlayer(const gcEntity*) const { return nullptr; }
eDynamicGeom* gcEntityLayer::GetGeom(const gcEntity*) const { return nullptr; }
// The matrix is written even in the neutral case, so a caller can use it without first testing for
// an entity.
void gcEntityLayer::GetLocalToWorld(const gcEntity*, mMatrix4& out) const { out = mMatrix4::Identity(); }
bool gcEntityLayer::IsLocallyControlled(const gcEntity*) const { return false; }
bool gcEntityLayer::IsDynamic(const gcEntity*) const { return false; }
cHandle gcEntityLayer::GetTemplate(const gcEntity*) const { return cHandle(); }
int8_t gcEntityLayer::GetControlOwner(const gcEntity*) const { return 0; }
void gcEntityLayer::AssignControl(gcEntity*, int8_t, nwConnectionHandle) {}
void gcEntityLayer::SendJoiningState(nwConnectionHandle) {}
void gcEntityLayer::ClearNetConfirmed() {}
void gcEntityLayer::DestroyUnconfirmed() {}
void gcEntityLayer::SetPlayerIndex(gcEntity*, int32_t) {}
