/*
 * Writes the GLSL 3.30 source of vertex and pixel shaders, either translated from decoded Direct3D
 * shader instructions or generated from keys that describe fixed-function state. Both kinds of
 * vertex shader write the same colour, coordinate and fog outputs and end in Place; both kinds of
 * pixel shader read those and end in Finish, so the kinds can be mixed freely. Translator walks
 * the instructions for both program types, with a hook for the ones it does not handle itself.
 * Only strings are built here; on failure the functions return false with a reason and leave the
 * GLSL output untouched.
 */
#include "d3d9glshadergen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "../d3d9shader.h"

namespace {

const uint32_t OP_NOP = 0, OP_MOV = 1, OP_ADD = 2, OP_SUB = 3, OP_MAD = 4, OP_MUL = 5, OP_RCP = 6, OP_RSQ = 7,
               OP_DP3 = 8, OP_DP4 = 9, OP_MIN = 10, OP_MAX = 11, OP_SLT = 12, OP_SGE = 13, OP_EXP = 14,
               OP_LOG = 15, OP_LIT = 16, OP_DST = 17, OP_LRP = 18, OP_FRC = 19, OP_M4X4 = 20, OP_M4X3 = 21,
               OP_M3X4 = 22, OP_M3X3 = 23, OP_M3X2 = 24, OP_TEXCOORD = 64, OP_TEXKILL = 65, OP_TEX = 66,
               OP_EXPP = 78, OP_LOGP = 79, OP_CND = 80, OP_DCL = 31, OP_DEF = 81;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result holds at most 511 characters and longer text is cut silently, so expressions that
// grow with their operands are joined with + instead.
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Nine significant digits bring a float back exactly. A whole number prints without a point, so 1
// becomes "1.0"; the n in the search set keeps that suffix off "inf" and "nan", which the
// comparisons below must still match.
std::string Float(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    std::string s = text;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    if (s == "inf") return "(1.0/0.0)";
    if (s == "-inf") return "(-1.0/0.0)";
    if (s == "nan") return "0.0";
    return s;
}

// The interface both halves share, and the conventions applied to the position.
const char* const VERTEX_HEAD =
    "#version 330 core\n"
    "uniform vec2 uPixelOffset;\n"
    "out vec4 vD0;\nout vec4 vD1;\nout vec4 vT0;\nout vec4 vT1;\nout vec4 vT2;\nout vec4 vT3;\n"
    "out float vFog;\n"
    "void Place(vec4 p) {\n"
    "    gl_Position = vec4(p.x + p.w * uPixelOffset.x, -p.y + p.w * uPixelOffset.y, 2.0 * p.z - p.w, p.w);\n"
    "}\n";

// The inputs must keep the names and types of the outputs in VERTEX_HEAD, or the two shaders will
// not link.
const char* const PIXEL_HEAD =
    "#version 330 core\n"
    "in vec4 vD0;\nin vec4 vD1;\nin vec4 vT0;\nin vec4 vT1;\nin vec4 vT2;\nin vec4 vT3;\nin float vFog;\n"
    "uniform sampler2D uS0;\nuniform sampler2D uS1;\nuniform sampler2D uS2;\nuniform sampler2D uS3;\n"
    "uniform float uAlphaRef;\nuniform vec4 uFogColor;\n"
    "layout(location = 0) out vec4 oColor;\n";

// Indexed by the D3DCMPFUNC value, so 2 is "<" and 5 is ">". PixelFinish handles 1 (never) and 8
// (always) without a lookup.
const char* const COMPARE[] = {"false", "false", "<", "==", "<=", ">", "!=", ">=", "true"};

// Builds Finish, the last step of each pixel shader. An alphaFunc outside 1 to 8 means no alpha
// test.
std::string PixelFinish(const PlatD3D9GLPixelOutput& output) {
    std::string s = "void Finish(vec4 c) {\n";
    if (output.alphaFunc >= 1 && output.alphaFunc <= 8) {
        if (output.alphaFunc == 1) {
            s += "    discard;\n";
        } else if (output.alphaFunc != 8) {
            // Alpha is rounded to a whole step of 0 to 255 so that the equality tests can hit: 0.5
            // becomes floor(128.0) = 128. uAlphaRef is compared on that same scale.
            s += "    float a = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);\n";
            s += Format("    if (!(a %s uAlphaRef)) discard;\n", COMPARE[output.alphaFunc]);
        }
    }
    // A fog factor of 1 keeps the colour and 0 gives pure fog colour. Alpha is not fogged.
    if (output.bFog) s += "    c.rgb = mix(uFogColor.rgb, c.rgb, clamp(vFog, 0.0, 1.0));\n";
    return s + "    oColor = c;\n}\n";
}

// The expression that reads a stage's texture. A stage without one reads opaque black, so the code
// using it needs no special case.
std::string Sample(const PlatD3D9GLStageInput& input, uint32_t stage) {
    if (!input.bTexture[stage]) return "vec4(0.0, 0.0, 0.0, 1.0)";
    std::string coordinate = Format("vT%u", input.coordinate[stage] & 3u);
    uint32_t projected = input.projected[stage];
    // The count names the component to divide by: 3 picks "xyzw"[2], giving vT0.xy / vT0.z. Other
    // counts sample without a division.
    if (projected >= 2 && projected <= 4)
        return Format("texture(uS%u, %s.xy / %s.%c)", stage, coordinate.c_str(), coordinate.c_str(),
                      "xyzw"[projected - 1]);
    return Format("texture(uS%u, %s.xy)", stage, coordinate.c_str());
}

// Two bits per component, x in the lowest: 0xE4 gives ".xyzw" and 0 gives ".xxxx".
std::string Swizzle(uint32_t swizzle) {
    std::string s = ".";
    for (int i = 0; i < 4; ++i) s += "xyzw"[(swizzle >> (2 * i)) & 3];
    return s;
}

// Bit 0 is x and bit 3 is w, so 7 gives ".xyz".
std::string Mask(uint32_t mask) {
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) s += "xyzw"[i];
    return s;
}

