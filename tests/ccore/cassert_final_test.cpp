// Checks compiled as the Final configuration compiles them.
#ifndef KG_FINAL
#define KG_FINAL 1
#endif
#include <gtest/gtest.h>

#include "ccore/cassert.h"
#include "common/logcapture.h"

namespace {

int s_nEvaluated = 0;
// Counts its calls, so a check that still evaluates its argument shows even without a log line. It
// would be unused here, as the checks drop their arguments.
[[maybe_unused]] bool Evaluate() {
    ++s_nEvaluated;
    return false;
}

TEST(AssertFinal, ChecksCompileToNothing) {
    cLogCapture log;
    cASSERT(Evaluate());
    cASSERTMSG(Evaluate(), "message");
    cASSERTFALSE("never");
    cREPORT("never");
    EXPECT_EQ(s_nEvaluated, 0);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
