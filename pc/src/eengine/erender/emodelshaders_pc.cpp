/*
 * Composes the model materials' shader programs at compile time from short instruction blocks and
 * serves them as nodes or raw token streams. Blocks pass values on through fixed registers, so
 * their order within a program matters. Most vertex programs come in pairs, one for meshes with a
 * colour stream and one that computes key lighting from the normal. PROGRAMS lists all streams in
 * a fixed order; accessors compute an index into it from mode and format, and tables of functions
 * lead from that index to a node built on its first use.
 */
#include "eengine/erender/emodelshaders_pc.h"

#include <array>
#include <utility>

#include "ccore/cassert.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/evertexshader_pc.h"

namespace {

using namespace eShaderTokens;

// A program from parts of instructions, in order.
template <size_t... N>
constexpr auto Join(Token version, const std::array<Op, N>&... parts) {
    // Room for the version, the end token and up to six tokens for each instruction. nCount
    // records how many are really used, and the rest of the array stays behind the end token.
    Stream<2 + 6 * (N + ... + 0)> stream;
    stream.tokens[stream.nCount++] = version;
    const auto add = [&stream](const auto& part) {
        for (const Op& op : part)
            for (int i = 0; i < op.nCount; ++i) stream.tokens[stream.nCount++] = op.tokens[i];
    };
    (add(parts), ...);
    stream.tokens[stream.nCount++] = END;
    return stream;
}
template <class... Parts>
constexpr auto Vertex(const Parts&... parts) {
    return Join(VS_1_1, parts...);
}
template <class... Parts>
constexpr auto Pixel(const Parts&... parts) {
    return Join(PS_1_1, parts...);
}

// Registers: r0 position (u in w, then 1), r1 normal (v in w), r2 clip position, r3 the mesh's
// coordinates (u, v, 0, 1), r4 scratch, r5 colour, r6 c28, r7 c12, r8 view-space normal, r9 view
// position. One constant register per instruction, as vs_1_1 allows.
constexpr std::array DECL_COLORED{dcl_position(v(0)), dcl_normal(v(1)), dcl_color(v(2))};
// Lacks v2, so only blocks that never read a vertex colour may follow it.
constexpr std::array DECL_PLAIN{dcl_position(v(0)), dcl_normal(v(1))};
// u and v travel in the w of position and normal. They must be copied to r3 before the last mov
// sets r0.w to 1 for the matrix products. r6 then stays loaded with c28, whose y and z are 1 and w
// is 0, and later blocks use it for these values.
constexpr std::array DEQUANTISE{mul(r(0), v(0), c(23).Sel("xxxz")),
                                mul(r(1), v(1), c(23).Sel("yyyz")),
                                mov(r(6), c(28)),
                                mov(r(3).x(), r(0).w()),
                                mov(r(3).y(), r(1).w()),
                                mov(r(3).z(), r(6).w()),
                                mov(r(3).w(), r(6).z()),
                                mov(r(0).w(), r(6).z())};
// The clip position is kept in r2 because oPos cannot be read back, and the fog and view-texture
// blocks need it.
constexpr std::array CLIP{m4x4(r(2), r(0), c(0)), mov(oPos, r(2))};
// A line in clip-space z: at z = 60 with c12 = (-0.01, 1.1) the fog factor is 0.5.
constexpr std::array FOG{mov(r(7), c(12)), mad(oFog, r(2).z(), r(7).x(), r(7).y())};
// The lighting is already in the vertex colour, so only the ambient of c31 is added. Alpha is the
// product of vertex, mesh and material alpha.
constexpr std::array LIGHT_COLORED{add(r(5), v(2), c(31)), mul(oD(0).Sel("xyz"), r(5), c(24)),
                                   mul(r(4).w(), v(2).w(), r(6).x()), mul(oD(0).w(), r(4).w(), c(24).w())};
// c29 points the way the light travels, so a surface facing it has a negative dot product and the
// sign is turned. At a dot product of -1, c30 = 0.4 and c31 = 0.6 give 1; a surface facing away
// gets c31 alone.
constexpr std::array LIGHT_PLAIN{dp3(r(4).x(), r(1), c(29)),
                                 max(r(4).x(), -r(4).x(), r(6).w()),
                                 mov(r(5), c(31)),
                                 mad(r(5), c(30), r(4).x(), r(5)),
                                 mul(oD(0).Sel("xyz"), r(5), c(24)),
                                 mul(oD(0).w(), r(6).x(), c(24).w())};
// Adds c31 to 1, so a flat c24 comes out only after c31 has been cleared, as
// eModelMtl::ClearAmbientConstant does.
constexpr std::array FLAT{add(r(5), r(6).y(), c(31)), mul(oD(0).Sel("xyz"), r(5), c(24)),
                          mul(oD(0).w(), r(6).x(), c(24).w())};
// The swizzle puts the 1 of r3.w into the third coordinate.
constexpr std::array T0_MESH{mov(oT(0).Sel("xyz"), r(3).Sel("xyww"))};
constexpr std::array T1_MESH{mov(oT(1).Sel("xyz"), r(3).Sel("xyww"))};
// Stage 0 takes its transform from c14 and c15 and stage 1 from c18 and c19, so both can be
// generated in one program.
constexpr std::array T0_GEN{dp4(oT(0).x(), r(3), c(14)), dp4(oT(0).y(), r(3), c(15))};
constexpr std::array T1_GEN{dp4(oT(1).x(), r(3), c(18)), dp4(oT(1).y(), r(3), c(19))};
// Sets w to 1 so that the 0.5 in the w of each sphere-map row is added as an offset.
constexpr std::array VIEW_NORMAL{m3x3(r(8).Sel("xyz"), r(1), c(8)), mov(r(8).w(), r(6).z())};
constexpr std::array T0_SPHERE{dp4(oT(0).x(), r(8), c(14)), dp4(oT(0).y(), r(8), c(15))};
constexpr std::array T1_SPHERE{dp4(oT(1).x(), r(8), c(14)), dp4(oT(1).y(), r(8), c(15))};
// The view position pushed out along the view-space normal by c33, then projected.
constexpr std::array OUTLINE{m4x4(r(9), r(0), c(4)), m3x3(r(8).Sel("xyz"), r(1), c(8)),
                             mad(r(9).Sel("xyz"), r(8), c(33), r(9)), m4x4(r(2), r(9), c(34)),
                             mov(oPos, r(2))};
// Replaces the declaration, dequantising and clip blocks for vertices that already hold full
// floats. It has to load r6 itself because FLAT reads it.
constexpr std::array EXTRUDED{dcl_position(v(0)),         dcl_color(v(1)),
                              dcl_texcoord(v(2)),         m4x4(oPos, v(0), c(0)),
                              mov(oT(0).Sel("xy"), v(2)), mov(r(6), c(28))};

// Registers of the redraw programs: r9 view position, r8 view normal, r4, r5, r10, r11 scratch.
constexpr std::array VIEW_POSITION{m4x4(r(9), r(0), c(4)), mov(r(9).w(), r(6).z())};
// a = max((c13.w - |L|) / c13.w, 0), d = max(N . L / |L|, 0) for L = c13.xyz - P; c24 x a x d.
constexpr std::array POINT_LIGHT{mov(r(4), c(13)),
                                 add(r(4).Sel("xyz"), r(4), -r(9)),
                                 dp3(r(5).w(), r(4), r(4)),
                                 rsq(r(5).x(), r(5).w()),
                                 mul(r(4).Sel("xyz"), r(4), r(5).x()),
                                 rcp(r(5).y(), r(5).x()),
                                 rcp(r(5).z(), r(4).w()),
                                 mad(r(5).y(), -r(5).y(), r(5).z(), r(6).y()),
                                 max(r(5).y(), r(5).y(), r(6).w()),
                                 dp3(r(5).z(), r(8), r(4)),
                                 max(r(5).z(), r(5).z(), r(6).w()),
                                 mul(r(5).x(), r(5).y(), r(5).z()),
                                 mul(oD(0).Sel("xyz"), c(24), r(5).x()),
                                 mul(oD(0).w(), r(6).x(), c(24).w())};
// T = (P, 1) x c14-c17 to (T.x / T.z, T.y / T.z, 1); fade f from the plane c60 and c61 x c28.x.
constexpr std::array PROJECTED{m4x4(r(4), r(9), c(14)),
                               rcp(r(5).x(), r(4).z()),
                               mul(oT(0).Sel("xy"), r(4), r(5).x()),
                               mov(oT(0).z(), r(6).z()),
                               dp3(r(5).y(), r(0), c(60)),
                               mov(r(7), c(60)),
                               add(r(5).y(), r(5).y(), -r(7).w()),
                               mov(r(7), c(61)),
                               mad(r(5).y(), r(5).y(), r(7).x(), r(7).y()),
                               max(r(5).y(), r(5).y(), r(6).w()),
                               min(r(5).y(), r(5).y(), r(6).z()),
                               mul(r(5).y(), r(5).y(), r(6).x()),
                               add(r(10), r(6).y(), c(31)),
                               mul(oD(0).Sel("xyz"), r(10), c(24)),
                               mul(oD(0).w(), r(5).y(), c(24).w())};
// Format 0: the coordinate times clip.w, projected by the stage; c23 x (colour + c22), alpha c23.a
// x vertex alpha x c24.x.
constexpr std::array PROJECTED_DYNAMIC{dcl_position(v(0)),
                                       dcl_color(v(1)),
                                       dcl_texcoord(v(2)),
                                       m4x4(r(2), v(0), c(0)),
                                       mov(oPos, r(2)),
                                       mul(oT(0).Sel("xy"), v(2), r(2).w()),
                                       mov(oT(0).Sel("zw"), r(2).w()),
                                       add(r(5), v(1), c(22)),
                                       mul(oD(0).Sel("xyz"), r(5), c(23)),
                                       mov(r(4), c(24)),
                                       mul(r(4).w(), v(1).w(), r(4).x()),
                                       mul(oD(0).w(), r(4).w(), c(23).w())};
// The refracted point: I = normalize(P), c = -I . N, k = max(1 - c25.y (1 - c^2), 0) (no root of a
// negative beyond the critical angle), R = N (c25.x c - sqrt(k)) + c25.x I, P' = P - R (1 - I . R).
constexpr std::array REFRACT{m3x3(r(8).Sel("xyz"), r(1), c(8)),
                             dp3(r(10).w(), r(9), r(9)),
                             rsq(r(10).w(), r(10).w()),
                             mul(r(10).Sel("xyz"), r(9), r(10).w()),
                             mov(r(7), c(25)),
                             dp3(r(11).x(), r(10), r(8)),
                             mul(r(11).y(), r(11).x(), r(11).x()),
                             add(r(11).y(), r(6).y(), -r(11).y()),
                             mad(r(11).y(), -r(7).y(), r(11).y(), r(6).y()),
                             max(r(11).y(), r(11).y(), r(6).w()),
                             rsq(r(11).z(), r(11).y()),
                             rcp(r(11).z(), r(11).z()),
                             mul(r(11).w(), -r(11).x(), r(7).x()),
                             add(r(11).w(), r(11).w(), -r(11).z()),
                             mul(r(4).Sel("xyz"), r(10), r(7).x()),
                             mad(r(4).Sel("xyz"), r(8), r(11).w(), r(4)),
                             dp3(r(11).x(), r(10), r(4)),
                             add(r(11).x(), r(6).y(), -r(11).x()),
                             mad(r(9).Sel("xyz"), -r(4), r(11).x(), r(9))};
// Q = (P, 1) x c18-c21; (Q.x / Q.z, Q.y / Q.z, 0, 1) x clip.w into r4.
constexpr std::array VIEW_TEXTURE{m4x4(r(4), r(9), c(18)),
                                  rcp(r(5).x(), r(4).z()),
                                  mul(r(4).Sel("xy"), r(4), r(5).x()),
                                  mul(r(4).Sel("xy"), r(4), r(2).w()),
                                  mov(r(4).z(), r(6).w()),
                                  mov(r(4).w(), r(2).w())};
// Passes all four components: w holds clip-space w, by which the coordinate was multiplied
// beforehand, so a projecting stage divides it out again.
constexpr std::array T0_VIEW{mov(oT(0), r(4))};
constexpr std::array T1_VIEW{mov(oT(1), r(4))};
// Reads c14 and c15 instead of T1_GEN's c18 and c19, because VIEW_TEXTURE occupies c18 to c21.
constexpr std::array T1_GEN14{dp4(oT(1).x(), r(3), c(14)), dp4(oT(1).y(), r(3), c(15))};

#define eMODEL_LIT(DECL, LIGHT, ...) Vertex(DECL, DEQUANTISE, CLIP, FOG, LIGHT, __VA_ARGS__)
// Defines NAME_1 for meshes with vertex colours and NAME_2 for those without, the order that
// FormatOffset relies on.
#define eMODEL_FORMATS(NAME, ...)                                                   \
    constexpr auto NAME##_1 = eMODEL_LIT(DECL_COLORED, LIGHT_COLORED, __VA_ARGS__); \
    constexpr auto NAME##_2 = eMODEL_LIT(DECL_PLAIN, LIGHT_PLAIN, __VA_ARGS__)

// The digit in each name is the mode passed to the accessor. One-pass modes use the mesh's
// coordinates, generated ones or a sphere map.
eMODEL_FORMATS(ONEPASS0, T0_MESH);
eMODEL_FORMATS(ONEPASS1, T0_GEN);
eMODEL_FORMATS(ONEPASS2, VIEW_NORMAL, T0_SPHERE);
// Two-pass modes pair the coordinates of the two stages: mesh and generated, generated and mesh,
// both generated, or mesh and sphere map.
eMODEL_FORMATS(TWOPASS0, T0_MESH, T1_GEN);
eMODEL_FORMATS(TWOPASS1, T0_GEN, T1_MESH);
eMODEL_FORMATS(TWOPASS2, T0_GEN, T1_GEN);
eMODEL_FORMATS(TWOPASS3, T0_MESH, VIEW_NORMAL, T1_SPHERE);
// Mode 0 puts the view texture on stage 0 and mode 1 on stage 1; the other stage gets coordinates
// generated from c14 and c15 either way.
eMODEL_FORMATS(REFLECTION0, VIEW_POSITION, VIEW_TEXTURE, T0_VIEW, T1_GEN14);
eMODEL_FORMATS(REFLECTION1, VIEW_POSITION, VIEW_TEXTURE, T0_GEN, T1_VIEW);
// REFRACT must stand between the other two: it needs the view position in r9 and replaces it with
// the bent point that VIEW_TEXTURE projects. Seen head on, with c25 = (0.75, 0.5625), k is 1 and R
// = 0.25 I + 0.75 I = I, so the point does not move; the shift appears only at an angle.
eMODEL_FORMATS(REFRACTION0, VIEW_POSITION, REFRACT, VIEW_TEXTURE, T0_VIEW, T1_GEN14);
eMODEL_FORMATS(REFRACTION1, VIEW_POSITION, REFRACT, VIEW_TEXTURE, T0_GEN, T1_VIEW);
#undef eMODEL_FORMATS
#undef eMODEL_LIT

// Without FOG or texture coordinates, since a shadow fill writes only a flat colour and alpha.
constexpr auto SHADOW_1 = Vertex(DECL_COLORED, DEQUANTISE, CLIP, FLAT);
constexpr auto SHADOW_2 = Vertex(DECL_PLAIN, DEQUANTISE, CLIP, FLAT);
constexpr auto SHADOW_EXTRUDED = Vertex(EXTRUDED, FLAT);
// OUTLINE takes the place of CLIP and also leaves its clip position in r2, so FOG works on the
// widened shape.
constexpr auto SILHOUETTE_1 = Vertex(DECL_COLORED, DEQUANTISE, OUTLINE, FOG, LIGHT_COLORED, T0_MESH);
constexpr auto SILHOUETTE_2 = Vertex(DECL_PLAIN, DEQUANTISE, OUTLINE, FOG, LIGHT_PLAIN, T0_MESH);
// VIEW_POSITION and VIEW_NORMAL must come before POINT_LIGHT, which reads r9 and r8. With c13.w =
// 8 and a light 2 away, the distance factor is 1 - 2/8 = 0.75.
constexpr auto DYNAMICLIGHT_1 =
    Vertex(DECL_COLORED, DEQUANTISE, CLIP, VIEW_POSITION, VIEW_NORMAL, POINT_LIGHT);
constexpr auto DYNAMICLIGHT_2 = Vertex(DECL_PLAIN, DEQUANTISE, CLIP, VIEW_POSITION, VIEW_NORMAL, POINT_LIGHT);
// The texture projection starts from the view position in r9, but the fade plane is tested with
// the object-space position in r0. With a dot product of 5, c60.w = 2 and c61 = (0.25, 0), the
// fade is 0.75.
constexpr auto PROJECTED_1 = Vertex(DECL_COLORED, DEQUANTISE, CLIP, VIEW_POSITION, PROJECTED);
constexpr auto PROJECTED_2 = Vertex(DECL_PLAIN, DEQUANTISE, CLIP, VIEW_POSITION, PROJECTED);
constexpr auto PROJECTED_0 = Vertex(PROJECTED_DYNAMIC);

// Pixel registers: r0 base (texture 0 x diffuse), r1 layer (texture 1 x c0).
constexpr std::array TEXTURED{tex(t(0)), mul(r(0), t(0), v(0))};
// Both tex instructions come first, as ps_1_1 demands. r1 is tinted by c0 before the combining
// step, including its alpha.
constexpr std::array LAYERS{tex(t(0)), tex(t(1)), mul(r(1), t(1), c(0)), mul(r(0), t(0), v(0))};
constexpr auto PIXEL_TEXTURED = Pixel(TEXTURED);
constexpr auto PIXEL_DIFFUSE = Pixel(std::array{mov(r(0), v(0))});
// The combining step writes only xyz here and in the two programs below, so opacity stays that of
// the base. The layer is weighted by its own alpha before it is added.
constexpr auto PIXEL_ADD = Pixel(LAYERS, std::array{mad(r(0).Sel("xyz"), r(1), r(1).w(), r(0))});
constexpr auto PIXEL_BLEND = Pixel(LAYERS, std::array{lrp(r(0).Sel("xyz"), r(1).w(), r(1), r(0))});
// Weighted by c0.w instead of the layer's alpha: a base of 0.8, a layer of 0.5 and c0.w = 0.5 give
// 0.55.
constexpr auto PIXEL_SUBTRACT = Pixel(LAYERS, std::array{mad(r(0).Sel("xyz"), -r(1), c(0).w(), r(0))});

struct Program {
    const DWORD* pTokens;
    size_t nCount;
};
template <class S>
constexpr Program Of(const S& stream) {
    return Program{stream.Data(), stream.Size()};
}

// Vertex programs by table index, then the pixel programs.
constexpr int NUM_VERTEX = 32;
// Positions in PROGRAMS where each family starts, two entries to a mode. TWOPASS_FIRST is 6 after
// three one-pass modes and SHADOW_FIRST is 14 after four more; inserting a program shifts all
// later values.
enum : int {
    ONEPASS_FIRST = 0,
    TWOPASS_FIRST = 6,
    SHADOW_FIRST = 14,
    EXTRUDED_INDEX = 16,
    SILHOUETTE_FIRST = 17,
    DYNAMICLIGHT_FIRST = 19,
    PROJECTED_FIRST = 21,
    REFLECTION_FIRST = 23,
    REFRACTION_FIRST = 27,
    PROJECTED_DYNAMIC_INDEX = 31
};
// The order is a contract with the enum above, with VertexFormat's even and odd rule and with the
// fixed numbers given to PixelNode.
constexpr Program PROGRAMS[] = {
    Of(ONEPASS0_1),     Of(ONEPASS0_2),      Of(ONEPASS1_1),     Of(ONEPASS1_2),    Of(ONEPASS2_1),
    Of(ONEPASS2_2),     Of(TWOPASS0_1),      Of(TWOPASS0_2),     Of(TWOPASS1_1),    Of(TWOPASS1_2),
    Of(TWOPASS2_1),     Of(TWOPASS2_2),      Of(TWOPASS3_1),     Of(TWOPASS3_2),    Of(SHADOW_1),
    Of(SHADOW_2),       Of(SHADOW_EXTRUDED), Of(SILHOUETTE_1),   Of(SILHOUETTE_2),  Of(DYNAMICLIGHT_1),
    Of(DYNAMICLIGHT_2), Of(PROJECTED_1),     Of(PROJECTED_2),    Of(REFLECTION0_1), Of(REFLECTION0_2),
    Of(REFLECTION1_1),  Of(REFLECTION1_2),   Of(REFRACTION0_1),  Of(REFRACTION0_2), Of(REFRACTION1_1),
    Of(REFRACTION1_2),  Of(PROJECTED_0),     Of(PIXEL_TEXTURED), Of(PIXEL_DIFFUSE), Of(PIXEL_ADD),
    Of(PIXEL_BLEND),    Of(PIXEL_SUBTRACT),
};
constexpr int NUM_PROGRAMS = static_cast<int>(sizeof(PROGRAMS) / sizeof(PROGRAMS[0]));
// Catches a wrong total only; two entries swapped would still compile.
static_assert(NUM_PROGRAMS == NUM_VERTEX + 5, "every vertex program, then the five pixel programs");

int VertexFormat(int index) {
    if (index == EXTRUDED_INDEX || index == PROJECTED_DYNAMIC_INDEX) return 0;
    // Pairs start on even indices up to the single extruded program at 16 and on odd ones after
    // it, so 1 is subtracted there. 15 is plain, 17 becomes 16 and is coloured, and 18 becomes 17
    // and is plain.
    return (index - (index > EXTRUDED_INDEX ? 1 : 0)) % 2 == 0 ? eModelShaders::FORMAT_COLORED
                                                               : eModelShaders::FORMAT_PLAIN;
}

// The nodes, each made on first use (start-up makes them all).
constexpr int NUM_PIXEL = NUM_PROGRAMS - NUM_VERTEX;
template <size_t I>
eVertexShader* VertexNodeAt() {
    // One static for each I, built with the vertex format that its program declares.
    static eVertexShader s_node(VertexFormat(int(I)), PROGRAMS[I].pTokens);
    return &s_node;
}
template <size_t I>
ePixelShader* PixelNodeAt() {
    static ePixelShader s_node(PROGRAMS[NUM_VERTEX + I].pTokens);
    return &s_node;
}
// Fills a table with the addresses of VertexNodeAt<0>, <1> and so on. Being constexpr it builds no
// node; that happens when an entry is called.
template <size_t... I>
constexpr auto VertexNodes(std::index_sequence<I...>) {
    return std::array<eVertexShader* (*)(), sizeof...(I)>{&VertexNodeAt<I>...};
}
template <size_t... I>
constexpr auto PixelNodes(std::index_sequence<I...>) {
    return std::array<ePixelShader* (*)(), sizeof...(I)>{&PixelNodeAt<I>...};
}
constexpr auto VERTEX_NODES = VertexNodes(std::make_index_sequence<NUM_VERTEX>());
constexpr auto PIXEL_NODES = PixelNodes(std::make_index_sequence<NUM_PIXEL>());

// The index is not checked here; the accessors keep it in range by asserting their mode.
eVertexShader* VertexNode(int index) { return VERTEX_NODES[size_t(index)](); }
ePixelShader* PixelNode(int index) { return PIXEL_NODES[size_t(index)](); }

// A format's offset in a pair of programs: 0 with a colour stream, 1 without.
int FormatOffset(int format) { return format == eModelShaders::FORMAT_PLAIN ? 1 : 0; }

}  // namespace

