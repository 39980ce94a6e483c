// The partial-controller activation action: it switches every controller of the entity whose name
// matches, reports a name none carries, and leaves an entity another machine controls alone.
#include <gtest/gtest.h>

#include <memory>

#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdoentityactivatepartialcontroller.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

// Each test works on entities built from templates, while the role and hooks it sets belong to
// gcNetGame itself and outlive the test, which is why TearDown puts them back.
class ActivatePartialControllerTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The context gets pointers to m_params and m_frame. Both are declared before it, so they
        // outlive it even without the explicit reset in TearDown.
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        m_pContext.reset();
        // Without clearing the hooks and the role, a later test in the same process would still
        // run as the started client set up at the end of the test below.
        gcNetGame::SetGameHooks(nullptr);
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    static gcEnumerationEntryRef FIRST() { return Entry(30); }
    static gcEnumerationEntryRef SECOND() { return Entry(31); }
    // Two look-at controllers named FIRST and SECOND on no look-at definition: their activation
    // never touches a model.
    gcEntity* MakeTwoControllerEntity() {
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        // Both controller templates must be in place before MakeEntity builds the entity from
        // them.
        for (const gcEnumerationEntryRef& name : {FIRST(), SECOND()}) {
            auto* controller = New<gcLookAtControllerTemplate>(entityTemplate);
            controller->m_Name = name;
            controller->m_nLookAtIndex = -1;
            entityTemplate->m_PartialTemplates.Add(controller);
        }
        return MakeEntity(entityTemplate);
    }
    static bool IsActive(const gcEntity* entity, const gcEnumerationEntryRef& name) {
        const gcPartialEntityController* controller =
            entity->GetPartialController(name, nullptr, nullptr, false);
        // A failed lookup is recorded as a test failure and then read as inactive, so the null
        // controller is not dereferenced and the remaining checks still run.
        EXPECT_NE(controller, nullptr);
        return controller && controller->IsActive();
    }

    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::unique_ptr<gcScriptContext> m_pContext;
};

TEST_F(ActivatePartialControllerTest, SwitchesEachControllerItsNameMatches) {
    gcEntity* entity = MakeTwoControllerEntity();
    gcDoEntityActivatePartialController action;
    action.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
    action.m_entity.m_Helper.m_hObject = entity;
    // Entry 0 of the names' enumeration matches every controller.
    const gcEnumerationEntryRef any(FIRST().GetOwner(), cHandlePair<gcEnumerationEntry>());
    // The rows run in order on one entity, so each expectation includes what the earlier rows
    // left. The fourth row switches both off, the fifth switches only SECOND on, and the sixth
    // switches it off again with operation 7: a value other than 0 deactivates just as 1 does.
    const struct {
        gcEnumerationEntryRef name;
        int32_t operation;
        bool first, second;
    } cases[] = {
        {FIRST(), 0, true, false}, {any, 0, true, true},       {SECOND(), 1, true, false},
        {any, 1, false, false},    {SECOND(), 0, false, true}, {SECOND(), 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "entry " << c.name.GetItemPair().GetValue() << " operation " << c.operation);
        action.m_controllerName.m_Selection.m_Fixed = c.name;
        action.m_nOperation = c.operation;
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 1.0f);
        EXPECT_EQ(IsActive(entity, FIRST()), c.first);
        EXPECT_EQ(IsActive(entity, SECOND()), c.second);
        EXPECT_EQ(log.Count("does not have the specified partial controller"), 0);
    }

    // A name no controller carries: the entity's report, once, and nothing switched.
    action.m_controllerName.m_Selection.m_Fixed = Entry(32);
    // Operation 0 would activate a match, and the last row left both controllers off, so either
    // one being active afterwards would mean the wrong controller was switched.
    action.m_nOperation = 0;
    {
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 1.0f);
        EXPECT_EQ(log.Count("Entity [Ent] does not have the specified partial controller"), 1);
    }
    EXPECT_FALSE(IsActive(entity, FIRST()));
    EXPECT_FALSE(IsActive(entity, SECOND()));

    // A client that does not control the entity changes nothing.
    static const gcNetGame::GameHooks s_started = {[]() -> uint32_t { return gcNetGame::MS_STARTED; },
                                                   nullptr, nullptr};
    // The hooks are passed by address, so the struct is static and remains valid until TearDown
    // clears the pointer.
    gcNetGame::SetGameHooks(&s_started);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    action.m_controllerName.m_Selection.m_Fixed = any;
    cLogCapture log;
    // The operation is still 0 and the name matches both controllers, so only the control check
    // can keep them off. The answer 0.0 also tells this case from the unmatched name, which
    // answers 1.0.
    EXPECT_EQ(action.Execute(), 0.0f);
    EXPECT_FALSE(IsActive(entity, FIRST()));
    EXPECT_FALSE(IsActive(entity, SECOND()));
}

}  // namespace
