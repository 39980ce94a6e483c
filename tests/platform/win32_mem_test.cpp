/*
 * Tests page allocation and the aligned heap: what a block looks like when it is handed out, which
 * arguments are refused and with which error, and that a failure hook works once. The test of
 * unsupported arguments collects the messages in s_memSink.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "win32/windows.h"

namespace {

std::string s_memSink;
void MemSink(const char* text) { s_memSink += text; }

TEST(Win32Memory, VirtualAllocGivesZeroedPagesAndFreeReleasesThem) {
    // 12388 bytes, not a multiple of the page size, so the memset below also writes into a page
    // that is only partly asked for.
    const SIZE_T size = 3 * 4096 + 100;
    auto* p = static_cast<uint8_t*>(
        VirtualAlloc(NULL, size, MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    for (SIZE_T i = 0; i < size; i += 511) EXPECT_EQ(p[i], 0);
    std::memset(p, 0xBA, size);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    // A released region is no longer known.
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Win32Memory, FailureHookFailsOnlyTheNextAllocation) {
    PlatFailNextVirtualAlloc();
    EXPECT_EQ(VirtualAlloc(NULL, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // The hook is used up by the failed call, so this one succeeds without a reset.
    void* p = VirtualAlloc(NULL, 4096, MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(Win32Memory, UnsupportedArgumentsFailLoudly) {
    s_memSink.clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(MemSink);
    int local = 0;
    EXPECT_EQ(VirtualAlloc(&local, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(VirtualAlloc(NULL, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(NULL, 4096, MEM_COMMIT, 0x02u /* read-only */), nullptr);
    void* p = VirtualAlloc(NULL, 4096, MEM_COMMIT, PAGE_READWRITE);
    EXPECT_FALSE(VirtualFree(p, 4096, 0x4000u /* decommit */));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE));  // a release takes size 0
    // The refused calls above must leave the region untouched and still known, or this release
    // would fail.
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    PlatSetDebugOutputSink(previous);
    EXPECT_NE(s_memSink.find("VirtualAlloc: not supported: a given address"), std::string::npos);
    EXPECT_NE(s_memSink.find("VirtualFree: not supported"), std::string::npos);
    EXPECT_EQ(VirtualAlloc(NULL, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
}

TEST(Win32Memory, AlignedHeapHonoursAlignment) {
    for (size_t align : {1u, 8u, 16u, 64u, 4096u}) {
        // Size 0 must also give a pointer that is not null and can be freed.
        for (size_t size : {0u, 1u, 17u, 1000u}) {
            void* p = _aligned_malloc(size, align);
            ASSERT_NE(p, nullptr) << align << " " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            std::memset(p, 1, size);
            _aligned_free(p);
        }
    }
    // An alignment must be a power of two, which neither 12 nor 0 is.
    EXPECT_EQ(_aligned_malloc(16, 12), nullptr);
    EXPECT_EQ(_aligned_malloc(16, 0), nullptr);
    // Adding the alignment of 16 to this size would wrap round to 7, so the request must fail and
    // not return a tiny block.
    EXPECT_EQ(_aligned_malloc(SIZE_MAX - 8, 16), nullptr);
    _aligned_free(nullptr);
}

}  // namespace
