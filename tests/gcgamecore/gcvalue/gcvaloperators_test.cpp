// Numbers and the unary, binary and trinary operators: results in 32-bit floats, reports, the
// order and count of operand evaluations, and editor lines.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "gcgamecore/gcvalue/gcvalbinaryop.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvaltrinaryop.h"
#include "gcgamecore/gcvalue/gcvalunaryop.h"
#include "valuefamily.h"

namespace {

// Compares unequal to everything, itself included, so a result that should be NaN is tested with
// isnan and not by equality.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// Builds small operator trees in a memory pool of its own. Operator makes one over plain numbers
// or empty slots, Counted one over counters, and Line gives the editor line. The operands are
// owned by the operator, so a test deletes just the operator.
class ValOperatorsTest : public ::testing::Test {
protected:
    template <class T>
    T* Make(cBase* owner = nullptr) {
        // The object comes from the fixture's pool, and its owner is the operator whose slot it
        // will fill, or none for the operator itself.
        return static_cast<T*>(cNewObject<T>(&m_pool, owner));
    }
    gcValNumber* Number(float value, cBase* owner) {
        gcValNumber* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    // An operator of the arity (1 to 3) and code over numbers, or over empty slots where empty.
    gcValue* Operator(int arity, uint32_t code, const std::vector<float>& operands, int32_t flags = 0) {
        if (arity == 1) {
            auto* op = Make<gcValUnaryOp>();
            op->m_nOperation = code;
            // Without operands the slot stays empty, which Counted and the empty-slot test rely
            // on.
            if (!operands.empty()) op->m_pOperand.Set(Number(operands[0], op));
            return op;
        }
        if (arity == 2) {
            auto* op = Make<gcValBinaryOp>();
            op->m_nOperation = code;
            Fill(op, operands, {&op->m_pOperand0, &op->m_pOperand1});
            return op;
        }
        // Reached for any arity other than 1 and 2, so a wrong arity quietly gives a trinary
        // operator. The flags matter to this kind alone.
        auto* op = Make<gcValTrinaryOp>();
        op->m_nOperation = code;
        op->m_nBoundFlags = flags;
        Fill(op, operands, {&op->m_pOperand0, &op->m_pOperand1, &op->m_pOperand2});
        return op;
    }
    // Counters in every slot of an operator of the arity and code.
    gcValue* Counted(int arity, uint32_t code, const std::vector<float>& values,
                     std::vector<tValCounter*>& out) {
        // Starts with empty slots and then fills them by number through SetParam, so out[i] is the
        // counter in slot i.
        gcValue* op = Operator(arity, code, {});
        // The pointers of an earlier call belong to an operator that may be deleted by now. The
        // new ones are valid until the returned operator is deleted.
        out.clear();
        for (size_t i = 0; i < values.size(); ++i) {
            out.push_back(Make<tValCounter>(op));
            out.back()->m_fValue = values[i];
            op->SetParam(int(i), out.back());
        }
        return op;
    }
    static std::string Line(const gcExpression& node) {
        char buffer[256];
        cTextWriter text(buffer, sizeof(buffer));
        node.DescribeLine(text);
        return buffer;
    }

    cStaticMemPool m_pool{"ValOperators", 0x20000, 0};

private:
    void Fill(gcValue* op, const std::vector<float>& operands, std::vector<gcValueRef*> slots) {
        // Stops at the shorter of the two lists: spare slots stay empty and spare operands are
        // ignored.
        for (size_t i = 0; i < operands.size() && i < slots.size(); ++i)
            slots[i]->Set(Number(operands[i], op));
    }
};

// One row of the result table. The last three members have defaults, so a row that expects no
// report and uses no flags ends at its result.
struct OperatorCase {
    int m_nArity;
    uint32_t m_nCode;
    // In slot order. For the lerp the first is the weight and is not clamped: 2, 0, 10 gives 20.
    // The blend does hold its weight to 1, so 2, 3, 7 gives 3.
    std::vector<float> m_operands;
    float m_fResult;
    // A piece of the warning's text that has to be logged exactly once. With this and m_sAssert
    // both null, any logged line fails the row.
    const char* m_sWarning = nullptr;
    const char* m_sAssert = nullptr;
    // Bound flags of the trinary operator. The range test includes both ends with 0 and excludes
    // both with 3: 0 and 10 in the range 0 to 10 give 1 without flags and 0 with them.
    int32_t m_nFlags = 0;
};

// The figures of each operation, each in 32-bit floats; warnings and assertions by their text.
TEST_F(ValOperatorsTest, ResultsOfTheTable) {
    using U = gcValUnaryOp;
    using B = gcValBinaryOp;
    using T = gcValTrinaryOp;
    // Some rows traced: halves round away from zero, so -2.5 gives -3. The even test drops the
    // fraction first: 3.9 counts as 3 and gives 0, -4.2 counts as -4 and gives 1. The angle wrap
    // takes off one turn and no more, so 900 gives 540. 3725 seconds split into 1 hour, 2 minutes
    // and 5 seconds. From 170 to -170 the heading delta is 20, the short way across 180.
    const OperatorCase cases[] = {
        {1, U::OP_ROUND, {2.5f}, 3.0f},
        {1, U::OP_ROUND, {-2.5f}, -3.0f},
        {1, U::OP_ROUND, {2.4999f}, 2.0f},
        // Whole already from 2^23, and NaN stays itself: nothing is converted to an integer.
        {1, U::OP_ROUND, {3.0e9f}, 3.0e9f},
        {1, U::OP_ROUND, {-1.0e30f}, -1.0e30f},
        {1, U::OP_ROUND, {NOT_A_NUMBER}, NOT_A_NUMBER},
        {1, U::OP_ISEVEN, {3.9f}, 0.0f},
        {1, U::OP_ISEVEN, {-4.2f}, 1.0f},
        {1, U::OP_ISEVEN, {0.0f}, 1.0f},
        {1, U::OP_ISEVEN, {5.0e9f}, 1.0f},
        {1, U::OP_ISEVEN, {NOT_A_NUMBER}, 0.0f},
        {1, U::OP_SIGN, {0.0f}, 1.0f},
        {1, U::OP_SIGN, {-0.5f}, -1.0f},
        {1, U::OP_WRAPANGLE, {540.0f}, 180.0f},
        {1, U::OP_WRAPANGLE, {900.0f}, 540.0f},
        {1, U::OP_HOURS, {3725.0f}, 1.0f},
        {1, U::OP_MINUTES, {3725.0f}, 2.0f},
        {1, U::OP_SECONDS, {3725.0f}, 5.0f},
        {1, U::OP_ACOS, {1.0005f}, 0.0f},
        {1, U::OP_ACOS, {1.5f}, 0.0f, "Value out of range for acos"},
        {1, U::OP_NOT, {0.0f}, 1.0f},
        {1, U::OP_CUBE, {-2.0f}, -8.0f},
        {1, 22, {4.0f}, 0.0f},
        {2, B::OP_HEADINGDELTA, {170.0f, -170.0f}, 20.0f},
        {2, B::OP_HEADINGDELTA, {-170.0f, 170.0f}, -20.0f},
        {2, B::OP_HEADINGDELTA, {200.0f, 10.0f}, 170.0f, "Heading out of range"},
        {2, B::OP_DIVIDE, {1.0f, 0.0f}, 0.0f, "Divison by zero!"},
        {2, B::OP_MOD, {5.0f, 0.0f}, 0.0f, "Divison by zero!"},
        {2, B::OP_MOD, {-7.0f, 3.0f}, -1.0f},
        {2, B::OP_XOR, {1.0f, 0.0f}, 1.0f},
        {2, B::OP_ATAN2, {1.0f, 0.0f}, 90.0f},
        {2, 19, {1.0f, 2.0f}, 0.0f},
        {3, T::OP_WRAP, {-1.0f, 0.0f, 10.0f}, 10.0f},
        {3, T::OP_WRAP, {11.0f, 0.0f, 10.0f}, 0.0f},
        {3, T::OP_BLEND, {1.0f, 3.0f, 7.0f}, 3.0f},
        {3, T::OP_BLEND, {0.0f, 3.0f, 7.0f}, 7.0f},
        {3, T::OP_BLEND, {2.0f, 3.0f, 7.0f}, 3.0f},
        {3, T::OP_LERP, {2.0f, 0.0f, 10.0f}, 20.0f},
        {3, T::OP_INRANGE, {0.0f, 0.0f, 10.0f}, 1.0f},
        {3, T::OP_INRANGE, {10.0f, 0.0f, 10.0f}, 1.0f},
        {3, T::OP_INRANGE, {0.0f, 0.0f, 10.0f}, 0.0f, nullptr, nullptr, 3},
        {3, T::OP_INRANGE, {10.0f, 0.0f, 10.0f}, 0.0f, nullptr, nullptr, 3},
        {3, T::OP_CLAMPHEADING, {175.0f, 170.0f, -170.0f}, 175.0f},
        {3, T::OP_CLAMPHEADING, {90.0f, 170.0f, -170.0f}, 170.0f},
        {3, T::OP_CLAMPHEADING, {-175.0f, 170.0f, -170.0f}, -175.0f},
        {3, T::OP_CLAMPHEADING, {-90.0f, 170.0f, -170.0f}, -170.0f},
        {3, T::OP_CLAMP, {5.0f, 10.0f, 0.0f}, 10.0f, nullptr, "Clamp( ) range invalid."},
        {3, T::OP_WRAP, {5.0f, 10.0f, 0.0f}, 0.0f, nullptr, "Wrap( ) range invalid."},
        {3, T::OP_SMOOTHSTEP, {0.5f, 0.0f, 1.0f}, 0.5f},
        {3, T::OP_SMOOTHLERP, {5.0f, 0.0f, 10.0f}, 5.0f},
        {3, T::OP_CHOICE, {0.0f, 1.0f, 2.0f}, 2.0f},
        {3, T::OP_ANGLEBLEND, {0.0f, 170.0f, -170.0f}, -170.0f},
        {3, T::OP_ANGLEBLEND, {1.0f, 170.0f, -170.0f}, 170.0f},
        {3, T::OP_ANGLEBLEND, {0.0f, 400.0f, 400.0f}, 40.0f, "Heading out of range"},
        {3, T::OP_HEADINGWITHIN, {170.0f, -170.0f, 25.0f}, 1.0f},
        // An empty range steps at its bound, as the smooth step does, instead of giving NaN.
        {3, T::OP_BOXSTEP, {0.0f, 0.0f, 0.0f}, 1.0f},
        {3, T::OP_BOXSTEP, {-1.0f, 0.0f, 0.0f}, 0.0f},
        {3, T::OP_BOXSTEP, {2.5f, 0.0f, 10.0f}, 0.25f},
        {3, 12, {1.0f, 2.0f, 3.0f}, 0.0f},
    };
    for (const OperatorCase& c : cases) {
        // Reads the first operand, so a row needs at least one.
        SCOPED_TRACE(::testing::Message()
                     << "arity " << c.m_nArity << " code " << c.m_nCode << " x " << c.m_operands[0]);
        gcValue* op = Operator(c.m_nArity, c.m_nCode, c.m_operands, c.m_nFlags);
        // Starts after the operator is built, so the log holds what Execute reports and nothing
        // from the setup.
        cLogCapture log;
        const float result = op->Execute();
        if (std::isnan(c.m_fResult))
            EXPECT_TRUE(std::isnan(result)) << result;
        else
            EXPECT_EQ(result, c.m_fResult);
        if (c.m_sWarning) {
            // Exactly one, even where two operands are bad: the angle blend of 400 and 400 still
            // warns once.
            EXPECT_EQ(log.Count(c.m_sWarning), 1);
        } else if (!c.m_sAssert) {
            for (const cLogCapture::Line& line : log.Lines())
                ADD_FAILURE() << "unexpected report: " << line.text;
        }
        if (c.m_sAssert) {
            // The clamp and the wrap assert the same condition and differ in the message. Both
            // then go on to a result, which the row checks as well.
            EXPECT_TRUE(log.Asserted("fValue2 <= fValue3", c.m_sAssert));
        } else {
            EXPECT_TRUE(log.Assertions().empty());
        }
        delete op;
    }
}

// And and or decide without operand 1 when they can; the choice evaluates one branch; the range
// test reads hi only after its lower test passed.
TEST_F(ValOperatorsTest, ShortCircuitsLeaveOperandsUnevaluated) {
    // m_runs holds, slot by slot, how often each operand has to be executed.
    struct Case {
        int m_nArity;
        uint32_t m_nCode;
        std::vector<float> m_values;
        std::vector<int> m_runs;
    };
    // The two unknown codes differ: binary 19 has already run operand 0 before it finds no
    // operation, while trinary 12 runs nothing. In the range test -1 fails against the lower bound
    // 0, so the upper bound is not read.
    const Case cases[] = {
        {2, gcValBinaryOp::OP_AND, {0.0f, 1.0f}, {1, 0}},
        {2, gcValBinaryOp::OP_AND, {1.0f, 1.0f}, {1, 1}},
        {2, gcValBinaryOp::OP_OR, {1.0f, 0.0f}, {1, 0}},
        {2, gcValBinaryOp::OP_OR, {0.0f, 1.0f}, {1, 1}},
        {2, 19, {1.0f, 1.0f}, {1, 0}},
        {3, gcValTrinaryOp::OP_CHOICE, {1.0f, 2.0f, 3.0f}, {1, 1, 0}},
        {3, gcValTrinaryOp::OP_CHOICE, {0.0f, 2.0f, 3.0f}, {1, 0, 1}},
        {3, gcValTrinaryOp::OP_INRANGE, {-1.0f, 0.0f, 10.0f}, {1, 1, 0}},
        {3, gcValTrinaryOp::OP_INRANGE, {5.0f, 0.0f, 10.0f}, {1, 1, 1}},
        {3, 12, {1.0f, 2.0f, 3.0f}, {0, 0, 0}},
    };
    std::vector<tValCounter*> counters;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "arity " << c.m_nArity << " code " << c.m_nCode);
        gcValue* op = Counted(c.m_nArity, c.m_nCode, c.m_values, counters);
        op->Execute();
        for (size_t i = 0; i < counters.size(); ++i)
            EXPECT_EQ(counters[i]->m_nRuns, c.m_runs[i]) << "operand " << i;
        // The counters go with the operator, so they have to be read before this.
        delete op;
    }
}

