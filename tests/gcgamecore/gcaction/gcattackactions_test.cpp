// The attack actions' editor texts, the partial-body action's branch bound, and what they answer
// while no controller holds an attack.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdoentityattack.h"
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentitycustomattack.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

std::string AttackText(const gcExpression& action) {
    char buffer[256] = {};
    cTextWriter text(buffer, sizeof(buffer));
    action.Describe(text);
    return buffer;
}

class AttackActionTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        auto* moves = MakeObject<gcEnumeration>("Moves");
        auto* entry = New<gcEnumerationEntry>(moves);
        entry->SetName("Punch");
        moves->AddEntry(entry, m_punch);
        m_pCrate = MakeEntity(MakeTemplate(1), "Crate");
        m_pCustom = MakeObject<gcEntityCustomAttack>("Uppercut");
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        m_pContext.reset();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    template <class X>
    void Aim(X& action, gcEntity* attacker, int32_t operation) {
        action.m_attacker.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        action.m_attacker.m_Helper.m_hObject = attacker;
        action.m_attack.m_Selection.m_Fixed = m_punch;
        action.m_customAttack.m_Helper.m_hObject = m_pCustom;
        action.m_nOperation = operation;
    }
    void Branch(gcValueRef& ref, float value) {
        auto* number = New<gcValNumber>(ref.GetOwner());
        number->m_fValue = value;
        ref.Set(number);
    }

    gcEnumerationEntryRef m_punch;
    gcEntity* m_pCrate = nullptr;
    gcEntityCustomAttack* m_pCustom = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::unique_ptr<gcScriptContext> m_pContext;
};

TEST_F(AttackActionTest, EditorTexts) {
    gcDoEntityAttack whole;
    gcDoEntityPartialBodyAttack partial;
    struct Case {
        int32_t operation;
        int custom;
        float branch;  // NaN: no branch value
        const char* whole;
        const char* partial;
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 0, none, "Crate.BeginAttack( Moves.Punch )", "Crate.BeginPartialBodyAttack( Moves.Punch )"},
        {3, 1, none, "Crate.ForceBeginAttack( Entity Custom Attack( Uppercut ) )",
         "Crate.ForceBeginPartialBodyAttack( Entity Custom Attack( Uppercut ) )"},
        {1, 0, none, "Crate.ChainAttack( Moves.Punch ) in branch [0]",
         "Crate.ChainPartialBodyAttack( Moves.Punch ) in branch [0]"},
        {1, 1, 2.0f, "Crate.ChainAttack( Entity Custom Attack( Uppercut ) ) in branch [2.000]",
         "Crate.ChainPartialBodyAttack( Entity Custom Attack( Uppercut ) ) in branch [2.000]"},
        {2, 0, none, "Crate.EndAttackChain in branch [0]", "Crate.EndPartialBodyAttackChain in branch [0]"},
        {2, 1, 2.0f, "Crate.EndAttackChain in branch [2.000]",
         "Crate.EndPartialBodyAttackChain in branch [2.000]"},
        {0, 1, 2.0f, "Crate.BeginAttack( Entity Custom Attack( Uppercut ) )",
         "Crate.BeginPartialBodyAttack( Entity Custom Attack( Uppercut ) )"},
        {3, 0, none, "Crate.ForceBeginAttack( Moves.Punch )",
         "Crate.ForceBeginPartialBodyAttack( Moves.Punch )"},
        {7, 0, none, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        Aim(whole, m_pCrate, c.operation);
        Aim(partial, m_pCrate, c.operation);
        whole.m_nCustom = partial.m_nCustom = c.custom;
        whole.m_branch.Clear();
        partial.m_branch.Clear();
        if (c.branch == c.branch) {
            Branch(whole.m_branch, c.branch);
            Branch(partial.m_branch, c.branch);
        }
        EXPECT_EQ(AttackText(whole), c.whole);
        EXPECT_EQ(AttackText(partial), c.partial);
    }
}

// The partial-body action refuses a branch outside 0..1 for every operation, before anything else.
TEST_F(AttackActionTest, APartialBodyBranchOutsideTheRangeIsRefused) {
    for (float branch : {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        for (int32_t operation : {0, 2}) {
            SCOPED_TRACE(std::to_string(branch) + " " + std::to_string(operation));
            gcDoEntityPartialBodyAttack action;
            Aim(action, m_pCrate, operation);
            Branch(action.m_branch, branch);
            cLogCapture log;
            EXPECT_EQ(action.Execute(), 0.0f);
            if (branch == 2.0f) {
                EXPECT_TRUE(log.Contains("EntityAttack chain [2] out of range"));
            }
            EXPECT_EQ(log.Count("out of range"), 1);
        }
    }
}

// No controller holds an attack yet: a begin or a chain finds none (reported), an end of chain
// answers 1.0; an attacker controlled elsewhere, or without a primary controller, answers 0.0.
TEST_F(AttackActionTest, WithoutAttacks) {
    gcDoEntityAttack action;
    for (int32_t operation : {0, 1, 3}) {
        Aim(action, m_pCrate, operation);
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 0.0f);
        EXPECT_TRUE(log.Contains("EntityAttack attempted to start an invalid attack for entity [Crate]"));
    }
    Aim(action, m_pCrate, gcDoEntityAttack::OP_END_CHAIN);
    EXPECT_EQ(action.Execute(), 1.0f);

    gcEntity* bare = MakeEntity(MakeTemplate(0), "Bare");
    Aim(action, bare, gcDoEntityAttack::OP_END_CHAIN);
    EXPECT_EQ(action.Execute(), 0.0f);

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    m_pCrate->AssignControl(uint8_t(0));
    Aim(action, m_pCrate, gcDoEntityAttack::OP_BEGIN);
    cLogCapture log;
    EXPECT_EQ(action.Execute(), 0.0f);
    EXPECT_EQ(log.Count("EntityAttack"), 0);
}

}  // namespace