// Mode 2 without colours gives 0 + 4 + 1 = 5, ONEPASS2_2. A format other than FORMAT_PLAIN selects
// the coloured program.
eVertexShader* eModelShaders::OnePassVertex(int mode, int format) {
    cASSERT(mode >= 0 && mode <= 2);
    return VertexNode(ONEPASS_FIRST + 2 * mode + FormatOffset(format));
}

ePixelShader* eModelShaders::OnePassPixel() { return PixelNode(0); }

// Mode 3 with colours gives 6 + 6 + 0 = 12, TWOPASS3_1.
eVertexShader* eModelShaders::TwoPassVertex(int mode, int format) {
    cASSERT(mode >= 0 && mode <= 3);
    return VertexNode(TWOPASS_FIRST + 2 * mode + FormatOffset(format));
}

// Programs 0, 1 and 2 are add, blend and subtract; they follow the textured and diffuse programs,
// hence the 2.
ePixelShader* eModelShaders::TwoPassPixel(int program) {
    cASSERT(program >= 0 && program < NUM_TWOPASS_PIXEL);
    return PixelNode(2 + program);
}

eVertexShader* eModelShaders::ShadowFillVertex(int format) {
    return VertexNode(SHADOW_FIRST + FormatOffset(format));
}

eVertexShader* eModelShaders::ExtrudedShadowVertex() { return VertexNode(EXTRUDED_INDEX); }