// Every other code evaluates each operand exactly once, in slot order.
TEST_F(ValOperatorsTest, OtherCodesEvaluateEachOperandOnce) {
    std::vector<tValCounter*> counters;
    const struct {
        int m_nArity;
        uint32_t m_nCodes;
    } operators[] = {{1, 22}, {2, 19}, {3, 12}};
    // The number of codes for each arity: the codes start at 0, and the first one past the end is
    // the unknown code used in the tables above. Raise these with the operators, or a new code
    // goes untested here.
    for (const auto& o : operators) {
        for (uint32_t code = 0; code < o.m_nCodes; ++code) {
            // Skips the codes that may leave an operand unread; the test before this one covers
            // them.
            if ((o.m_nArity == 2 && code <= gcValBinaryOp::OP_OR) ||
                (o.m_nArity == 3 &&
                 (code == gcValTrinaryOp::OP_INRANGE || code == gcValTrinaryOp::OP_CHOICE)))
                continue;
            SCOPED_TRACE(::testing::Message() << "arity " << o.m_nArity << " code " << code);
            // One half in each slot is neither a zero divisor nor an inverted range, so each code
            // takes its normal path.
            gcValue* op = Counted(o.m_nArity, code, std::vector<float>(size_t(o.m_nArity), 0.5f), counters);
            op->Execute();
            for (tValCounter* counter : counters) EXPECT_EQ(counter->m_nRuns, 1);
            delete op;
        }
    }
}

