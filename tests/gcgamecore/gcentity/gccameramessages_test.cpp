// The game camera's messages: a push tells the entity (or the camera's override target) that a
// state started, and every update tells the top state's addressee, unless scripts hold the camera.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcscript/scripttestnodes.h"

namespace {

class CameraMessagesTest : public StateInfoTest {
protected:
    // An entity whose machine logs its tag on the update message and "P<Param1>" on the push.
    void Bind(gcEntity& entity, uint32_t guid, const char* name, const char* tag) {
        entity.SetGUID(cGUID(0xCA3F, guid));
        ASSERT_TRUE(cManager::Add(&entity));
        gcStateMachine* machine = Machine(name);
        gcState* state = AddState(machine, "A");
        machine->m_InitialState = state->GetRef();
        OnState(state, MSG(gcCamera::MSG_STATE_PUSHED), "")
            ->m_pScript.Get()
            ->GetList()
            .Append(New<tDoParamProbe>());
        OnState(state, MSG(gcCamera::MSG_UPDATE), tag);
        machine->BuildStateTable();
        auto* entityTemplate = New<gcEntityTemplate>();
        entityTemplate->SetGUID(cGUID(0xCA40, guid));
        ASSERT_TRUE(cManager::Add(entityTemplate));
        m_templates.emplace_back(entityTemplate);
        TakeTestController(entity, *entityTemplate, machine, &m_gamePool)
            .SendMessage(MSG(gcStateInfo::MSG_START), m_params, m_frame);
        ClearRuns();
    }
    void TearDown() override {
        m_entities.clear();
        m_templates.clear();
        StateInfoTest::TearDown();
    }
    // An entity in the game's pool (its arrays must live in one), deleted before the templates.
    gcEntity& NewEntity() {
        m_entities.emplace_back(New<gcEntity>());
        return *m_entities.back();
    }
    std::vector<std::unique_ptr<gcEntityTemplate>> m_templates;
    std::vector<std::unique_ptr<gcEntity>> m_entities;
};

TEST_F(CameraMessagesTest, PushesAndUpdatesTellTheEntityOrTheOverrideTarget) {
    gcEntity& entity = NewEntity();
    gcEntity& other = NewEntity();
    Bind(entity, 1, "Followed", "u");
    Bind(other, 2, "Override", "o");
    auto camera = std::make_unique<gcCamera>();
    camera->LookFromPointAtEntity(cTime(0), mVector3::Zero(), &entity);
    EXPECT_EQ(Runs(), "P1");
    ClearRuns();
    camera->Update(cTime(20));
    camera->Update(cTime(20));
    EXPECT_EQ(Runs(), "uu");
    ClearRuns();
    camera->SetScriptLock(true);
    camera->Update(cTime(20));
    EXPECT_EQ(Runs(), "");
    camera->SetScriptLock(false);
    camera->SetOverrideTarget(&other);
    camera->Update(cTime(20));
    camera->OrbitEntity(cTime(60), &entity);
    EXPECT_EQ(Runs(), "oP0");
}

}  // namespace
