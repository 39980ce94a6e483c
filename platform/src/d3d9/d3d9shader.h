#pragma once
// vs_1_1 and ps_1_1 token streams: the parser and checker that decodes them for the backends, the
// disassembler, and the shader objects.

#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9object.h"

// Register files, as the tokens number them (3 is the address register in a vertex shader and the
// texture registers in a pixel shader).
enum ePlatD3D9Register : DWORD {
    D3D9REG_TEMP = 0,
    D3D9REG_INPUT = 1,
    D3D9REG_CONST = 2,
    D3D9REG_ADDR = 3,
    D3D9REG_TEXTURE = 3,
    D3D9REG_RASTOUT = 4,
    D3D9REG_ATTROUT = 5,
    D3D9REG_TEXCRDOUT = 6,
};

struct PlatD3D9Operand {
    DWORD nType = 0;
    DWORD nIndex = 0;
    DWORD nMask = 0xF;       // destination write mask
    DWORD nSwizzle = 0xE4;   // source swizzle, two bits per component (identity xyzw)
    DWORD nModifier = 0;     // source modifier, or the destination's result modifier (1 = _sat)
    DWORD nShift = 0;        // destination scale: 1 _x2, 2 _x4, 15 _d2
    bool bRelative = false;  // c[a0.x + index]
};

struct PlatD3D9Instruction {
    DWORD nOpcode = 0;
    bool bCoissue = false;
    bool bHasDest = false;
    PlatD3D9Operand dest;
    UINT nSources = 0;
    PlatD3D9Operand sources[3];
    float def[4] = {};  // def's constant
    DWORD nUsage = 0;   // dcl's usage and index
    DWORD nUsageIndex = 0;
};

struct PlatD3D9Program {
    bool bPixel = false;
    DWORD nVersion = 0;
    std::vector<PlatD3D9Instruction> instructions;
    // Tokens from the version token to the end token, both included.
    std::vector<DWORD> tokens;
};

// The longest stream read: a stream has no length of its own.
#define PLAT_D3D9_MAX_SHADER_TOKENS 65536u

enum ePlatD3D9ShaderKind { D3D9SHADER_VERTEX, D3D9SHADER_PIXEL, D3D9SHADER_ANY };

// Decodes and checks a stream of at most maxTokens tokens (and never more than
// PLAT_D3D9_MAX_SHADER_TOKENS); false with the reason for anything the version does not allow.
bool PlatD3D9ParseShader(const DWORD* tokens, size_t maxTokens, ePlatD3D9ShaderKind kind,
                         PlatD3D9Program* out, std::string* reason);
// One line for the version, then one per instruction.
std::string PlatD3D9DisassembleProgram(const PlatD3D9Program& program);

class PlatD3D9Shader : public PlatD3D9Object {
public:
    PlatD3D9Shader(std::string creator, PlatD3D9Program program)
        : PlatD3D9Object(std::move(creator)), m_program(std::move(program)) {}
    const PlatD3D9Program& Program() const { return m_program; }
    HRESULT Function(void* data, UINT* size) const;

private:
    PlatD3D9Program m_program;
};

template <class I>
class PlatD3D9ShaderOf final : public I, public PlatD3D9Shader {
public:
    using PlatD3D9Shader::PlatD3D9Shader;
    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }
    HRESULT GetFunction(void* data, UINT* size) override { return Function(data, size); }
};
using PlatD3D9VertexShader = PlatD3D9ShaderOf<IDirect3DVertexShader9>;
using PlatD3D9PixelShader = PlatD3D9ShaderOf<IDirect3DPixelShader9>;
