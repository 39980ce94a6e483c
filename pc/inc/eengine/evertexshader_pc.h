#pragma once
// A built-in vertex shader node: its vertex format and program, bound before the geometry that
// uses it is drawn.
// TODO(vertex shaders): the registry of nodes, their declarations and device shaders; until they
// are built a node only keeps its format and serial, and binding only makes it current.

#include <cstdint>

#include "win32/wintypes.h"

class eCamera;

class eVertexShader {
public:
    // A node of the format (-1: no declaration) and its token stream.
    eVertexShader(int format, const DWORD* tokens);
    eVertexShader(const eVertexShader&) = delete;
    eVertexShader& operator=(const eVertexShader&) = delete;

    // Makes the node current unless it is already; each binding counts a shader switch.
    static void Set(eCamera* camera, eVertexShader* node);
    static eVertexShader* GetCurrent() { return s_pCurrent; }
    static void ForgetCurrent() { s_pCurrent = nullptr; }

    int GetFormat() const { return m_nFormat; }
    // Process-wide construction order; the draw bins break ties with it.
    uint32_t GetSerial() const { return m_nSerial; }

private:
    int m_nFormat;
    const DWORD* m_pTokens;
    uint32_t m_nSerial;

    static inline eVertexShader* s_pCurrent = nullptr;
};
