/*
 * Builds the token streams of the heightmap's vertex and pixel programs at compile time and hands
 * each one out as a shader node or as raw tokens. A vertex carries its normal and height in v0
 * and, in its colour's alpha, the index of a grid entry in the constants from c26 on. Shared
 * opening instructions turn these into position and fog, and each pass adds its own colour, alpha
 * and coordinates. Nodes and GetStream read the same PROGRAMS table, so both see identical tokens.
 * The nodes are function statics, which eHeightmapShadersRegister builds by calling every accessor
 * once.
 */
#include "eengine/erender/eheightmapshaders_pc.h"

#include <array>

#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/evertexshader_pc.h"

namespace {

using namespace eShaderTokens;

// The heightmap programs' vertex format.
constexpr int FORMAT = 3;

// Registers: r0 grid index, r1 grid entry, r2 position, r3 clip position, r4 normal, r5 (g.zw, 0, 1),
// r6 colour (the view-space normal in the light pass), r7 and r8 constants, r9 view position, r10 light
// vector or projected coordinate, r11 scratch. One constant register per instruction, as vs_1_1 allows.
#define eHEIGHTMAP_POSITION                                                                                \
    dcl_position(v(0)), dcl_color(v(1)), mul(r(0).x(), v(1).w(), c(23).y()), mov(a0, r(0).x()),            \
        mov(r(1), c(a0x, 26)), mov(r(7), c(55)),                                                           \
        mad(r(2).Sel("xy"), r(1).Sel("xy"), r(7).z(), r(7).Sel("xy")), mul(r(2).z(), v(0).w(), c(23).x()), \
        mov(r(2).w(), c(23).z()), m4x4(r(3), r(2), c(0)), mov(oPos, r(3)), mov(r(7), c(12)),               \
        mad(oFog, r(3).z(), r(7).x(), r(7).y())
// The mov into r8 is needed because the mul may read only one constant register, and that one is
// c25.
#define eHEIGHTMAP_ALPHA mov(r(8), c(59)), mul(oD(0).w(), r(8).x(), c(25).w())

// With c24.x at 0 and c24.y at 1, the dp4 with c56 and c57 is a 2D transform of g.zw whose offset
// sits in the w of each row.
constexpr auto STANDARD_VERTEX =
    VertexShader(eHEIGHTMAP_POSITION, mov(r(5).Sel("xy"), r(1).Sel("zw")), mov(r(5).z(), c(24).x()),
                 mov(r(5).w(), c(24).y()), dp4(oT(0).x(), r(5), c(56)), dp4(oT(0).y(), r(5), c(57)),
                 mul(oT(1).Sel("xy"), r(1).Sel("xy"), c(24).z()), add(r(6).Sel("xyz"), v(1), c(58)),
                 mov(r(6).w(), c(24).y()), mul(oD(0).Sel("xyz"), r(6), c(25)), eHEIGHTMAP_ALPHA);

// The fade is max((c13.w - d) / c13.w, 0), where d is the squared distance times its rsq. With
// c13.w = 10 and d = 4 it is 0.6, and at a cosine of 0.5 the colour becomes 0.3 x c25. r10 is
// never normalised, so its dot product with the normal is multiplied by 1/d afterwards. r7 is
// loaded again because the shared part left c12 in it.
constexpr auto DYNAMIC_LIGHT_VERTEX = VertexShader(
    eHEIGHTMAP_POSITION, mul(r(4).Sel("xyz"), v(0), c(23).w()), m4x4(r(9), r(2), c(4)),
    m3x3(r(6).Sel("xyz"), r(4), c(8)), sub(r(10).Sel("xyz"), c(13), r(9)), dp3(r(10).w(), r(10), r(10)),
    rsq(r(11).x(), r(10).w()), mul(r(11).y(), r(10).w(), r(11).x()), mov(r(7), c(13)),
    sub(r(11).z(), r(7).w(), r(11).y()), rcp(r(11).w(), r(7).w()), mul(r(11).z(), r(11).z(), r(11).w()),
    max(r(11).z(), r(11).z(), c(24).x()), dp3(r(11).w(), r(6), r(10)), mul(r(11).w(), r(11).w(), r(11).x()),
    max(r(11).w(), r(11).w(), c(24).x()), mul(r(11).z(), r(11).z(), r(11).w()),
    mul(oD(0).Sel("xyz"), c(25), r(11).z()), eHEIGHTMAP_ALPHA);

// The projected pass's alpha also fades with the distance past the projection's near plane:
// f = clamp((c60.xyz . p - c60.w) c61.x + c61.y, 0, 1).
constexpr auto PROJECTED_VERTEX =
    VertexShader(eHEIGHTMAP_POSITION, m4x4(r(9), r(2), c(4)), mov(r(9).w(), c(23).z()),
                 m4x4(r(10), r(9), c(14)), rcp(r(11).x(), r(10).z()), mul(oT(0).Sel("xyz"), r(10), r(11).x()),
                 mov(r(7), c(24)), add(r(6).Sel("xyz"), c(58), r(7).y()), mul(oD(0).Sel("xyz"), r(6), c(25)),
                 dp3(r(11).y(), r(2), c(60)), mov(r(8), c(60)), add(r(11).y(), r(11).y(), -r(8).w()),
                 mov(r(8), c(61)), mad(r(11).y(), r(11).y(), r(8).x(), r(8).y()),
                 max(r(11).y(), r(11).y(), r(7).x()), min(r(11).y(), r(11).y(), r(7).y()), mov(r(8), c(59)),
                 mul(r(8).x(), r(8).x(), r(11).y()), mul(oD(0).w(), r(8).x(), c(25).w()));
#undef eHEIGHTMAP_POSITION
#undef eHEIGHTMAP_ALPHA

// X2 makes 0.5 in texture 1's alpha neutral: 0.8 x 0.5 x 2 stays 0.8 under a white diffuse. The
// last mov replaces the alpha of the first mul, so opacity comes from the vertex program alone.
constexpr auto STANDARD_PIXEL = PixelShader(tex(t(0)), tex(t(1)), mul(r(0), t(0), t(1).w()),
                                            mul(r(0).Sel("xyz").X2(), r(0), v(0)), mov(r(0).w(), v(0).w()));
constexpr auto DYNAMIC_LIGHT_PIXEL = PixelShader(mov(r(0), v(0)));
constexpr auto PROJECTED_PIXEL = PixelShader(tex(t(0)), mul(r(0), t(0), v(0)));

struct Program {
    const DWORD* pTokens;
    size_t nCount;
};
// Keeps a pointer into the stream, so the stream must live as long as the table; the namespace
// constants above do.
template <class S>
constexpr Program Of(const S& stream) {
    return Program{stream.Data(), stream.Size()};
}
// Vertex programs take entries 0 to 2 and pixel programs 3 to 5. PixelNode adds a fixed 3, which
// has to move if a vertex program is added.
constexpr Program PROGRAMS[] = {Of(STANDARD_VERTEX), Of(DYNAMIC_LIGHT_VERTEX), Of(PROJECTED_VERTEX),
                                Of(STANDARD_PIXEL),  Of(DYNAMIC_LIGHT_PIXEL),  Of(PROJECTED_PIXEL)};
constexpr size_t NUM_PROGRAMS = sizeof(PROGRAMS) / sizeof(PROGRAMS[0]);

// The nodes, each made on first use (start-up makes them all).
template <size_t I>
eVertexShader* VertexNode() {
    static eVertexShader s_node(FORMAT, PROGRAMS[I].pTokens);
    return &s_node;
}
template <size_t I>
ePixelShader* PixelNode() {
    static ePixelShader s_node(PROGRAMS[3 + I].pTokens);
    return &s_node;
}

}  // namespace

