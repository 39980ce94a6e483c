// The entity actions' selection: an entity only when this machine controls it.
#include <gtest/gtest.h>

#include "desiredtestkit.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcnet/gcnetgame.h"

namespace {

constexpr const char* LOCAL_INVALID = "Action/Evaluation selects invalid entity.";

class DesiredEntityLocalTest : public DesiredTest {
protected:
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        DesiredTest::TearDown();
    }
};

}  // namespace

TEST_F(DesiredEntityLocalTest, GivesOnlyAnEntityThisMachineControls) {
    gcEntity* hero = MakeEntity("Hero");
    gcDesiredEntity desired;
    tScript script;
    script.params.pParticipants[0] = hero;
    // Outside a network game every entity is this machine's.
    EXPECT_EQ(desired.ResolveLocal(true), hero);

    // A client (connection 1) controls what it owns, not the server's entity.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    hero->AssignControl(uint8_t(0));
    ASSERT_FALSE(hero->IsLocallyControlled());
    cLogCapture log;
    EXPECT_EQ(desired.ResolveLocal(true), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    hero->AssignControl(uint8_t(1));
    EXPECT_EQ(desired.ResolveLocal(true), hero);

    // Nothing selected: the selection's own report, and only when asked.
    script.params.pParticipants[0] = MakeDialog();
    EXPECT_EQ(desired.ResolveLocal(false), nullptr);
    EXPECT_EQ(log.Count(LOCAL_INVALID), 0);
    EXPECT_EQ(desired.ResolveLocal(true), nullptr);
    EXPECT_EQ(log.Count(LOCAL_INVALID), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}
