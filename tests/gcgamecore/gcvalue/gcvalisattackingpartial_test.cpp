// The is-attacking value asked of a partial body: it finds the partial-body controller by name and
// answers its attack state; a name on another kind of partial controller is a miss the entity reports.
#include <gtest/gtest.h>

#include <memory>

#include "common/logcapture.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalentityisattacking.h"

namespace {

class IsAttackingPartialTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        m_pContext.reset();
        ControllerTest::TearDown();
    }
    static gcEnumerationEntryRef LOOK() { return Entry(30); }
    static gcEnumerationEntryRef BODY() { return Entry(31); }

    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::unique_ptr<gcScriptContext> m_pContext;
};

TEST_F(IsAttackingPartialTest, FlagTwoAsksThePartialBodysAttackState) {
    // A look-at ("LOOK") and a partial body ("BODY") with one attack; no primary controller.
    gcEntityTemplate* entityTemplate = MakeTemplate(0);
    auto* lookAt = New<gcLookAtControllerTemplate>(entityTemplate);
    lookAt->m_Name = LOOK();
    lookAt->m_nLookAtIndex = -1;
    auto* bodyTemplate = New<gcPartialBodyControllerTemplate>(entityTemplate);
    bodyTemplate->m_Name = BODY();
    auto* set = New<gcEntityAttackSet>(bodyTemplate);
    set->SetSize(1);
    auto* attack = New<gcEntityAttack>(set);
    attack->m_Animation.m_hAnimation = MakeAnimation(300, false);
    set->m_Elements.SetAt(0, attack);
    bodyTemplate->m_AttackSets.Add(set);
    entityTemplate->m_PartialTemplates.Add(lookAt);
    entityTemplate->m_PartialTemplates.Add(bodyTemplate);
    gcEntity* entity = MakeEntity(entityTemplate);
    auto* body = static_cast<gcPartialBodyController*>(
        entity->GetPartialController(BODY(), nullptr, gcPartialBodyController::Type(), false));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetAttackState(), nullptr);

    gcValEntityIsAttacking value;
    value.m_Entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
    value.m_Entity.m_Helper.m_hObject = entity;
    value.m_nFlags = gcValEntityIsAttacking::FLAG_PARTIAL_BODY;
    value.m_Entry.m_Selection.m_Fixed = BODY();
    {
        cLogCapture log;
        EXPECT_EQ(value.Execute(), 0.0f);
        // Queued only: not attacking until the switch makes it current.
        body->GetAttackState()->BeginAttack(attack);
        EXPECT_EQ(value.Execute(), 0.0f);
        body->GetAttackState()->PromoteNext();
        EXPECT_EQ(value.Execute(), 1.0f);
        EXPECT_TRUE(log.Lines().empty());
    }
    // Without the flag the primary controller is asked, and there is none.
    value.m_nFlags = 0;
    EXPECT_EQ(value.Execute(), 0.0f);

    // The look-at's name finds no partial body: the entity reports the miss, once.
    value.m_nFlags = gcValEntityIsAttacking::FLAG_PARTIAL_BODY;
    value.m_Entry.m_Selection.m_Fixed = LOOK();
    cLogCapture log;
    EXPECT_EQ(value.Execute(), 0.0f);
    EXPECT_EQ(log.Count("Entity [Ent] does not have the specified partial controller"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
