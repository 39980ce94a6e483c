#pragma once
// The model materials' built-in programs. Every model vertex program starts alike: the packed
// position and normal dequantised by c23 (u and v ride in their fourth lanes), the clip position
// through c0-c3 and fog from its depth by c12. Lit programs then colour by c24 x (vertex colour +
// c31) with a colour stream (format 1) or c24 x (c30 x max(-n . c29, 0) + c31) without (format 2),
// alpha c24.a x c28.x (times the vertex alpha with a colour stream).

#include <cstddef>

#include "win32/wintypes.h"

class ePixelShader;
class eVertexShader;

namespace eModelShaders {

// Vertex formats 1 (with a colour stream) and 2 (without).
enum : int { FORMAT_COLORED = 1, FORMAT_PLAIN = 2 };

// One-pass texture modes 0-2 (mesh coordinates, generator in c14-c15, sphere map of the view-space
// normal by c14-c15).
eVertexShader* OnePassVertex(int mode, int format);
// Texture 0 times the vertex colour.
ePixelShader* OnePassPixel();
// Two-pass texture modes 0-3 (see the two-pass material).
eVertexShader* TwoPassVertex(int mode, int format);
// Base = texture 0 x diffuse, layer = texture 1 x c0: add (layer.rgb x layer.a + base), blend by
// layer alpha, subtract (base - layer.rgb x c0.a); alpha is base's.
enum : int { TWOPASS_ADD, TWOPASS_BLEND, TWOPASS_SUBTRACT, NUM_TWOPASS_PIXEL };
ePixelShader* TwoPassPixel(int program);
// Flat colour c24 x (1 + c31), alpha c24.a x c28.x; the shadow volumes use it too.
eVertexShader* ShadowFillVertex(int format);
// The float vertex of format 0 with the shadow fill's colour.
eVertexShader* ExtrudedShadowVertex();
// The vertex colour.
ePixelShader* DiffusePixel();
// Pushed out along the view-space normal by c33, projected by c34-c37, lit.
eVertexShader* SilhouetteVertex(int format);

// One point light (c13: view-space position, radius) in the material colour.
eVertexShader* DynamicLightVertex(int format);
// The projection of c14-c17 into coordinate 0, faded by the plane c60 and c61.
eVertexShader* ProjectedVertex(int format);
// Vertex format 0 under the projection of coordinate 0 by its stage, coloured by c23.
eVertexShader* ProjectedDynamicVertex();
// The lit colour with a view-dependent texture (c18-c21) in coordinate 0 (mode 0) or 1 (mode 1)
// and the generator of c14-c15 in the other; refraction takes the view texture at the point
// displaced along the vector refracted by c25.
eVertexShader* ViewTextureVertex(bool refraction, int mode, int format);

// Every program's token stream, for the checks: count streams, each ending in its end token.
size_t GetStreamCount();
const DWORD* GetStream(size_t i, size_t* count);

}  // namespace eModelShaders

// The start-up routine that puts every model program into its registry.
void eModelShadersRegister();
