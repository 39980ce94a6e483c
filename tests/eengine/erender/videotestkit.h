#pragma once
// Test helpers: the video layer over the Direct3D 9 stand-in at 64 x 48, either started by the test
// with the device lock held for its whole body (as a scene holds it) or started in SetUp with the
// lock free, each shut down afterwards with nothing left alive; the device's call log; and
// hand-laid texture-map records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo_pc.h"
#include "texturemaprecordkit.h"
#include "win32/windows.h"

// The null backend; the test starts the layer with Start, which takes the lock.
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
    // Start with the call log's text lines on, and the test whether it holds a whole line.
    void StartLogged(const std::string& options = "") {
        Start(options);
        PlatD3D9SetCallLog(Device(), TRUE);
        ClearCalls();
    }
    bool LogHas(const std::string& line) {
        return PlatD3D9GetCallLog(Device()).find(line + "\n") != std::string::npos;
    }
    IDirect3DDevice9* Device() { return eVideoPlatform::GetDevice(); }
    UINT Calls(const char* method) { return PlatD3D9CountCalls(Device(), method); }
    void ClearCalls() { PlatD3D9ClearCallLog(Device()); }

    cScratchDir m_dir;
    std::string m_line;
    bool m_bStarted = false;
};

// The video layer started in SetUp (the GL backend when UseGL says so), the lock left free.
class cStartedVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        if (!UseGL()) PlatD3D9SetBackend("null");
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        cCore::SetCommandLine("/width 64 /height 48");
        ASSERT_TRUE(m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA));
    }
    void TearDown() override {
        if (m_bStarted) {
            eVideoPlatform::Shutdown();
            DestroyWindow(eVideoPlatform::GetWindow());
            eVideoPlatform::ResetState();
            const std::string caption =
                std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
            UnregisterClassA(caption.c_str(), nullptr);
            cCore::SetWindow(nullptr);
        }
        cCore::SetCommandLine(nullptr);
        unsetenv("KG_REGISTRY_FILE");
        PlatD3D9ResetHooks();
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
    }
    virtual bool UseGL() const { return false; }

    // The device, for calls made while the test holds the lock (or for the hooks).
    IDirect3DDevice9* Device() {
        eVideoPlatform::Lock(true);
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        eVideoPlatform::Lock(false);
        return device;
    }
    // The call log's text from now on.
    void StartCallLog() {
        PlatD3D9ClearCallLog(Device());
        PlatD3D9SetCallLog(Device(), TRUE);
    }
    std::string CallLog() { return PlatD3D9GetCallLog(Device()); }
    UINT Calls(const char* method) { return PlatD3D9CountCalls(Device(), method); }

    std::string Path(const char* name) const { return m_dir / name; }

    cScratchDir m_dir;
    bool m_bStarted = false;
};
