#pragma once
// The built-in programs of the tinted materials (sprites, weather, particles, trails), all of
// vertex format 0 (position, colour, texture coordinate). The vertex side takes c0-c3 (clip-space
// matrix), c22 (added to the vertex colour), c23 (the tint), c24.x (the alpha factor) and c24.y
// (the scale of the position):
// colour = (vertex colour + c22) x c23, alpha = c23.w x vertex alpha x c24.x. The pixel side is the
// texture x that colour.

class ePixelShader;
class eVertexShader;

namespace eMaterialShaders {

// The texture coordinate unchanged.
eVertexShader* GetTintedVertexShader();
// The texture coordinate through the generator's matrix in c14-c17 (transposed; x and y used).
eVertexShader* GetGeneratedVertexShader();
// The tinted colour, its alpha also times the two depth ramps clamp(w x c25.x + c25.y, 0, 1) and
// clamp(w x c26.x + c26.y, 0, 1), w the clip-space depth; c24 = (alpha, 1, 1, 0).
eVertexShader* GetWeatherVertexShader();
// Texture 0 x the vertex colour.
ePixelShader* GetTexturedPixelShader();

}  // namespace eMaterialShaders

// The start-up routine that puts the programs into their registries.
void eMaterialShadersRegister();
