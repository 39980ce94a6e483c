#pragma once
// A compile-time writer of vs_1_1 and ps_1_1 token streams, so that built-in programs read as
// assembly and still become plain DWORD arrays in the program's data:
//
//     using namespace eShaderTokens;
//     constexpr auto PROGRAM = VertexShader(dcl_position(v(0)), m4x4(oPos, v(0), c(0)),
//                                           mad(oD(0), v(1), c(a0x, 23), -c(22).w()));
//     device->CreateVertexShader(PROGRAM.Data(), &shader);
//
// A register names its file and index; x() .. w() and Sel("xy") set both the write mask (when it
// is written) and the swizzle (when it is read, the last letter repeated). Sources take - (negate),
// Bias(), Bx2() and Comp() (1 - r); pixel destinations take Sat(), X2(), X4() and D2(); Co() marks a
// pixel instruction co-issued. The stream ends with its end token; unused room after it is zero.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace eShaderTokens {

using Token = uint32_t;

constexpr Token VS_1_1 = 0xFFFE0101u;
constexpr Token PS_1_1 = 0xFFFF0101u;
constexpr Token END = 0x0000FFFFu;

// Register files as the tokens number them (3 is the address register of a vertex shader and the
// texture registers of a pixel shader).
enum : Token {
    FILE_TEMP = 0,
    FILE_INPUT = 1,
    FILE_CONST = 2,
    FILE_ADDR = 3,
    FILE_TEXTURE = 3,
    FILE_RASTOUT = 4,
    FILE_ATTROUT = 5,
    FILE_TEXCRDOUT = 6
};

struct Reg {
    Token nFile = 0;
    Token nIndex = 0;
    Token nMask = 0xF;
    Token nSwizzle = 0xE4;
    Token nSourceModifier = 0;
    Token nResultModifier = 0;
    Token nShift = 0;
    bool bRelative = false;

    // Components by letters ("xy", "w"): the mask, and the swizzle with the last letter repeated.
    constexpr Reg Sel(const char* letters) const {
        Reg r = *this;
        r.nMask = 0;
        r.nSwizzle = 0;
        int last = 0;
        for (int i = 0; i < 4; ++i) {
            if (letters[i] != '\0') last = Component(letters[i]);
            r.nSwizzle |= static_cast<Token>(last) << (2 * i);
            if (letters[i] == '\0') {
                for (int j = i + 1; j < 4; ++j) r.nSwizzle |= static_cast<Token>(last) << (2 * j);
                break;
            }
            r.nMask |= 1u << last;
        }
        return r;
    }
    constexpr Reg x() const { return Sel("x"); }
    constexpr Reg y() const { return Sel("y"); }
    constexpr Reg z() const { return Sel("z"); }
    constexpr Reg w() const { return Sel("w"); }
    constexpr Reg Bias() const { return With(2); }
    constexpr Reg Bx2() const { return With(4); }
    constexpr Reg Comp() const { return With(6); }
    constexpr Reg operator-() const { return With(nSourceModifier ^ 1); }
    constexpr Reg Sat() const {
        Reg r = *this;
        r.nResultModifier = 1;
        return r;
    }
    constexpr Reg X2() const { return Scaled(1); }
    constexpr Reg X4() const { return Scaled(2); }
    constexpr Reg D2() const { return Scaled(15); }

    constexpr Token Base() const {
        return 0x80000000u | ((nFile & 7) << 28) | ((nFile & 0x18) << 8) | nIndex;
    }
    constexpr Token AsDest() const {
        return Base() | (nMask << 16) | (nResultModifier << 20) | (nShift << 24);
    }
    constexpr Token AsSource() const {
        return Base() | (nSwizzle << 16) | (nSourceModifier << 24) | (bRelative ? 1u << 13 : 0u);
    }

private:
    static constexpr int Component(char letter) {
        return letter == 'y' ? 1 : letter == 'z' ? 2 : letter == 'w' ? 3 : letter == 'x' ? 0 : -1000;
    }
    constexpr Reg With(Token modifier) const {
        Reg r = *this;
        r.nSourceModifier = modifier;
        return r;
    }
    constexpr Reg Scaled(Token shift) const {
        Reg r = *this;
        r.nShift = shift;
        return r;
    }
};

