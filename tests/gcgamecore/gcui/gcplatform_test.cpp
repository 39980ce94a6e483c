/*
 * Drives the console and user-status calls by their numeric codes and checks what each one leaves
 * behind: the message pump's answer, Direct3D reset counts, registry values, log lines or a
 * returned float. An op code goes in through gcConsoleOp, and its effect is read back through
 * cCore, eVideoPlatform or gcConsoleInfo. That state is static and shared by the whole process, so
 * each test sets up what it needs before reading an answer.
 */
#include <gtest/gtest.h>

#include "ccore/ccore.h"
#include "ccore/cregistrykey.h"
#include "eengine/einput/euser.h"
#include "eengine/erender/evideo_pc.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "support/testasserts.h"

namespace {

using ConsoleOps = GameLoopTest;

// Quit codes end the next pump; a restart request ends it too, and is what the game loop reads.
TEST_F(ConsoleOps, QuitAndRestartEndTheNextPump) {
    // Clear undoes the previous code's quit, and the first pump proves it did; otherwise the later
    // false could be left over from the turn before. Of these codes only 18 also raises the
    // restart request.
    for (int code : {0, 1, 22, 23, 18}) {
        SCOPED_TRACE(code);
        Clear();
        ASSERT_TRUE(cCore::PumpMessages());
        EXPECT_EQ(gcConsoleOp(code, 0.0f), 0.0f);
        EXPECT_FALSE(cCore::PumpMessages());
        EXPECT_EQ(cCore::IsRestartRequested(), code == 18);
    }
}

TEST_F(ConsoleOps, SizeAtTheCurrentSizeKeepsTheDeviceButAppliesTheLayoutAndSaves) {
    StartVideo(640, 480);
    // Both counts are taken after StartVideo, so what the start itself does is not mistaken for
    // the op's work.
    const UINT resets = DeviceCalls("Reset");
    const int layouts = gcViewport::GetLayoutCount();
    EXPECT_EQ(gcConsoleOp(11, 0.0f), 0.0f);
    EXPECT_EQ(DeviceCalls("Reset"), resets);
    EXPECT_EQ(gcViewport::GetLayoutCount(), layouts + 1);
    cRegistryKey key("Video");
    int width = 0, height = 0;
    float gamma = -1.0f;
    EXPECT_TRUE(key.ReadInt("Width", &width));
    EXPECT_TRUE(key.ReadInt("Height", &height));
    EXPECT_TRUE(key.ReadFloat("Gamma", &gamma));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Another size resets the device to it.
    EXPECT_EQ(gcConsoleOp(35, 0.0f), 0.0f);
    EXPECT_EQ(DeviceCalls("Reset"), resets + 1);
    int w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 272);
}

TEST_F(ConsoleOps, GammaFullScreenAndTheFixedAnswers) {
    StartVideo(640, 480, "/fullscreen");
    EXPECT_EQ(gcConsoleOp(14, 0.7f), 0.0f);
    EXPECT_FLOAT_EQ(eVideoPlatform::GetGamma(), 0.7f);
    ASSERT_TRUE(eVideoPlatform::IsFullscreen());
    // Full screen is already on, so asking for it again with code 59 must not cost a device reset.
    const UINT resets = DeviceCalls("Reset");
    EXPECT_EQ(gcConsoleOp(59, 1.0f), 0.0f);
    EXPECT_EQ(DeviceCalls("Reset"), resets);
    for (int code : {39, 40, 41, 51, 52, 53}) EXPECT_EQ(gcConsoleOp(code, 0.0f), 1.0f) << code;
    for (int code : {60, 99, -1, 3}) {
        EXPECT_EQ(gcConsoleOp(code, 1.0f), 0.0f) << code;
        EXPECT_TRUE(cCore::PumpMessages()) << code;
    }
    EXPECT_TRUE(eVideoPlatform::IsFullscreen());
}

