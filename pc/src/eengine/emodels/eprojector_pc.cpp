// The projector's redraw: the geometry in its frustum or box drawn again with the template's
// projected materials, which map the texture through the matrix left in c14-c17 or TEXTURE1.
#include "ccore/clog.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/emodels/eredrawpass_pc.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"

namespace {

constexpr uint32_t PROJECTOR_BINS = 0x84;
// The projection ends sharply at the far plane.
constexpr float FADE_LENGTH = 0.01f;

// Orthographic sizes are full extents, so they are halved around the axis: 10 by 6 gives -5 to 5
// across and 3 to -3 down. In perspective one angle serves both directions.
void BuildLocalFrustum(const eProjectorTemplate& settings, mFrustum& out) {
    if (settings.bOrthographic) {
        const float w = settings.vOrthoSize.x * 0.5f, h = settings.vOrthoSize.y * 0.5f;
        out.SetOrtho(settings.fNear, settings.fFar, -w, w, h, -h);
    } else {
        out.SetPerspective(settings.fFieldOfView, settings.fFieldOfView, settings.fNear, settings.fFar);
    }
}

}  // namespace

// Loads the projection before drawing, since the redraw materials read it from device state.
void eProjector::Draw(const eDrawInfo& entry) {
    static cProfileGroup s_profile("Shadow_Draw");
    cProfileScope scope(&s_profile);
    const eProjectorTemplate* settings = GetSettings();
    if (!settings || !entry.m_pCamera) return;
    if (settings->hRedrawMaterials.GetSize() == 0) {
        cLogWarning("Projector has no redraw materials!");
        return;
    }
    mFrustum local, world;
    BuildLocalFrustum(*settings, local);
    const mMatrix4& localToWorld = GetLocalToWorld();
    mMatrix44 projection;
    // The camera's transform takes part because the fixed path feeds camera-space positions into
    // this matrix.
    ComputeProjectionMatrix(projection, entry.m_pCamera->GetCameraToWorld(), localToWorld, local,
                            settings->bOrthographic);
    // The world-space frustum serves both the projection state and the cull.
    world.Transform(local, localToWorld);
    // With a far plane of 20 the fade runs from 19.99 to 20.
    eRedrawPass::LoadProjection(projection, world, settings->fFar - FADE_LENGTH, settings->fFar);
    eMaterial* materials[eRedrawPass::MAX_MATERIALS];
    // The count can be 0 even for a filled list, if no handle resolves; CullAndDraw then returns
    // without drawing.
    const int count = eRedrawPass::ResolveMaterials(settings->hRedrawMaterials, materials);
    // The eye passed to the cull is the projector's own position, not the camera's.
    eRedrawPass::CullAndDraw(GetWorld(), PROJECTOR_BINS, entry.m_pCamera, world, localToWorld.m_pos, count,
                             materials, GetFade());
}
