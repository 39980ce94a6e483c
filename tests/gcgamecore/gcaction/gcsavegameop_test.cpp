// The save-game action over the save storage's folder stand-in: save files and buffers, profile
// loads, resets and deletions, the save-game flag and the storage status, and a network client's
// warning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdosavegameop.h"
#include "gcgamecore/gcgame/savesfixture.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// Runs each operation by its number on a fresh action. The net role and the save-game flag are
// static state the tests change, so TearDown restores them before the base fixture ends.
class SaveGameOpTest : public SavesTest {
protected:
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        gcGameSettings::SetSaveGameFlag(true);
        // Lists the actions alone. The numbers were made with their action as owner and set into
        // its references.
        for (cBase* action : m_made) delete action;
        SavesTest::TearDown();
    }
    // The operation with the values given (X: absent), in the order A, B, C, D.
    float Run(int32_t operation, float a = X, float b = X, float c = X, float d = X) {
        auto* action = static_cast<gcDoSaveGameOp*>(cNewObject<gcDoSaveGameOp>(&m_gamePool, nullptr));
        m_made.push_back(action);
        action->m_nOperation = operation;
        const float values[] = {a, b, c, d};
        gcValueRef* refs[] = {&action->m_valueA, &action->m_valueB, &action->m_valueC, &action->m_valueD};
        for (int i = 0; i < 4; ++i) {
            // An absent value leaves its reference unset instead of holding 0. The comparison is
            // exact, and since NaN equals nothing, a NaN argument is passed on as a real value.
            if (values[i] == X) continue;
            auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, action));
            number->m_fValue = values[i];
            refs[i]->Set(number);
        }
        return action->Execute();
    }
    // The save file the tests read before and after an operation to see whether it was written.
    std::string Slot0() const { return ItemPath("Profile1", "Profile11.sav"); }

    static constexpr float X = -12345.0f;
    std::vector<cBase*> m_made;
};

TEST_F(SaveGameOpTest, SaveFilesKeepOrOverwriteAndLoadIntoBuffers) {
    gcGameSettings& s = *Settings();
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    // No buffer value: buffer 0, as a record without one has.
    EXPECT_EQ(Run(6, X, 0.0f), 1.0f);
    EXPECT_TRUE(s.IsBufferValid(0));
    EXPECT_FALSE(s.IsBufferValid(1));
    EXPECT_EQ(Run(6, X, 0.0f, X, 1.0f), 1.0f);
    ASSERT_TRUE(s.IsBufferValid(1));
    // Changing one byte makes the buffer differ from the file. Operation 4 must then keep the file
    // and set STATUS_EXISTS, while operation 5 must overwrite it.
    s.GetBuffer(1)[100] = 0x5A;
    const std::vector<uint8_t> before = ReadFile(Slot0());
    EXPECT_EQ(Run(4, X, 0.0f, X, 1.0f), 1.0f);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_EXISTS);
    EXPECT_EQ(ReadFile(Slot0()), before);
    // Operation 22 puts the status back to OK, clearing what the refused save left.
    EXPECT_EQ(Run(22), 1.0f);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
    EXPECT_EQ(Run(5, X, 0.0f, X, 1.0f), 1.0f);
    EXPECT_NE(ReadFile(Slot0()), before);
}

TEST_F(SaveGameOpTest, ProfileLoadsAndInvalidProfiles) {
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    // The 0.9 exists in memory alone, so reading 0.25 afterwards shows that operation 3 loaded the
    // saved profile. With A absent it works on profile 0.
    Profile(0).SetFloatValue(Option(0), 0.9f);
    EXPECT_EQ(Run(3), 1.0f);
    EXPECT_EQ(Profile(0).GetFloatValue(Option(0)), 0.25f);
    cLogCapture log;
    EXPECT_EQ(Run(3, 5.0f), 0.0f);
    EXPECT_EQ(log.Count("SaveGameOp: Selects invalid profile"), 1);
    // NaN is refused like 5: answer 0 and one more log line, so the count goes from 1 to 2 without
    // an assertion.
    EXPECT_EQ(Run(3, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(log.Count("SaveGameOp: Selects invalid profile"), 2);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(SaveGameOpTest, SavedProfilesAreKeptUnlessConfirmed) {
    ASSERT_EQ(Profile(0).Save(false, true, false), 0);
    const std::string item = ItemPath("Profile1", "Profile1");
    EXPECT_EQ(Run(14), 1.0f);
    ASSERT_EQ(Settings()->GetNumStoredProfiles(), 1);
    // With C at 0 operation 7 finds the stored item, reports STATUS_EXISTS and leaves it in place.
    // Operation 12 with the same C then removes it.
    EXPECT_EQ(Run(7, X, X, 0.0f), 1.0f);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_EXISTS);
    EXPECT_FALSE(ReadFile(item).empty());
    EXPECT_EQ(Run(12, X, X, 0.0f), 1.0f);
    EXPECT_TRUE(ReadFile(item).empty());
}

// Profiles count from 0 but their names from 1: an absent A resets Profile1, and A = 1 reaches
// Profile2.
TEST_F(SaveGameOpTest, ResetsAreLoggedWithTheProfilesName) {
    cLogCapture log;
    EXPECT_EQ(Run(13), 1.0f);
    EXPECT_TRUE(log.Contains("Profile [Profile1] reset."));
    EXPECT_EQ(Run(23, 1.0f), 1.0f);
    EXPECT_TRUE(log.Contains("Profile [Profile2] reset save game vars."));
}

TEST_F(SaveGameOpTest, TheFlagTheStatusAndTheEmptyOperations) {
    EXPECT_EQ(Run(21, X, 0.0f), 1.0f);
    EXPECT_FALSE(gcGameSettings::GetSaveGameFlag());
    EXPECT_EQ(Run(21, X, 1.0f), 1.0f);
    EXPECT_TRUE(gcGameSettings::GetSaveGameFlag());
    // Operations 15, 24 and 20 answer 1 yet must change neither this file nor the status.
    const std::vector<uint8_t> before = ReadFile(Slot0());
    EXPECT_EQ(Run(15, 1.0f), 1.0f);
    EXPECT_EQ(Run(24), 1.0f);
    EXPECT_EQ(Run(20, X, 0.0f), 1.0f);
    EXPECT_EQ(ReadFile(Slot0()), before);
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
}

TEST_F(SaveGameOpTest, AClientIsWarnedAndSavesAllTheSame) {
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    // The status starts at EXISTS so that the change to OK proves the operation ran in spite of
    // the warning.
    eMemCardPlatform::SetStatus(eMemCardPlatform::STATUS_EXISTS);
    cLogCapture log;
    EXPECT_EQ(Run(22), 1.0f);
    EXPECT_TRUE(log.Contains("SaveGameOp: Client saving when only server is allowed to issue save game ops"));
    EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
}

}  // namespace
