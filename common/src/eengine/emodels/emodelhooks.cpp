/*
 * Joins the room, its environment and the heightmap shape to the model classes through function
 * pointers. Install hands over the pointers, and the small adapters above it turn handles and base
 * pointers into the model types.
 */
#include "eengine/emodels/emodelhooks.h"

#include "ccore/cdynamiccast.h"
#include "eengine/emodels/edynamicfluid.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/esky.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"

namespace {

eStaticGeom* CreateStaticModel(cHandle hTemplate, cBase* owner) {
    return eStaticModel::Create(hTemplate, owner);
}

bool IsPointInDynamicFluid(const eGeom* geom, const mVector3& point) {
    const eDynamicFluid* fluid = eDynamicFluid::FromGeom(geom);
    return fluid && fluid->IsPointInFluid(point);
}

void CullSky(cHandle sky, int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins) {
    // The handle is resolved at each call, so one that no longer leads to an eSky culls nothing.
    if (eSky* resolved = DynamicCast<eSky>(sky.Get())) resolved->Cull(stamp, camera, frustum, bins);
}

}  // namespace

void eModelHooks::Install() {
    eRoomEnvironment::SetSkyCull(&CullSky);
    // Value-initialised, so a hook that is not assigned below stays null rather than holding
    // garbage.
    eRoom::ModelHooks hooks = {};
    hooks.pIsStaticModelTemplate = &eStaticModel::IsTemplate;
    hooks.pCreateStaticModel = &CreateStaticModel;
    hooks.pIsPointInDynamicFluid = &IsPointInDynamicFluid;
    hooks.pStaticModelType = &eStaticModel::Type;
    eRoom::SetModelHooks(hooks);
    eHeightmapShape::SetTemplateHooks(
        {&eHeightmapTemplate::GetShapeGrid, &eHeightmapTemplate::GetShapeTileSurface});
}
