// The token writer's streams as the Direct3D 9 stand-in parses and disassembles them.
#include "eengine/erender/eshadertokens.h"

#include <gtest/gtest.h>

#include <string>

#include "d3d9/d3d9plat.h"
#include "eengine/erender/epassthroughshader_pc.h"

namespace {

using namespace eShaderTokens;

// Encodes small vertex and pixel shaders as Direct3D 9 tokens, turns them back into assembly text
// and compares that text whole, so a wrong opcode, register, mask or modifier shows up as a
// readable difference. The streams go through Text, which records a failed parse as a test failure
// but still returns whatever text was produced.
std::string Text(const DWORD* tokens) {
    std::string text;
    EXPECT_TRUE(PlatD3D9Disassemble(tokens, &text));
    return text;
}

TEST(ShaderTokens, ThePassThroughPairParses) {
    size_t count = 0;
    const DWORD* vertex = ePassThroughShader::GetVertexTokens(&count);
    EXPECT_EQ(vertex[count - 1], END);
    EXPECT_EQ(Text(vertex),
              "vs_1_1\n"
              "dcl_position v0\n"
              "dcl_color v1\n"
              "dcl_texcoord v2\n"
              "m4x4 oPos, v0, c0\n"
              "mov oD0, v1\n"
              "mov oT0.xy, v2\n");
    EXPECT_EQ(Text(ePassThroughShader::GetPixelTokens(&count)),
              "ps_1_1\n"
              "mov r0, v0\n");
    // Version, instruction, destination, source and end make five tokens. The call above has
    // replaced the vertex stream's count with this one.
    EXPECT_EQ(count, 5u);
}

// Masks, swizzles, negation, relative constants, the address register, fog, pixel modifiers,
// co-issue and defined constants.
TEST(ShaderTokens, ModifiersAndOperandsEncodeAsWritten) {
    // On a destination a selection is a write mask; on a source one shorter than four components
    // repeats its last, so xyz prints as xyzz.
    constexpr auto vs =
        VertexShader(dcl_texcoord(v(3).Sel("xy"), 1), mov(a0, v(3).x()),
                     mad(oD(0), v(2), c(a0x, 23), -c(22).w()), mul(oFog, r(0).z(), c(12)),
                     dp4(oPos.Sel("xw"), v(0), c(a0x, 0)), mov(oT(3).Sel("xy"), v(3).Sel("xyz")));
    EXPECT_EQ(Text(vs.Data()),
              "vs_1_1\n"
              "dcl_texcoord1 v3.xy\n"
              "mov a0.x, v3.x\n"
              "mad oD0, v2, c[a0.x + 23], -c22.w\n"
              "mul oFog.x, r0.z, c12\n"
              "dp4 oPos.xw, v0, c[a0.x]\n"
              "mov oT3.xy, v3.xyzz\n");
    // The text need not follow the order of the calls: Sat().D2() prints as _d2_sat. Co() pairs
    // the add with the instruction before it, printed as a leading plus.
    constexpr auto ps =
        PixelShader(def(c(7), 1.0f, 0.5f, 0.0f, 1.0f), tex(t(0)), tex(t(3)), mul(r(0).X2(), t(0), v(0)),
                    add(r(0).w().Sat(), t(3).w().Comp(), c(7).Bias()).Co(),
                    dp3(r(1).Sat().D2(), t(3).Bx2(), -v(1).Bx2()), lrp(r(0), c(0), r(1), v(0)));
    EXPECT_EQ(Text(ps.Data()),
              "ps_1_1\n"
              "def c7, 1, 0.5, 0, 1\n"
              "tex t0\n"
              "tex t3\n"
              "mul_x2 r0, t0, v0\n"
              "+add_sat r0.w, 1 - t3.w, c7_bias\n"
              "dp3_d2_sat r1, t3_bx2, -v1_bx2\n"
              "lrp r0, c0, r1, v0\n");
}

}  // namespace
