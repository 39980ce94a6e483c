#pragma once
// Game-loop tests: the video layer on the null backend at a chosen size, the registry in a scratch
// folder, the performance counter held (each read moving it on by a chosen step) and the present
// unpaced; quit, restart, the open dialogs, the players and the clocks are cleared before and after.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcui/gcui.h"
#include "win32/windows.h"
#include "win32/wintime.h"

class GameLoopTest : public ::testing::Test {
public:
    static constexpr long long COUNTS_PER_SECOND = 1000000000;
    // Every read of the held counter moves it on by the seconds.
    static void Step(double seconds) {
        PlatSetPerformanceCounterAutoStep(static_cast<long long>(seconds * COUNTS_PER_SECOND + 0.5));
    }

protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        PlatD3D9SetBackend("null");
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        Clear();
        PlatFreezePerformanceCounter(TRUE);
        // The present reads its own clock (a long way on at every read: it never waits), so that only
        // the loop's reads step the counter.
        eVideoPlatform::SetClock([]() -> uint64_t {
            static uint64_t s_nNow = 0;
            return s_nNow += 1000000000000ull;
        });
        eVideoPlatform::SetMinPresentInterval(0.0);
    }
    void TearDown() override {
        StopVideo();
        PlatSetPerformanceCounterAutoStep(0);
        PlatFreezePerformanceCounter(FALSE);
        eVideoPlatform::SetClock(nullptr);
        eVideoPlatform::SetMinPresentInterval(1.0 / 29.97);
        Clear();
        cCore::SetCommandLine(nullptr);
        unsetenv("KG_REGISTRY_FILE");
        PlatD3D9ResetHooks();
    }
    static void Clear() {
        cCore::ResetQuit();
        cCore::SetRestartRequested(false);
        cCore::SetRestarted(false);
        gcUI::GetGlobal().CloseAllDialogs();
        gcUI::GetGlobal().DestroyPendingDialogs();
        // The player table lives for the process, and a play time outlives a map by design: a
        // test that ran a map must not hand its players' times or controllers to the next.
        gcPlayer::UnbindAll();
        gcPlayer::ResetAll();
        for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) gcPlayer::Get(i)->SetPlayTime(cTime(0));
        // A run reads its start regions from the command line into the map loader, for the process.
        gcMap::SetCommandLineRegions(nullptr, -1, -1);
    }
    // The layer at the size with the further options; the lock stays free.
    void StartVideo(int width = 640, int height = 480, const std::string& options = "") {
        m_line = "/width " + std::to_string(width) + " /height " + std::to_string(height) + " " + options;
        cCore::SetCommandLine(m_line.c_str());
        ASSERT_TRUE(m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA));
    }
    void StopVideo() {
        if (!m_bStarted) return;
        m_bStarted = false;
        eVideoPlatform::Shutdown();
        DestroyWindow(eVideoPlatform::GetWindow());
        std::string caption =
            std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
        UnregisterClassA(caption.c_str(), nullptr);
        cCore::SetWindow(nullptr);
        eVideoPlatform::ResetState();
    }
    UINT DeviceCalls(const char* method) {
        eVideoPlatform::Lock(true);
        UINT n = PlatD3D9CountCalls(eVideoPlatform::GetDevice(), method);
        eVideoPlatform::Lock(false);
        return n;
    }

    cScratchDir m_dir;
    std::string m_line;
    bool m_bStarted = false;
};