TEST_F(ConsoleOps, DisplayModesAreStoredAndLogged) {
    cLogCapture log;
    const struct {
        int code;
        int mode;
    } cases[] = {{5, 2}, {6, 0}, {9, 1}, {8, 0}};
    // Mode m is reported by kind 3 - m: code 5 sets mode 2, so kind 1 answers yes. Codes 6 and 8
    // both give mode 0; code 9 moves to mode 1 between them, so 8 has a change to make.
    for (const auto& c : cases) {
        gcConsoleOp(c.code, 0.0f);
        EXPECT_EQ(eVideoPlatform::GetVideoMode(), c.mode) << c.code;
        EXPECT_EQ(gcConsoleInfo(3 - c.mode), 1.0f) << c.code;
    }
    EXPECT_EQ(log.Count("Video Mode set to [???]"), 4);
}

using ConsoleInfo = GameLoopTest;

TEST_F(ConsoleInfo, WidescreenIsTheSixteenByNineSizes) {
    StartVideo(640, 360);
    EXPECT_EQ(gcConsoleInfo(14), 1.0f);
    EXPECT_EQ(gcConsoleInfo(19), 1.0f);
    EXPECT_EQ(gcConsoleInfo(10), 0.0f);
    StopVideo();
    // 480x272 is close to sixteen by nine but misses it: 480 * 9 is 4320 and 272 * 16 is 4352,
    // while 640x360 gives 5760 both ways.
    StartVideo(480, 272);
    EXPECT_EQ(gcConsoleInfo(14), 0.0f);
    EXPECT_EQ(gcConsoleInfo(25), 1.0f);
}

TEST_F(ConsoleInfo, KindsAnswerTheirTable) {
    StartVideo(800, 600, "/demo /gamma 0.25");
    cCore::SetRestartRequested(true);
    cCore::SetRestarted(true);
    const struct {
        int kind;
        float answer;
    } cases[] = {{0, 1.0f},  {7, 0.0f},   {11, 1.0f}, {10, 0.0f}, {4, 1.0f},    {5, 1.0f},
                 {6, 1.0f},  {15, 0.25f}, {17, 1.0f}, {18, 1.0f}, {23, 800.0f}, {24, 600.0f},
                 {43, 1.0f}, {54, 0.0f},  {26, 0.0f}, {99, 0.0f}, {-3, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(gcConsoleInfo(c.kind), c.answer) << c.kind;
    // The command line is consulted at the time of the question: kinds 7 and 0 swap their answers
    // with no restart of the video.
    cCore::SetCommandLine("/europe");
    EXPECT_EQ(gcConsoleInfo(7), 1.0f);
    EXPECT_EQ(gcConsoleInfo(0), 0.0f);
}

TEST(UserStatus, KindSixIsTheCurrentUserAndOthersAskUserZeroWithoutAnExpression) {
    // User 2 is chosen so that the current user cannot be confused with the default of user zero.
    eUser::SetCurrentUser(2);
    EXPECT_EQ(gcUserStatus(6, nullptr), 2.0f);
    gcUIDialog owner;
    gcValueRef empty(&owner);
    EXPECT_EQ(gcUserStatus(6, &empty), 2.0f);
    EXPECT_EQ(gcUserStatus(0, &empty), gcGetUserStatus(0, 0));
    EXPECT_EQ(gcUserStatus(3, nullptr), 0.0f);
    EXPECT_EQ(gcUserStatus(99, nullptr), 0.0f);
    // A user outside 0..3 is reported by the local-user module and answered no.
    float answer = 1.0f;
    EXPECT_ASSERTS(answer = gcGetUserStatus(0, 7), "nUserId >= 0 && nUserId < EUSER_MAX_USERS");
    EXPECT_EQ(answer, 0.0f);
    // The current user is static, so it is put back for the tests that follow.
    eUser::SetCurrentUser(0);
}

}  // namespace