eVertexShader* eHeightmapShaders::StandardVertex() { return VertexNode<0>(); }
ePixelShader* eHeightmapShaders::StandardPixel() { return PixelNode<0>(); }
eVertexShader* eHeightmapShaders::DynamicLightVertex() { return VertexNode<1>(); }
ePixelShader* eHeightmapShaders::DynamicLightPixel() { return PixelNode<1>(); }
eVertexShader* eHeightmapShaders::ProjectedVertex() { return VertexNode<2>(); }
ePixelShader* eHeightmapShaders::ProjectedPixel() { return PixelNode<2>(); }

size_t eHeightmapShaders::GetStreamCount() { return NUM_PROGRAMS; }

// An index past the table returns null and leaves *count untouched. For a valid index count is
// written without a test, so it must not be null.
const DWORD* eHeightmapShaders::GetStream(size_t i, size_t* count) {
    if (i >= NUM_PROGRAMS) return nullptr;
    *count = PROGRAMS[i].nCount;
    return PROGRAMS[i].pTokens;
}

void eHeightmapShadersRegister() {
    using namespace eHeightmapShaders;
    StandardVertex();
    StandardPixel();
    DynamicLightVertex();
    DynamicLightPixel();
    ProjectedVertex();
    ProjectedPixel();
}
