#pragma once
// The built-in pass-through pair of vertex format 0: the position through the clip-space matrix in
// c0 to c3, the vertex colour and texture coordinate unchanged; the pixel side outputs the colour.

#include <cstddef>

#include "win32/wintypes.h"

class ePixelShader;
class eVertexShader;

namespace ePassThroughShader {

eVertexShader* GetVertexShader();
ePixelShader* GetPixelShader();
// The token streams and their lengths in tokens, the end token included.
const DWORD* GetVertexTokens(size_t* count);
const DWORD* GetPixelTokens(size_t* count);

}  // namespace ePassThroughShader

// The start-up routine that puts both nodes into their registries.
void ePassThroughShaderRegister();
