#include "eengine/emodelhooks.h"

#include "ccore/cdynamiccast.h"
#include "eengine/edynamicfluid.h"
#include "eengine/eheightmapshape.h"
#include "eengine/eheightmaptemplate.h"
#include "eengine/eroom.h"
#include "eengine/eroomenvironment.h"
#include "eengine/esky.h"
#include "eengine/estaticmodel.h"

namespace {

eStaticGeom* CreateStaticModel(cHandle hTemplate, cBase* owner) {
    return eStaticModel::Create(hTemplate, owner);
}

bool IsPointInDynamicFluid(const eGeom* geom, const mVector3& point) {
    const eDynamicFluid* fluid = eDynamicFluid::FromGeom(geom);
    return fluid && fluid->IsPointInFluid(point);
}

void CullSky(cHandle sky, int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins) {
    if (eSky* resolved = DynamicCast<eSky>(sky.Get())) resolved->Cull(stamp, camera, frustum, bins);
}

}  // namespace

void eModelHooks::Install() {
    eRoomEnvironment::SetSkyCull(&CullSky);
    eRoom::ModelHooks hooks = {};
    hooks.pIsStaticModelTemplate = &eStaticModel::IsTemplate;
    hooks.pCreateStaticModel = &CreateStaticModel;
    hooks.pIsPointInDynamicFluid = &IsPointInDynamicFluid;
    hooks.pStaticModelType = &eStaticModel::Type;
    eRoom::SetModelHooks(hooks);
    eHeightmapShape::SetTemplateHooks(
        {&eHeightmapTemplate::GetShapeGrid, &eHeightmapTemplate::GetShapeTileSurface});
}