constexpr Reg MakeReg(Token file, int index) { return Reg{file, static_cast<Token>(index)}; }
constexpr Reg r(int i) { return MakeReg(FILE_TEMP, i); }
constexpr Reg v(int i) { return MakeReg(FILE_INPUT, i); }
constexpr Reg c(int i) { return MakeReg(FILE_CONST, i); }
constexpr Reg t(int i) { return MakeReg(FILE_TEXTURE, i); }
constexpr Reg oD(int i) { return MakeReg(FILE_ATTROUT, i); }
constexpr Reg oT(int i) { return MakeReg(FILE_TEXCRDOUT, i); }
constexpr Reg oPos = MakeReg(FILE_RASTOUT, 0);
constexpr Reg oFog = MakeReg(FILE_RASTOUT, 1).x();
constexpr Reg a0 = MakeReg(FILE_ADDR, 0).x();
// c[a0.x + i]: c(a0x, i).
struct Address {};
constexpr Address a0x{};
constexpr Reg c(Address, int i) {
    Reg reg = c(i);
    reg.bRelative = true;
    return reg;
}

// One instruction: at most six tokens (def: opcode, register, four values).
struct Op {
    Token tokens[6] = {};
    int nCount = 0;

    constexpr Op Co() const {
        Op op = *this;
        op.tokens[0] |= 1u << 30;
        return op;
    }
};

enum : Token {
    OP_NOP = 0,
    OP_MOV,
    OP_ADD,
    OP_SUB,
    OP_MAD,
    OP_MUL,
    OP_RCP,
    OP_RSQ,
    OP_DP3,
    OP_DP4,
    OP_MIN,
    OP_MAX,
    OP_SLT,
    OP_SGE,
    OP_EXP,
    OP_LOG,
    OP_LIT,
    OP_DST,
    OP_LRP,
    OP_FRC,
    OP_M4X4,
    OP_M4X3,
    OP_M3X4,
    OP_M3X3,
    OP_M3X2,
    OP_DCL = 31,
    OP_TEXCOORD = 64,
    OP_TEXKILL,
    OP_TEX,
    OP_TEXBEM,
    OP_TEXBEML,
    OP_TEXREG2AR,
    OP_TEXREG2GB,
    OP_TEXM3X2PAD,
    OP_TEXM3X2TEX,
    OP_TEXM3X3PAD,
    OP_TEXM3X3TEX,
    OP_TEXM3X3SPEC = 76,
    OP_TEXM3X3VSPEC,
    OP_EXPP,
    OP_LOGP,
    OP_CND,
    OP_DEF
};

constexpr Op Instruction(Token opcode, const Reg& dest) { return Op{{opcode, dest.AsDest()}, 2}; }
constexpr Op Instruction(Token opcode, const Reg& dest, const Reg& a) {
    return Op{{opcode, dest.AsDest(), a.AsSource()}, 3};
}
constexpr Op Instruction(Token opcode, const Reg& dest, const Reg& a, const Reg& b) {
    return Op{{opcode, dest.AsDest(), a.AsSource(), b.AsSource()}, 4};
}
constexpr Op Instruction(Token opcode, const Reg& dest, const Reg& a, const Reg& b, const Reg& d) {
    return Op{{opcode, dest.AsDest(), a.AsSource(), b.AsSource(), d.AsSource()}, 5};
}

#define eSHADER_OP1(name, code) \
    constexpr Op name(const Reg& d, const Reg& a) { return Instruction(code, d, a); }
#define eSHADER_OP2(name, code) \
    constexpr Op name(const Reg& d, const Reg& a, const Reg& b) { return Instruction(code, d, a, b); }
#define eSHADER_OP3(name, code)                                                 \
    constexpr Op name(const Reg& d, const Reg& a, const Reg& b, const Reg& e) { \
        return Instruction(code, d, a, b, e);                                   \
    }
