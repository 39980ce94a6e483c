#pragma once
// The built-in pixel shaders: one node per ps_1_1 program, in a singly linked registry that start-up
// fills (each new node at the front). Their device objects exist only when the device uses pixel
// shaders, between device creation and shutdown, and are made again after a reset.

#include "win32/wintypes.h"

struct IDirect3DPixelShader9;

class ePixelShader {
public:
    // A node of the token stream, pushed at the registry's front.
    explicit ePixelShader(const DWORD* tokens);
    ePixelShader(const ePixelShader&) = delete;
    ePixelShader& operator=(const ePixelShader&) = delete;

    // Binds the node unless it is current already; nothing without pixel shaders.
    static void Set(ePixelShader* node);
    static ePixelShader* GetCurrent() { return s_pCurrent; }
    static void ForgetCurrent() { s_pCurrent = nullptr; }

    static ePixelShader* GetFirst() { return s_pFirst; }
    ePixelShader* GetNext() const { return m_pNext; }
    const DWORD* GetTokens() const { return m_pTokens; }

    IDirect3DPixelShader9* pShader = nullptr;

private:
    const DWORD* m_pTokens;
    ePixelShader* m_pNext;

    static inline ePixelShader* s_pFirst = nullptr;
    static inline ePixelShader* s_pCurrent = nullptr;
};

// The start-up routine that builds the pixel shaders' device-resource registration.
void ePixelShaderVideoRegister();
