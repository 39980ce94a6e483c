/*
 * Checks the countdown hook that makes one chosen VirtualAlloc call fail: with 2, the first two
 * calls work, the third returns null and the fourth works again.
 */
#include <gtest/gtest.h>

#include "win32/windows.h"

namespace {

TEST(Win32MemoryFaults, CountdownLetsCallsThroughThenFailsOne) {
    PlatFailVirtualAllocAfter(2);
    void* a = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    void* b = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    void* c = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    void* d = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    // Read after d was allocated, so a successful call must leave the last error alone.
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_NE(d, nullptr);  // one failure only
    for (void* p : {a, b, d}) VirtualFree(p, 0, MEM_RELEASE);
}

}  // namespace
