#include "d3d9state.h"

#include <cstring>

namespace {

constexpr DWORD F(float value) { return __builtin_bit_cast(DWORD, value); }

struct RenderStateInfo {
    DWORD state;
    const char* name;
    DWORD value;
};

#define RS(name, value) \
    { D3DRS_##name, "D3DRS_" #name, value }
// Every render state with its documented default.
constexpr RenderStateInfo s_renderStates[] = {
    RS(ZENABLE, D3DZB_TRUE),
    RS(FILLMODE, D3DFILL_SOLID),
    RS(SHADEMODE, D3DSHADE_GOURAUD),
    RS(ZWRITEENABLE, TRUE),
    RS(ALPHATESTENABLE, FALSE),
    RS(LASTPIXEL, TRUE),
    RS(SRCBLEND, D3DBLEND_ONE),
    RS(DESTBLEND, D3DBLEND_ZERO),
    RS(CULLMODE, D3DCULL_CCW),
    RS(ZFUNC, D3DCMP_LESSEQUAL),
    RS(ALPHAREF, 0),
    RS(ALPHAFUNC, D3DCMP_ALWAYS),
    RS(DITHERENABLE, FALSE),
    RS(ALPHABLENDENABLE, FALSE),
    RS(FOGENABLE, FALSE),
    RS(SPECULARENABLE, FALSE),
    RS(FOGCOLOR, 0),
    RS(FOGTABLEMODE, D3DFOG_NONE),
    RS(FOGSTART, F(0.0f)),
    RS(FOGEND, F(1.0f)),
    RS(FOGDENSITY, F(1.0f)),
    RS(RANGEFOGENABLE, FALSE),
    RS(STENCILENABLE, FALSE),
    RS(STENCILFAIL, D3DSTENCILOP_KEEP),
    RS(STENCILZFAIL, D3DSTENCILOP_KEEP),
    RS(STENCILPASS, D3DSTENCILOP_KEEP),
    RS(STENCILFUNC, D3DCMP_ALWAYS),
    RS(STENCILREF, 0),
    RS(STENCILMASK, 0xFFFFFFFFu),
    RS(STENCILWRITEMASK, 0xFFFFFFFFu),
    RS(TEXTUREFACTOR, 0xFFFFFFFFu),
    RS(WRAP0, 0),
    RS(WRAP1, 0),
    RS(WRAP2, 0),
    RS(WRAP3, 0),
    RS(WRAP4, 0),
    RS(WRAP5, 0),
    RS(WRAP6, 0),
    RS(WRAP7, 0),
    RS(CLIPPING, TRUE),
    RS(LIGHTING, TRUE),
    RS(AMBIENT, 0),
    RS(FOGVERTEXMODE, D3DFOG_NONE),
    RS(COLORVERTEX, TRUE),
    RS(LOCALVIEWER, TRUE),
    RS(NORMALIZENORMALS, FALSE),
    RS(DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
    RS(SPECULARMATERIALSOURCE, D3DMCS_COLOR2),
    RS(AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL),
    RS(EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL),
    RS(VERTEXBLEND, 0),
    RS(CLIPPLANEENABLE, 0),
    RS(POINTSIZE, F(1.0f)),
    RS(POINTSIZE_MIN, F(1.0f)),
    RS(POINTSPRITEENABLE, FALSE),
    RS(POINTSCALEENABLE, FALSE),
    RS(POINTSCALE_A, F(1.0f)),
    RS(POINTSCALE_B, F(0.0f)),
    RS(POINTSCALE_C, F(0.0f)),
    RS(MULTISAMPLEANTIALIAS, TRUE),
    RS(MULTISAMPLEMASK, 0xFFFFFFFFu),
    RS(PATCHEDGESTYLE, 0),
    RS(DEBUGMONITORTOKEN, 0),
    RS(POINTSIZE_MAX, F(64.0f)),
    RS(INDEXEDVERTEXBLENDENABLE, FALSE),
    RS(COLORWRITEENABLE, 0x0000000Fu),
    RS(TWEENFACTOR, F(0.0f)),
    RS(BLENDOP, D3DBLENDOP_ADD),
    RS(POSITIONDEGREE, 3),  // cubic
    RS(NORMALDEGREE, 1),    // linear
    RS(SCISSORTESTENABLE, FALSE),
    RS(SLOPESCALEDEPTHBIAS, 0),
    RS(ANTIALIASEDLINEENABLE, FALSE),
    RS(MINTESSELLATIONLEVEL, F(1.0f)),
    RS(MAXTESSELLATIONLEVEL, F(1.0f)),
    RS(ADAPTIVETESS_X, F(0.0f)),
    RS(ADAPTIVETESS_Y, F(0.0f)),
    RS(ADAPTIVETESS_Z, F(1.0f)),
    RS(ADAPTIVETESS_W, F(0.0f)),
    RS(ENABLEADAPTIVETESSELLATION, FALSE),
    RS(TWOSIDEDSTENCILMODE, FALSE),
    RS(CCW_STENCILFAIL, D3DSTENCILOP_KEEP),
    RS(CCW_STENCILZFAIL, D3DSTENCILOP_KEEP),
    RS(CCW_STENCILPASS, D3DSTENCILOP_KEEP),
    RS(CCW_STENCILFUNC, D3DCMP_ALWAYS),
    RS(COLORWRITEENABLE1, 0x0000000Fu),
    RS(COLORWRITEENABLE2, 0x0000000Fu),
    RS(COLORWRITEENABLE3, 0x0000000Fu),
    RS(BLENDFACTOR, 0xFFFFFFFFu),
    RS(SRGBWRITEENABLE, 0),
    RS(DEPTHBIAS, 0),
    RS(WRAP8, 0),
    RS(WRAP9, 0),
    RS(WRAP10, 0),
    RS(WRAP11, 0),
    RS(WRAP12, 0),
    RS(WRAP13, 0),
    RS(WRAP14, 0),
    RS(WRAP15, 0),
    RS(SEPARATEALPHABLENDENABLE, FALSE),
    RS(SRCBLENDALPHA, D3DBLEND_ONE),
    RS(DESTBLENDALPHA, D3DBLEND_ZERO),
    RS(BLENDOPALPHA, D3DBLENDOP_ADD),
};
#undef RS

// Index of each state in the table above, -1 for none.
struct RenderStateIndex {
    short index[PLAT_D3D9_RENDER_STATES];
    constexpr RenderStateIndex() : index() {
        for (short& i : index) i = -1;
        for (size_t i = 0; i < sizeof(s_renderStates) / sizeof(s_renderStates[0]); ++i)
            index[s_renderStates[i].state] = static_cast<short>(i);
    }
};
constexpr RenderStateIndex s_index;

constexpr PlatD3D9RenderStateSet KnownStates() {
    PlatD3D9RenderStateSet known{};
    for (const RenderStateInfo& info : s_renderStates) known.bits[info.state] = 1;
    return known;
}

const DWORD s_samplerDefaults[PLAT_D3D9_SAMPLER_STATES] = {
    0,                 // unused
    D3DTADDRESS_WRAP,  // ADDRESSU
    D3DTADDRESS_WRAP,  // ADDRESSV
    D3DTADDRESS_WRAP,  // ADDRESSW
    0,                 // BORDERCOLOR
    D3DTEXF_POINT,     // MAGFILTER
    D3DTEXF_POINT,     // MINFILTER
    D3DTEXF_NONE,      // MIPFILTER
    0,                 // MIPMAPLODBIAS
    0,                 // MAXMIPLEVEL
    1,                 // MAXANISOTROPY
    0,                 // SRGBTEXTURE
    0,                 // ELEMENTINDEX
    0,                 // DMAPOFFSET
};

const D3DMATRIX s_identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void SetStageDefaults(DWORD (&stage)[PLAT_D3D9_STAGE_STATES], DWORD index) {
    std::memset(stage, 0, sizeof(stage));
    stage[D3DTSS_COLOROP] = index == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAOP] = index == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    stage[D3DTSS_TEXCOORDINDEX] = index;
    stage[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    stage[D3DTSS_RESULTARG] = D3DTA_CURRENT;
}

}  // namespace

constexpr PlatD3D9RenderStateSet g_platD3D9KnownRenderStates = KnownStates();

const char* PlatD3D9RenderStateName(DWORD state) {
    return PlatD3D9IsRenderState(state) ? s_renderStates[s_index.index[state]].name : nullptr;
}

DWORD PlatD3D9RenderStateDefault(DWORD state) {
    return PlatD3D9IsRenderState(state) ? s_renderStates[s_index.index[state]].value : 0;
}

bool PlatD3D9IsSamplerState(DWORD type) { return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET; }

bool PlatD3D9IsStageState(DWORD type) {
    return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) ||
           (type >= D3DTSS_BUMPENVLSCALE && type <= D3DTSS_TEXTURETRANSFORMFLAGS) ||
           (type >= D3DTSS_COLORARG0 && type <= D3DTSS_RESULTARG) || type == D3DTSS_CONSTANT;
}

D3DMATRIX* PlatD3D9Transform(PlatD3D9State* state, DWORD type) {
    if (type == D3DTS_VIEW) return &state->view;
    if (type == D3DTS_PROJECTION) return &state->projection;
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
        return &state->textureTransforms[type - D3DTS_TEXTURE0];
    if (type >= D3DTS_WORLD && type < D3DTS_WORLD + PLAT_D3D9_WORLD_MATRICES)
        return &state->world[type - D3DTS_WORLD];
    return nullptr;
}

void PlatD3D9SetDefaultStates(PlatD3D9State* state, bool autoDepth, UINT width, UINT height) {
    std::memset(state->renderStates, 0, sizeof(state->renderStates));
    for (const RenderStateInfo& info : s_renderStates) state->renderStates[info.state] = info.value;
    state->renderStates[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    for (auto& sampler : state->samplerStates) std::memcpy(sampler, s_samplerDefaults, sizeof(sampler));
    for (DWORD i = 0; i < PLAT_D3D9_STAGES; ++i) SetStageDefaults(state->stageStates[i], i);
    state->view = state->projection = s_identity;
    for (D3DMATRIX& m : state->textureTransforms) m = s_identity;
    for (D3DMATRIX& m : state->world) m = s_identity;
    state->lights.clear();
    state->material = D3DMATERIAL9{};
    state->viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    state->scissor = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    std::memset(state->vsConstants, 0, sizeof(state->vsConstants));
    std::memset(state->psConstants, 0, sizeof(state->psConstants));
    state->fvf = 0;
    state->nDirty = PlatD3D9State::DIRTY_ALL;
    state->dirtyRenderStates.set();
}
