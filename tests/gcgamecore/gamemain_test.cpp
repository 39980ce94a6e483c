/*
 * Runs the game's entry point for two frames and checks that it logs its command line, raises no
 * assertion and leaves a window handle whose window is already destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "ccore/ccore.h"
#include "common/logcapture.h"
#include "gcgamecore/gamemain.h"
#include "win32/windows.h"

namespace {

// The video layer makes the main window; the placeholder frame loop ends after the "frames" count.
TEST(GameMain, StartsCoreAndVideoThenShutsDownAndDestroysTheMainWindowLast) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    cLogCapture log;
    char commandLine[] = "/Map MyMap /demo /frames 2";
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
    EXPECT_TRUE(GameMain(GetModuleHandleA(nullptr), commandLine, icon));
    EXPECT_TRUE(log.Contains("Command line: /Map MyMap /demo /frames 2", LOG_INFO));
    HWND window = cCore::GetWindow();
    EXPECT_NE(window, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(log.Assertions().empty());
    // Clears the stale handle, which the core still holds, for tests that run later.
    cCore::SetWindow(nullptr);
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
