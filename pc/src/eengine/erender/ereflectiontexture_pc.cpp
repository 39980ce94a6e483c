// The reflection texture's filling: a mirrored camera culls the world into a draw list of its own,
// which is drawn into the target with the winding swapped.
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mmatrix4.h"

bool eReflectionTexture::Fill(eRenderTarget& target, eCamera* camera, eWorld* world) {
    // Without a view (a material begun again after other drawing) the reflection it has stays.
    if (!camera && target.GetOwner() == GetHandle()) return true;
    // The list comes from the nesting storage: this runs inside another list's Draw.
    eCameraBins* bins = eCameraBins::Acquire(BINS, world);
    if (!bins) return false;
    eCamera mirrored;
    if (camera) {
        mVector3 plane = m_planeNormal;
        plane.w = m_fPlaneD;
        mMatrix4 reflection, cameraToWorld;
        reflection.SetReflection(plane);
        cameraToWorld.Multiply(camera->GetCameraToWorld(), reflection);
        const eViewport viewport{0, 0, target.m_nWidth, target.m_nHeight};
        if (viewport.nWidth > 0 && viewport.nHeight > 0) mirrored.SetViewport(&viewport, true);
        mirrored.SetFrustum(camera->GetFrustum());
        mirrored.SetWorld(camera->GetWorld(), camera->GetRoom());
        mirrored.SetCameraToWorld(cameraToWorld, true);
        eVideoPlatform::SetTransforms(&mirrored);
        if (world)
            world->Cull(&mirrored, &mirrored.GetWorldFrustum(), mirrored.GetCameraToWorld().m_pos, bins, 0,
                        nullptr, 1.0f);
    }
    target.Select(GetHandle(), true, true, m_clearColor.GetPacked(), nullptr);
    eVideoPlatform::SetMirrored(true);
    eCameraBinsDraw::Draw(*bins, true);
    eVideoPlatform::SetMirrored(false);
    target.Deselect();
    if (camera) eVideoPlatform::SetTransforms(camera);
    eCameraBinsDraw::InvalidateKey();
    eCameraBins::Release();
    return true;
}
