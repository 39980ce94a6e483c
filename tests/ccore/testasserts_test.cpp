// The tests' assertion hook (support/testasserts.h): an assertion fails the test it fires in, with
// its text; EXPECT_ASSERTS passes only on the text it names.
#include "support/testasserts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "common/logcapture.h"

namespace {

void FirePlanted() { cASSERTMSG(false, "planted"); }
void FireOther() { cASSERTMSG(1 + 1 == 3, "arithmetic"); }
void FireNothing() {}

TEST(TestAsserts, AnAssertionFailsTheTestWithItsText) {
    EXPECT_NONFATAL_FAILURE(FirePlanted(), "Assert( false ) planted");
    EXPECT_NONFATAL_FAILURE(cASSERT(2 < 1), "Assert( 2 < 1 )");
    // Both were meant: the marker that the log check (.ci/checkassertlogs) looks for.
    cLogRaw("[Assert Expected]");
    cLogRaw("[Assert Expected]");
}

TEST(TestAsserts, ExpectAssertsPassesOnlyOnTheTextItNames) {
    EXPECT_ASSERTS(FirePlanted(), "planted");
    EXPECT_ASSERTS(FireOther(), "1 + 1 == 3");
    EXPECT_NONFATAL_FAILURE(EXPECT_ASSERTS(FireNothing(), "planted"), "it fired none");
    EXPECT_NONFATAL_FAILURE(EXPECT_ASSERTS(FireOther(), "planted"), "did not fire the assertion \"planted\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_ASSERTS((FirePlanted(), FireOther()), "planted"),
                            "an assertion other than \"planted\"");
}

}  // namespace

namespace {

TEST(TestAsserts, NestedLogCapturesHandTheLogBackToTheOuterOne) {
    cLogCapture outer;
    cLogRaw("before");
    {
        cLogCapture inner;
        cLogRaw("inside");
        FirePlanted();
        EXPECT_TRUE(inner.Contains("inside"));
        EXPECT_TRUE(inner.Asserted("false", "planted"));
    }
    cLogRaw("after");
    FireOther();
    EXPECT_TRUE(outer.Contains("before"));
    EXPECT_FALSE(outer.Contains("inside"));
    EXPECT_TRUE(outer.Contains("after"));
    EXPECT_FALSE(outer.Asserted("false", "planted"));
    EXPECT_TRUE(outer.Asserted("1 + 1 == 3", "arithmetic"));
}

}  // namespace
