// The helpers every entity action takes its numbers and node names from: whole numbers, ticks,
// headings and node names of script values, and their editor texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdoentityactivate.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

constexpr float kNodeNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kNodeInf = std::numeric_limits<float>::infinity();
constexpr const char* NAME_CUT = "exceeds maximum name length.  Name will be truncated!";

// A value holder: an action whose owned value is set or left empty.
class EntityActionHelpers : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the owner goes while its pool still exists.
    void TearDown() override { delete m_pOwner; }
    // Each call empties and refills the same slot, so a returned reference shows the latest value.
    // A null number leaves the slot empty, which stands for a value not set in the editor.
    gcValueRef& Value(const float* number) {
        m_pOwner->m_time.Clear();
        if (number) {
            auto* value = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_pool, m_pOwner));
            value->m_fValue = *number;
            m_pOwner->m_time.Set(value);
        }
        return m_pOwner->m_time;
    }

    // Must stay declared above m_pOwner: members are initialised in this order, and the owner is
    // allocated from the pool.
    cStaticMemPool m_pool{"EntityActionHelpers", 0x4000, 0};
    gcDoEntityActivate* m_pOwner =
        static_cast<gcDoEntityActivate*>(cNewObject<gcDoEntityActivate>(&m_pool, nullptr));
};

}  // namespace

TEST_F(EntityActionHelpers, NodeNamesTakeTheWholeIndex) {
    // Fractions drop toward zero, so 2.7 gives 2 and -0.5 gives 0. NaN becomes the lowest int.
    // 123456789 is stored as the float 123456792, and behind the 12 letters of LongNodeName its
    // first seven digits fit, which makes 19 characters.
    const float values[] = {2.7f, -0.5f, kNodeNaN, 123456789.0f};
    const struct {
        const char* name;
        const float* index;
        const char* built;
        bool truncated;
    } cases[] = {
        {"Muzzle", &values[0], "Muzzle2", false},
        {"Muzzle", &values[1], "Muzzle0", false},
        {"Muzzle", nullptr, "Muzzle", false},
        {"Muzzle", &values[2], "Muzzle-2147483648", false},
        {"LongNodeName", &values[3], "LongNodeName1234567", true},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps the warning count from adding up over the table.
        cLogCapture log;
        const cName built = gcEntityAction::BuildNodeName(cName(c.name), Value(c.index));
        EXPECT_STREQ(built.c_str(), c.built);
        EXPECT_EQ(log.Count(NAME_CUT), c.truncated ? 1 : 0) << c.built;
    }
}

TEST_F(EntityActionHelpers, NodeTextsStandBehindADotOnlyWhenThereIsOne) {
    const float two = 2.0f;
    const struct {
        const char* name;
        const float* index;
        const char* text;
    } cases[] = {{"Muzzle", &two, ".Muzzle2.000"},
                 {"Muzzle", nullptr, ".Muzzle"},
                 {"", &two, ".2.000"},
                 {"", nullptr, ""}};
    for (const auto& c : cases) {
        // The text starts with "x" and the writer moves behind it, so the case also proves that
        // DescribeNode appends. Its index keeps three decimals, unlike the whole index in a built
        // name.
        char buffer[64] = "x";
        cTextWriter text(buffer, sizeof(buffer));
        text.MoveToTerminator();
        gcEntityAction::DescribeNode(text, cName(c.name), Value(c.index));
        EXPECT_EQ(std::string(buffer), std::string("x") + c.text);
    }
}

// Negative, kNodeNaN and empty times are no time: a negative fade-out would never end.
TEST_F(EntityActionHelpers, TicksAndNumbersOfBadValuesAreZero) {
    // Ticks run at 600 a second, so 0.5 gives 300, while 1e9 seconds would be 6e11 ticks and stops
    // at INT32_MAX. Number keeps -1 as it is; Ticks turns it into 0.
    const float values[] = {0.5f, -1.0f, kNodeNaN, kNodeInf, 1e9f};
    EXPECT_EQ(gcEntityAction::Ticks(Value(nullptr)).GetTicks(), 0);
    EXPECT_EQ(gcEntityAction::Ticks(Value(&values[0])).GetTicks(), 300);
    EXPECT_EQ(gcEntityAction::Ticks(Value(&values[1])).GetTicks(), 0);
    EXPECT_EQ(gcEntityAction::Ticks(Value(&values[2])).GetTicks(), 0);
    EXPECT_EQ(gcEntityAction::Ticks(Value(&values[4])).GetTicks(), INT32_MAX);
    EXPECT_EQ(gcEntityAction::Number(Value(nullptr)), 0.0f);
    EXPECT_EQ(gcEntityAction::Number(Value(&values[1])), -1.0f);
    EXPECT_EQ(gcEntityAction::Number(Value(&values[2])), 0.0f);
    EXPECT_EQ(gcEntityAction::Number(Value(&values[3])), 0.0f);
}

TEST_F(EntityActionHelpers, HeadingsComeIntoOneTurn) {
    // The result lies above -180 and up to 180 inclusive, so -180 becomes 180. Examples: 190 - 360
    // = -170, -541 + 720 = 179, and 3600 is ten whole turns.
    const struct {
        float in, out;
    } cases[] = {{0, 0},     {180, 180},  {-180, 180}, {190, -170}, {-190, 170},
                 {540, 180}, {-541, 179}, {725, 5},    {3600, 0},   {-90, -90}};
    for (const auto& c : cases) EXPECT_NEAR(gcEntityAction::Heading(c.in), c.out, 1e-4f) << c.in;
}
