#pragma once
// Test helper: runs a body in a child process of its own (the test binary started again), for
// behaviour that leaves process-wide state behind, such as the sticky read-error state. The
// child's failures are repeated on its standard error, so the parent shows them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

class cChildFailurePrinter : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed())
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.message());
    }
};

template <typename F>
void cRunInOwnProcess(F body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::testing::UnitTest::GetInstance()->listeners().Append(new cChildFailurePrinter);
            body();
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
