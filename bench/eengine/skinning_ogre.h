#pragma once
// Ogre 1.12's software skinning (OptimisedUtil, its SIMD implementation where the processor has
// one), the skinning benchmark's peer. Its headers stay in its own file.

#include <cstddef>
#include <cstdint>

// One run of vertices that share a weight count: position and normal interleaved (six floats a
// vertex, in and out), weights and bone indices weightsPerVertex each.
struct cOgreSkinRun {
    const float* positions;
    const float* normals;
    const float* weights;
    const uint8_t* bones;
    size_t weightsPerVertex;
    size_t count;
    float* outPositions;
    float* outNormals;
};

// The palette: count row-vector matrices (rows 0-2 the axes, row 3 the translation), copied into
// Ogre's aligned column-vector affine form.
void OgreSkinningSetUp(const float (*rows)[4][3], int count);
// Skins the run through the palette.
void OgreSkin(const cOgreSkinRun& run);
// Whether the implementation in use is a SIMD one.
bool OgreSkinningIsSimd();
