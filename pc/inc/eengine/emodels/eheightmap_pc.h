#pragma once
// The drawing records of heightmaps: the template's vertices of every patch (25 each, patch after
// patch, row by row) in the packed form the shader path draws and the float form of the
// fixed-function path, with their vertex buffer; and the instance's colour stream.
//
// Platform chunk of the template, version 2 (only 2 read): has-data bool; then nVerts (u32, P x P
// x 25), a version-1 block of nVerts packed vertices and a version-1 block of nVerts float
// vertices, each a little-endian raw array. A count other than the template's, or blocks short of
// it, are refused and the template builds from its height file.

#include <bit>
#include <cstdint>

#include "eengine/emodels/emodelcolorstream_pc.h"

struct IDirect3DVertexBuffer9;

static_assert(std::endian::native == std::endian::little, "vertex arrays are stored as they lie in memory");

// Ten signed 16-bit values: the normal x 16384, height x 128, x and y x 128 (the patch's frame in
// the template), the spacing truncated, the patch's level index, u and v x 16384.
struct eHeightmapVertex {
    int16_t nx, ny, nz;
    int16_t height;
    int16_t x, y;
    int16_t spacing;
    int16_t level;
    int16_t u, v;
};
static_assert(sizeof(eHeightmapVertex) == 20, "the packed heightmap vertex is 20 bytes on file");

// Three 16-byte blocks: position, normal (fourth lanes 0) and texture coordinates with padding.
struct eHeightmapFloatVertex {
    float position[4];
    float normal[4];
    float uv[2];
    uint32_t padding[2];
};
static_assert(sizeof(eHeightmapFloatVertex) == 48, "the float heightmap vertex is 48 bytes on file");

struct eHeightmapTemplatePCData {
    static constexpr uint32_t FVF_FLOAT = 0x112;

    int32_t nVerts;
    eHeightmapVertex* pPackedVerts;
    eHeightmapFloatVertex* pFloatVerts;
    // Of the device's path: packed with vertex shaders, float without.
    IDirect3DVertexBuffer9* pVertexBuffer;
};

struct eHeightmapPCData : eModelPCData {};