// An empty slot of any operator reads 0.0, and the line shows it as "0".
TEST_F(ValOperatorsTest, EmptySlotsReadZero) {
    gcValue* unary = Operator(1, gcValUnaryOp::OP_INCREMENT, {});
    // The empty slot counts as 0, and the increment makes it 1.
    EXPECT_EQ(unary->Execute(), 1.0f);
    EXPECT_EQ(Line(*unary), "?\?\?( 0 )");
    // One operand for two slots: the second stays empty, and 5 - 0 gives 5.
    gcValue* binary = Operator(2, gcValBinaryOp::OP_SUBTRACT, {5.0f});
    EXPECT_EQ(binary->Execute(), 5.0f);
    EXPECT_EQ(Line(*binary), "( 5.000 ?\?\? 0 )");
    auto* trinary = static_cast<gcValTrinaryOp*>(Operator(3, gcValTrinaryOp::OP_LERP, {}));
    trinary->m_pOperand2.Set(Number(4.0f, trinary));
    // The weight slot is still empty and reads 0, so the result is operand 1, also 0, although
    // operand 2 holds 4. With a weight of 0.5 it moves halfway, to 2.
    EXPECT_EQ(trinary->Execute(), 0.0f);
    trinary->m_pOperand0.Set(Number(0.5f, trinary));
    EXPECT_EQ(trinary->Execute(), 2.0f);
    EXPECT_EQ(Line(*trinary), "?\?\?( 0.500, 0, 4.000 )");
    delete unary;
    delete binary;
    delete trinary;
}

