// The two-pass material's PC part: its programs, stages and both layers' coordinates.
#include "ccore/clog.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/etwopassmodelmtl.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mmatrix44.h"

// Fixes the blend mode, state block and programs from the combine and coordinate modes. The blend
// mode is assigned before the state block is built. When ConfigureFromSettings returns true the
// rest is skipped, and none of the three shader pointers is set here.
void eTwoPassModelMtl::PrepareForPlatform() {
    BoundModes();
    m_nBlendMode = m_nCombineMode == COMBINE_ADDITIVE ? 2 : 0;
    BuildStateBlock();
    if (ConfigureFromSettings(m_pXboxSettings)) return;
    int program = eModelShaders::TWOPASS_ADD;
    if (m_nCombineMode == COMBINE_BLEND) program = eModelShaders::TWOPASS_BLEND;
    if (m_nCombineMode == COMBINE_SUBTRACT) program = eModelShaders::TWOPASS_SUBTRACT;
    // Alpha-modulate only warns: the program keeps its starting value, so such a material draws
    // with the additive one.
    if (m_nCombineMode == COMBINE_ALPHAMODULATE) cLogWarning("AlphaModulate not yet supported for TwoPass");
    m_pPixelShader = eModelShaders::TwoPassPixel(program);
    const int mode = static_cast<int>(m_nTexCoordMode);
    m_pVertexShader = eModelShaders::TwoPassVertex(mode, eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::TwoPassVertex(mode, eModelShaders::FORMAT_PLAIN);
}

// Pixel and vertex support are tested separately, because a device can have vertex programs and
// still need the fixed texture stages. Each Begin needs a matching End, which restores the state
// block.
void eTwoPassModelMtl::Begin(eCamera* camera, eWorld* world) {
    ApplyStateBlock();
    SetSidedCullMode();
    if (eVideoPlatform::HasPixelShaders())
        ePixelShader::Set(m_pPixelShader);
    else
        SetFixedStages();
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
    eVideoPlatform::SetTexture(m_hTextures[1].Get(), 1, camera, world);
    if (eVideoPlatform::HasVertexShaders())
        LoadShaderCoordinates();
    else
        LoadFixedCoordinates();
}

void eTwoPassModelMtl::SetFixedStages() {
    // Alpha-modulate adds, as its pixel program does, whatever the previous material left.
    SetLayerStages(m_nCombineMode == COMBINE_BLEND, m_nCombineMode == COMBINE_SUBTRACT);
}

void eTwoPassModelMtl::LoadShaderCoordinates() {
    if (m_nTexCoordMode == TEXCOORD_SPHEREMAP) {
        SetSphereMapConstants(14);
        return;
    }
    // Each generator has its own fixed register, 14 or 18, whichever layers are generated. A mode
    // other than the two single-layer ones and the sphere map loads both.
    if (m_nTexCoordMode != TEXCOORD_LAYER2) SetGeneratorConstants(m_texCoordGen0, 14);
    if (m_nTexCoordMode != TEXCOORD_LAYER1) SetGeneratorConstants(m_texCoordGen1, 18);
}

// The counterpart of LoadShaderCoordinates for the fixed pipeline. Both stages are set in every
// mode, a layer without a generator getting its transform disabled, so no transform of an earlier
// material stays active.
void eTwoPassModelMtl::LoadFixedCoordinates() {
    if (m_nTexCoordMode == TEXCOORD_SPHEREMAP) {
        SetTextureTransform(0, nullptr, D3DTTFF_DISABLE, 0);
        mMatrix44 sphere;
        SphereMapMatrix(sphere);
        SetTextureTransform(1, &sphere, D3DTTFF_COUNT3, D3DTSS_TCI_CAMERASPACENORMAL);
        return;
    }
    if (m_nTexCoordMode == TEXCOORD_LAYER2)
        SetTextureTransform(0, nullptr, D3DTTFF_DISABLE, 0);
    else
        SetGeneratorTransform(m_texCoordGen0, 0);
    if (m_nTexCoordMode == TEXCOORD_LAYER1)
        SetTextureTransform(1, nullptr, D3DTTFF_DISABLE, 0);
    else
        SetGeneratorTransform(m_texCoordGen1, 1);
}

void eTwoPassModelMtl::End() { RestoreStateBlock(); }

void eTwoPassModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
    if (!eVideoPlatform::HasPixelShaders()) return;
    // The layer colour is a pixel constant; its alpha takes the draw's fade.
    float c0[4];
    m_layerColor.GetARGB(c0[3], c0[0], c0[1], c0[2]);
    // The fade runs from 0 to 255: a layer alpha of 0.5 with a fade of 128 gives 0.5 * 128 / 255,
    // about 0.25.
    c0[3] *= static_cast<float>(info.m_nFade) / 255.0f;
    eVideoPlatform::GetDevice()->SetPixelShaderConstantF(0, c0, 1);
}
