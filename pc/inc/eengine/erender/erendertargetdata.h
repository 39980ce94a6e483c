#pragma once
// The PC record of a render target, zero-filled in the video child pool of the target's pool: its
// default-pool texture and depth surface (owned; the stenciling target's users hold neither), what
// Select replaced, and the sampler states the target applies when bound.

#include "d3d9/d3d9types.h"
#include "eengine/ebase/eviewport.h"
#include "eengine/erender/etexture.h"

struct IDirect3DSurface9;
struct IDirect3DTexture9;

struct eRenderTargetData {
    IDirect3DTexture9* pD3DTexture;
    IDirect3DSurface9* pDepthSurface;
    IDirect3DSurface9* pSavedTarget;
    IDirect3DSurface9* pSavedDepth;
    D3DVIEWPORT9 savedViewport;
    eViewport savedCachedViewport;  // the video layer's viewport cache at Select
    eSamplerSettings m_sampler;
};