TEST_F(ValOperatorsTest, EditorLines) {
    gcValNumber number(nullptr, 1.5f);
    EXPECT_EQ(Line(number), "1.500");
    for (uint32_t code = 0; code < 22; ++code) {
        gcValue* op = Operator(1, code, {1.0f});
        // Not and negate stand directly before their operand; the other unary codes put it in
        // brackets.
        const bool prefix = code == gcValUnaryOp::OP_NOT || code == gcValUnaryOp::OP_NEGATE;
        EXPECT_EQ(Line(*op), prefix ? "?\?\?1.000" : "?\?\?( 1.000 )") << "unary " << code;
        delete op;
    }
    for (uint32_t code = 0; code < 19; ++code) {
        gcValue* op = Operator(2, code, {1.0f, 2.0f});
        // These five are written like a function call. The other binary codes stand between their
        // operands.
        const bool function = code == 12 || code == 13 || code == 14 || code == 16 || code == 17;
        EXPECT_EQ(Line(*op), function ? "?\?\?( 1.000, 2.000 )" : "( 1.000 ?\?\? 2.000 )")
            << "binary " << code;
        delete op;
    }
    for (uint32_t code = 0; code < 12; ++code) {
        gcValue* op = Operator(3, code, {1.0f, 2.0f, 3.0f});
        // The choice alone has the form of the conditional expression, with a colon between its
        // two branches.
        EXPECT_EQ(Line(*op), code == gcValTrinaryOp::OP_CHOICE ? "1.000 ?\?\? 2.000 : 3.000"
                                                               : "?\?\?( 1.000, 2.000, 3.000 )")
            << "trinary " << code;
        delete op;
    }
}

