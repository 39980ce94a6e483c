#pragma once
// Test helper: runs a body in a child process of its own (the test binary started again), for
// behaviour that leaves process-wide state behind, such as the sticky read-error state. The
// child's failures are repeated on its standard error, so the parent shows them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "common/scratchdir.h"

// Every failure the child recorded, its own set-up's included (which ran again before the body),
// repeated on standard error so that the parent shows them.
inline void cPrintChildFailures() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const ::testing::TestResult* result = info ? info->result() : nullptr;
    for (int i = 0; result && i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                         part.message());
    }
}

template <typename F>
void cRunInOwnProcess(F body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cScratchDir::cOwnProcessChild child;
    EXPECT_EXIT(
        {
            body();
            cPrintChildFailures();
            std::fflush(stdout);
            std::fflush(stderr);
            // _exit unwinds nothing: the folders the child made would outlive it.
            cScratchDir::RemoveAllLive();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
