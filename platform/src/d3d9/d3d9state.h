#pragma once
// Everything a device holds as state: the render, sampler and stage tables, transforms, lights,
// material, viewport, scissor, constants and the bound objects, with what changed since the
// backend last saw it.

#include <bitset>
#include <cstdint>
#include <map>

#include "d3d9/d3d9.h"

class PlatD3D9Texture;
class PlatD3D9Surface;
class PlatD3D9Buffer;
class PlatD3D9Declaration;
class PlatD3D9Shader;

#define PLAT_D3D9_RENDER_STATES 256
#define PLAT_D3D9_SAMPLERS 16
#define PLAT_D3D9_SAMPLER_STATES 14
#define PLAT_D3D9_STAGES 8
#define PLAT_D3D9_STAGE_STATES 33
#define PLAT_D3D9_STREAMS 16
#define PLAT_D3D9_VS_CONSTANTS 96
#define PLAT_D3D9_PS_CONSTANTS 8
#define PLAT_D3D9_WORLD_MATRICES 256
#define PLAT_D3D9_MAX_LIGHTS 8

struct PlatD3D9Stream {
    PlatD3D9Buffer* pBuffer = nullptr;
    UINT nOffset = 0;
    UINT nStride = 0;
};

struct PlatD3D9Light {
    D3DLIGHT9 light;
    bool bEnabled = false;
};

struct PlatD3D9State {
    enum eDirty : uint32_t {
        DIRTY_RENDER = 1u << 0,
        DIRTY_SAMPLER = 1u << 1,
        DIRTY_STAGE = 1u << 2,
        DIRTY_TEXTURE = 1u << 3,
        DIRTY_TRANSFORM = 1u << 4,
        DIRTY_LIGHT = 1u << 5,
        DIRTY_MATERIAL = 1u << 6,
        DIRTY_VIEWPORT = 1u << 7,
        DIRTY_SCISSOR = 1u << 8,
        DIRTY_VS_CONSTANTS = 1u << 9,
        DIRTY_PS_CONSTANTS = 1u << 10,
        DIRTY_GEOMETRY = 1u << 11,  // declaration, FVF, shaders, streams, indices
        DIRTY_TARGETS = 1u << 12,
        DIRTY_ALL = 0x1FFFu,
    };

    DWORD renderStates[PLAT_D3D9_RENDER_STATES];
    DWORD samplerStates[PLAT_D3D9_SAMPLERS][PLAT_D3D9_SAMPLER_STATES];
    DWORD stageStates[PLAT_D3D9_STAGES][PLAT_D3D9_STAGE_STATES];
    D3DMATRIX view, projection;
    D3DMATRIX textureTransforms[8];
    D3DMATRIX world[PLAT_D3D9_WORLD_MATRICES];
    std::map<DWORD, PlatD3D9Light> lights;
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    RECT scissor;
    float vsConstants[PLAT_D3D9_VS_CONSTANTS][4];
    float psConstants[PLAT_D3D9_PS_CONSTANTS][4];
    DWORD fvf = 0;

    // Bound objects, each holding a reference.
    PlatD3D9Texture* textures[PLAT_D3D9_SAMPLERS] = {};
    PlatD3D9Stream streams[PLAT_D3D9_STREAMS];
    PlatD3D9Buffer* pIndices = nullptr;
    PlatD3D9Declaration* pDeclaration = nullptr;
    PlatD3D9Shader* pVertexShader = nullptr;
    PlatD3D9Shader* pPixelShader = nullptr;
    PlatD3D9Surface* pRenderTarget = nullptr;
    PlatD3D9Surface* pDepthStencil = nullptr;

    uint32_t nDirty = DIRTY_ALL;
    std::bitset<PLAT_D3D9_RENDER_STATES> dirtyRenderStates;
};

// Every value set to its documented default for a back buffer of that size; D3DRS_ZENABLE is on
// only with an automatic depth surface. Bindings are left alone.
void PlatD3D9SetDefaultStates(PlatD3D9State* state, bool autoDepth, UINT width, UINT height);
struct PlatD3D9RenderStateSet {
    uint8_t bits[PLAT_D3D9_RENDER_STATES];
};
extern const PlatD3D9RenderStateSet g_platD3D9KnownRenderStates;
// True for a render state the device defines.
inline bool PlatD3D9IsRenderState(DWORD state) {
    return state < PLAT_D3D9_RENDER_STATES && g_platD3D9KnownRenderStates.bits[state];
}
// "D3DRS_ZENABLE", or null for an unknown state.
const char* PlatD3D9RenderStateName(DWORD state);
// The documented default of a render state (D3DRS_ZENABLE's with an automatic depth surface).
DWORD PlatD3D9RenderStateDefault(DWORD state);
bool PlatD3D9IsSamplerState(DWORD type);
bool PlatD3D9IsStageState(DWORD type);
// The matrix a transform state names, or null.
D3DMATRIX* PlatD3D9Transform(PlatD3D9State* state, DWORD type);
