// The light's redraw: the geometry in the cube about the light drawn again, additively, with the
// template's redraw materials, which read the light from c13 or the device's point light.
#include "ccore/clog.h"
#include "d3d9/d3d9.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/eredrawpass_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"
#include "mmath/msphere.h"

namespace {

constexpr uint32_t LIGHT_BINS = 0x91;
constexpr int LIGHT_REGISTER = 13;

// c13: the light's centre in the camera's view space, its radius in w.
void LoadLightConstant(eCamera& camera, const mSphere& sphere) {
    const mMatrix44& view = camera.GetView();
    const mVector3& p = sphere.GetCenter();
    mVector3 constant = view[3];
    constant.AddScaled(view[0], p.x);
    constant.AddScaled(view[1], p.y);
    constant.AddScaled(view[2], p.z);
    constant.w = sphere.GetRadius();
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(LIGHT_REGISTER, &constant.x, 1);
}

}  // namespace

void eDynamicLight::Draw(const eDrawInfo& entry) {
    const eDynamicLightTemplate* settings = GetSettings();
    if (!settings || !entry.m_pCamera) return;
    if (settings->hRedrawMaterials.GetSize() == 0) {
        cLogWarning("Dynamic light has no redraw materials!");
        return;
    }
    const float r = settings->fRadius;
    mFrustum local;
    local.SetOrtho(-r, r, -r, r, r, -r);
    // The redraw adds light: fog was applied by the geometry's own pass.
    eCamera camera(*entry.m_pCamera);
    camera.SetFlags(0, eCamera::FLAG_FOG);
    const mMatrix4& localToWorld = GetLocalToWorld();
    const mSphere sphere(localToWorld.m_pos, GetScaledRadius());
    if (eVideoPlatform::HasVertexShaders())
        LoadLightConstant(camera, sphere);
    else
        eVideoPlatform::SetPointLight(sphere);
    mFrustum world;
    world.Transform(local, localToWorld);
    eMaterial* materials[eRedrawPass::MAX_MATERIALS];
    const int count = eRedrawPass::ResolveMaterials(settings->hRedrawMaterials, materials);
    eRedrawPass::CullAndDraw(GetWorld(), LIGHT_BINS, &camera, world, localToWorld.m_pos, count, materials,
                             entry.m_fAlpha);
}
