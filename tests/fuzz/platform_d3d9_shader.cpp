// Fuzz target: token streams for the shader parser and element lists for vertex declarations, read
// within the input's own bytes. What the checks accept goes through the device too: it must be
// created, give back the same tokens and disassemble, and its GLSL translation must come out whole
// or refuse with a reason.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../platform/src/d3d9/d3d9declaration.h"
#include "../../platform/src/d3d9/d3d9shader.h"
#include "../../platform/src/d3d9/gl/d3d9glshadergen.h"
#include "d3d9/d3d9plat.h"
#include "win32/windebug.h"

namespace {

// Aborts instead of using assert, so a broken invariant ends the run as a crash even in builds
// that define NDEBUG.
void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const char*) {}

IDirect3DDevice9* Device() {
    // Created for the first accepted input and shared by later ones; its reference is held until
    // the process ends, so what is created on it has to be released by its creator.
    static IDirect3DDevice9* s_pDevice = [] {
        PlatSetDebugOutputSink(Quiet);
        PlatD3D9SetBackend("null");
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 16;
        p.BackBufferHeight = 16;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        IDirect3DDevice9* device = nullptr;
        Check(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                &device) == D3D_OK);
        // A D3D9 device keeps its own reference to the object that created it, so this one can go.
        d3d->Release();
        return device;
    }();
    return s_pDevice;
}

void Tokens(const uint8_t* data, size_t size) {
    std::vector<DWORD> tokens(size / 4);
    // Copied rather than cast, because the bytes after the selector byte need not be aligned for a
    // DWORD; up to three trailing bytes are dropped, so 11 bytes give 2 tokens.
    if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
    PlatD3D9Program program;
    std::string reason;
    if (!PlatD3D9ParseShader(tokens.data(), tokens.size(), D3D9SHADER_ANY, &program, &reason)) {
        Check(!reason.empty());
        return;
    }
    std::string text;
    // From here on the calls take the stream without a length, so they rely on the parser having
    // found its end inside the input.
    Check(PlatD3D9Disassemble(tokens.data(), &text) && !text.empty());
    std::string glsl;
    PlatD3D9GLStageInput input{};
    // Even stages get 0 and odd stages 1, so both settings occur in one translation.
    for (int i = 0; i < PLAT_D3D9_GL_STAGES; ++i)
        input.bTexture[i] = input.projected[i] = static_cast<uint8_t>(i & 1);
    bool translated =
        program.bPixel ? PlatD3D9GLTranslatePixel(program, input, PlatD3D9GLPixelOutput{5, 1}, &glsl, &reason)
                       : PlatD3D9GLTranslateVertex(program, &glsl, &reason);
    Check(translated ? glsl.find("void main()") != std::string::npos : !reason.empty());
    UINT bytes = 0;
    std::vector<DWORD> back(program.tokens.size());
    if (program.bPixel) {
        IDirect3DPixelShader9* shader = nullptr;
        Check(Device()->CreatePixelShader(tokens.data(), &shader) == D3D_OK);
        bytes = static_cast<UINT>(back.size() * 4);
        Check(shader->GetFunction(back.data(), &bytes) == D3D_OK);
        shader->Release();
    } else {
        IDirect3DVertexShader9* shader = nullptr;
        Check(Device()->CreateVertexShader(tokens.data(), &shader) == D3D_OK);
        bytes = static_cast<UINT>(back.size() * 4);
        Check(shader->GetFunction(back.data(), &bytes) == D3D_OK);
        shader->Release();
    }
    // The input may go on past the program's end, so the comparison covers just the tokens the
    // parser kept; back must not be longer than tokens.
    Check(back == std::vector<DWORD>(tokens.begin(), tokens.begin() + back.size()));
}

void Elements(const uint8_t* data, size_t size) {
    std::vector<D3DVERTEXELEMENT9> elements(size / sizeof(D3DVERTEXELEMENT9));
    if (!elements.empty()) std::memcpy(elements.data(), data, elements.size() * sizeof(D3DVERTEXELEMENT9));
    std::vector<D3DVERTEXELEMENT9> list;
    std::string reason;
    if (!PlatD3D9CheckDeclaration(elements.data(), elements.size(), 16, &list, &reason)) return;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    Check(Device()->CreateVertexDeclaration(elements.data(), &declaration) == D3D_OK);
    UINT count = 0;
    // The device counts the end marker, which the checked list leaves out: 3 elements give a count
    // of 4.
    Check(declaration->GetDeclaration(nullptr, &count) == D3D_OK && count == list.size() + 1);
    declaration->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        Elements(data + 1, size - 1);
    else
        Tokens(data + 1, size - 1);
    return 0;
}
