#include "d3d9shader.h"

#include <cstdio>
#include <cstring>

namespace {

const DWORD VS_1_1 = 0xFFFE0101u;
const DWORD PS_1_1 = 0xFFFF0101u;
const DWORD OP_DCL = 31, OP_DEF = 81, OP_COMMENT = 0xFFFE, OP_END = 0xFFFF;
const DWORD COISSUE = 1u << 30;
const DWORD RELATIVE = 1u << 13;

// What an instruction takes and which versions know it.
struct OpInfo {
    DWORD opcode;
    const char* name;
    bool dest;
    UINT sources;
    bool vs;
    bool ps;
    bool tex;  // pixel texture-address instruction: its registers are texture registers
};

const OpInfo s_ops[] = {
    {0, "nop", false, 0, true, true, false},         {1, "mov", true, 1, true, true, false},
    {2, "add", true, 2, true, true, false},          {3, "sub", true, 2, true, true, false},
    {4, "mad", true, 3, true, true, false},          {5, "mul", true, 2, true, true, false},
    {6, "rcp", true, 1, true, false, false},         {7, "rsq", true, 1, true, false, false},
    {8, "dp3", true, 2, true, true, false},          {9, "dp4", true, 2, true, true, false},
    {10, "min", true, 2, true, false, false},        {11, "max", true, 2, true, false, false},
    {12, "slt", true, 2, true, false, false},        {13, "sge", true, 2, true, false, false},
    {14, "exp", true, 1, true, false, false},        {15, "log", true, 1, true, false, false},
    {16, "lit", true, 1, true, false, false},        {17, "dst", true, 2, true, false, false},
    {18, "lrp", true, 3, false, true, false},        {19, "frc", true, 1, true, false, false},
    {20, "m4x4", true, 2, true, false, false},       {21, "m4x3", true, 2, true, false, false},
    {22, "m3x4", true, 2, true, false, false},       {23, "m3x3", true, 2, true, false, false},
    {24, "m3x2", true, 2, true, false, false},       {64, "texcoord", true, 0, false, true, true},
    {65, "texkill", true, 0, false, true, true},     {66, "tex", true, 0, false, true, true},
    {67, "texbem", true, 1, false, true, true},      {68, "texbeml", true, 1, false, true, true},
    {69, "texreg2ar", true, 1, false, true, true},   {70, "texreg2gb", true, 1, false, true, true},
    {71, "texm3x2pad", true, 1, false, true, true},  {72, "texm3x2tex", true, 1, false, true, true},
    {73, "texm3x3pad", true, 1, false, true, true},  {74, "texm3x3tex", true, 1, false, true, true},
    {76, "texm3x3spec", true, 2, false, true, true}, {77, "texm3x3vspec", true, 1, false, true, true},
    {78, "expp", true, 1, true, false, false},       {79, "logp", true, 1, true, false, false},
    {80, "cnd", true, 3, false, true, false},
};

const char* const s_usageNames[] = {"position", "blendweight", "blendindices", "normal",     "psize",
                                    "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                    "color",    "fog",         "depth",        "sample"};

const OpInfo* FindOp(DWORD opcode) {
    for (const OpInfo& op : s_ops)
        if (op.opcode == opcode) return &op;
    return nullptr;
}

class Parser {
public:
    Parser(const DWORD* tokens, size_t count, PlatD3D9Program* program, std::string* reason)
        : m_pTokens(tokens), m_nCount(count), m_pProgram(program), m_pReason(reason) {}

    bool Run(ePlatD3D9ShaderKind kind);

private:
    bool Fail(const char* format, DWORD a = 0, DWORD b = 0) {
        char text[160];
        std::snprintf(text, sizeof(text), format, a, b);
        *m_pReason = "token " + std::to_string(m_nAt) + ": " + text;
        return false;
    }
    bool Next(DWORD* token) {
        if (m_nAt >= m_nCount) return Fail("no end token within %u tokens", static_cast<DWORD>(m_nCount));
        *token = m_pTokens[m_nAt++];
        return true;
    }
    bool Instruction(DWORD token);
    bool Param(DWORD* token) {
        if (!Next(token)) return false;
        if (!(*token & 0x80000000u)) return Fail("operand token 0x%08X lacks its marker bit", *token);
        return true;
    }
    bool Dest(PlatD3D9Operand* op, const OpInfo& info);
    bool Source(PlatD3D9Operand* op, const OpInfo& info);
    bool CheckRegister(const PlatD3D9Operand& op, bool dest, bool tex);

    const DWORD* m_pTokens;
    size_t m_nCount;
    size_t m_nAt = 0;
    PlatD3D9Program* m_pProgram;
    std::string* m_pReason;
    bool m_bPixel = false;
};

DWORD RegisterType(DWORD token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); }

bool Parser::Run(ePlatD3D9ShaderKind kind) {
    DWORD version = 0;
    if (!Next(&version)) return false;
    if (version != VS_1_1 && version != PS_1_1)
        return Fail("version 0x%08X is not vs_1_1 or ps_1_1", version);
    m_bPixel = version == PS_1_1;
    if (kind == D3D9SHADER_VERTEX && m_bPixel) return Fail("a pixel shader where a vertex shader belongs");
    if (kind == D3D9SHADER_PIXEL && !m_bPixel) return Fail("a vertex shader where a pixel shader belongs");
    m_pProgram->bPixel = m_bPixel;
    m_pProgram->nVersion = version;
    for (;;) {
        DWORD token = 0;
        if (!Next(&token)) return false;
        DWORD opcode = token & 0xFFFF;
        if (opcode == OP_END) {
            if (token != OP_END) return Fail("bad end token 0x%08X", token);
            m_pProgram->tokens.assign(m_pTokens, m_pTokens + m_nAt);
            return true;
        }
        if (opcode == OP_COMMENT) {
            DWORD length = (token >> 16) & 0x7FFF;
            if (length > m_nCount - m_nAt) return Fail("comment of %u tokens runs past the stream", length);
            m_nAt += length;
            continue;
        }
        if (!Instruction(token)) return false;
    }
}

bool Parser::Instruction(DWORD token) {
    DWORD opcode = token & 0xFFFF;
    size_t start = m_nAt - 1;
    if (token & 0x80000000u) return Fail("operand token 0x%08X where an instruction belongs", token);
    if (token & 0x3FFF0000u & ~(0xFu << 24)) return Fail("instruction controls 0x%08X not supported", token);
    PlatD3D9Instruction in;
    in.nOpcode = opcode;
    in.bCoissue = (token & COISSUE) != 0;
    if (in.bCoissue && !m_bPixel) return Fail("co-issue in a vertex shader");
    if (opcode == OP_DCL || opcode == OP_DEF) {
        if (opcode == OP_DCL && m_bPixel) return Fail("dcl is not a ps_1_1 instruction");
        static const OpInfo dcl = {OP_DCL, "dcl", true, 0, true, false, false};
        static const OpInfo def = {OP_DEF, "def", true, 0, true, true, false};
        const OpInfo& info = opcode == OP_DCL ? dcl : def;
        DWORD usage = 0;
        if (opcode == OP_DCL) {
            if (!Param(&usage)) return false;
            in.nUsage = usage & 0x1F;
            in.nUsageIndex = (usage >> 16) & 0xF;
            if (in.nUsage > 13) return Fail("unknown usage %u", in.nUsage);
        }
        in.bHasDest = true;
        if (!Dest(&in.dest, info)) return false;
        if (opcode == OP_DCL && in.dest.nType != D3D9REG_INPUT)
            return Fail("dcl of a register that is not an input");
        if (opcode == OP_DEF) {
            if (in.dest.nType != D3D9REG_CONST) return Fail("def of a register that is not a constant");
            for (float& f : in.def) {
                DWORD bits = 0;
                if (!Next(&bits)) return false;
                std::memcpy(&f, &bits, sizeof(f));
            }
        }
    } else {
        const OpInfo* info = FindOp(opcode);
        if (!info || !(m_bPixel ? info->ps : info->vs)) return Fail("unknown opcode %u", opcode);
        in.bHasDest = info->dest;
        if (info->dest && !Dest(&in.dest, *info)) return false;
        in.nSources = info->sources;
        for (UINT i = 0; i < info->sources; ++i)
            if (!Source(&in.sources[i], *info)) return false;
    }
    // A length in the token, when given, must be the operand count.
    DWORD length = (token >> 24) & 0xF;
    if (length && length != m_nAt - start - 1)
        return Fail("length %u but %u operand tokens", length, m_nAt - start - 1);
    m_pProgram->instructions.push_back(in);
    return true;
}

bool Parser::Dest(PlatD3D9Operand* op, const OpInfo& info) {
    DWORD token = 0;
    if (!Param(&token)) return false;
    op->nType = RegisterType(token);
    op->nIndex = token & 0x7FF;
    op->nMask = (token >> 16) & 0xF;
    op->nModifier = (token >> 20) & 0xF;
    op->nShift = (token >> 24) & 0xF;
    if (token & RELATIVE) return Fail("relative addressing on a destination");
    if (op->nMask == 0) return Fail("empty write mask");
    if (!m_bPixel && (op->nModifier || op->nShift)) return Fail("result modifiers in a vertex shader");
    if (m_bPixel && op->nModifier > 1) return Fail("result modifier %u not supported", op->nModifier);
    if (m_bPixel && op->nShift != 0 && op->nShift != 1 && op->nShift != 2 && op->nShift != 15)
        return Fail("scale %u not supported", op->nShift);
    if (info.opcode == OP_DEF) return op->nType == D3D9REG_CONST ? CheckRegister(*op, false, false) : true;
    if (info.opcode == OP_DCL) return op->nType == D3D9REG_INPUT ? CheckRegister(*op, false, false) : true;
    return CheckRegister(*op, true, info.tex);
}

bool Parser::Source(PlatD3D9Operand* op, const OpInfo& info) {
    DWORD token = 0;
    if (!Param(&token)) return false;
    op->nType = RegisterType(token);
    op->nIndex = token & 0x7FF;
    op->nSwizzle = (token >> 16) & 0xFF;
    op->nModifier = (token >> 24) & 0xF;
    op->bRelative = (token & RELATIVE) != 0;
    if (op->bRelative && (m_bPixel || op->nType != D3D9REG_CONST))
        return Fail("relative addressing on register file %u", op->nType);
    if (op->nModifier > (m_bPixel ? 6u : 1u)) return Fail("source modifier %u not supported", op->nModifier);
    return CheckRegister(*op, false, info.tex);
}

// The registers each version has, and which of them may be written or read.
bool Parser::CheckRegister(const PlatD3D9Operand& op, bool dest, bool tex) {
    DWORD limit = 0;
    bool ok = false;
    if (m_bPixel) {
        switch (op.nType) {
            case D3D9REG_TEMP:
                limit = 2, ok = !tex;
                break;
            case D3D9REG_TEXTURE:
                limit = 4, ok = true;
                break;
            case D3D9REG_INPUT:
                limit = 2, ok = !dest && !tex;
                break;
            case D3D9REG_CONST:
                limit = 8, ok = !dest && !tex;
                break;
        }
    } else {
        switch (op.nType) {
            case D3D9REG_TEMP:
                limit = 12, ok = true;
                break;
            case D3D9REG_INPUT:
                limit = 16, ok = !dest;
                break;
            case D3D9REG_CONST:
                limit = 96, ok = !dest;
                break;
            case D3D9REG_ADDR:
                limit = 1, ok = dest && op.nMask == 1;
                break;
            case D3D9REG_RASTOUT:
                limit = 2, ok = dest;
                break;
            case D3D9REG_ATTROUT:
                limit = 2, ok = dest;
                break;
            case D3D9REG_TEXCRDOUT:
                limit = 4, ok = dest;
                break;
        }
    }
    if (!ok) return Fail("register file %u cannot be used there", op.nType);
    if (op.nIndex >= limit) return Fail("register %u of file %u out of range", op.nIndex, op.nType);
    return true;
}

std::string RegisterName(const PlatD3D9Operand& op, bool pixel) {
    char text[32];
    static const char* const s_vs[] = {"r", "v", "c", "a", "o", "oD", "oT"};
    static const char* const s_ps[] = {"r", "v", "c", "t"};
    if (!pixel && op.nType == D3D9REG_RASTOUT) return op.nIndex == 0 ? "oPos" : "oFog";
    if (op.bRelative)
        std::snprintf(text, sizeof(text), op.nIndex ? "c[a0.x + %u]" : "c[a0.x]", op.nIndex);
    else
        std::snprintf(text, sizeof(text), "%s%u", pixel ? s_ps[op.nType & 3] : s_vs[op.nType % 7], op.nIndex);
    return text;
}

std::string MaskText(DWORD mask) {
    if (mask == 0xF) return "";
    std::string text = ".";
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) text += "xyzw"[i];
    return text;
}

