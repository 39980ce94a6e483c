// The frame-buffer texture's filling: the back buffer copied into the target, then an alpha-only
// pass that makes it opaque.
#include "ccore/cassert.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/eframebuffertexture.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mcolor.h"
#include "mmath/mvector2.h"

namespace {

using namespace eShaderTokens;

constexpr auto VERTEX = VertexShader(dcl_position(v(0)), dcl_color(v(1)), dcl_texcoord(v(2)),
                                     m4x4(oPos, v(0), c(0)), mov(oD(0), v(1)), mov(oT(0).Sel("xy"), v(2)));
// Outputs constant white without sampling a texture. Only its alpha lands in the target, because
// ForceOpaqueAlpha masks off the colour channels.
constexpr auto PIXEL = PixelShader(def(c(0), 1.0f, 1.0f, 1.0f, 1.0f), mov(r(0), c(0)));

// One and zero as blend factors replace the target's value outright, so the alpha left by the copy
// has no influence.
const eStateBlock& OpaqueStates() {
    static const eStateBlock s_states(D3DZB_FALSE, FALSE, FALSE, D3DCMP_ALWAYS, D3DBLEND_ONE, D3DBLEND_ZERO,
                                      D3DBLENDOP_ADD);
    return s_states;
}

}  // namespace

eVertexShader* eFrameBufferTexture::GetVertexShader() {
    static eVertexShader s_vertexShader(0, VERTEX.Data());
    return &s_vertexShader;
}

ePixelShader* eFrameBufferTexture::GetPixelShader() {
    static ePixelShader s_pixelShader(PIXEL.Data());
    return &s_pixelShader;
}

// Called for the side effect of building both static shaders ahead of the first fill.
void eFrameBufferTextureShaderRegister() {
    eFrameBufferTexture::GetVertexShader();
    eFrameBufferTexture::GetPixelShader();
}

// False means only that the target has no texture. A copy that fails inside CopyBackBuffer is not
// reported, and the result is still true.
bool eFrameBufferTexture::Fill(eRenderTarget& target, eCamera* camera, eWorld*) {
    if (!target.GetD3DTexture()) return false;
    CopyBackBuffer(target, camera);
    // The copy must come first, since it overwrites alpha along with colour and would undo the
    // opaque pass.
    if (m_bOpaqueAlpha) {
        ForceOpaqueAlpha(target, camera);
    } else {
        target.Select(GetHandle(), false, false, 0, nullptr);
        target.Deselect();
    }
    eCameraBinsDraw::InvalidateKey();
    eCameraBinsDraw::InvalidateVertexShader();
    return true;
}

void eFrameBufferTexture::CopyBackBuffer(eRenderTarget& target, const eCamera* camera) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* level = nullptr;
    // A failed call leaves its pointer null, so the copy is skipped while the surface that was
    // obtained is still released below.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) back = nullptr;
    if (FAILED(target.GetD3DTexture()->GetSurfaceLevel(0, &level))) level = nullptr;
    if (back && level) {
        eViewport whole;
        eVideoPlatform::GetScreenSize(&whole.nWidth, &whole.nHeight);
        const eViewport& v = camera ? camera->GetViewport() : whole;
        // RECT wants edges, not a size: a 640 by 480 viewport at 100, 50 becomes 100, 50, 740,
        // 530.
        const RECT source{v.nX, v.nY, v.nX + v.nWidth, v.nY + v.nHeight};
        // The null destination rectangle means the whole level, so a viewport of another size is
        // stretched to fit. The result is used by the assertion alone.
        [[maybe_unused]] const HRESULT hr = device->StretchRect(back, &source, level, nullptr, D3DTEXF_NONE);
        cASSERT(hr == D3D_OK);
    }
    // Both getters add a reference. A back buffer reference kept here would make a later device
    // reset fail.
    if (back) back->Release();
    if (level) level->Release();
}

void eFrameBufferTexture::ForceOpaqueAlpha(eRenderTarget& target, eCamera* camera) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    eVideoPlatform::SetFog(nullptr);
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(GetPixelShader());
    } else {
        eVideoPlatform::SetUnlit(mColor(0xFFFFFFFFu), mColor(0xFF000000u));
        // Adding saturates at 1, so an opaque white diffuse stays opaque white whatever the
        // texture factor holds.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_ADD);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    if (eVideoPlatform::HasVertexShaders()) eVertexShader::Set(camera, GetVertexShader());
    eVideoPlatform::SetCullMode(0);
    OpaqueStates().Apply();
    // Limits the quad to alpha so that the picture just copied survives. It follows Apply so that
    // the block's states cannot come after it.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA);
    target.Select(GetHandle(), false, false, 0, nullptr);
    eVideoPlatform::DrawQuad(mVector2(0.0f, 0.0f), mVector2(1.0f, 1.0f), mVector2(0.0f, 0.0f),
                             mVector2(1.0f, 1.0f), mColor(0xFFFFFFFFu));
    target.Deselect();
    // Colour writes were masked off directly on the device, so the mask has to change before
    // anything else is drawn.
    eVideoPlatform::SetColorWriteAlpha(false, true);
    // Fog was switched off for every path, but only the fixed path needs the camera's transforms
    // loaded again. Without a camera there is nothing to reload from.
    if (camera) {
        if (!eVideoPlatform::HasVertexShaders()) eVideoPlatform::SetTransforms(camera);
        eVideoPlatform::SetFog(camera);
    }
    OpaqueStates().Restore();
}
