/*
 * Draws the sun's lens flare for a camera, or nothing when the flare, its switch or the camera is
 * absent.
 */
#include "eengine/emodels/esunlensflare.h"

#include "ccore/cdynamiccast.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/estaticsunlight.h"

void eSunLensFlare::Draw(const eStaticSunLight& sun, eWorld* world, eCamera* camera, eCamera* screenCamera) {
    eLensFlare* flare = DynamicCast<eLensFlare>(sun.m_hLensFlare.Get());
    if (!flare || !sun.m_bLensFlare || !camera) return;
    const mVector3 direction = sun.GetDirection();
    mVector3 source = camera->GetCameraToWorld()[3];
    // Goes against the light's direction from the camera, so the source moves along with it.
    source.AddScaled(direction, -eStaticSunLight::FLARE_DISTANCE);
    flare->Draw(world, camera, screenCamera, source, direction);
}
