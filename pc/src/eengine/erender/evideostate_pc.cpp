// The video layer's render-state operations with their caches, and the fixed-function light set-ups.
#include <cstring>

#include "ccore/cassert.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix44.h"
#include "mmath/msphere.h"

namespace {

// Direct3D takes float-valued states as a DWORD holding the float's bit pattern. Bits(1.0f) is
// 0x3F800000, where a plain cast would give 1, which the device would read as a tiny denormal.
// Copying the bytes avoids reading a float through a DWORD pointer, which C++ leaves undefined.
DWORD Bits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The documented default of every render state but the debug-monitor token.
struct RenderStateDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
// Rows with a trailing "default" note depart from the documented value on purpose. A plain 0 also
// serves float states such as the depth bias, since 0.0f has all bits clear. The alpha-blend and
// colour-write rows must agree with the cache flags that SetDefaultRenderStates sets after
// applying the table.
const RenderStateDefault RENDER_STATE_DEFAULTS[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},  // the device has a depth buffer
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CW},  // default CCW
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 63},               // default 0
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},  // default ALWAYS
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, Bits(0.0f)},
    {D3DRS_FOGEND, Bits(1.0f)},
    {D3DRS_FOGDENSITY, Bits(1.0f)},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2},  // default MATERIAL
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, Bits(1.0f)},
    {D3DRS_POINTSIZE_MIN, Bits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, Bits(1.0f)},
    {D3DRS_POINTSCALE_B, Bits(0.0f)},
    {D3DRS_POINTSCALE_C, Bits(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
    {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_POINTSIZE_MAX, Bits(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xFFFFFFFFu},  // default 0xF
    {D3DRS_TWEENFACTOR, Bits(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3},  // cubic
    {D3DRS_NORMALDEGREE, 1},    // linear
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
    {D3DRS_MINTESSELLATIONLEVEL, Bits(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, Bits(1.0f)},
    {D3DRS_ADAPTIVETESS_X, Bits(0.0f)},
    {D3DRS_ADAPTIVETESS_Y, Bits(0.0f)},
    {D3DRS_ADAPTIVETESS_Z, Bits(1.0f)},
    {D3DRS_ADAPTIVETESS_W, Bits(0.0f)},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_TWOSIDEDSTENCILMODE, FALSE},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0x0000000Fu},
    {D3DRS_COLORWRITEENABLE2, 0x0000000Fu},
    {D3DRS_COLORWRITEENABLE3, 0x0000000Fu},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFFu},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_WRAP8, 0},
    {D3DRS_WRAP9, 0},
    {D3DRS_WRAP10, 0},
    {D3DRS_WRAP11, 0},
    {D3DRS_WRAP12, 0},
    {D3DRS_WRAP13, 0},
    {D3DRS_WRAP14, 0},
    {D3DRS_WRAP15, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

struct SamplerStateDefault {
    D3DSAMPLERSTATETYPE state;
    DWORD value;
};
// Applied to each sampler below NUM_STAGES, so a change here reaches all of them.
const SamplerStateDefault SAMPLER_STATE_DEFAULTS[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DSAMP_BORDERCOLOR, 0},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},  // default POINT
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},  // default POINT
    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},  // default NONE
    {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_MAXANISOTROPY, 1},
    {D3DSAMP_SRGBTEXTURE, 0},
    {D3DSAMP_ELEMENTINDEX, 0},
    {D3DSAMP_DMAPOFFSET, 0},
};

D3DCOLORVALUE ColorValue(const mColor& color) {
    uint32_t c = color.GetPacked();
    const float k = 1.0f / 255.0f;
    return D3DCOLORVALUE{((c >> 16) & 0xFF) * k, ((c >> 8) & 0xFF) * k, (c & 0xFF) * k,
                         ((c >> 24) & 0xFF) * k};
}

// Ambient, specular and power stay zero from the initialiser. White diffuse leaves the light's own
// colour unchanged wherever the diffuse source is the material.
void SetMaterial(IDirect3DDevice9* device, const D3DCOLORVALUE& emissive) {
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    material.Emissive = emissive;
    device->SetMaterial(&material);
}

