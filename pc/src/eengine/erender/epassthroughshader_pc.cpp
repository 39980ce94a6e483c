/*
 * Builds two small shader programs as constant token arrays and wraps each in a node created on
 * first request. The vertex program transforms the position by c0 to c3 and passes on colour and
 * texture coordinates. The pixel program outputs the interpolated colour and samples no texture.
 */
#include "eengine/erender/epassthroughshader_pc.h"

#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/evertexshader_pc.h"

namespace {

using namespace eShaderTokens;

constexpr auto VERTEX = VertexShader(dcl_position(v(0)), dcl_color(v(1)), dcl_texcoord(v(2)),
                                     m4x4(oPos, v(0), c(0)), mov(oD(0), v(1)), mov(oT(0).Sel("xy"), v(2)));
constexpr auto PIXEL = PixelShader(mov(r(0), v(0)));

}  // namespace

eVertexShader* ePassThroughShader::GetVertexShader() {
    static eVertexShader s_node(0, VERTEX.Data());
    return &s_node;
}

ePixelShader* ePassThroughShader::GetPixelShader() {
    static ePixelShader s_node(PIXEL.Data());
    return &s_node;
}

const DWORD* ePassThroughShader::GetVertexTokens(size_t* count) {
    *count = VERTEX.Size();
    return VERTEX.Data();
}

const DWORD* ePassThroughShader::GetPixelTokens(size_t* count) {
    *count = PIXEL.Size();
    return PIXEL.Data();
}

// Calling the getters constructs their static nodes. The pixel node must be in the list before
// ePixelShaderVideoRegisterInit::Create walks it.
void ePassThroughShaderRegister() {
    ePassThroughShader::GetVertexShader();
    ePassThroughShader::GetPixelShader();
}
