/*
 * Checks how hand-built Direct3D 9 shader token streams are parsed, turned into text, accepted or
 * refused. The streams are vectors made with the register helpers of d3d9testkit.h, and they enter
 * by three routes: the disassembler, the device's create calls, and the parser called directly
 * with a token count. The first two get a bare pointer, so they depend on the end token or the
 * token limit to stop. Through the device a refusal shows as D3DERR_INVALIDCALL plus a line in the
 * log that the D3D9Test fixture collects; the parser hands its reason back in a string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/src/d3d9/d3d9shader.h"
#include "d3d9fixture.h"
#include "d3d9testkit.h"

namespace {

// Opcodes as they stand in the low 16 bits of an instruction token. A version 1.1 instruction
// carries no length, so the operands that follow must fit the opcode. The meaning depends on the
// kind of stream: 66 is TEXLD in the pixel shader below, while a vertex stream holding 0x42, the
// same number, must be refused as an unknown opcode.
enum { MOV = 1, ADD = 2, MAD = 4, MUL = 5, DP3 = 8, M4X4 = 20, DCL = 31, TEXLD = 66, DEF = 81 };

// EXPECT is used because gtest's ASSERT macros need a function that returns void. After a failure
// the text is still returned, so the caller's comparison shows what there was of it.
std::string Disassemble(const std::vector<DWORD>& tokens) {
    std::string text;
    EXPECT_TRUE(PlatD3D9Disassemble(tokens.data(), &text));
    return text;
}

// The shape of the built-in programs: declared inputs, a transform into clip space, colour and
// texture coordinates, fog; the pixel side samples and combines with modifiers.
TEST_F(D3D9Test, ValidStreamsAreAcceptedAndDisassembled) {
    // One instruction a line.
    // clang-format off
    const std::vector<DWORD> vs = {VS,
                                   DCL, Usage(0), Dst(INPUT, 0),
                                   DCL, Usage(10), Dst(INPUT, 2),
                                   DCL, Usage(5, 1), Dst(INPUT, 3, 0x3),
                                   M4X4, Dst(TEMP, 0), Src(INPUT, 0), Src(CONST, 0),
                                   MOV, Dst(ADDR, 0, 0x1), Src(TEMP, 0, 0x00),
                                   MAD, Dst(ATTROUT, 0), Src(INPUT, 2), Relative(Src(CONST, 23)), Src(CONST, 22, 0xFF, 1),
                                   MUL, Dst(RASTOUT, 1, 0x1), Src(TEMP, 0, 0xAA), Src(CONST, 12),
                                   MOV, Dst(TEXCRDOUT, 3, 0x3), Src(INPUT, 3, 0x54),
                                   MOV, Dst(RASTOUT, 0), Src(TEMP, 0),
                                   0x0002FFFE, 0x12345678, 0x9ABCDEF0,  // a comment
                                   END};
    // clang-format on
    EXPECT_EQ(Disassemble(vs),
              "vs_1_1\n"
              "dcl_position v0\n"
              "dcl_color v2\n"
              "dcl_texcoord1 v3.xy\n"
              "m4x4 r0, v0, c0\n"
              "mov a0.x, r0.x\n"
              "mad oD0, v2, c[a0.x + 23], -c22.w\n"
              "mul oFog.x, r0.z, c12\n"
              "mov oT3.xy, v3.xyyy\n"
              "mov oPos, r0\n");
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(vs.data(), &shader), D3D_OK);
    UINT size = 0;
    // A null buffer asks for the size alone, in bytes. The stream above has 36 tokens, counting
    // the version, the three tokens of the comment and the end token, so 144 is expected.
    ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, vs.size() * 4);
    ASSERT_EQ(m_pDevice->SetVertexShader(shader), D3D_OK);
    IDirect3DVertexShader9* bound = nullptr;
    ASSERT_EQ(m_pDevice->GetVertexShader(&bound), D3D_OK);
    EXPECT_EQ(bound, shader);
    // GetVertexShader added a reference for the caller, which has to go back before the count
    // below is checked.
    bound->Release();
    // The device still holds the bound shader, so one reference is left after the test drops its
    // own. Binding null next gives that one up.
    EXPECT_EQ(shader->Release(), 1u);
    m_pDevice->SetVertexShader(nullptr);

    // def carries its constants as raw IEEE 754 bits, so these must come out as 1 and 0.5 in the
    // text.
    const DWORD one = 0x3F800000, half = 0x3F000000;
    // clang-format off
    const std::vector<DWORD> ps = {PS,
                                   DEF, Dst(CONST, 7), one, half, 0, one,
                                   TEXLD, Dst(TEX, 0),
                                   TEXLD, Dst(TEX, 3),
                                   MUL | (0 << 30), Dst(TEMP, 0, 0xF, 0, 1), Src(TEX, 0), Src(INPUT, 0),
                                   ADD | (1u << 30), Dst(TEMP, 0, 0x8, 1), Src(TEX, 3, 0xFF, 6), Src(CONST, 7, 0xE4, 2),
                                   DP3, Dst(TEMP, 1, 0xF, 1, 15), Src(TEX, 3, 0xE4, 4), Src(INPUT, 1, 0xE4, 5),
                                   END};
    // clang-format on
    EXPECT_EQ(Disassemble(ps),
              "ps_1_1\n"
              "def c7, 1, 0.5, 0, 1\n"
              "tex t0\n"
              "tex t3\n"
              "mul_x2 r0, t0, v0\n"
              "+add_sat r0.w, 1 - t3.w, c7_bias\n"
              "dp3_d2_sat r1, t3_bx2, -v1_bx2\n");
    IDirect3DPixelShader9* pixel = nullptr;
    ASSERT_EQ(m_pDevice->CreatePixelShader(ps.data(), &pixel), D3D_OK);
    // This shader was never bound, so the test's reference is the last one, unlike with the vertex
    // shader above.
    EXPECT_EQ(pixel->Release(), 0u);
}

TEST_F(D3D9Test, InvalidStreamsAreRefusedWithTheReason) {
    const struct {
        const char* what;
        // Picks the create call, not the kind of tokens: the first two rows hand one kind of
        // stream to the other kind's call.
        bool pixel;
        std::vector<DWORD> tokens;
        // A part of the expected log line. Its file numbers are the register types in the tokens,
        // so v16 is reported as register 16 of file 1.
        const char* reason;
    } cases[] = {
        {"pixel tokens for a vertex shader",
         false,
         {PS, END},
         "a pixel shader where a vertex shader belongs"},
        {"vertex tokens for a pixel shader", true, {VS, END}, "a vertex shader where a pixel shader belongs"},
        {"version 2.0", false, {0xFFFE0200, END}, "version 0xFFFE0200 is not vs_1_1 or ps_1_1"},
        {"unknown opcode", false, {VS, 0x00000042, Dst(TEMP, 0), END}, "unknown opcode 66"},
        {"pixel-only opcode",
         false,
         {VS, 18, Dst(TEMP, 0), Src(TEMP, 0), Src(TEMP, 1), Src(TEMP, 2), END},
         "unknown opcode 18"},
        {"r12", false, {VS, MOV, Dst(TEMP, 12), Src(INPUT, 0), END}, "register 12 of file 0 out of range"},
        {"v16", false, {VS, MOV, Dst(TEMP, 0), Src(INPUT, 16), END}, "register 16 of file 1 out of range"},
        {"c96", false, {VS, MOV, Dst(TEMP, 0), Src(CONST, 96), END}, "register 96 of file 2 out of range"},
        {"oT4", false, {VS, MOV, Dst(TEXCRDOUT, 4), Src(INPUT, 0), END}, "register 4 of file 6 out of range"},
        {"written input",
         false,
         {VS, MOV, Dst(INPUT, 0), Src(TEMP, 0), END},
         "register file 1 cannot be used there"},
        {"relative temporary",
         false,
         {VS, MOV, Dst(TEMP, 0), Relative(Src(TEMP, 1)), END},
         "relative addressing on register file 0"},
        {"saturate in a vertex shader",
         false,
         {VS, MOV, Dst(TEMP, 0, 0xF, 1), Src(INPUT, 0), END},
         "result modifiers in a vertex shader"},
        {"missing operand marker",
         false,
         {VS, MOV, Dst(TEMP, 0), 0x00000001, END},
         "operand token 0x00000001 lacks its marker bit"},
        {"t4", true, {PS, TEXLD, Dst(TEX, 4), END}, "register 4 of file 3 out of range"},
        {"r2 in a pixel shader",
         true,
         {PS, MOV, Dst(TEMP, 2), Src(TEX, 0), END},
         "register 2 of file 0 out of range"},
        {"c8 in a pixel shader",
         true,
         {PS, MOV, Dst(TEMP, 0), Src(CONST, 8), END},
         "register 8 of file 2 out of range"},
        {"scale x8", true, {PS, MOV, Dst(TEMP, 0, 0xF, 0, 3), Src(TEX, 0), END}, "scale 3 not supported"},
        {"relative in a pixel shader",
         true,
         {PS, MOV, Dst(TEMP, 0), Relative(Src(CONST, 0)), END},
         "relative addressing on register file 2"},
    };
    for (const auto& c : cases) {
        // Emptied for each row, or a reason logged by an earlier row could satisfy this one.
        D3D9TestLog().clear();
        HRESULT hr;
        if (c.pixel) {
            IDirect3DPixelShader9* s = nullptr;
            hr = m_pDevice->CreatePixelShader(c.tokens.data(), &s);
            EXPECT_EQ(s, nullptr);
        } else {
            IDirect3DVertexShader9* s = nullptr;
            hr = m_pDevice->CreateVertexShader(c.tokens.data(), &s);
            EXPECT_EQ(s, nullptr);
        }
        EXPECT_EQ(hr, D3DERR_INVALIDCALL) << c.what;
        EXPECT_TRUE(Logged(c.reason)) << c.what << ": " << D3D9TestLog();
    }
}

// A stream has no length: the parser gives up after 65,536 tokens.
TEST_F(D3D9Test, StreamWithoutEndIsRefusedAtTheLimit) {
    // Longer than the limit, so a parser that gives up after 65,536 tokens stays inside the
    // buffer.
    std::vector<DWORD> tokens(70000, 0);  // nops
    tokens[0] = VS;
    IDirect3DVertexShader9* s = nullptr;
    EXPECT_EQ(m_pDevice->CreateVertexShader(tokens.data(), &s), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("token 65536: no end token within 65536 tokens"));
    // Index 65535 is the 65,536th token, the last one the limit allows, so an end token there must
    // still be accepted.
    tokens[65535] = END;
    ASSERT_EQ(m_pDevice->CreateVertexShader(tokens.data(), &s), D3D_OK);
    s->Release();
}

// With a known buffer (as the fuzz target has) nothing past it is read, whatever the tokens say.
TEST(D3D9ShaderParser, NeverReadsPastItsBuffer) {
    // In the first row the low half 0xFFFE marks a comment and the bits above it give a length of
    // 0x7FFF, that is 32,767 tokens, though a single token follows.
    const std::vector<std::vector<DWORD>> cases = {
        {VS, 0x7FFFFFFE, END},                       // a comment longer than the stream
        {VS, MOV, Dst(TEMP, 0)},                     // operands cut off
        {PS, DEF, Dst(CONST, 0), 0x3F800000, 0, 0},  // def's constant cut off
        {VS, DCL, Usage(0)},                         // dcl's register cut off
    };
    for (const std::vector<DWORD>& c : cases) {
        std::vector<DWORD> exact(c);  // the sanitizer sees a read past its end
        PlatD3D9Program program;
        std::string reason;
        // The size is counted in tokens, not bytes. D3D9SHADER_ANY is passed because the table
        // mixes vertex and pixel streams.
        EXPECT_FALSE(PlatD3D9ParseShader(exact.data(), exact.size(), D3D9SHADER_ANY, &program, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

}  // namespace