// Both translators: registers named by file, sources with their swizzles and modifiers, and one
// statement per instruction computing a vec4 before the masked write.
class Translator {
public:
    // Definitions are looked for up front because Register must know, before the first instruction
    // is written, whether constants are read from the local copy k. The program is held by
    // reference and has to outlive the translator.
    Translator(const PlatD3D9Program& program, std::string* reason) : m_program(program), m_pReason(reason) {
        for (const PlatD3D9Instruction& in : program.instructions)
            if (in.nOpcode == OP_DEF) m_bDefs = true;
    }

    // `what` must hold one %u for the value. The false it returns lets callers fail in a single
    // statement.
    bool Fail(const char* what, uint32_t value) {
        *m_pReason = Format(what, value);
        return false;
    }

    // Names a register in GLSL; `offset` steps to the following registers for the rows of a
    // matrix. File 3 is the address register in a vertex program but a texture register in a pixel
    // program, and a file not listed reads as zero.
    std::string Register(const PlatD3D9Operand& op, uint32_t offset = 0) const {
        uint32_t index = op.nIndex + offset;
        const bool pixel = m_program.bPixel;
        switch (op.nType) {
            case D3D9REG_TEMP:
                return Format("r%u", index);
            case D3D9REG_INPUT:
                return pixel ? Format("clamp(vD%u, 0.0, 1.0)", index) : Format("v%u", index);
            case D3D9REG_CONST:
                // PlatD3D9GLTranslateVertex searches the finished body for the text "K(a0x + ", so
                // a change to this format needs the same change there.
                if (op.bRelative) return Format("K(a0x + %u)", index);
                return m_bDefs ? Format("k[%u]", index) : Format(pixel ? "uPc[%u]" : "c[%u]", index);
            case 3:
                return pixel ? Format("t%u", index) : "a0";
            case D3D9REG_RASTOUT:
                return index == 0 ? "oPos" : "oFog";
            case D3D9REG_ATTROUT:
                return Format("oD%u", index);
            case D3D9REG_TEXCRDOUT:
                return Format("oT%u", index);
        }
        return "vec4(0.0)";
    }

    std::string Source(const PlatD3D9Operand& op, uint32_t offset = 0) const {
        // The brackets let the swizzle follow any register expression, such as the clamp around a
        // pixel input. The modifier is applied after the swizzle: with modifier 4, a component of
        // 0.75 becomes 2.0 * 0.75 - 1.0 = 0.5.
        std::string s = "(" + Register(op, offset) + ")" + Swizzle(op.nSwizzle);
        switch (op.nModifier) {
            case 1:
                return "(-" + s + ")";
            case 2:
                return "(" + s + " - 0.5)";
            case 3:
                return "(0.5 - " + s + ")";
            case 4:
                return "(2.0 * " + s + " - 1.0)";
            case 5:
                return "(1.0 - 2.0 * " + s + ")";
            case 6:
                return "(1.0 - " + s + ")";
            default:
                return s;
        }
    }

    // The rows of a matrix instruction: dot products of the vector with `rows` registers.
    std::string MatrixRows(const PlatD3D9Instruction& in, uint32_t rows, bool three) const {
        // The rows are consecutive registers starting at the second source: M4X3 with c4 dots the
        // vector with c4, c5 and c6. Components past the last row are filled with 0.0 so that the
        // value is still a vec4.
        std::string s = "vec4(";
        for (uint32_t i = 0; i < 4; ++i) {
            if (i) s += ", ";
            if (i >= rows) {
                s += "0.0";
                continue;
            }
            std::string row = Source(in.sources[1], i);
            std::string v = Source(in.sources[0]);
            s += three ? "dot(" + v + ".xyz, " + row + ".xyz)" : "dot(" + v + ", " + row + ")";
        }
        return s + ")";
    }

