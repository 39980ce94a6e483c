/*
 * Connects the physics code to the world and its models through function pointers, so that the
 * physics classes can cull geoms and look up bodies without knowing these types. Install hands the
 * local functions to the biped controller, the collision handler and the broadphase. Until it has
 * run, those hooks are not set from here.
 */
#include "eengine/emodels/eworldqueryhooks.h"

#include "ccore/cdynamiccast.h"
#include "eengine/emodels/ecollisioniterator.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ebroadphase.h"
#include "eengine/ephysics/ecollisionhandler.h"
#include "eengine/ephysics/erigidbodystate.h"

namespace {

// Leaves out untouched when the geom is no dynamic model or the index is out of range, so the
// caller must fill it beforehand.
void ColliderTransform(eGeom* geom, int collider, mMatrix4& out) {
    const eDynamicModel* model = DynamicCast<eDynamicModel>(geom);
    if (model && collider >= 0 && collider < model->GetNumBodies())
        model->GetColliderTransform(collider, out);
}

// Dynamic models are found through the broadphase's tree instead.
void QueryStatic(eRigidBodyState* body, const mBox& query, eCollisionBins& bins) {
    eGeom* geom = body->pGeom;
    // The body must have a geom; one that is in no world gathers nothing.
    if (!geom->GetWorld()) return;
    eCullBoxIterator iterator(geom->GetWorld(), geom->GetRoom(), body->collisionMask,
                              eCullBoxIterator::CIF_SKIPDYNAMIC, &bins);
    eCullBoxQuery box;
    box.SetBox(query);
    iterator.SetQuery(box);
    iterator.Iterate();
}

// Bipeds gather what their moves may meet around them, past their own model.
void BipedCullSphere(eGeom* model, uint32_t mask, const mSphere& sphere, eCollisionBins& bins) {
    if (!model->GetWorld()) return;
    eCullSphereIterator iterator(model->GetWorld(), model->GetRoom(), mask, 0, &bins);
    // Without this entry the biped's own colliders would be among the obstacles of its moves.
    iterator.GetIgnore().Add(model, true, -1);
    iterator.SetQuery(eCullSphereQuery{sphere});
    iterator.Iterate();
}

// Compares the exact type, whereas the lookups around it go through DynamicCast.
bool IsDynamicModel(const eGeom* geom) { return geom && geom->GetType() == eDynamicModel::Type(); }

ePhysicsController* ModelController(eGeom* geom) {
    eDynamicModel* model = DynamicCast<eDynamicModel>(geom);
    return model ? model->GetPhysicsController() : nullptr;
}

// Points into the model's own body array, so the result must not be kept beyond the model's life.
// Null for other geoms and for an index out of range.
eRigidBodyState* ColliderBody(eGeom* geom, int collider) {
    eDynamicModel* model = DynamicCast<eDynamicModel>(geom);
    return model && collider >= 0 && collider < model->GetNumBodies() ? &model->GetBodies()[collider]
                                                                      : nullptr;
}

}  // namespace

void eWorldQueryHooks::Install() {
    // The hooks are matched by position, so this list must keep the order of the members it fills.
    eBipedController::SetWorldHooks(
        {&BipedCullSphere, &IsDynamicModel, &ModelController, &ColliderBody, &ColliderTransform});
    eCollisionHandler::SetColliderTransformHook(&ColliderTransform);
    eBroadphase::SetStaticQueryHook(&QueryStatic);
}