std::string SwizzleText(DWORD swizzle) {
    if (swizzle == 0xE4) return "";
    std::string text = ".";
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && ((swizzle >> (2 * i)) & 3) == (swizzle & 3);
    for (int i = 0; i < (same ? 1 : 4); ++i) text += "xyzw"[(swizzle >> (2 * i)) & 3];
    return text;
}

std::string SourceText(const PlatD3D9Operand& op, bool pixel) {
    std::string reg = RegisterName(op, pixel) + SwizzleText(op.nSwizzle);
    switch (op.nModifier) {
        case 1:
            return "-" + reg;
        case 2:
            return reg + "_bias";
        case 3:
            return "-" + reg + "_bias";
        case 4:
            return reg + "_bx2";
        case 5:
            return "-" + reg + "_bx2";
        case 6:
            return "1 - " + reg;
        default:
            return reg;
    }
}

std::string InstructionText(const PlatD3D9Instruction& in, bool pixel) {
    std::string line = in.bCoissue ? "+" : "";
    if (in.nOpcode == OP_DCL) {
        line += "dcl_";
        line += s_usageNames[in.nUsage];
        if (in.nUsageIndex) line += std::to_string(in.nUsageIndex);
        return line + " " + RegisterName(in.dest, pixel) + MaskText(in.dest.nMask);
    }
    if (in.nOpcode == OP_DEF) {
        char text[128];
        std::snprintf(text, sizeof(text), "def c%u, %g, %g, %g, %g", in.dest.nIndex, in.def[0], in.def[1],
                      in.def[2], in.def[3]);
        return line + text;
    }
    line += FindOp(in.nOpcode)->name;
    if (in.bHasDest) {
        if (in.dest.nShift == 1) line += "_x2";
        if (in.dest.nShift == 2) line += "_x4";
        if (in.dest.nShift == 15) line += "_d2";
        if (in.dest.nModifier == 1) line += "_sat";
        line += " " + RegisterName(in.dest, pixel) + MaskText(in.dest.nMask);
    }
    for (UINT i = 0; i < in.nSources; ++i) line += ", " + SourceText(in.sources[i], pixel);
    return line;
}

}  // namespace

