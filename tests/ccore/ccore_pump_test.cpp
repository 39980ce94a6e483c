/*
 * Checks the message pump: how posted messages reach window procedures, when pumping tells the
 * caller to stop, and which callbacks it runs. The callbacks and the counting window procedure
 * append to global lists, which the tests compare with the expected calls. Cases that leave
 * lasting state behind run in a child process, while the others undo their settings before they
 * end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "common/logcapture.h"
#include "win32/windows.h"

namespace {

// The quit, active and read-error states last for the whole process, so each case that sets one
// runs in a child process of its own.
template <typename F>
void InOwnProcess(F body) {
    // This style starts the test program anew for the child, so the body does not inherit state
    // left by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child are unknown to the parent, so the exit code carries them: 1
    // on any failure, which breaks the expected 0. Output is flushed by hand because _exit skips
    // that.
    EXPECT_EXIT(
        {
            body();
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

std::vector<UINT> s_counted;
LRESULT CALLBACK CountingProc(HWND, UINT message, WPARAM, LPARAM) {
    s_counted.push_back(message);
    return 0;
}

HWND MakeWindow(const char* className, WNDPROC proc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, "Kelgrin", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

struct Activation {
    bool active;
    uint32_t user;
};
std::vector<Activation> s_activations;
void OnActivate(bool active, uint32_t user) { s_activations.push_back({active, user}); }

std::vector<uint32_t> s_deviceChanges;
void OnDeviceChange(uint32_t user) { s_deviceChanges.push_back(user); }

std::vector<int> s_statuses;
void OnFileSystemError(int status) { s_statuses.push_back(status); }

TEST(CorePump, QuitInTheMiddleOfAFullQueueStopsAtOnceAndForGood) {
    InOwnProcess([] {
        HWND counter = MakeWindow("PumpCounter", CountingProc);
        // Cleared after the window is made, so messages received during its creation are not
        // counted.
        s_counted.clear();
        PostMessageA(counter, WM_USER + 1, 0, 0);
        PostMessageA(nullptr, WM_QUIT, 0, 0);
        PostMessageA(counter, WM_USER + 2, 0, 0);
        // The pump dispatches the first message, meets the quit and returns with the third still
        // queued. The second call returns false without taking it, which the PeekMessageA below
        // proves by finding it.
        EXPECT_FALSE(cCore::PumpMessages());
        EXPECT_EQ(s_counted, std::vector<UINT>{WM_USER + 1});
        EXPECT_FALSE(cCore::PumpMessages());  // without reading the queue
        EXPECT_EQ(s_counted.size(), 1u);
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_USER + 2);
    });
}

TEST(CorePump, CloseBecomesAQuitAndLeavesTheWindow) {
    InOwnProcess([] {
        HWND window = MakeWindow("PumpMain", cCore::WndProc);
        EXPECT_TRUE(cCore::PumpMessages());
        // The procedure answers the close itself and asks for a quit, so the window is not
        // destroyed; the next pump reports the quit.
        EXPECT_EQ(cCore::WndProc(window, WM_CLOSE, 0, 0), 1);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_FALSE(cCore::PumpMessages());
        EXPECT_TRUE(IsWindow(window));
    });
    InOwnProcess([] {
        HWND window = MakeWindow("PumpMain", cCore::WndProc);
        PostMessageA(window, WM_CLOSE, 0, 0);  // through the queue: the quit follows it
        EXPECT_FALSE(cCore::PumpMessages());
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(cCore::WndProc(window, WM_DESTROY, 0, 0), 0);
    });
    InOwnProcess([] {
        // A quit requested directly works without a message: the pump returns false before it
        // reads the queue.
        cCore::RequestQuit();
        PostMessageA(nullptr, WM_USER, 0, 0);
        EXPECT_FALSE(cCore::PumpMessages());
        MSG msg;
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // untouched
    });
}

TEST(CorePump, ActivationCallbackHearsOnlyChanges) {
    InOwnProcess([] {
        HWND window = MakeWindow("PumpActivate", cCore::WndProc);
        cCore::SetActivateCallback(OnActivate, 77);
        // Starting from active, the changes are 0 (off), 1 (on), 2 (off) and 1 (on), which makes
        // four calls. The 2 counts as inactive, so only a state of 1 means active.
        for (WPARAM state : {1, 0, 0, 1, 1, 2, 1}) PostMessageA(window, WM_ACTIVATEAPP, state, 0);
        EXPECT_TRUE(cCore::PumpMessages());
        ASSERT_EQ(s_activations.size(), 4u);  // starts active: the first 1 and the repeats are quiet
        const bool expected[] = {false, true, false, true};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(s_activations[i].active, expected[i]) << i;
            EXPECT_EQ(s_activations[i].user, 77u);
        }
        cCore::SetActivateCallback(nullptr, 0);
        // The program was active, so this is a real change, yet with the callback removed nothing
        // is recorded.
        EXPECT_EQ(cCore::WndProc(window, WM_ACTIVATEAPP, 0, 0), 0);
        EXPECT_EQ(s_activations.size(), 4u);
    });
}

// The callback receives the user value given at registration and not the message's own 7, so the
// list reads 9, then 0. The callback is removed at the end because this test runs in the shared
// process.
TEST(CorePump, DeviceChangeCallsItsCallbackWithTheUserValue) {
    HWND window = MakeWindow("PumpDevice", cCore::WndProc);
    s_deviceChanges.clear();
    EXPECT_EQ(cCore::WndProc(window, WM_DEVICECHANGE, 7, 0), 0);  // none set: nothing
    cCore::SetDeviceChangeCallback(OnDeviceChange, 9);
    PostMessageA(window, WM_DEVICECHANGE, 7, 0);
    EXPECT_TRUE(cCore::PumpMessages());
    cCore::SetDeviceChangeCallback(OnDeviceChange, 0);
    cCore::WndProc(window, WM_DEVICECHANGE, 0, 0);
    cCore::SetDeviceChangeCallback(nullptr, 0);
    EXPECT_EQ(s_deviceChanges, (std::vector<uint32_t>{9, 0}));
    EXPECT_EQ(cCore::WndProc(window, WM_USER, 0, 0), 0);  // default procedure
    DestroyWindow(window);
}

// Unlike a quit, a restart request lets the queue drain: all three messages are dispatched before
// the pump returns false. It keeps returning false until the flag is cleared, after which pumping
// works again, so no child process is needed.
TEST(CorePump, RestartRequestDispatchesEverythingThenStops) {
    HWND counter = MakeWindow("PumpRestart", CountingProc);
    s_counted.clear();
    cCore::SetRestartRequested(true);
    for (UINT i = 0; i < 3; ++i) PostMessageA(counter, WM_USER + i, 0, 0);
    EXPECT_FALSE(cCore::PumpMessages());
    EXPECT_EQ(s_counted.size(), 3u);
    EXPECT_FALSE(cCore::PumpMessages());
    cCore::SetRestartRequested(false);
    EXPECT_TRUE(cCore::PumpMessages());
    cCore::SetRestarted(true);
    EXPECT_TRUE(cCore::WasRestarted());
    cCore::SetRestarted(false);
    EXPECT_FALSE(cCore::WasRestarted());
    DestroyWindow(counter);
}

TEST(CorePump, ReadErrorReachesTheCallbackOnEveryPump) {
    InOwnProcess([] {
        cCore::SetFileSystemErrorCallback(OnFileSystemError);
        EXPECT_TRUE(cCore::PumpMessages());
        EXPECT_TRUE(s_statuses.empty());  // ready: not called
        EXPECT_FALSE(cCore::GetFileError());
        cFileSystem::SetReadError();
        EXPECT_TRUE(cCore::GetFileError());
        EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READ_ERROR);
        // A read error does not stop the pump. It calls the callback once per pump while the error
        // lasts, so two pumps record the status twice.
        EXPECT_TRUE(cCore::PumpMessages());
        EXPECT_TRUE(cCore::PumpMessages());
        EXPECT_EQ(s_statuses, (std::vector<int>{4, 4}));
        cCore::SetFileSystemErrorCallback(nullptr);
        EXPECT_TRUE(cCore::PumpMessages());
        EXPECT_EQ(s_statuses.size(), 2u);
    });
}

TEST(CorePump, PumpingOffThePrimaryThreadAsserts) {
    cLogCapture log;
    // Joining at once ensures that the assertion has been logged before it is looked for.
    std::thread([] { cCore::PumpMessages(); }).join();
    EXPECT_TRUE(log.Asserted("cThread::InPrimary( )"));
    log.Clear();
    // The same call from the test's own thread must assert nothing, which shows that the thread
    // was the cause.
    cCore::PumpMessages();
    EXPECT_TRUE(log.Assertions().empty());
}

}  // namespace
