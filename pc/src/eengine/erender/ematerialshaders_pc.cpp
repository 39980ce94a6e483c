/*
 * Defines the vertex programs of the blended materials and the one pixel program that multiplies
 * texture by diffuse. The vertex programs share their position and colour arithmetic and differ in
 * how they make texture coordinates and alpha. Every accessor owns a static node built on its
 * first call, and eMaterialShadersRegister calls them all so that none is first built while
 * drawing.
 */
#include "eengine/erender/ematerialshaders_pc.h"

#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/evertexshader_pc.h"

namespace {

using namespace eShaderTokens;

// Each program scales the position by c24.y and colours as (v1 + c22) x c23 with the alpha in r1.w = c23.w x
// v1.w x c24.x.
constexpr auto TINTED = VertexShader(
    dcl_position(v(0)), dcl_color(v(1)), dcl_texcoord(v(2)), mul(r(4).Sel("xyz"), v(0), c(24).y()),
    mov(r(4).w(), v(0).w()), m4x4(oPos, r(4), c(0)), add(r(0).Sel("xyz"), v(1), c(22)),
    mul(oD(0).Sel("xyz"), r(0), c(23)), mul(r(1).w(), v(1).w(), c(23).w()),
    mul(r(1).w(), r(1).w(), c(24).x()), mov(oD(0).w(), r(1).w()), mov(oT(0).Sel("xy"), v(2)));

// The coordinates are dp4 products with c14 and c15, the first two rows that
// eMaterial::SetGeneratorConstants uploads. A two-component v2 is read as (u, v, 0, 1), so the w
// of each row is the offset.
constexpr auto GENERATED =
    VertexShader(dcl_position(v(0)), dcl_color(v(1)), dcl_texcoord(v(2)),
                 mul(r(4).Sel("xyz"), v(0), c(24).y()), mov(r(4).w(), v(0).w()), m4x4(oPos, r(4), c(0)),
                 add(r(0).Sel("xyz"), v(1), c(22)), mul(oD(0).Sel("xyz"), r(0), c(23)),
                 mul(r(1).w(), v(1).w(), c(23).w()), mul(r(1).w(), r(1).w(), c(24).x()),
                 mov(oD(0).w(), r(1).w()), dp4(oT(0).x(), v(2), c(14)), dp4(oT(0).y(), v(2), c(15)));

// The ramps in r2.xy, clamped by c24.w (0) and c24.y (1).
constexpr auto WEATHER = VertexShader(
    dcl_position(v(0)), dcl_color(v(1)), dcl_texcoord(v(2)), mul(r(4).Sel("xyz"), v(0), c(24).y()),
    mov(r(4).w(), v(0).w()), m4x4(r(3), r(4), c(0)), mov(oPos, r(3)), add(r(0).Sel("xyz"), v(1), c(22)),
    mul(oD(0).Sel("xyz"), r(0), c(23)), mul(r(1).w(), v(1).w(), c(23).w()),
    mul(r(1).w(), r(1).w(), c(24).x()), mad(r(2).x(), r(3).w(), c(25).x(), c(25).y()),
    mad(r(2).y(), r(3).w(), c(26).x(), c(26).y()), max(r(2).Sel("xy"), r(2), c(24).w()),
    min(r(2).Sel("xy"), r(2), c(24).y()), mul(r(1).w(), r(1).w(), r(2).x()),
    mul(oD(0).w(), r(1).w(), r(2).y()), mov(oT(0).Sel("xy"), v(2)));

constexpr auto TEXTURED = PixelShader(tex(t(0)), mul(r(0), t(0), v(0)));

}  // namespace

eVertexShader* eMaterialShaders::GetTintedVertexShader() {
    static eVertexShader s_node(0, TINTED.Data());
    return &s_node;
}

eVertexShader* eMaterialShaders::GetGeneratedVertexShader() {
    static eVertexShader s_node(0, GENERATED.Data());
    return &s_node;
}

// Alpha is multiplied by two ramps over clip-space w. At w = 50, c25 = (0.02, 0) gives 1 and c26 =
// (-0.01, 1.25) gives 0.75, so 0.75 of the alpha remains. The upper clamp is c24.y, which also
// scales the position, so the ramps end at 1 only when the scale is 1.
eVertexShader* eMaterialShaders::GetWeatherVertexShader() {
    static eVertexShader s_node(0, WEATHER.Data());
    return &s_node;
}

ePixelShader* eMaterialShaders::GetTexturedPixelShader() {
    static ePixelShader s_node(TEXTURED.Data());
    return &s_node;
}

void eMaterialShadersRegister() {
    eMaterialShaders::GetTintedVertexShader();
    eMaterialShaders::GetGeneratedVertexShader();
    eMaterialShaders::GetWeatherVertexShader();
    eMaterialShaders::GetTexturedPixelShader();
}
