// The projected dynamic material's PC part: its state block, programs, stages and per-draw constants.
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eprojecteddynamicmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mmatrix44.h"

namespace {

constexpr int COLOR_REGISTER = 23;

void SetProjectedStage0(uint32_t flags) {
    eVideoPlatform::GetDevice()->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
}

}  // namespace

// Can run again on the same material: an existing state block is reused and refreshed. If none can
// be created, only the programs are assigned.
void eProjectedDynamicMtl::PrepareForPlatform() {
    eStateBlock* block = GetStateBlock();
    if (!block) block = CreateStateBlock(eVideo::GetVideoPool(this));
    if (block) {
        // Sets up the constant range only when it differs from the single register wanted, so a
        // repeated call just rewrites the values.
        if (block->GetVertexConstantCount() != 1 || block->GetVertexFirstRegister() != COLOR_REGISTER)
            block->SetVertexShaderConstants(1, COLOR_REGISTER);
        // GetARGB delivers alpha first, so the arguments are ordered to leave red, green, blue,
        // alpha in x, y, z, w of c23.
        if (float* constants = block->GetVertexConstants())
            m_color.GetARGB(constants[3], constants[0], constants[1], constants[2]);
        block->SetBlendMode(m_nBlendMode);
        block->SetAlphaTest((m_nFlags & GMF_ALPHATEST) != 0);
        block->SetDepth((m_nFlags & GMF_NODEPTHTEST) ? D3DZB_FALSE : D3DZB_TRUE,
                        (m_nFlags & GMF_NODEPTHWRITE) ? FALSE : TRUE, D3DCMP_LESSEQUAL);
    }
    m_pVertexShader = eModelShaders::ProjectedDynamicVertex();
    m_pPixelShader = eModelShaders::OnePassPixel();
}

void eProjectedDynamicMtl::Begin(eCamera* camera, eWorld* world) {
    if (const eStateBlock* block = GetStateBlock()) block->Apply();
    // Only the exact value 1 selects cull mode 0; any other value selects mode 1.
    eVideoPlatform::SetCullMode(m_nDoubleSided == 1 ? 0 : 1);
    SetProjectedStage0(D3DTTFF_PROJECTED);
    BindStages(camera, world);
    // Repeated after the binding so that stage 0 is left in projected mode whatever BindStages did
    // to its transform flags. In this mode the coordinates are divided by their last component.
    SetProjectedStage0(D3DTTFF_PROJECTED);
}

void eProjectedDynamicMtl::BindStages(eCamera* camera, eWorld* world) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
        eVideoPlatform::SetTexture(m_hTextures[1].Get(), 1, camera, world);
        return;
    }
    // Without pixel shaders, stage 0 multiplies the vertex colour by the texture factor, stage 1
    // multiplies that by its texture, and the disabled stage 2 ends the chain. Alpha follows the
    // same steps.
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } states[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
        {0, D3DTSS_COLORARG2, D3DTA_TFACTOR}, {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
        {1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
        {1, D3DTSS_COLORARG2, D3DTA_TEXTURE}, {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {1, D3DTSS_ALPHAARG1, D3DTA_CURRENT}, {1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
        {2, D3DTSS_COLOROP, D3DTOP_DISABLE},  {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    };
    for (const auto& s : states) device->SetTextureStageState(s.stage, s.type, s.value);
    // Stage 0 reads no texture here, so the first texture moves up to stage 1, where the pixel
    // shader path has it at stage 0.
    eVideoPlatform::SetTexture(nullptr, 0);
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 1, camera, world);
    eVideoPlatform::SetTexture(m_hTextures[1].Get(), 2, camera, world);
}

void eProjectedDynamicMtl::End() {
    // Begin set this flag directly on the device. Left on, it would make later draws divide their
    // ordinary coordinates at stage 0.
    SetProjectedStage0(D3DTTFF_DISABLE);
    if (const eStateBlock* block = GetStateBlock()) block->Restore();
}

// Passes the same scale and alpha down two routes: as c24 for the vertex program, or built into
// the world matrix and the unlit colour. The camera is needed only for the first, which returns
// without loading anything when it is null.
void eProjectedDynamicMtl::SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale,
                                     float alpha) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (eVideoPlatform::HasVertexShaders()) {
        if (!camera) return;
        mMatrix44 clip;
        // Combines object-to-clip in one matrix, transposed so that c0 to c3 each hold a column.
        clip.SetMultiplyTranspose(mMatrix44(localToWorld), camera->GetViewProjection());
        device->SetVertexShaderConstantF(0, clip.Floats(), 4);
        // With alpha 0.5 and scale 2, c24 becomes (0.5, 2, 1, 0).
        const float c24[4] = {alpha, scale, 1.0f, 0.0f};
        const float c22[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->SetVertexShaderConstantF(24, c24, 1);
        device->SetVertexShaderConstantF(22, c22, 1);
        return;
    }
    mMatrix44 world(localToWorld);
    // Scales the three axis rows and leaves the translation row alone, so the object grows about
    // its own origin: one placed at x = 10 with scale 2 stays at x = 10.
    for (int row = 0; row < 3; ++row) world[row].Scale(scale);
    eVideoPlatform::SetWorldTransform(world);
    mColor white(0xFFFFFFFFu);
    white.ScaleAlpha(alpha);
    eVideoPlatform::SetUnlit(white, mColor(0xFF000000u));
}
