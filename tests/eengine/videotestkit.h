#pragma once
// Test helper: the video layer started on the Direct3D 9 stand-in's null backend at 64 x 48, with
// the device lock held for the test's whole body (as a scene holds it), and shut down afterwards
// with nothing left alive.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "eengine/evideo_pc.h"
#include "win32/windows.h"

class cVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        PlatD3D9SetBackend("null");
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
    }
    void TearDown() override {
        Stop();
        cCore::SetCommandLine(nullptr);
        unsetenv("KG_REGISTRY_FILE");
        PlatD3D9ResetHooks();
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
    }
    // Starts the video layer with the options ("/ffp" for the fixed-function path) and takes the lock.
    void Start(const std::string& options = "") {
        m_line = "/width 64 /height 48 " + options;
        cCore::SetCommandLine(m_line.c_str());
        ASSERT_TRUE(m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA));
        eVideoPlatform::Lock(true);
        PlatD3D9ClearCallLog(Device());
    }
    void Stop() {
        if (!m_bStarted) return;
        m_bStarted = false;
        eVideoPlatform::Lock(false);
        eVideoPlatform::Shutdown();
        DestroyWindow(eVideoPlatform::GetWindow());
        std::string caption =
            std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
        EXPECT_TRUE(UnregisterClassA(caption.c_str(), nullptr));
        cCore::SetWindow(nullptr);
    }
    IDirect3DDevice9* Device() { return eVideoPlatform::GetDevice(); }
    UINT Calls(const char* method) { return PlatD3D9CountCalls(Device(), method); }
    void ClearCalls() { PlatD3D9ClearCallLog(Device()); }

    cScratchDir m_dir;
    std::string m_line;
    bool m_bStarted = false;
};
