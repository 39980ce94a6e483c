// The scratch folders of the tests: a child's goes with it, and one left behind fails the test.
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/ownprocess.h"
#include "common/scratchdir.h"

namespace {

class ScratchDirChild : public ::testing::Test {
protected:
    cScratchDir m_dir;  // made again in the child, which never unwinds it
};

TEST_F(ScratchDirChild, TheChildsFolderGoesWithIt) {
    cRunInOwnProcess([&] { EXPECT_EQ(access(m_dir.Write("file", {1, 2, 3}).c_str(), F_OK), 0); });
    EXPECT_EQ(cScratchDir::TakeLeftBehind(), std::vector<std::string>{});
}

// A child such as cRunInOwnProcess starts, had it not taken its folder with it.
TEST(ScratchDir, AFolderLeftBehindFailsTheTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cScratchDir::cOwnProcessChild child;
    EXPECT_EXIT(
        {
            static cScratchDir* leaked = new cScratchDir;
            std::fflush(stdout);
            _exit(access(leaked->Path().c_str(), F_OK) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NONFATAL_FAILURE(cScratchDir::FailLeftBehind(), "left its scratch folder");
    EXPECT_EQ(cScratchDir::TakeLeftBehind(), std::vector<std::string>{});
}

// A death test's child that ends through a fatal error cannot remove its folder: it is removed
// after it, and the test goes on.
TEST(ScratchDir, ADyingChildsFolderIsRemovedAfterIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static cScratchDir* leaked = new cScratchDir;
            std::fflush(stdout);
            _Exit(access(leaked->Path().c_str(), F_OK) == 0 ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        cScratchDir::FailLeftBehind();
    }
    EXPECT_EQ(failures.size(), 0);
    EXPECT_EQ(cScratchDir::TakeLeftBehind(), std::vector<std::string>{});
}

// Process ids come round again: a folder an earlier program of this id left before this one
// started belongs to no test here, and is neither blamed nor removed.
TEST(ScratchDir, AFolderOlderThanTheProgramIsNotItsOwn) {
    cScratchDir mine;  // makes sure the family's name is set
    const std::string stale = "/tmp/kg_test_" + std::string(std::getenv("KG_TEST_SCRATCH_OWNER")) + "_stale";
    ASSERT_EQ(mkdir(stale.c_str(), 0700), 0);
    timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
    EXPECT_EQ(cScratchDir::TakeLeftBehind(), std::vector<std::string>{});
    EXPECT_EQ(access(stale.c_str(), F_OK), 0);
    rmdir(stale.c_str());
}

}  // namespace
