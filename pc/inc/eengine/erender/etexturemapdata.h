#pragma once
// The PC record of a texture map: its managed Direct3D 9 texture (owned) and the sampler states it
// applies when bound. Allocated in the map's pool; the texture is null after a failed creation or an
// unusable format or size.

#include "eengine/erender/etexture.h"

struct IDirect3DTexture9;

struct eTextureMapData {
    IDirect3DTexture9* pD3DTexture;
    eSamplerSettings m_sampler;
};
