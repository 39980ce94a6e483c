#pragma once
// Test helpers shared by the Direct3D 9 suites: shader tokens written by hand, and the back
// buffer read back.

#include <gtest/gtest.h>

#include <vector>

#include "d3d9/d3d9plat.h"

// Register files as the tokens number them.
enum { TEMP = 0, INPUT = 1, CONST = 2, ADDR = 3, TEX = 3, RASTOUT = 4, ATTROUT = 5, TEXCRDOUT = 6 };
const DWORD VS = 0xFFFE0101, PS = 0xFFFF0101, END = 0x0000FFFF;

inline DWORD Reg(DWORD type, DWORD index) {
    return 0x80000000u | ((type & 7) << 28) | ((type & 0x18) << 8) | index;
}
inline DWORD Dst(DWORD type, DWORD index, DWORD mask = 0xF, DWORD sat = 0, DWORD shift = 0) {
    return Reg(type, index) | (mask << 16) | (sat << 20) | (shift << 24);
}
inline DWORD Src(DWORD type, DWORD index, DWORD swizzle = 0xE4, DWORD modifier = 0) {
    return Reg(type, index) | (swizzle << 16) | (modifier << 24);
}
inline DWORD Relative(DWORD token) { return token | (1u << 13); }
inline DWORD Usage(DWORD usage, DWORD index = 0) { return 0x80000000u | usage | (index << 16); }

// The 64 x 48 back buffer as A8R8G8B8 values, row by row.
inline std::vector<DWORD> D3D9ReadBackBuffer(IDirect3DDevice9* device) {
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    std::vector<DWORD> pixels(64 * 48);
    EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), 64 * 4));
    back->Release();
    return pixels;
}
