// The blur's drawing: one quad through its shaders, or four additive quads through the fixed stages.
#include "d3d9/d3d9.h"
#include "eengine/erender/eblurfilter.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "mmath/mvector2.h"

namespace {

using namespace eShaderTokens;

// The four samples sit at (u +- radius tu, v +- radius tv): c24 holds the horizontal offsets in y
// and z, c25 the vertical ones, so that targets that are not square blur as the four-pass path does.
constexpr auto VERTEX = VertexShader(
    dcl_position(v(0)), dcl_color(v(1)), dcl_texcoord(v(2)), m4x4(oPos, v(0), c(0)), mov(oD(0), v(1)),
    add(oT(0).x(), v(2), c(24).y()), add(oT(0).y(), v(2), c(25).y()), add(oT(1).x(), v(2), c(24).y()),
    add(oT(1).y(), v(2), c(25).z()), add(oT(2).x(), v(2), c(24).z()), add(oT(2).y(), v(2), c(25).z()),
    add(oT(3).x(), v(2), c(24).z()), add(oT(3).y(), v(2), c(25).y()));
// c0 weights every sample alike, and the vertex colour scales the sum. SetUpStates puts a quarter
// of the intensity in c0's rgb but 1 in its alpha, so at intensity 1 the colour is the average of
// the four samples while alpha is their sum.
constexpr auto PIXEL = PixelShader(tex(t(0)), tex(t(1)), tex(t(2)), tex(t(3)), mul(r(0), t(0), c(0)),
                                   mad(r(0), t(1), c(0), r(0)), mad(r(0), t(2), c(0), r(0)),
                                   mad(r(0), t(3), c(0), r(0)), mul(r(0), r(0), v(0)));

// Source colour times source alpha is added to what the target holds. The path without vertex
// shaders depends on this, since its four quads have to accumulate. Apply and Restore must act on
// this same block, hence the shared static.
const eStateBlock& BlurStates() {
    static const eStateBlock s_states(D3DZB_TRUE, FALSE, FALSE, D3DCMP_ALWAYS, D3DBLEND_SRCALPHA,
                                      D3DBLEND_ONE, D3DBLENDOP_ADD);
    return s_states;
}

}  // namespace

// The shader is built on the first call and lives until the program ends, so callers share one
// object and must not delete it.
eVertexShader* eBlurFilter::GetVertexShader() {
    static eVertexShader s_vertexShader(0, VERTEX.Data());
    return &s_vertexShader;
}

ePixelShader* eBlurFilter::GetPixelShader() {
    static ePixelShader s_pixelShader(PIXEL.Data());
    return &s_pixelShader;
}

// The returned pointers are dropped on purpose: calling the getters builds both shaders here
// instead of during the first blur.
void eBlurFilterShaderRegister() {
    eBlurFilter::GetVertexShader();
    eBlurFilter::GetPixelShader();
}

// Without a resolved target or an input texture this returns before it touches any device state,
// so nothing needs undoing on that path.
void eBlurFilter::Apply(cHandle output, eCamera* camera, eWorld* world) {
    eRenderTarget* target = ResolveOutput(output);
    eTexture* input = m_hInput.Get();
    if (!target || !input) return;
    // The size of one target texel in texture coordinates: a width of 256 gives 0.00390625. A size
    // of zero or less gives 0, which avoids the division and collapses the sample offsets.
    const float tu = target->m_nWidth > 0 ? 1.0f / static_cast<float>(target->m_nWidth) : 0.0f;
    const float tv = target->m_nHeight > 0 ? 1.0f / static_cast<float>(target->m_nHeight) : 0.0f;
    SetUpStates(camera, world, tu, tv);
    eVideoPlatform::SetAlphaBlend(true);
    eVideoPlatform::SetColorWriteAlpha(true, false);
    target->Select(output, true, false, 0x00000000u, nullptr);
    DrawPasses(tu, tv);
    target->Deselect();
    // SetUpStates switched the fog off and the quads may have replaced the transforms, so the
    // camera's own are loaded again for whatever draws next.
    if (camera) eVideoPlatform::SetTransforms(camera);
    eVideoPlatform::SetFog(camera);
    // The blur bound its own textures and shaders, so what the camera bins remember as current no
    // longer matches the device and must be forgotten.
    eCameraBinsDraw::InvalidateKey();
    eCameraBinsDraw::InvalidateVertexShader();
    BlurStates().Restore();
}