bool PlatD3D9ParseShader(const DWORD* tokens, size_t maxTokens, ePlatD3D9ShaderKind kind,
                         PlatD3D9Program* out, std::string* reason) {
    *out = PlatD3D9Program{};
    if (!tokens) return *reason = "no tokens", false;
    if (maxTokens > PLAT_D3D9_MAX_SHADER_TOKENS) maxTokens = PLAT_D3D9_MAX_SHADER_TOKENS;
    return Parser(tokens, maxTokens, out, reason).Run(kind);
}

std::string PlatD3D9DisassembleProgram(const PlatD3D9Program& program) {
    std::string text = program.bPixel ? "ps_1_1\n" : "vs_1_1\n";
    for (const PlatD3D9Instruction& in : program.instructions)
        text += InstructionText(in, program.bPixel) + "\n";
    return text;
}

HRESULT PlatD3D9Shader::Function(void* data, UINT* size) const {
    if (!size) return D3DERR_INVALIDCALL;
    UINT bytes = static_cast<UINT>(m_program.tokens.size() * sizeof(DWORD));
    if (!data) return *size = bytes, D3D_OK;
    if (*size < bytes) return D3DERR_INVALIDCALL;
    std::memcpy(data, m_program.tokens.data(), bytes);
    *size = bytes;
    return D3D_OK;
}
