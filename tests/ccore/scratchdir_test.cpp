// The scratch folders of the tests: a child's goes with it, and one left behind fails the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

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

}  // namespace
