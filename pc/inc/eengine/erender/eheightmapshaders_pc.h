#pragma once
// The heightmap materials' built-in programs (vertex format 3). Every vertex program starts alike:
// the grid index (the colour's alpha x c23.y) in a0, the grid entry g = c26 + index, the position
// (g.xy x c55.z + c55.xy, stored height x c23.x, 1), the clip position through c0-c3 and fog from
// its depth by c12. Standard then takes texture coordinate 0 from g.zw through the level rows
// c56-c57 and 1 from g.xy x 4, colour c25 x (vertex colour + c58); the light pass colours by
// c25 x the point light c13 in view space (linear fall-off, Lambert); the projected pass takes
// coordinate 0 through the projector's c14-c17 divided by its z, colour c25. Alpha c25.a x c59.x.

#include <cstddef>

#include "win32/wintypes.h"

class ePixelShader;
class eVertexShader;

namespace eHeightmapShaders {

eVertexShader* StandardVertex();
// 2 x texture 0 x texture 1's alpha x diffuse, alpha diffuse.
ePixelShader* StandardPixel();
eVertexShader* DynamicLightVertex();
// The diffuse colour.
ePixelShader* DynamicLightPixel();
eVertexShader* ProjectedVertex();
// Texture 0 x diffuse.
ePixelShader* ProjectedPixel();

// Every program's token stream, for the checks: count streams, each ending in its end token.
size_t GetStreamCount();
const DWORD* GetStream(size_t i, size_t* count);

}  // namespace eHeightmapShaders

// The start-up routine that puts every heightmap program into its registry.
void eHeightmapShadersRegister();
