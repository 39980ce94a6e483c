/*
 * Checks the Win32 calls for locking, last errors, debug output, message boxes, process exit,
 * cursor counting and thread ids. Tests that look at diagnostics share s_sink: they clear it,
 * install Sink, make the calls and put the previous sink back before comparing the text. Where a
 * second thread takes part, it is joined before its result is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "win32/windows.h"

namespace {

std::string s_sink;
void Sink(const char* text) { s_sink += text; }

TEST(Win32CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    int counter = 0;
    std::thread other([&] {
        EnterCriticalSection(&cs);
        counter = 2;
        LeaveCriticalSection(&cs);
    });
    // Written under the lock, so the other thread's 2 can only come later. Two enters need two
    // leaves: after the first leave the value must still be 1, and only the second lets the other
    // thread in.
    counter = 1;
    LeaveCriticalSection(&cs);
    EXPECT_EQ(counter, 1);  // still held once
    LeaveCriticalSection(&cs);
    other.join();
    EXPECT_EQ(counter, 2);
    DeleteCriticalSection(&cs);
}

// Entering a deleted section is said, not silently ignored: an object destroyed at exit is found.
TEST(Win32CriticalSection, UseAfterDeleteIsReported) {
#if defined(KG_TSAN)
    GTEST_SKIP() << "the thread sanitizer reports the misuse itself";
#endif
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    DeleteCriticalSection(&cs);
    s_sink.clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(Sink);
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    PlatSetDebugOutputSink(previous);
    EXPECT_EQ(s_sink,
              "[platform] EnterCriticalSection: the section is deleted or not initialised\n"
              "[platform] LeaveCriticalSection: the section is deleted, not initialised or not held by this "
              "thread\n");
}

TEST(Win32LastError, IsPerThread) {
    SetLastError(5);
    // Starts at a value that neither thread sets, so a 0 shows that the new thread really ran and
    // did not inherit the 5.
    DWORD seen = 99;
    std::thread([&] { seen = GetLastError(); }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}

TEST(Win32Debug, SinkReceivesOutputAndNoBreakWithoutDebugger) {
    s_sink.clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(Sink);
    OutputDebugStringA("hello ");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("world");
    PlatSetDebugOutputSink(previous);
    EXPECT_EQ(s_sink, "hello world");
    EXPECT_FALSE(IsDebuggerPresent());
    DebugBreak();  // must return
}

TEST(Win32User, UnsupportedStyleFailsLoudlyAndCursorCounts) {
    s_sink.clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(Sink);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", 0x4u /* yes/no */), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(TerminateProcess(reinterpret_cast<HANDLE>(42), 3));
    PlatSetDebugOutputSink(previous);
    EXPECT_NE(s_sink.find("MessageBoxA"), std::string::npos);
    EXPECT_NE(s_sink.find("TerminateProcess"), std::string::npos);

    // ShowCursor returns the count after the change, so adding 1 to the result of a hide gives the
    // count before it. From 0: the hide returns -1, base is 0, the two shows return 0 and 1, and
    // the last hide restores 0.
    int base = ShowCursor(FALSE) + 1;
    EXPECT_EQ(ShowCursor(TRUE), base);
    EXPECT_EQ(ShowCursor(TRUE), base + 1);
    ShowCursor(FALSE);
}

TEST(Win32UserDeathTest, MessageBoxWritesCaptionAndText) {
    // The block runs in a child process, so TerminateProcess ends only that child; its exit code
    // and error output are then matched.
    EXPECT_EXIT(
        {
            EXPECT_EQ(MessageBoxA(nullptr, "text", "Caption", MB_OK | MB_ICONEXCLAMATION), IDOK);
            TerminateProcess(GetCurrentProcess(), 7);
        },
        ::testing::ExitedWithCode(7), "\\[Caption\\] text");
}

}  // namespace

namespace {

TEST(Win32Thread, IdsDifferPerThreadAndAreStable) {
    DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, GetCurrentThreadId());
}

}  // namespace