    // The value of an arithmetic instruction as a vec4 expression; false when it has none here.
    bool Expression(const PlatD3D9Instruction& in, std::string* out) const {
        // Operands that the instruction lacks stay empty, so no register is named for them.
        std::string a = in.nSources > 0 ? Source(in.sources[0]) : "";
        std::string b = in.nSources > 1 ? Source(in.sources[1]) : "";
        std::string c = in.nSources > 2 ? Source(in.sources[2]) : "";
        switch (in.nOpcode) {
            case OP_MOV:
                return *out = a, true;
            case OP_ADD:
                return *out = a + " + " + b, true;
            case OP_SUB:
                return *out = a + " - " + b, true;
            case OP_MUL:
                return *out = a + " * " + b, true;
            case OP_MAD:
                return *out = a + " * " + b + " + " + c, true;
            case OP_DP3:
                return *out = "vec4(dot(" + a + ".xyz, " + b + ".xyz))", true;
            case OP_DP4:
                return *out = "vec4(dot(" + a + ", " + b + "))", true;
            case OP_LRP:
                // GLSL's mix takes the weight last and the value for weight 0 first, hence the
                // reversed order: a = 1 gives b, a = 0 gives c.
                return *out = "mix(" + c + ", " + b + ", " + a + ")", true;
            case OP_CND:
                // The condition of ?: must be a scalar in GLSL, so one component decides for the
                // whole vector.
                return *out = "(" + a + ".w > 0.5 ? " + b + " : " + c + ")", true;
        }
        // A pixel program ends here and Body reports the opcode. Lit and Expp, used further down,
        // are defined only in vertex shaders.
        if (m_program.bPixel) return false;
        switch (in.nOpcode) {
            case OP_RCP:
                // The scalar instructions read .w after the swizzle, so a source swizzled .xxxx
                // still delivers its x.
                return *out = "vec4(1.0 / " + a + ".w)", true;
            case OP_RSQ:
                // The abs keeps a negative input defined, since inversesqrt accepts only values
                // above zero; the logarithm below does the same.
                return *out = "vec4(inversesqrt(abs(" + a + ".w)))", true;
            case OP_MIN:
                return *out = "min(" + a + ", " + b + ")", true;
            case OP_MAX:
                return *out = "max(" + a + ", " + b + ")", true;
            case OP_SLT:
                // The comparison gives a bvec4, which the constructor turns into 1.0 for true and
                // 0.0 for false.
                return *out = "vec4(lessThan(" + a + ", " + b + "))", true;
            case OP_SGE:
                return *out = "vec4(greaterThanEqual(" + a + ", " + b + "))", true;
            case OP_EXP:
                return *out = "vec4(exp2(" + a + ".w))", true;
            case OP_EXPP:
                return *out = "Expp(" + a + ".w)", true;
            case OP_LOG:
            case OP_LOGP:
                return *out = "vec4(log2(abs(" + a + ".w)))", true;
            case OP_LIT:
                return *out = "Lit(" + a + ")", true;
            case OP_DST:
                return *out = "vec4(1.0, " + a + ".y * " + b + ".y, " + a + ".z, " + b + ".w)", true;
            case OP_FRC:
                return *out = "fract(" + a + ")", true;
            case OP_M4X4:
                return *out = MatrixRows(in, 4, false), true;
            case OP_M4X3:
                return *out = MatrixRows(in, 3, false), true;
            case OP_M3X4:
                return *out = MatrixRows(in, 4, true), true;
            case OP_M3X3:
                return *out = MatrixRows(in, 3, true), true;
            case OP_M3X2:
                return *out = MatrixRows(in, 2, true), true;
        }
        return false;
    }

    // The write of temporary `value` to the instruction's destination, with its modifiers.
    std::string Write(const PlatD3D9Instruction& in, const std::string& value) const {
        const PlatD3D9Operand& d = in.dest;
        std::string v = value;
        // The scale comes before the clamp: 0.75 doubled is 1.5 and is then stored as 1.0. A shift
        // of 15 is -1 in four bits, so it halves. Without the saturate modifier the result is
        // still held to -1 to 1.
        if (m_program.bPixel) {
            if (d.nShift == 1) v = "(" + v + " * 2.0)";
            if (d.nShift == 2) v = "(" + v + " * 4.0)";
            if (d.nShift == 15) v = "(" + v + " * 0.5)";
            v = d.nModifier == 1 ? "clamp(" + v + ", 0.0, 1.0)" : "clamp(" + v + ", -1.0, 1.0)";
        } else if (d.nType == 3) {
            // floor takes -0.5 to -1, where int alone would cut it to 0. The address is kept as an
            // int because it indexes the constants in K.
            return "    a0x = int(floor(" + v + ".x));\n";
        } else if (d.nType == D3D9REG_RASTOUT && d.nIndex == 1) {
            // oFog is declared as a float, so it takes x alone and no write mask can be put on it.
            return "    oFog = " + v + ".x;\n";
        }
        // The same mask on both sides keeps components in their places: a mask of 5 writes r0.xz
        // from x3.xz and leaves y and w as they were.
        std::string mask = Mask(d.nMask);
        return "    " + Register(d) + mask + " = " + v + mask + ";\n";
    }

