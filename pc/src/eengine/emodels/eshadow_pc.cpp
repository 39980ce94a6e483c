// The shadow's redraw: with a render target the parent is first drawn flat into it; then the
// geometry below is drawn again with the projected materials through the shadow's box.
#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/emodels/eredrawpass_pc.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"

namespace {

constexpr uint32_t SHADOW_BINS = 0x82;
constexpr uint32_t TARGET_BINS = 0x01;

// The parent and its descendants of its kind, flat with the fill material, into the target inside
// a one-texel border cleared to 0. False, after the report, without fill material or target.
bool DrawCaster(const eShadowTemplate& settings, eDynamicGeom& parent, const mMatrix4& localToWorld,
                float halfSize) {
    // Both handles are looked up and tested before the target is selected, so a false return owes
    // no Deselect.
    eMaterial* fill = settings.hFillMaterial.Get();
    cASSERTEXPR(fill != nullptr, "pTemplate->hFillMaterial", nullptr);
    eRenderTarget* target = eRenderTarget::FromHandle(settings.hRenderTarget);
    cASSERTEXPR(target != nullptr, "pRenderTarget != NULL", nullptr);
    if (!fill || !target) return false;
    // A 256 by 256 target gets a viewport of 254 by 254 starting at 1,1, so the caster stays off
    // the outer texels. A target 2 texels wide or less leaves no area, and the camera is then not
    // given this viewport.
    const eViewport viewport{1, 1, target->m_nWidth - 2, target->m_nHeight - 2};
    target->Select(cHandle(), true, false, 0, &viewport);
    eCamera camera;
    if (viewport.nWidth > 0 && viewport.nHeight > 0) camera.SetViewport(&viewport, true);
    mFrustum box;
    // The first two arguments are the near and far depth, so the box is a cube around the shadow's
    // origin: with a halfSize of 3 it reaches from -3 to 3 on each axis.
    box.SetOrtho(-halfSize, halfSize, -halfSize, halfSize, halfSize, -halfSize);
    camera.SetFrustum(box);
    camera.SetCameraToWorld(localToWorld, true);
    eVideoPlatform::SetTransforms(&camera);
    // Without bins nothing is drawn into the target, yet the function still deselects it and
    // returns true, so the redraw follows.
    if (eCameraBins* bins = eCameraBins::Acquire(TARGET_BINS, parent.GetWorld())) {
        const eGeomTemplate* kind = parent.GetTemplate();
        parent.CullHierarchy(kind ? kind->GetType() : parent.GetType(), eWorld::NextQueryStamp(), &camera,
                             &camera.GetWorldFrustum(), bins, mFrustum::CLIP_START, 1, &fill, 1.0f);
        eCameraBinsDraw::Draw(*bins, true);
        eCameraBins::Release();
    }
    target->Deselect();
    return true;
}

}  // namespace

void eShadow::Draw(const eDrawInfo& entry) {
    static cProfileGroup s_profile("Shadow_Draw");
    cProfileScope scope(&s_profile);
    const eShadowTemplate* settings = GetSettings();
    eDynamicGeom* parent = GetParent();
    cASSERTEXPR(settings != nullptr, "pTemplate != NULL", nullptr);
    cASSERTEXPR(parent != nullptr, "m_pParent != NULL", nullptr);
    if (!settings || !parent || !entry.m_pCamera) return;
    if (settings->hRedrawMaterials.GetSize() == 0) {
        cLogWarning("Shadow has no redraw materials!");
        return;
    }
    const bool useTarget = settings->bUseRenderTarget;
    // With a target the box must be as wide as the one the parent was drawn in, so fSizeScale is
    // left out. For a radius of 2 and a scale of 1.5 the half size is 2 with a target and 3
    // without.
    const float halfSize = parent->GetScaledRadius() * (useTarget ? 1.0f : settings->fSizeScale);
    mFrustum local, world;
    local.SetOrtho(settings->fNear, settings->fFar, -halfSize, halfSize, halfSize, -halfSize);
    const mMatrix4& localToWorld = GetLocalToWorld();
    if (useTarget) {
        const bool drawn = DrawCaster(*settings, *parent, localToWorld, halfSize);
        // DrawCaster loads its own camera's transforms, so the view's are put back before the
        // redraw, and on the failure path too.
        eVideoPlatform::SetTransforms(entry.m_pCamera);
        if (!drawn) return;
    }
    mMatrix44 projection;
    ComputeProjectionMatrix(projection, entry.m_pCamera->GetCameraToWorld(), localToWorld, local, true);
    world.Transform(local, localToWorld);
    // The third argument is the depth midway through the box: 5 for near 0 and far 10.
    eRedrawPass::LoadProjection(projection, world, (settings->fNear + settings->fFar) * 0.5f, settings->fFar);
    // The array starts uninitialised, so count, not MAX_MATERIALS, must bound its use.
    eMaterial* materials[eRedrawPass::MAX_MATERIALS];
    const int count = eRedrawPass::ResolveMaterials(settings->hRedrawMaterials, materials);
    eRedrawPass::CullAndDraw(GetWorld(), SHADOW_BINS, entry.m_pCamera, world, localToWorld.m_pos, count,
                             materials, entry.m_fAlpha);
}
