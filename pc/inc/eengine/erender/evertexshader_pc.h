#pragma once
// The built-in vertex shaders: one node per program, in a singly linked registry that start-up
// fills (each new node at the front). A node keeps its vs_1_1 tokens and its vertex format, whose
// declaration it binds on both paths; the shader object exists only on the shader path. The
// device objects live between device creation and shutdown and are made again after a reset.

#include <cstdint>

#include "win32/wintypes.h"

struct D3DVERTEXELEMENT9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
class eCamera;

class eVertexShader {
public:
    // Format 0: position, colour, texture coordinate (24 bytes); 1 and 2: the packed model
    // vertex, with and without a colour stream; 3: the heightmap position with a colour stream.
    static constexpr int NUM_FORMATS = 4;

    // A node of the format (-1: no declaration) and its token stream, pushed at the registry's front.
    eVertexShader(int format, const DWORD* tokens);
    eVertexShader(const eVertexShader&) = delete;
    eVertexShader& operator=(const eVertexShader&) = delete;

    // Binds the node's declaration (and shader, on the shader path) unless it is current already;
    // each binding counts a shader switch. The camera is not used.
    static void Set(eCamera* camera, eVertexShader* node);
    // The node bound last in this frame, null when none.
    static eVertexShader* GetCurrent() { return s_pCurrent; }
    static void ForgetCurrent() { s_pCurrent = nullptr; }

    static eVertexShader* GetFirst() { return s_pFirst; }
    eVertexShader* GetNext() const { return m_pNext; }
    int GetFormat() const { return m_nFormat; }
    // Process-wide construction order; the draw bins break ties with it.
    uint32_t GetSerial() const { return m_nSerial; }
    const DWORD* GetTokens() const { return m_pTokens; }
    // The format's element list for the path, ending in its end marker; null for no format.
    static const D3DVERTEXELEMENT9* GetDeclaration(int format, bool shaderPath);

    IDirect3DVertexShader9* pShader = nullptr;
    IDirect3DVertexDeclaration9* pDecl = nullptr;

private:
    friend class eVertexShaderVideoRegisterInit;

    int m_nFormat;
    const DWORD* m_pTokens;
    const D3DVERTEXELEMENT9* m_pShaderDecl;
    const D3DVERTEXELEMENT9* m_pFixedDecl;
    eVertexShader* m_pNext;
    uint32_t m_nSerial;

    static inline eVertexShader* s_pFirst = nullptr;
    static inline eVertexShader* s_pCurrent = nullptr;
};

// The start-up routine that builds the vertex shaders' device-resource registration.
void eVertexShaderVideoRegister();