ePixelShader* eModelShaders::DiffusePixel() { return PixelNode(1); }

eVertexShader* eModelShaders::SilhouetteVertex(int format) {
    return VertexNode(SILHOUETTE_FIRST + FormatOffset(format));
}

eVertexShader* eModelShaders::DynamicLightVertex(int format) {
    return VertexNode(DYNAMICLIGHT_FIRST + FormatOffset(format));
}

eVertexShader* eModelShaders::ProjectedVertex(int format) {
    return VertexNode(PROJECTED_FIRST + FormatOffset(format));
}

eVertexShader* eModelShaders::ProjectedDynamicVertex() { return VertexNode(PROJECTED_DYNAMIC_INDEX); }

// Refraction in mode 1 without colours gives 27 + 2 + 1 = 30, REFRACTION1_2.
eVertexShader* eModelShaders::ViewTextureVertex(bool refraction, int mode, int format) {
    cASSERT(mode == 0 || mode == 1);
    return VertexNode((refraction ? REFRACTION_FIRST : REFLECTION_FIRST) + 2 * mode + FormatOffset(format));
}

size_t eModelShaders::GetStreamCount() { return NUM_PROGRAMS; }

// Vertex streams come first, then the pixel streams. Past the end it returns null and does not
// write *count.
const DWORD* eModelShaders::GetStream(size_t i, size_t* count) {
    if (i >= size_t(NUM_PROGRAMS)) return nullptr;
    *count = PROGRAMS[i].nCount;
    return PROGRAMS[i].pTokens;
}

// Calling each function once builds its node; the returned pointers are not needed.
void eModelShadersRegister() {
    for (auto node : VERTEX_NODES) node();
    for (auto node : PIXEL_NODES) node();
}