eSHADER_OP1(mov, OP_MOV) eSHADER_OP2(add, OP_ADD) eSHADER_OP2(sub, OP_SUB) eSHADER_OP3(mad, OP_MAD)
    eSHADER_OP2(mul, OP_MUL) eSHADER_OP1(rcp, OP_RCP) eSHADER_OP1(rsq, OP_RSQ) eSHADER_OP2(dp3, OP_DP3)
        eSHADER_OP2(dp4, OP_DP4) eSHADER_OP2(min, OP_MIN) eSHADER_OP2(max, OP_MAX) eSHADER_OP2(slt, OP_SLT)
            eSHADER_OP2(sge, OP_SGE) eSHADER_OP1(exp, OP_EXP) eSHADER_OP1(log, OP_LOG)
                eSHADER_OP1(lit, OP_LIT) eSHADER_OP2(dst, OP_DST) eSHADER_OP3(lrp, OP_LRP)
                    eSHADER_OP1(frc, OP_FRC) eSHADER_OP2(m4x4, OP_M4X4) eSHADER_OP2(m4x3, OP_M4X3)
                        eSHADER_OP2(m3x4, OP_M3X4) eSHADER_OP2(m3x3, OP_M3X3) eSHADER_OP2(m3x2, OP_M3X2)
                            eSHADER_OP1(expp, OP_EXPP) eSHADER_OP1(logp, OP_LOGP) eSHADER_OP3(cnd, OP_CND)
                                eSHADER_OP1(texbem, OP_TEXBEM) eSHADER_OP1(texbeml, OP_TEXBEML)
                                    eSHADER_OP1(texreg2ar, OP_TEXREG2AR) eSHADER_OP1(texreg2gb, OP_TEXREG2GB)
                                        eSHADER_OP1(texm3x2pad, OP_TEXM3X2PAD)
                                            eSHADER_OP1(texm3x2tex, OP_TEXM3X2TEX)
                                                eSHADER_OP1(texm3x3pad, OP_TEXM3X3PAD)
                                                    eSHADER_OP1(texm3x3tex, OP_TEXM3X3TEX)
                                                        eSHADER_OP2(texm3x3spec, OP_TEXM3X3SPEC)
                                                            eSHADER_OP1(texm3x3vspec, OP_TEXM3X3VSPEC)
#undef eSHADER_OP1
#undef eSHADER_OP2
#undef eSHADER_OP3

                                                                constexpr Op nop() {
    return Op{{OP_NOP}, 1};
}
constexpr Op tex(const Reg& d) { return Instruction(OP_TEX, d); }
constexpr Op texcoord(const Reg& d) { return Instruction(OP_TEXCOORD, d); }
constexpr Op texkill(const Reg& d) { return Instruction(OP_TEXKILL, d); }

// Declarations of vertex inputs by usage (0 position, 3 normal, 5 texture coordinate, 10 colour).
constexpr Op dcl(Token usage, Token usageIndex, const Reg& input) {
    return Op{{OP_DCL, 0x80000000u | usage | (usageIndex << 16), input.AsDest()}, 3};
}
constexpr Op dcl_position(const Reg& input, Token index = 0) { return dcl(0, index, input); }
constexpr Op dcl_normal(const Reg& input, Token index = 0) { return dcl(3, index, input); }
constexpr Op dcl_texcoord(const Reg& input, Token index = 0) { return dcl(5, index, input); }
constexpr Op dcl_color(const Reg& input, Token index = 0) { return dcl(10, index, input); }

// A constant defined in the stream.
constexpr Op def(const Reg& constant, float a, float b, float d, float e) {
    return Op{{OP_DEF, constant.AsDest(), std::bit_cast<Token>(a), std::bit_cast<Token>(b),
               std::bit_cast<Token>(d), std::bit_cast<Token>(e)},
              6};
}

// A finished stream: the version, the instructions, the end token.
template <size_t N>
struct Stream {
    Token tokens[N] = {};
    size_t nCount = 0;
    constexpr const Token* Data() const { return tokens; }
    constexpr size_t Size() const { return nCount; }
};

template <class... Ops>
constexpr Stream<2 + 6 * sizeof...(Ops)> Write(Token version, const Ops&... ops) {
    Stream<2 + 6 * sizeof...(Ops)> stream;
    stream.tokens[stream.nCount++] = version;
    for (const Op& op : {Op{}, ops...})
        for (int i = 0; i < op.nCount; ++i) stream.tokens[stream.nCount++] = op.tokens[i];
    stream.tokens[stream.nCount++] = END;
    return stream;
}

template <class... Ops>
constexpr auto VertexShader(const Ops&... ops) {
    return Write(VS_1_1, ops...);
}
template <class... Ops>
constexpr auto PixelShader(const Ops&... ops) {
    return Write(PS_1_1, ops...);
}

}  // namespace eShaderTokens