// Picks, for each lighting term, the material or a vertex colour as its source. All three
// parameters are DWORDs, so the compiler does not catch arguments in the wrong order.
void SetMaterialSources(IDirect3DDevice9* device, DWORD ambient, DWORD diffuse, DWORD emissive) {
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, ambient);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, diffuse);
    device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, emissive);
}

// Copies all sixteen floats as they lie, without transposing, so the matrix must already have the
// element order Direct3D expects.
void ToD3D(const mMatrix44& m, D3DMATRIX* out) { std::memcpy(out->m, m.Floats(), sizeof(out->m)); }

}  // namespace

// Writes every state straight to the device without asking the caches, then sets the caches to
// match. Without that second half, a later setter could find its value already cached and skip a
// call the device needs.
void eVideoPlatform::SetDefaultRenderStates() {
    IDirect3DDevice9* device = GetDevice();
    for (const RenderStateDefault& d : RENDER_STATE_DEFAULTS) device->SetRenderState(d.state, d.value);
    for (DWORD sampler = 0; sampler < NUM_STAGES; ++sampler)
        for (const SamplerStateDefault& d : SAMPLER_STATE_DEFAULTS)
            device->SetSamplerState(sampler, d.state, d.value);
    for (DWORD stage = 0; stage < NUM_STAGES; ++stage) {
        // The four matrix entries form a 2x2 identity, so bump offsets pass through unrotated and
        // unscaled.
        device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT00, Bits(1.0f));
        device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT01, Bits(0.0f));
        device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT10, Bits(0.0f));
        device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT11, Bits(1.0f));
        device->SetTextureStageState(stage, D3DTSS_BUMPENVLOFFSET, Bits(0.0f));
        device->SetTextureStageState(stage, D3DTSS_BUMPENVLSCALE, Bits(2.0f));
        device->SetTexture(stage, nullptr);
        s_pStageTextures[stage] = nullptr;
    }
    // These mirror the table, which has just turned blending off and enabled writes to all
    // channels.
    s_bAlphaBlend = false;
    s_bColorWriteAlpha = true;
    // The table has reset the fog states, so whichever camera was cached no longer describes the
    // device. Null forgets it whatever it was, and the next SetFog writes in full.
    ForgetFogCamera(nullptr);
}

void eVideoPlatform::SetViewport(const eViewport* rect) {
    // Null stands for the full s_nWidth by s_nHeight area.
    eViewport v = rect ? *rect : eViewport{0, 0, s_nWidth, s_nHeight};
    // The comparison is with the cache, not the device. Code that changes the device's viewport by
    // another route must first invalidate s_viewport, as SetStencilTarget does by assigning an
    // empty one, or this return would swallow the restoring call.
    if (v == s_viewport) return;
    s_viewport = v;
    D3DVIEWPORT9 d3d{static_cast<DWORD>(v.nX),
                     static_cast<DWORD>(v.nY),
                     static_cast<DWORD>(v.nWidth),
                     static_cast<DWORD>(v.nHeight),
                     0.0f,
                     1.0f};
    GetDevice()->SetViewport(&d3d);
}

void eVideoPlatform::GetViewport(eViewport* out) { *out = s_viewport; }

void eVideoPlatform::SetScissorRect(const eViewport* rect) {
    const eViewport whole{0, 0, s_nWidth, s_nHeight};
    eViewport v = rect ? *rect : whole;
    if (v == s_scissor) return;
    s_scissor = v;
    // RECT holds edges rather than sizes: x 100, y 50, width 200, height 100 becomes 100, 50, 300,
    // 150.
    RECT r{v.nX, v.nY, v.nX + v.nWidth, v.nY + v.nHeight};
    IDirect3DDevice9* device = GetDevice();
    device->SetScissorRect(&r);
    // A rectangle covering the whole area clips nothing more, so the test is switched off for it.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, v == whole ? FALSE : TRUE);
}

void eVideoPlatform::GetScissorRect(eViewport* out) { *out = s_scissor; }

