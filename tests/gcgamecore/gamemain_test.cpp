#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "ccore/ccore.h"
#include "common/logcapture.h"
#include "gcgamecore/gamemain.h"
#include "win32/windows.h"

namespace {

std::vector<UINT> s_messages;
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    s_messages.push_back(message);
    return cCore::WndProc(window, message, wParam, lParam);
}

TEST(GameMain, StartsTheCoreThenShutsDownAndDestroysTheMainWindowLast) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = "Kelgrin";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window =
        CreateWindowExA(0, "Kelgrin", "Kelgrin", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    cCore::SetWindow(window);

    cLogCapture log;
    char commandLine[] = "/Map MyMap /demo";
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
    EXPECT_TRUE(GameMain(GetModuleHandleA(nullptr), commandLine, icon));
    EXPECT_TRUE(log.Contains("Command line: /Map MyMap /demo", LOG_INFO));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(s_messages, std::vector<UINT>{WM_DESTROY});
    ASSERT_EQ(chdir(previous), 0);
}

TEST(GameMain, RunsWithoutAMainWindow) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    cLogCapture log;
    cCore::SetWindow(nullptr);
    char commandLine[] = "";
    EXPECT_TRUE(GameMain(GetModuleHandleA(nullptr), commandLine, nullptr));
    EXPECT_TRUE(log.Assertions().empty());
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
