/*
 * Checks which thread counts as primary, and that the data root is stored as plain text of limited
 * length.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ccore/cfilesystem.h"
#include "ccore/cthread.h"
#include "win32/windows.h"

namespace {

TEST(Thread, PrimaryIsTheThreadThatRanStaticInitialisation) {
    EXPECT_TRUE(cThread::InPrimary());
    EXPECT_EQ(cThread::GetCurrentThreadId(), GetCurrentThreadId());
    // Starts as true, so the check below fails unless the worker really stores false.
    bool inPrimary = true;
    uint32_t id = 0;
    std::thread([&] {
        inPrimary = cThread::InPrimary();
        id = cThread::GetCurrentThreadId();
    }).join();
    EXPECT_FALSE(inPrimary);
    EXPECT_NE(id, cThread::GetCurrentThreadId());
}

// The data root is copied as it stands ('%' included) and cut to 255 characters.
TEST(FileSystemDataRoot, IsCopiedAsItStands) {
    // Copied before the root is replaced and restored at the end, because the root is shared by
    // all tests.
    std::string saved = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot("/opt/kelgrin");
    EXPECT_STREQ(cFileSystem::GetDataRoot(), "/opt/kelgrin");
    cFileSystem::SetDataRoot("/opt/100%s%n%d games");
    EXPECT_STREQ(cFileSystem::GetDataRoot(), "/opt/100%s%n%d games");
    std::string deep(300, 'r');
    // Of 300 characters, 255 are kept.
    cFileSystem::SetDataRoot(deep.c_str());
    EXPECT_EQ(std::string(cFileSystem::GetDataRoot()), std::string(255, 'r'));
    cFileSystem::SetDataRoot(saved.c_str());
}

}  // namespace
