// The view-texture materials' PC part: programs, stages and the two coordinate sets.
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/erender/eviewtexturemodelmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"

namespace {

// These flags go straight to the device and not through the state block, which is why End() clears
// them on its own.
void SetTransformFlags(int stage, uint32_t flags) {
    eVideoPlatform::GetDevice()->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXTURETRANSFORMFLAGS,
                                                      flags);
}

}  // namespace

// Fills the state block with the blend mode and layer colour, then picks the pixel program and the
// two vertex programs that Begin() and the drawing use. With refraction on, a successful
// ConfigureFromSettings() ends the work early, and the choices below are not made.
void eViewTextureModelMtl::PrepareLayers(bool refraction, eMaterialXboxSettings* settings) {
    m_nBlendMode = m_nCombineMode == COMBINE_ADDITIVE ? 2 : 0;
    BuildStateBlock();
    if (eStateBlock* block = GetStateBlock()) {
        if (block->GetPixelConstantCount() == 0) block->SetPixelShaderConstants(1, 0);
        // Alpha is handed out first but stored last, so the constant holds red, green, blue, alpha
        // in c0[0] to c0[3].
        if (float* c0 = block->GetPixelConstants()) m_layerColor.GetARGB(c0[3], c0[0], c0[1], c0[2]);
        block->SetBlendMode(m_nBlendMode);
    }
    if (refraction && ConfigureFromSettings(settings)) return;
    // Adding is the fallback: a combine mode other than COMBINE_BLEND or COMBINE_SUBTRACT ends up
    // with this program.
    int program = eModelShaders::TWOPASS_ADD;
    if (m_nCombineMode == COMBINE_BLEND) program = eModelShaders::TWOPASS_BLEND;
    if (m_nCombineMode == COMBINE_SUBTRACT) program = eModelShaders::TWOPASS_SUBTRACT;
    m_pPixelShader = eModelShaders::TwoPassPixel(program);
    // A mode this material does not know has no programs, whatever an earlier preparation chose.
    m_pVertexShader = nullptr;
    m_pPlainVertexShader = nullptr;
    if (m_nTexCoordMode >= NUM_TEXCOORD_MODES) return;
    const int mode = static_cast<int>(m_nTexCoordMode);
    m_pVertexShader = eModelShaders::ViewTextureVertex(refraction, mode, eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::ViewTextureVertex(refraction, mode, eModelShaders::FORMAT_PLAIN);
}

// The block is applied first, so the cull mode, shader and textures set after it are not
// overwritten by it. Without a camera the textures are still bound, but no coordinates or
// constants are loaded.
void eViewTextureModelMtl::Begin(eCamera* camera, eWorld* world) {
    ApplyStateBlock();
    SetSidedCullMode();
    if (eVideoPlatform::HasPixelShaders())
        ePixelShader::Set(m_pPixelShader);
    else
        SetFixedStages();
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
    eVideoPlatform::SetTexture(m_hTextures[1].Get(), 1, camera, world);
    if (!camera) return;
    LoadCoordinates(*camera);
    if (eVideoPlatform::HasVertexShaders()) LoadExtraConstants();
}

void eViewTextureModelMtl::SetFixedStages() const {
    SetLayerStages(m_nCombineMode == COMBINE_BLEND, m_nCombineMode == COMBINE_SUBTRACT);
}

void eViewTextureModelMtl::LoadCoordinates(eCamera& camera) const {
    // The drawing camera's own texture projection: its view onto the texture it fills.
    mMatrix44 view;
    const mFrustum& frustum = camera.GetFrustum();
    ComputeProjectionMatrix(view, camera.GetCameraToWorld(), camera.GetCameraToWorld(), frustum,
                            frustum.IsOrtho());
    // The two layers share stages 0 and 1: if ViewStage() is 1, the generated coordinates take
    // stage 0, and the other way round.
    const int viewStage = ViewStage(), generatedStage = 1 - viewStage;
    if (eVideoPlatform::HasVertexShaders()) {
        SetGeneratorConstants(m_texCoordGen, 14);
        mMatrix44 rows;
        rows.SetTranspose(view);
        // The view matrix fills registers 18 to 21. It is transposed first so that each register
        // holds one column of the original matrix.
        eVideoPlatform::GetDevice()->SetVertexShaderConstantF(18, rows.Floats(), 4);
        SetTransformFlags(viewStage, D3DTTFF_PROJECTED);
        return;
    }
    mMatrix44 generated(mMatrix4::Identity());
    m_texCoordGen.Evaluate(eTexCoordGen::s_globalTime, generated);
    SetTextureTransform(generatedStage, &generated, D3DTTFF_COUNT2, 0);
    // The third coordinate divides the first two, so (2, 1, 4) samples at (0.5, 0.25). The input
    // is the camera-space position, so the mesh needs no coordinates of its own for this stage.
    SetTextureTransform(viewStage, &view, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, D3DTSS_TCI_CAMERASPACEPOSITION);
}

void eViewTextureModelMtl::End() {
    RestoreStateBlock();
    // Both stages are reset, since ViewStage() decides which of them was projected. Coordinate
    // generation is only switched on in the fixed-function path, so only that path resets the
    // index.
    for (int stage = 0; stage < 2; ++stage) {
        SetTransformFlags(stage, D3DTTFF_DISABLE);
        if (!eVideoPlatform::HasVertexShaders())
            eVideoPlatform::GetDevice()->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXCOORDINDEX,
                                                              0);
    }
}

void eViewTextureModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                    uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
}
