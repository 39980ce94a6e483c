/*
 * Checks which requests ShellExecuteA accepts, with recording switched on so that the accepted
 * addresses can be compared as a list afterwards.
 */
#include "win32/winshell.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The HINSTANCE is really a status number: above 32 means success, anything else an error.
intptr_t Code(HINSTANCE result) { return reinterpret_cast<intptr_t>(result); }

TEST(Win32Shell, OpensOnlyWebAddressesAndRecordsThemInTests) {
    bool was = PlatShellSetRecording(true);
    PlatShellClearRecorded();
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "http://example.com/a", "", nullptr, SW_SHOWNORMAL)), 32);
    // The first three keep a good address and spoil one other argument. The rest pass a file that
    // is not a web address, or none.
    struct Case {
        const char* m_sOperation;
        const char* m_sFile;
        const char* m_sParameters;
        const char* m_sDirectory;
    } refused[] = {
        {"print", "https://example.com/", nullptr, nullptr},
        {nullptr, "https://example.com/", "--help", nullptr},
        {nullptr, "https://example.com/", nullptr, "/tmp"},
        {nullptr, "rundll32.exe", "url.dll,FileProtocolHandler https://example.com/", nullptr},
        {nullptr, "/bin/sh", nullptr, nullptr},
        {nullptr, "file:///etc/passwd", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : refused)
        EXPECT_LE(Code(ShellExecuteA(nullptr, c.m_sOperation, c.m_sFile, c.m_sParameters, c.m_sDirectory,
                                     SW_SHOWNORMAL)),
                  32);
    // Only the two accepted calls may have left an entry, in call order.
    EXPECT_EQ(PlatShellRecorded(),
              (std::vector<std::string>{"https://example.com/", "http://example.com/a"}));
    PlatShellClearRecorded();
    // Puts back the earlier mode for the tests that follow.
    PlatShellSetRecording(was);
}

}  // namespace