// The unary operator has one operand: any other index asserts and addresses it all the same.
TEST_F(ValOperatorsTest, UnaryParamIndexAsserts) {
    gcValUnaryOp op;
    // Owned by an operator on the stack, though the number itself comes from the pool.
    gcValNumber* number = Number(1.0f, &op);
    cLogCapture log;
    op.SetParam(1, number);
    EXPECT_TRUE(log.Asserted("nIndex == 0"));
    // The assertion does not stop the assignment: index 1 still ends up in the one slot there is.
    EXPECT_EQ(op.m_pOperand.Get(), number);
}

}  // namespace

namespace {

// The conversions of a child's float to an integer, defined for every float.
TEST(ValueConversions, IndexIntAndTicks) {
    const float inf = std::numeric_limits<float>::infinity();
    // A tick is 1/600 of a unit and the fraction is dropped: 2.9 gives 1740, and 0.001 gives 0.6
    // and so 0. Out of range the three differ. The index turns to INT32_MIN in either direction
    // and for NaN, so a bad index is always negative. The other two stop at the nearer limit and
    // take NaN as 0. 4.0e6 fits as an integer, but its 2.4e9 ticks do not.
    const struct {
        float m_fX;
        int32_t m_nIndex, m_nInt, m_nTicks;
    } cases[] = {
        {2.9f, 2, 2, 1740},
        {-2.9f, -2, -2, -1740},
        {1.5f, 1, 1, 900},
        {0.001f, 0, 0, 0},
        {3.0e9f, INT32_MIN, INT32_MAX, INT32_MAX},
        {-3.0e9f, INT32_MIN, INT32_MIN, INT32_MIN},
        {inf, INT32_MIN, INT32_MAX, INT32_MAX},
        {-inf, INT32_MIN, INT32_MIN, INT32_MIN},
        {NOT_A_NUMBER, INT32_MIN, 0, 0},
        {4.0e6f, 4000000, 4000000, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gcValue::ToIndex(c.m_fX), c.m_nIndex) << c.m_fX;
        EXPECT_EQ(gcValue::ToInt(c.m_fX), c.m_nInt) << c.m_fX;
        EXPECT_EQ(gcValue::ToTicks(c.m_fX), c.m_nTicks) << c.m_fX;
    }
}

}  // namespace