    // Constants: the uniform file, with a local copy when the program defines some of its own.
    std::string Constants(const char* file, uint32_t count) const {
        std::string s;
        // The uniforms are copied first and the definitions written over them, so a program's own
        // constants win over the values set by the device. Without definitions nothing is emitted
        // and the uniforms are read directly.
        if (m_bDefs) {
            s += Format("    vec4 k[%u] = %s;\n", count, file);
            for (const PlatD3D9Instruction& in : m_program.instructions)
                if (in.nOpcode == OP_DEF)
                    s += Format("    k[%u] = vec4(%s, %s, %s, %s);\n", in.dest.nIndex,
                                Float(in.def[0]).c_str(), Float(in.def[1]).c_str(), Float(in.def[2]).c_str(),
                                Float(in.def[3]).c_str());
        }
        return s;
    }

    // Every instruction in order; co-issued ones compute before any of their group writes.
    bool Body(std::string* body, bool (*special)(Translator&, const PlatD3D9Instruction&, std::string*)) {
        const auto& list = m_program.instructions;
        for (size_t i = 0; i < list.size();) {
            size_t end = i + 1;
            while (end < list.size() && list[end].bCoissue) ++end;
            // Writes are held back until the whole group has been computed. If r0.xyz = r1 is
            // paired with r1.w = r0.w, both must read the registers as they were before the pair.
            std::string writes;
            for (size_t j = i; j < end; ++j) {
                const PlatD3D9Instruction& in = list[j];
                if (in.nOpcode == OP_NOP || in.nOpcode == OP_DEF || in.nOpcode == OP_DCL) continue;
                // The hook appends straight to the body when it handles an instruction. When it
                // returns false, a non-empty reason means it refused the instruction, and an empty
                // one means Expression should try; this is why the reason must be empty on entry.
                if (special(*this, in, body)) continue;
                if (!m_pReason->empty()) return false;
                std::string value;
                if (!Expression(in, &value)) return Fail("opcode %u is not translated", in.nOpcode);
                // The instruction's index makes the name unique within main, where all the
                // temporaries share one scope.
                std::string name = Format("x%zu", j);
                *body += "    vec4 " + name + " = " + value + ";\n";
                writes += Write(in, name);
            }
            *body += writes;
            i = end;
        }
        return true;
    }

    const PlatD3D9Program& m_program;
    std::string* m_pReason;
    bool m_bDefs = false;
    // Set for pixel programs only; PixelSpecial dereferences it for a texture read.
    const PlatD3D9GLStageInput* m_pInput = nullptr;
};

// The hook for vertex programs. A texture instruction there falls through to Expression, which has
// no case for it, and Body reports the failure.
bool NoSpecial(Translator&, const PlatD3D9Instruction&, std::string*) { return false; }

// The texture-address instructions of a pixel program.
bool PixelSpecial(Translator& t, const PlatD3D9Instruction& in, std::string* body) {
    // The destination register also selects the stage or coordinate set, and the mask keeps it
    // within the four that are declared.
    uint32_t n = in.dest.nIndex & 3u;
    switch (in.nOpcode) {
        case OP_TEX:
            *body += Format("    t%u = %s;\n", n, Sample(*t.m_pInput, n).c_str());
            return true;
        case OP_TEXCOORD:
            *body += Format("    t%u = vec4(clamp(vT%u.xyz, 0.0, 1.0), 1.0);\n", n, n);
            return true;
        case OP_TEXKILL:
            *body += Format("    if (any(lessThan(vT%u.xyz, vec3(0.0)))) discard;\n", n);
            return true;
    }
    // Opcodes 64 to 79 that were not handled above are refused here, including 78 and 79, which
    // Expression knows for vertex programs. Fail sets the reason that makes Body stop.
    if (in.nOpcode >= 64 && in.nOpcode < 80) t.Fail("texture instruction %u is not translated", in.nOpcode);
    return false;
}

// Lit raises to the power only when both x and y are positive, as pow is undefined for a negative
// base. Expp returns the power of the whole part, the fraction and the full power: 2.5 gives 4,
// 0.5 and about 5.657.
const char* const VERTEX_HELPERS =
    "vec4 Lit(vec4 s) {\n"
    "    float p = clamp(s.w, -128.0, 128.0);\n"
    "    float specular = (s.x > 0.0 && s.y > 0.0) ? pow(s.y, p) : 0.0;\n"
    "    return vec4(1.0, max(s.x, 0.0), specular, 1.0);\n"
    "}\n"
    "vec4 Expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n";

}  // namespace

