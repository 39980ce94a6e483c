/*
 * Gives each Direct3D test a fresh device and captures the debug output. SetUp empties the shared
 * log and installs the sink before it creates anything, so messages from creation are collected
 * too, and Logged searches that text. TearDown releases the device and the Direct3D object, checks
 * the reference counts and the live object count, and puts the previous sink back.
 */
#pragma once
// Test helper: a Direct3D object and a 64 x 48 windowed device with a D24S8 depth surface, the
// stand-in's log lines collected, and nothing left alive afterwards.

#include <gtest/gtest.h>

#include <string>

#include "d3d9/d3d9plat.h"
#include "win32/windebug.h"

inline std::string& D3D9TestLog() {
    static std::string s_log;
    return s_log;
}
inline void D3D9TestSink(const char* text) { D3D9TestLog() += text; }

inline D3DPRESENT_PARAMETERS D3D9TestParameters(UINT width = 64, UINT height = 48, BOOL autoDepth = TRUE) {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = autoDepth;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

class D3D9Test : public ::testing::Test {
protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        D3D9TestLog().clear();
        m_previousSink = PlatSetDebugOutputSink(D3D9TestSink);
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS p = D3D9TestParameters();
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &m_pDevice), D3D_OK);
    }
    // Runs even when an ASSERT in SetUp failed, so either pointer may still be null.
    void TearDown() override {
        if (m_pDevice) {
            EXPECT_EQ(m_pDevice->Release(), 0u);
        }
        if (m_pD3D) {
            EXPECT_EQ(m_pD3D->Release(), 0u);
        }
        // Counted after both releases, so an object that a test forgot to release shows up here.
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
        PlatSetDebugOutputSink(m_previousSink);
        PlatD3D9ResetHooks();
    }
    bool Logged(const std::string& text) const { return D3D9TestLog().find(text) != std::string::npos; }

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    PlatDebugSink m_previousSink = nullptr;
};
