#pragma once
// Controller tests: a fixture on the state-info fixture (the game's system messages, machines
// whose handlers log tags) that makes templates of test controllers and entities in the world,
// and leaves the entity lists and the posted-message queue empty.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/emodels/eanimation.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcpostedmessagequeue.h"
#include "gcgamecore/gcgame/stateinfofixture.h"

class ControllerTest : public StateInfoTest {
protected:
    void SetUp() override {
        StateInfoTest::SetUp();
        tEntityController::Calls().clear();
        gcPostedMessageQueue::Reset();
        ASSERT_EQ(gcEntity::GetActiveCount(), 0);
    }
    void TearDown() override {
        DeleteTestEntities(m_entities);
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        gcPostedMessageQueue::Reset();
        StateInfoTest::TearDown();
    }

    template <class T>
    T* MakeObject(const char* name) {
        T* object = New<T>();
        object->SetName(name);
        object->SetGUID(cGUID(0xC0C0, ++m_nGuids));
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    // A machine of one state that logs tag and the index of each of the system messages it hears.
    gcStateMachine* LoggingMachine(char tag, std::initializer_list<int> messages) {
        gcStateMachine* machine = Machine(std::string(1, tag).c_str());
        gcState* state = AddState(machine, "S");
        machine->m_InitialState = state->GetRef();
        for (int message : messages)
            OnState(state, MSG(message), (std::string(1, tag) + std::to_string(message)).c_str());
        machine->BuildStateTable();
        return machine;
    }
    // A template of that many test controllers, each on the two machines.
    gcEntityTemplate* MakeTemplate(int controllers, gcStateMachine* low = nullptr,
                                   gcStateMachine* high = nullptr) {
        auto* entityTemplate = MakeObject<gcEntityTemplate>("Tmpl");
        for (int i = 0; i < controllers; ++i) {
            auto* controllerTemplate = New<tEntityControllerTemplate>(entityTemplate);
            controllerTemplate->m_hStateMachineLow = low;
            controllerTemplate->m_hStateMachineHigh = high;
            entityTemplate->m_ControllerTemplates.Add(controllerTemplate);
        }
        return entityTemplate;
    }
    // An initialised entity of the template in the world (which makes its default controller
    // primary); the machines' start messages are forgotten.
    gcEntity* MakeEntity(gcEntityTemplate* entityTemplate, const char* name = "Ent") {
        gcEntity* entity = NewTestEntity(&m_gamePool, entityTemplate, name, cGUID(0xC0C1, ++m_nGuids));
        {
            cLogCapture quiet;
            entity->AddToWorld(nullptr);
        }
        m_entities.push_back(entity);
        ClearRuns();
        return entity;
    }
    eAnimation* MakeAnimation(int ticks, bool looping) {
        auto* animation = MakeObject<eAnimation>("Anim");
        animation->m_length = cTime(ticks);
        animation->m_bLooping = looping;
        return animation;
    }
    gcEntityAnimationConfig* MakeConfig(eAnimation* animation, int32_t flags = 0) {
        auto* config = New<gcEntityAnimationConfig>();
        m_objects.push_back(config);
        config->m_hAnimation = animation;
        config->m_nFlags = flags;
        return config;
    }
    static tEntityController* Primary(gcEntity* entity) {
        return static_cast<tEntityController*>(entity->GetPrimaryController());
    }

    std::vector<gcEntity*> m_entities;
    std::vector<cBase*> m_objects;
    uint32_t m_nGuids = 0;
    cScratchDir m_scratch;
};