// Maps a Direct3D usage and index to the attribute location of a shader input. Two colours and
// eight coordinate sets have locations; the other usages listed have one, for index 0. A
// declaration that maps to none makes the vertex translation fail.
uint32_t PlatD3D9GLAttributeOf(uint32_t usage, uint32_t index) {
    switch (usage) {
        case D3DDECLUSAGE_POSITION:
            return index == 0 ? D3D9GL_POSITION : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_NORMAL:
            return index == 0 ? D3D9GL_NORMAL : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_COLOR:
            return index < 2 ? D3D9GL_COLOR0 + index : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_TEXCOORD:
            return index < 8 ? D3D9GL_TEXCOORD0 + index : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_BLENDWEIGHT:
            return index == 0 ? D3D9GL_BLENDWEIGHT : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_BLENDINDICES:
            return index == 0 ? D3D9GL_BLENDINDICES : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_TANGENT:
            return index == 0 ? D3D9GL_TANGENT : D3D9GL_NO_ATTRIBUTE;
        case D3DDECLUSAGE_BINORMAL:
            return index == 0 ? D3D9GL_BINORMAL : D3D9GL_NO_ATTRIBUTE;
    }
    return D3D9GL_NO_ATTRIBUTE;
}

bool PlatD3D9GLTranslateVertex(const PlatD3D9Program& program, std::string* glsl, std::string* reason) {
    // Body takes a non-empty reason as a failure, so text left from an earlier call would reject a
    // good program.
    reason->clear();
    Translator t(program, reason);
    std::string s = VERTEX_HEAD;
    s += "uniform vec4 c[96];\n";
    bool declared[16] = {};
    for (const PlatD3D9Instruction& in : program.instructions) {
        if (in.nOpcode != OP_DCL) continue;
        uint32_t location = PlatD3D9GLAttributeOf(in.nUsage, in.nUsageIndex);
        if (location == D3D9GL_NO_ATTRIBUTE) return t.Fail("input usage %u is not translated", in.nUsage);
        uint32_t v = in.dest.nIndex & 15u;
        // A second declaration would define the same GLSL name twice, so it is refused here with a
        // clear reason instead of a compile error.
        if (declared[v]) return t.Fail("input v%u declared twice", v);
        declared[v] = true;
        s += Format("layout(location = %u) in vec4 v%u;\n", location, v);
    }
    s += VERTEX_HELPERS;
    // The copy k is local to main, out of reach of a global function, so K takes it as a parameter
    // when the program has definitions. Both forms return zero for an index outside 0 to 95.
    s += t.m_bDefs ? "vec4 K(int i, vec4 k[96]) { return (i >= 0 && i < 96) ? k[i] : vec4(0.0); }\n"
                   : "vec4 K(int i) { return (i >= 0 && i < 96) ? c[i] : vec4(0.0); }\n";
    s += "void main() {\n";
    // An input without a declaration becomes a local with default values, so that instructions
    // reading it still compile.
    for (uint32_t v = 0; v < 16; ++v)
        if (!declared[v]) s += Format("    vec4 v%u = vec4(0.0, 0.0, 0.0, 1.0);\n", v);
    for (uint32_t r = 0; r < 12; ++r) s += Format("    vec4 r%u = vec4(0.0);\n", r);
    // Outputs start with values that suit a program which never writes them: fog 1.0 leaves the
    // colour unfogged, the first colour is white and the second is zero.
    s += "    int a0x = 0;\n    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n    float oFog = 1.0;\n";
    s += "    vec4 oD0 = vec4(1.0);\n    vec4 oD1 = vec4(0.0);\n";
    for (int i = 0; i < 4; ++i) s += Format("    vec4 oT%d = vec4(0.0, 0.0, 0.0, 1.0);\n", i);
    s += t.Constants("c", 96);
    std::string body;
    if (!t.Body(&body, NoSpecial)) return false;
    if (t.m_bDefs) {
        // Relative reads see the program's own constants too.
        size_t at = 0;
        // Turns "K(a0x + 8)" into "K(a0x + 8, k)". Only a number stands between the match and the
        // next bracket, so the first ")" is the one that closes the call. The search goes on from
        // there and cannot find the same call again.
        while ((at = body.find("K(a0x + ", at)) != std::string::npos) {
            size_t close = body.find(')', at);
            body.insert(close, ", k");
            at = close;
        }
    }
    s += body;
    s += "    vD0 = clamp(oD0, 0.0, 1.0);\n    vD1 = clamp(oD1, 0.0, 1.0);\n";
    s += "    vT0 = oT0;\n    vT1 = oT1;\n    vT2 = oT2;\n    vT3 = oT3;\n    vFog = oFog;\n";
    // Place negates y, because rows are stored top first while GL counts them from the bottom. It
    // maps depth from 0..w to -w..w: z = 0 gives -w and z = w gives w. The pixel offset is
    // multiplied by w so that the perspective divide leaves it constant.
    s += "    Place(oPos);\n}\n";
    *glsl = std::move(s);
    return true;
}