void eBlurFilter::SetUpStates(eCamera* camera, eWorld* world, float tu, float tv) const {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const bool pixelShaders = eVideoPlatform::HasPixelShaders();
    eTexture* input = m_hInput.Get();
    // The pixel shader reads t0 to t3, each from the stage of the same number, so the one input is
    // bound to all stages. The fixed path samples stage 0 only and clears the rest.
    for (int stage = 0; stage < eVideoPlatform::NUM_STAGES; ++stage)
        eVideoPlatform::SetTexture(stage == 0 || pixelShaders ? input : nullptr, stage, camera, world);
    eVideoPlatform::SetFog(nullptr);
    if (pixelShaders) {
        ePixelShader::Set(GetPixelShader());
    } else {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    if (eVideoPlatform::HasVertexShaders())
        eVertexShader::Set(camera, GetVertexShader());
    else
        eVideoPlatform::SetUnlit(mColor(0xFFFFFFFFu), mColor(0xFF000000u));
    eVideoPlatform::SetCullMode(0);
    BlurStates().Apply();
    const float f = m_fIntensity * 0.25f;
    const float weights[4] = {f, f, f, 1.0f};
    // VERTEX reads the positive offset from y and the negative one from z. With radius 2 and a
    // width of 256 they are +0.0078125 and -0.0078125.
    const float across[4] = {0.0f, m_fRadius * tu, -m_fRadius * tu, 1.0f};
    const float down[4] = {0.0f, m_fRadius * tv, -m_fRadius * tv, 1.0f};
    if (eVideoPlatform::HasVertexShaders()) {
        device->SetVertexShaderConstantF(24, across, 1);
        device->SetVertexShaderConstantF(25, down, 1);
    }
    if (pixelShaders) device->SetPixelShaderConstantF(0, weights, 1);
}

void eBlurFilter::DrawPasses(float tu, float tv) const {
    // Direct3D 9 puts pixel centres half a pixel away from texel centres, so the coordinates shift
    // by half a texel: at width 256, u runs from 0.001953125 to 1.001953125.
    const mVector2 uv0(tu / 2.0f, tv / 2.0f), uv1(1.0f + tu / 2.0f, 1.0f + tv / 2.0f);
    if (eVideoPlatform::HasVertexShaders()) {
        eVideoPlatform::DrawQuad(mVector2(0.0f, 1.0f), mVector2(1.0f, 0.0f), uv0, uv1, m_color);
        return;
    }
    // Each of the four quads carries a quarter of the intensity, truncated to a byte: intensity 1
    // gives 63, so a full channel adds up to 252. Alpha stays unscaled because the blend already
    // multiplies by it, and scaling both would apply the weight twice.
    const uint32_t scale = static_cast<uint32_t>(m_fIntensity * 0.25f * 255.0f);
    const uint32_t packed = m_color.GetPacked();
    auto channel = [&](int shift) { return ((packed >> shift & 0xFFu) * scale / 255u) & 0xFFu; };
    const mColor color((packed & 0xFF000000u) | channel(16) << 16 | channel(8) << 8 | channel(0));
    const float b = m_fRadius * tu, c = m_fRadius * tv;
    // The quads move on screen while their texture coordinates stay put. Moving a quad by +b reads
    // the input at u - b, and since all four sign pairs are drawn the sample set matches the
    // shader's.
    const float offsets[4][2] = {{b, c}, {b, -c}, {-b, c}, {-b, -c}};
    for (const auto& offset : offsets)
        eVideoPlatform::DrawQuad(mVector2(offset[0], 1.0f + offset[1]), mVector2(1.0f + offset[0], offset[1]),
                                 uv0, uv1, color);
}
