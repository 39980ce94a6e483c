/*
 * Redraws the world geometry inside a frustum with a given list of materials. ResolveMaterials
 * turns handles into pointers, LoadProjection leaves the texture projection in device state, and
 * CullAndDraw collects the geometry into bins and draws them. LoadProjection has to come before
 * CullAndDraw, because the matrix is passed through the device and not as an argument.
 */
#include "eengine/emodels/eredrawpass_pc.h"

#include <cstring>

#include "ccore/clog.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"

namespace {

constexpr int PROJECTION_REGISTER = 14;
// The stage the projected materials sample the projected texture in on the fixed path.
constexpr int PROJECTED_STAGE = 1;

}  // namespace

// Unresolved handles are skipped and the rest packed together: A, null, B gives A, B and a count
// of 2. The limit applies to resolved materials, so later handles can fill the places of skipped
// ones. Entries of out past the count are left unset.
int eRedrawPass::ResolveMaterials(const cArray<cHandleT<eMaterial>>& handles, eMaterial* out[MAX_MATERIALS]) {
    const int size = handles.GetSize();
    if (size > MAX_MATERIALS)
        cLogWarning("Redraw lists hold at most %i materials; %i are listed", MAX_MATERIALS, size);
    int count = 0;
    for (int i = 0; i < size && count < MAX_MATERIALS; ++i)
        if (eMaterial* material = handles[i].Get()) out[count++] = material;
    return count;
}

void eRedrawPass::LoadProjection(const mMatrix44& matrix, const mFrustum& worldFrustum, float fadeStart,
                                 float fadeEnd) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (eVideoPlatform::HasVertexShaders()) {
        mMatrix44 rows;
        // Transposing puts one column of the matrix in each register, so a shader gets each output
        // coordinate with one dot product.
        rows.SetTranspose(matrix);
        device->SetVertexShaderConstantF(PROJECTION_REGISTER, rows.Floats(), 4);
        SetProjectionState(worldFrustum, fadeStart, fadeEnd);
        return;
    }
    D3DMATRIX transform;
    static_assert(sizeof(transform.m) == sizeof(float) * 16, "sixteen floats");
    // The fixed path takes the matrix untransposed, as Direct3D multiplies row vectors from the
    // left.
    std::memcpy(transform.m, matrix.Floats(), sizeof(transform.m));
    device->SetTransform(D3DTS_TEXTURE1, &transform);
    // Three coordinates come out of the transform, and the first two are divided by the third for
    // perspective.
    device->SetTextureStageState(PROJECTED_STAGE, D3DTSS_TEXTURETRANSFORMFLAGS,
                                 D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    // Texture coordinates are generated from the camera-space position, so the meshes need none of
    // their own for this stage.
    device->SetTextureStageState(PROJECTED_STAGE, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
}

void eRedrawPass::CullAndDraw(eWorld* world, uint32_t binMask, eCamera* camera, const mFrustum& frustum,
                              const mVector3& eye, int count, eMaterial* const* materials, float alpha) {
    // No materials would make the cull an ordinary pass.
    if (!world || count <= 0) return;
    eCameraBins* bins = eCameraBins::Acquire(binMask, world);
    // Nothing was acquired here, so this exit skips the Release below.
    if (!bins) return;
    world->Cull(camera, &frustum, eye, bins, count, materials, alpha);
    eCameraBinsDraw::Draw(*bins, true);
    // The bins are given back only after Draw has read what Cull put in them.
    eCameraBins::Release();
}