bool PlatD3D9GLTranslatePixel(const PlatD3D9Program& program, const PlatD3D9GLStageInput& input,
                              const PlatD3D9GLPixelOutput& output, std::string* glsl, std::string* reason) {
    reason->clear();
    Translator t(program, reason);
    t.m_pInput = &input;
    std::string s = PIXEL_HEAD;
    s += "uniform vec4 uPc[8];\n";
    // Register can name K for a relative constant, so a stub that returns zero keeps such a read
    // compiling.
    s += "vec4 K(int i) { return vec4(0.0); }\n";
    s += PixelFinish(output);
    s += "void main() {\n    vec4 r0 = vec4(0.0);\n    vec4 r1 = vec4(0.0);\n";
    for (int i = 0; i < 4; ++i) s += Format("    vec4 t%d = vec4(0.0);\n", i);
    s += t.Constants("uPc", 8);
    std::string body;
    if (!t.Body(&body, PixelSpecial)) return false;
    s += body;
    // The pixel's colour is whatever the program left in r0; it starts at zero.
    s += "    Finish(r0);\n}\n";
    *glsl = std::move(s);
    return true;
}

namespace {

// Picks between the two vertex colours and the material's uniform, which serves for any other
// source value.
std::string MaterialColour(uint8_t source, const char* material) {
    if (source == D3DMCS_COLOR1) return "aColor0";
    if (source == D3DMCS_COLOR2) return "aColor1";
    return material;
}

// Emits the lit colour as vD0. It relies on `eye` from main and declares `n`, which TexCoordSource
// may use afterwards.
std::string Lighting(const PlatD3D9GLFixedVertexKey& key) {
    std::string s;
    s += key.bNormal ? (key.bNormalize ? "    vec3 n = normalize(uNormalMatrix * aNormal.xyz);\n"
                                       : "    vec3 n = uNormalMatrix * aNormal.xyz;\n")
                     : "    vec3 n = vec3(0.0);\n";
    s += "    vec4 ambient = " + MaterialColour(key.ambientSource, "uMaterialAmbient") + ";\n";
    s += "    vec4 diffuse = " + MaterialColour(key.diffuseSource, "uMaterialDiffuse") + ";\n";
    s += "    vec4 emissive = " + MaterialColour(key.emissiveSource, "uMaterialEmissive") + ";\n";
    s += "    vec3 lightAmbient = uAmbient.rgb;\n    vec3 lightDiffuse = vec3(0.0);\n";
    // The first zero type ends the list, so lights have to be packed at the front: directional, 0,
    // point would light with the first one alone.
    for (int i = 0; i < PLAT_D3D9_GL_LIGHTS && key.lightTypes[i]; ++i) {
        if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
            // The vector goes into dot(n, l) unchanged, so the uniform has to point from the
            // surface towards the light.
            s += Format("    { vec3 l = uLightDirection[%d].xyz; float att = 1.0;\n", i);
        } else {
            // The attenuation is 1 / (x + y * dist + z * dist * dist): factors 0, 1, 0 at distance
            // 4 give 0.25, and past the range in w it is 0. The 1e-20 prevents a division by zero
            // when the factors are all 0. A vertex at the light's own position gets a zero
            // direction, so no diffuse light.
            s += Format(
                "    { vec3 d = uLightPosition[%d].xyz - eye.xyz; float dist = length(d);\n"
                "      vec3 l = dist > 0.0 ? d / dist : vec3(0.0);\n"
                "      vec3 k = uLightAttenuation[%d].xyz;\n"
                "      float att = dist <= uLightPosition[%d].w ? 1.0 / max(k.x + k.y * dist + k.z * dist * "
                "dist, "
                "1e-20) : 0.0;\n",
                i, i, i);
        }
        // The closing brace ends the scope opened above, which lets the next light declare l and
        // att again.
        s += Format(
            "      lightAmbient += att * uLightAmbient[%d].rgb;\n"
            "      lightDiffuse += att * max(dot(n, l), 0.0) * uLightDiffuse[%d].rgb; }\n",
            i, i);
    }
    // Lights add to the colour only; alpha is the diffuse source's own.
    s += "    vD0 = clamp(vec4(emissive.rgb + ambient.rgb * lightAmbient + diffuse.rgb * lightDiffuse, "
         "diffuse.a), 0.0, 1.0);\n";
    return s;
}

