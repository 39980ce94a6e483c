#pragma once
// Test helper for textures and materials: the video layer started in SetUp over the Direct3D 9 stand-in (the
// null backend unless asked for the GL one) at 64 x 48, the device's call log, and hand-laid texture-map
// records.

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

class cTextureVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        if (!UseGL()) PlatD3D9SetBackend("null");
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        cCore::SetCommandLine(CommandLine());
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
    virtual const char* CommandLine() const { return "/width 64 /height 48"; }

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
