// The state info's system messages come from the source the game installs; without one every
// system message names nothing, so the script runtime runs without the game.
#include <gtest/gtest.h>

#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcstateinfo.h"

namespace {

// Names the index as the message's item, so that each system message is told apart.
gcEnumerationEntryRef& NumberedMessages(gcEnumerationEntryRef& out, int index) {
    out = gcEnumerationEntryRef(nullptr,
                                cHandlePair<gcEnumerationEntry>(0x10000u | static_cast<uint32_t>(index)));
    return out;
}

class SystemMessagesTest : public ::testing::Test {
protected:
    void TearDown() override { gcStateInfo::SetSystemMessageSource(nullptr); }
};

TEST_F(SystemMessagesTest, WithoutASourceEveryMessageNamesNothing) {
    gcEnumerationEntryRef message(nullptr, cHandlePair<gcEnumerationEntry>(0x10002u));
    EXPECT_EQ(gcStateInfo::GetSystemMessage(message, gcStateInfo::MSG_UPDATE), gcEnumerationEntryRef());
    for (int index = 0; index <= gcStateInfo::MSG_START; ++index) {
        const gcEnumerationEntryRef named(nullptr, cHandlePair<gcEnumerationEntry>(0x10000u | index));
        EXPECT_EQ(gcStateInfo::GetSystemIndex(named), -1) << index;
    }
}

TEST_F(SystemMessagesTest, TheInstalledSourceNamesThemAndRemovingItRestoresNothing) {
    gcStateInfo::SetSystemMessageSource(&NumberedMessages);
    gcEnumerationEntryRef message;
    EXPECT_EQ(gcStateInfo::GetSystemMessage(message, gcStateInfo::MSG_TIMER).GetItemPair().GetValue(),
              0x10000u | gcStateInfo::MSG_TIMER);
    for (int index = 0; index <= gcStateInfo::MSG_START; ++index) {
        const gcEnumerationEntryRef named(nullptr, cHandlePair<gcEnumerationEntry>(0x10000u | index));
        EXPECT_EQ(gcStateInfo::GetSystemIndex(named), index) << index;
    }
    gcStateInfo::SetSystemMessageSource(nullptr);
    EXPECT_EQ(gcStateInfo::GetSystemMessage(message, gcStateInfo::MSG_TIMER), gcEnumerationEntryRef());
}

}  // namespace