// Gives a stage's coordinate as a vec4. Generated coordinates use the eye-space normal or
// position, so main must have declared `n` and `eye` first.
std::string TexCoordSource(const PlatD3D9GLFixedVertexKey& key, int stage) {
    if (key.texGen[stage] == 1) return "vec4(n, 1.0)";
    if (key.texGen[stage] == 2) return "vec4(eye.xyz, 1.0)";
    std::string a = Format("aTex%u", key.texIndex[stage] & 7u);
    // A 1.0 follows the last coordinate, so a texture matrix can move it: u, v, 1, 0 adds the
    // matrix's third column. A size outside 1 to 4 gives a fixed coordinate.
    switch (key.texSize[stage]) {
        case 1:
            return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
        case 2:
            return "vec4(" + a + ".xy, 1.0, 0.0)";
        case 3:
            return "vec4(" + a + ".xyz, 1.0)";
        case 4:
            return a;
    }
    return "vec4(0.0, 0.0, 0.0, 1.0)";
}

}  // namespace

std::string PlatD3D9GLFixedVertex(const PlatD3D9GLFixedVertexKey& key) {
    std::string s = VERTEX_HEAD;
    s += "layout(location = 0) in vec4 aPosition;\nlayout(location = 1) in vec4 aNormal;\n";
    s += "layout(location = 2) in vec4 aColor0;\nlayout(location = 3) in vec4 aColor1;\n";
    // Coordinate set i sits at location 4 + i, after the position, the normal and the two colours.
    for (int i = 0; i < 8; ++i) s += Format("layout(location = %d) in vec4 aTex%d;\n", 4 + i, i);
    s +=
        "uniform mat4 uWorld;\nuniform mat4 uView;\nuniform mat4 uProjection;\nuniform mat3 uNormalMatrix;\n";
    s += "uniform vec4 uMaterialDiffuse;\nuniform vec4 uMaterialAmbient;\nuniform vec4 uMaterialEmissive;\n";
    s += "uniform vec4 uAmbient;\nuniform vec4 uFogRange;\nuniform mat4 uTextureMatrix[4];\n";
    s += Format("uniform vec4 uLightDiffuse[%d];\nuniform vec4 uLightAmbient[%d];\n", PLAT_D3D9_GL_LIGHTS,
                PLAT_D3D9_GL_LIGHTS);
    s += Format("uniform vec4 uLightPosition[%d];\nuniform vec4 uLightDirection[%d];\n", PLAT_D3D9_GL_LIGHTS,
                PLAT_D3D9_GL_LIGHTS);
    s += Format("uniform vec4 uLightAttenuation[%d];\n", PLAT_D3D9_GL_LIGHTS);
    s += "void main() {\n";
    s += "    vec4 eye = uView * (uWorld * vec4(aPosition.xyz, 1.0));\n";
    if (key.bLighting) {
        s += Lighting(key);
    } else {
        // `n` is declared in this branch as well, because a stage may generate its coordinates
        // from the normal with lighting off.
        s += key.bNormal ? "    vec3 n = normalize(uNormalMatrix * aNormal.xyz);\n"
                         : "    vec3 n = vec3(0.0);\n";
        s += key.bColor0 ? "    vD0 = aColor0;\n" : "    vD0 = vec4(1.0);\n";
    }
    s += key.bColor1 ? "    vD1 = aColor1;\n" : "    vD1 = vec4(0.0);\n";
    for (int i = 0; i < PLAT_D3D9_GL_STAGES; ++i) {
        std::string source = TexCoordSource(key, i);
        if (key.texTransform[i]) source = Format("uTextureMatrix[%d] * %s", i, source.c_str());
        s += Format("    vT%d = %s;\n", i, source.c_str());
    }
    // uFogRange holds the start in x, the end in y and the density in z. Linear fog from 10 to 110
    // at depth 60 gives (110 - 60) / 100 = 0.5. The factor may leave 0 to 1 here; Finish clamps
    // it.
    switch (key.fogMode) {
        case D3DFOG_LINEAR:
            s += "    vFog = (uFogRange.y - eye.z) / (uFogRange.y - uFogRange.x);\n";
            break;
        case D3DFOG_EXP:
            s += "    vFog = exp(-uFogRange.z * eye.z);\n";
            break;
        case D3DFOG_EXP2:
            s += "    vFog = exp(-(uFogRange.z * eye.z) * (uFogRange.z * eye.z));\n";
            break;
        default:
            s += "    vFog = 1.0;\n";
    }
    s += "    Place(uProjection * eye);\n}\n";
    return s;
}