// Serves the fixed-function pipeline only; with vertex shaders it does nothing, so callers need
// not check first.
void eVideoPlatform::SetTransforms(eCamera* camera) {
    if (HasVertexShaders()) return;
    D3DMATRIX m;
    IDirect3DDevice9* device = GetDevice();
    ToD3D(camera->GetProjection(), &m);
    device->SetTransform(D3DTS_PROJECTION, &m);
    ToD3D(camera->GetView(), &m);
    device->SetTransform(D3DTS_VIEW, &m);
}

void eVideoPlatform::SetWorldTransform(const mMatrix44& matrix) {
    // Unlike SetTransforms, which quietly returns, this treats a call with vertex shaders present
    // as a caller's mistake.
    cASSERTEXPR(!HasVertexShaders(), "!eVideoPlatform::HasVertexShaders( )", nullptr);
    D3DMATRIX m;
    ToD3D(matrix, &m);
    GetDevice()->SetTransform(D3DTS_WORLD, &m);
}

// The fog cache compares addresses only. A camera whose fog settings changed, or a new one at a
// freed camera's address, would look already applied, so it has to be forgotten first. Null
// forgets any camera; another camera's address leaves the cache alone.
void eVideoPlatform::ForgetFogCamera(const eCamera* camera) {
    if (!camera || camera == s_pFogCamera) s_bFogCameraKnown = false;
}

void eVideoPlatform::SetFog(const eCamera* camera) {
    // The separate flag is needed because null is itself a valid cached value, meaning fog is off.
    if (s_bFogCameraKnown && camera == s_pFogCamera) return;
    s_pFogCamera = camera;
    s_bFogCameraKnown = true;
    IDirect3DDevice9* device = GetDevice();
    if (!camera) {
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        return;
    }
    float start = camera->GetFogStart(), end = camera->GetFogEnd();
    device->SetRenderState(D3DRS_FOGENABLE, camera->IsFogEnabled() ? TRUE : FALSE);
    device->SetRenderState(D3DRS_FOGCOLOR, camera->GetFogColor());
    if (HasVertexShaders()) {
        // The constant holds a linear ramp: -s * d + s * end is 1 at the start distance and 0 at
        // the end. With start 10 and end 50, s is 0.025 and the constant begins -0.025, 1.25,
        // giving 1 at 10 and 0 at 50. Equal distances would divide by zero, so s becomes 0 and the
        // whole constant is zero.
        float s = start == end ? 0.0f : 1.0f / (end - start);
        const float c12[4] = {-s, s * end, 0.0f, 0.0f};
        device->SetVertexShaderConstantF(12, c12, 1);
        return;
    }
    // Without vertex shaders the device computes the same linear ramp itself, from the raw
    // distances.
    device->SetRenderState(D3DRS_FOGSTART, Bits(start));
    device->SetRenderState(D3DRS_FOGEND, Bits(end));
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
}

void eVideoPlatform::SetAlphaBlend(bool on) {
    if (on == s_bAlphaBlend) return;
    s_bAlphaBlend = on;
    GetDevice()->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
}

// 0xF writes red, green, blue and alpha; 0x7 leaves out alpha. Force writes the state even when
// the cache already agrees, for a caller that cannot rely on the device still matching it.
void eVideoPlatform::SetColorWriteAlpha(bool on, bool force) {
    if (on == s_bColorWriteAlpha && !force) return;
    s_bColorWriteAlpha = on;
    GetDevice()->SetRenderState(D3DRS_COLORWRITEENABLE, on ? 0xFu : 0x7u);
}

// Mirroring reverses the winding of triangles, so modes 1 and 2 swap their cull direction while
// s_bMirrored is set. Nothing is cached here: a change of s_bMirrored takes effect only at the
// next call. An unknown mode leaves the device as it was.
void eVideoPlatform::SetCullMode(int mode) {
    DWORD cull;
    switch (mode) {
        case 0:
            cull = D3DCULL_NONE;
            break;
        case 1:
            cull = s_bMirrored ? D3DCULL_CCW : D3DCULL_CW;
            break;
        case 2:
            cull = s_bMirrored ? D3DCULL_CW : D3DCULL_CCW;
            break;
        default:
            return;
    }
    GetDevice()->SetRenderState(D3DRS_CULLMODE, cull);
}

