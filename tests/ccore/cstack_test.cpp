#include <gtest/gtest.h>

#include "ccore/cstack.h"
#include "common/logcapture.h"

namespace {

TEST(Stack, PopsInReverseOrder) {
    cStack<int, 32> s;
    EXPECT_TRUE(s.IsEmpty());
    s.Push(3);
    s.Push(1);
    s.Push(2);
    int v = 0;
    const int expected[] = {2, 1, 3};
    for (int e : expected) {
        ASSERT_TRUE(s.Pop(v));
        EXPECT_EQ(v, e);
    }
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Stack, FillsToCapacitySilently) {
    cLogCapture log;
    cStack<int, 50> s;
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(s.Push(i));
    EXPECT_FALSE(s.IsEmpty());
    int v = -1;
    for (int i = 49; i >= 0; --i) {
        ASSERT_TRUE(s.Pop(v));
        EXPECT_EQ(v, i);
    }
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(log.Assertions().empty());
}

// A push on a full stack is reported and refused; the items sit inside a guard
// so a write past the slots would show (and AddressSanitizer sees none).
TEST(Stack, FullPushAndEmptyPopAreRefused) {
    cLogCapture log;
    struct cGuarded {
        cStack<int, 2> stack;
        int guard = 0x5A5A5A5A;
    } g;
    EXPECT_TRUE(g.stack.Push(1));
    EXPECT_TRUE(g.stack.Push(2));
    EXPECT_FALSE(g.stack.Push(3));
    EXPECT_TRUE(log.Asserted("m_nElems <= TSize"));
    EXPECT_EQ(g.guard, 0x5A5A5A5A);
    int v = 0;
    ASSERT_TRUE(g.stack.Pop(v));
    EXPECT_EQ(v, 2);  // the refused push left the top alone
    ASSERT_TRUE(g.stack.Pop(v));
    EXPECT_EQ(v, 1);
    v = 7;
    EXPECT_FALSE(g.stack.Pop(v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(log.Asserted("!IsEmpty( )"));
    EXPECT_TRUE(g.stack.IsEmpty());
}

}  // namespace
