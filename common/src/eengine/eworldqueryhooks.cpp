/*
 * Gives the collision handler and the broadphase two callbacks that need world and model types:
 * one reads a collider's transform from a dynamic model, the other gathers a body's static
 * surroundings into its collision bins. Neither is registered until Install runs.
 */
#include "eengine/eworldqueryhooks.h"

#include "ccore/cdynamiccast.h"
#include "eengine/ebroadphase.h"
#include "eengine/ecollisionhandler.h"
#include "eengine/ecollisioniterator.h"
#include "eengine/edynamicmodel.h"
#include "eengine/erigidbodystate.h"

namespace {

void ColliderTransform(eGeom* geom, int collider, mMatrix4& out) {
    const eDynamicModel* model = DynamicCast<eDynamicModel>(geom);
    // When the geom is no dynamic model or the index is out of range, out keeps the value the
    // caller passed in.
    if (model && collider >= 0 && collider < model->GetNumBodies())
        model->GetColliderTransform(collider, out);
}

// Dynamic models are found through the broadphase's tree instead.
void QueryStatic(eRigidBodyState* body, const mBox& query, eCollisionBins& bins) {
    eGeom* geom = body->pGeom;
    // A geom in no world has nothing to iterate, and the bins stay as they were.
    if (!geom->GetWorld()) return;
    eCullBoxIterator iterator(geom->GetWorld(), geom->GetRoom(), body->collisionMask,
                              eCullBoxIterator::CIF_SKIPDYNAMIC, &bins);
    eCullBoxQuery box;
    box.SetBox(query);
    iterator.SetQuery(box);
    iterator.Iterate();
}

}  // namespace

void eWorldQueryHooks::Install() {
    eCollisionHandler::SetColliderTransformHook(&ColliderTransform);
    eBroadphase::SetStaticQueryHook(&QueryStatic);
}