namespace {

// Turns a stage argument into an expression. The low four bits choose the source, two flags modify
// it, and any other bit makes the result false. Stage 0 has no earlier result, so "current" means
// diffuse there.
bool Argument(uint8_t arg, uint32_t stage, bool alpha, std::string* out) {
    std::string v;
    switch (arg & 0xFu) {
        case D3DTA_DIFFUSE:
            v = "diffuse";
            break;
        case D3DTA_CURRENT:
            v = stage == 0 ? "diffuse" : "current";
            break;
        case D3DTA_TEXTURE:
            v = Format("tex%u", stage);
            break;
        case D3DTA_TFACTOR:
            v = "uTextureFactor";
            break;
        case D3DTA_SPECULAR:
            v = "specular";
            break;
        default:
            return false;
    }
    // Alpha is replicated before the complement: both flags on stage 1's texture give "(1.0 -
    // tex1.aaaa).rgb".
    if (arg & D3DTA_ALPHAREPLICATE) v += ".aaaa";
    if (arg & D3DTA_COMPLEMENT) v = "(1.0 - " + v + ")";
    *out = v + (alpha ? ".a" : ".rgb");
    return (arg & ~(0xFu | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT)) == 0;
}

// Combines two arguments into one expression, of three components for colour or one for alpha.
// Argument returns a name or a bracketed term with a suffix, so the operands can stand beside *
// without more brackets.
bool Operation(uint8_t op, const std::string& a, const std::string& b, uint32_t stage, bool alpha,
               std::string* out) {
    std::string texAlpha = Format("tex%u.a", stage);
    switch (op) {
        case D3DTOP_SELECTARG1:
            return *out = a, true;
        case D3DTOP_SELECTARG2:
            return *out = b, true;
        case D3DTOP_MODULATE:
            return *out = a + " * " + b, true;
        case D3DTOP_MODULATE2X:
            return *out = "2.0 * " + a + " * " + b, true;
        case D3DTOP_MODULATE4X:
            return *out = "4.0 * " + a + " * " + b, true;
        case D3DTOP_ADD:
            return *out = a + " + " + b, true;
        case D3DTOP_ADDSIGNED:
            return *out = a + " + " + b + " - 0.5", true;
        case D3DTOP_ADDSIGNED2X:
            return *out = "2.0 * (" + a + " + " + b + " - 0.5)", true;
        case D3DTOP_SUBTRACT:
            return *out = a + " - " + b, true;
        case D3DTOP_BLENDTEXTUREALPHA:
            // The weight is this stage's own texture alpha: 0.25 takes a quarter of the first
            // argument and three quarters of the second.
            return *out = a + " * " + texAlpha + " + " + b + " * (1.0 - " + texAlpha + ")", true;
    }
    (void)alpha;
    // D3DTOP_DISABLE ends here too, so callers must deal with a disabled stage before asking.
    return false;
}

}  // namespace

bool PlatD3D9GLFixedPixel(const PlatD3D9GLFixedPixelKey& key, std::string* glsl, std::string* reason) {
    std::string s = PIXEL_HEAD;
    s += "uniform vec4 uTextureFactor;\n";
    s += PixelFinish(key.output);
    s += "void main() {\n    vec4 diffuse = vD0;\n    vec4 specular = vD1;\n    vec4 current = diffuse;\n";
    // nStages has to stop before the first stage whose colour op is disabled, since Operation
    // refuses that op. With no stages the result is the diffuse colour.
    for (uint32_t i = 0; i < key.nStages && i < PLAT_D3D9_GL_STAGES; ++i) {
        const PlatD3D9GLStageKey& st = key.stages[i];
        // Declared whether or not the stage has a texture, because the arguments and the alpha
        // blend may name it.
        s += Format("    vec4 tex%u = %s;\n", i, Sample(key.input, i).c_str());
        // With the alpha op disabled this default stays, and the previous stage's alpha passes
        // through.
        std::string a, b, colour, alpha = "current.a";
        if (!Argument(st.colorArg1, i, false, &a) || !Argument(st.colorArg2, i, false, &b))
            return *reason = Format("stage %u: colour argument not supported", i), false;
        if (!Operation(st.colorOp, a, b, i, false, &colour))
            return *reason = Format("stage %u: colour op %u not supported", i, st.colorOp), false;
        if (st.alphaOp != D3DTOP_DISABLE) {
            if (!Argument(st.alphaArg1, i, true, &a) || !Argument(st.alphaArg2, i, true, &b))
                return *reason = Format("stage %u: alpha argument not supported", i), false;
            if (!Operation(st.alphaOp, a, b, i, true, &alpha))
                return *reason = Format("stage %u: alpha op %u not supported", i, st.alphaOp), false;
        }
        // Each stage's result is clamped before the next one reads it: 2.0 * 0.8 * 0.9 = 1.44 goes
        // on as 1.0.
        s += "    current = clamp(vec4(" + colour + ", " + alpha + "), 0.0, 1.0);\n";
    }
    s += "    Finish(current);\n}\n";
    *glsl = std::move(s);
    return true;
}