void eVideoPlatform::SetTexture(eTexture* texture, int stage, eCamera* camera, eWorld* world) {
    cASSERT(stage >= 0 && stage < NUM_STAGES);
    // A repeat of the same texture returns before Bind, even when the camera or world differs.
    if (s_pStageTextures[stage] == texture) return;
    if (texture)
        texture->Bind(stage, camera, world);
    else
        GetDevice()->SetTexture(static_cast<DWORD>(stage), nullptr);
    // Recorded after Bind, so the slot ends up holding the eTexture's address whatever Bind did to
    // it.
    s_pStageTextures[stage] = texture;
}

// Shares the stage cache with SetTexture, but records the device texture's address instead of an
// eTexture's. Binding one kind therefore replaces the other's entry, and neither setter mistakes
// the other's binding for its own.
void eVideoPlatform::SetDeviceTexture(IDirect3DBaseTexture9* texture, int stage) {
    cASSERT(stage >= 0 && stage < NUM_STAGES);
    if (s_pStageTextures[stage] == texture) return;
    GetDevice()->SetTexture(static_cast<DWORD>(stage), texture);
    s_pStageTextures[stage] = texture;
}

// Matches by address, so it takes the same pointer that was given to the setter. A stale entry
// would make a new texture at a reused address seem already bound.
void eVideoPlatform::UnbindTexture(const void* texture) {
    for (int stage = 0; stage < NUM_STAGES; ++stage) {
        // Empty slots hold null, so a null argument is skipped rather than matched against them.
        // The loop runs on after a match because one texture may sit on several stages.
        if (!texture || s_pStageTextures[stage] != texture) continue;
        GetDevice()->SetTexture(static_cast<DWORD>(stage), nullptr);
        s_pStageTextures[stage] = nullptr;
    }
}

// Only the light contributes here: ambient and emissive are black, and vertex colours are ignored.
// The texture factor keeps its earlier value, unlike in the other two set-ups.
void eVideoPlatform::SetPointLight(const mSphere& sphere) {
    IDirect3DDevice9* device = GetDevice();
    SetMaterialSources(device, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    SetMaterial(device, D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f});
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    const mVector3& centre = sphere.GetCenter();
    light.Position = D3DVECTOR{centre.x, centre.y, centre.z};
    light.Range = sphere.GetRadius();
    // With the other attenuation terms zero, brightness is scaled by radius / (4 * distance). For
    // radius 8 the term is 0.5, giving 1 at distance 2 and 0.25 at the edge, where Range cuts the
    // light off. The radius must not be zero, as it is the divisor.
    light.Attenuation1 = 4.0f / sphere.GetRadius();
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
}

void eVideoPlatform::SetDirectionalLight(const mColor& textureFactor, const mColor& lightColor,
                                         const mColor& emissive, const mVector3& direction) {
    IDirect3DDevice9* device = GetDevice();
    // Diffuse comes from the vertex colour, so the light tints each vertex's own colour, and the
    // material supplies the emissive term added on top.
    SetMaterialSources(device, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    SetMaterial(device, ColorValue(emissive));
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = ColorValue(lightColor);
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    light.Attenuation0 = 1.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor.GetPacked());
}

// Lighting stays enabled, but light 0 is off and full white ambient multiplies the vertex colour,
// so the result is the vertex colour plus emissive. All three set-ups rewrite the material, its
// sources, the ambient colour and light 0's switch, so they can follow one another in any order.
void eVideoPlatform::SetUnlit(const mColor& textureFactor, const mColor& emissive) {
    IDirect3DDevice9* device = GetDevice();
    SetMaterialSources(device, D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFFu);
    SetMaterial(device, ColorValue(emissive));
    device->LightEnable(0, FALSE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor.GetPacked());
}
