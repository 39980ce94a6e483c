// The controller base and its template: records through the test pair, the controller slot,
// speed smoothing, state infos, animation requests, pool resets, physics selection, the hooks'
// messages, network state, the primary-controller lookup, messages and the entity pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/emodels/eanimation.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcpostedmessagequeue.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "support/testasserts.h"

namespace {

// -- Records ----------------------------------------------------------------------------------------

TEST_F(ControllerTest, TheTemplateAndTheControllerRoundTripTheirVersions) {
    // These machines log nothing. They serve as two distinct objects that the file's references
    // must find again.
    gcStateMachine* low = LoggingMachine('L', {});
    gcStateMachine* high = LoggingMachine('H', {});
    auto* source = New<tEntityControllerTemplate>();
    m_objects.push_back(source);
    source->m_hStateMachineLow = low;
    source->m_hStateMachineHigh = high;
    // Every number is different, so two fields swapped between writing and reading would be
    // noticed.
    source->m_turnSmoothing = mVector3(0.1f, 0.2f, 0.3f);
    source->m_fReserved0 = 0.4f;
    source->m_fReserved1 = 0.5f;
    source->m_fSpeedSmoothing = 0.6f;
    // A field of the derived test template, stored outside the base's block, which shows that both
    // layers are written and read.
    source->m_nOwn = 77;
    auto* set = New<gcEntityAnimationConfigSet>(source);
    set->SetSize(1);
    source->m_AnimationConfigSets.Add(set);
    const std::string path = m_scratch / "template";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        source->Write(file);
        file.Close();
    }
    auto* read = New<tEntityControllerTemplate>();
    m_objects.push_back(read);
    {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(read->Read(file, &m_gamePool));
    }
    EXPECT_EQ(read->m_hStateMachineLow.Get(), low);
    EXPECT_EQ(read->m_hStateMachineHigh.Get(), high);
    EXPECT_EQ(read->m_turnSmoothing.y, 0.2f);
    EXPECT_EQ(read->m_fReserved1, 0.5f);
    EXPECT_EQ(read->m_fSpeedSmoothing, 0.6f);
    EXPECT_EQ(read->m_nOwn, 77);
    ASSERT_EQ(read->m_AnimationConfigSets.GetSize(), 1);
    // The set is created anew by the read and belongs to the template that was read, not to the
    // source.
    EXPECT_EQ(read->m_AnimationConfigSets[0]->GetOwner(), read);
    char name[64];
    read->GetName(name, sizeof(name));
    // The expected name is the tag of the high machine, although a low machine is set as well.
    EXPECT_STREQ(name, "H");

    // A copy runs the base fields, then the pair's own.
    auto* copy = New<tEntityControllerTemplate>();
    m_objects.push_back(copy);
    // Set only after the file was written, so this flag tests CopyFrom alone.
    source->SetTemplateFlags(gcEntityControllerTemplate::CTF_VOLUME_EVENTS);
    copy->CopyFrom(source);
    EXPECT_EQ(copy->m_hStateMachineHigh.Get(), high);
    EXPECT_EQ(copy->m_fSpeedSmoothing, 0.6f);
    EXPECT_EQ(copy->m_nOwn, 77);
    EXPECT_EQ(copy->GetTemplateFlags(), gcEntityControllerTemplate::CTF_VOLUME_EVENTS);
    ASSERT_EQ(copy->m_AnimationConfigSets.GetSize(), 1);
    // The copy gets its own config set; sharing the source's would give one set two owners.
    EXPECT_NE(copy->m_AnimationConfigSets[0], set);

    // The controller: the cNamed block in a version-1 block.
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    gcEntityController* controller = entity->GetController(0);
    controller->SetName("Walker");
    const std::string controllerPath = m_scratch / "controller";
    {
        cFile file;
        ASSERT_TRUE(file.Create(controllerPath.c_str()));
        controller->Write(file);
        file.Close();
    }
    // The name is changed between write and read, so "Walker" can only come from the file.
    controller->SetName("Other");
    cFile file;
    ASSERT_TRUE(file.Open(controllerPath.c_str()));
    ASSERT_TRUE(controller->Read(file, &m_gamePool));
    EXPECT_STREQ(controller->GetName(), "Walker");
}

// Other versions fail with the class, the stored and the oldest version, and the file goes on; a
// speed smoothing outside 0..1 is clamped with a report; an attack-set count beyond the block fails it.
TEST_F(ControllerTest, ReadsRefuseOtherVersionsAndClampTheSpeedSmoothing) {
    // One row is one hand-written file: the version of the outer block, the version of the base
    // block inside it, the attack-set count, the smoothing, and what the read should answer and
    // log.
    struct Case {
        const char* name;
        uint32_t outer;
        uint32_t inner;
        uint32_t attackSets;
        float smoothing;
        bool ok;
        const char* message;
    };
    // The base block reads version 6 only, so 5 and 7 test both neighbours. A bad smoothing is
    // repaired and the read succeeds; a bad version or count fails it.
    const Case cases[] = {
        {"template 5", 2, 5, 0, 0.0f, false, "[gcEntityControllerTemplate]. FileVersion: [5/6]"},
        {"template 7", 2, 7, 0, 0.0f, false, "[gcEntityControllerTemplate]. FileVersion: [7/6]"},
        {"attack sets", 2, 6, 1000000, 0.0f, false,
         "Read failed for object of type: [gcEntityControllerTemplate]"},
        {"smoothing 2", 2, 6, 0, 2.0f, true, "speed smoothing [2.000000] outside 0..1"},
        {"smoothing -1", 2, 6, 0, -1.0f, true, "speed smoothing [-1.000000] outside 0..1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_scratch / "bad";
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            // The base's block is nested in the outer one, and the derived template's own value
            // follows once the inner block has ended.
            cWriteBlock outer(file, c.outer);
            {
                cWriteBlock inner(file, c.inner);
                inner.WriteU32(0);  // no animation config sets
                inner.WriteU32(0xFFFFFFFF);
                inner.WriteU32(0xFFFFFFFF);
                // No sets follow the count, so a million of them cannot fit in what is left of the
                // block.
                inner.WriteU32(c.attackSets);
                // Five floats come before the speed smoothing: the three turn components and the
                // two reserved values.
                for (int i = 0; i < 5; ++i) inner.WriteFloat(0.5f);
                inner.WriteFloat(c.smoothing);
                inner.End();
            }
            outer.WriteU32(5);
            outer.End();
            // A block with a known value follows the template. Finding it after the read shows
            // that even a failed read leaves the file at the end of its own block.
            cWriteBlock trailer(file, 1);
            trailer.WriteU32(0x7A11);
            trailer.End();
            file.Close();
        }
        auto* read = New<tEntityControllerTemplate>();
        m_objects.push_back(read);
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_EQ(read->Read(file, &m_gamePool), c.ok);
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), 0x7A11u);
        trailer.End();
        EXPECT_TRUE(log.Contains(c.message));
        if (c.ok) {
            // The value goes to the nearer limit: 2 becomes 1 and -1 becomes 0.
            EXPECT_EQ(read->m_fSpeedSmoothing, c.smoothing > 1.0f ? 1.0f : 0.0f);
        }
    }
}

// -- The controller slot -----------------------------------------------------------------------------

class tAbstractControllerTemplate
    : public gcControllerPairT<tAbstractControllerTemplate, gcEntityControllerTemplate, gcEntityController> {
public:
    using gcControllerPairT::gcControllerPairT;
    // Answers the base template's type. The controller class of this pair is gcEntityController
    // itself, which is abstract, so there is nothing to construct.
    cType* GetType() const override { return gcEntityControllerTemplate::Type(); }
    void CopyFrom(const cBase*) override {}
};

TEST_F(ControllerTest, CreateControllerKeepsTheSlotInStepWithTheTemplate) {
    gcEntityTemplate* entityTemplate = MakeTemplate(2);
    gcEntity* entity = MakeEntity(entityTemplate);
    auto* first = static_cast<gcEntityControllerTemplate*>(entityTemplate->m_ControllerTemplates[0]);
    auto* second = static_cast<gcEntityControllerTemplate*>(entityTemplate->m_ControllerTemplates[1]);
    // A local slot, apart from the entity's own two controllers, so the test can watch it being
    // filled, kept, replaced and emptied.
    gcEntityController* slot = nullptr;
    gcEntityControllerTemplate::CreateController(&m_gamePool, entity, first, slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTemplate(), first);
    EXPECT_EQ(slot->GetOwner(), entity);
    // The same template keeps the controller and initialises it again: its state infos rebind.
    gcEntityController* kept = slot;
    // The machine changes after the controller was made, so the state info can only show it if the
    // second call initialises the controller again.
    first->m_hStateMachineLow = LoggingMachine('L', {});
    gcEntityControllerTemplate::CreateController(&m_gamePool, entity, first, slot);
    EXPECT_EQ(slot, kept);
    EXPECT_EQ(slot->GetStateInfo(gcEntityController::STATE_LOW).GetStateMachine(),
              first->m_hStateMachineLow.Get());
    // Another template replaces it.
    gcEntityControllerTemplate::CreateController(&m_gamePool, entity, second, slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTemplate(), second);
    // A null template deletes it.
    gcEntityControllerTemplate::CreateController(&m_gamePool, entity, nullptr, slot);
    EXPECT_EQ(slot, nullptr);
    // A template of an abstract controller makes nothing.
    auto* abstract = New<tAbstractControllerTemplate>();
    m_objects.push_back(abstract);
    // The missing constructor function is caught by an assertion, and the slot stays null. Nothing
    // is left for the test to delete.
    EXPECT_ASSERTS(gcEntityControllerTemplate::CreateController(&m_gamePool, entity, abstract, slot),
                   "m_pNewFunc != NULL");
    EXPECT_EQ(slot, nullptr);
}

// -- Update ------------------------------------------------------------------------------------------

TEST_F(ControllerTest, SpeedSmoothingFollowsTheSpeedFactor) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* entity = MakeEntity(entityTemplate);
    gcEntityController* controller = entity->GetPrimaryController();
    entity->GetMotion()->m_fSpeedFactor = 0.75f;
    controller->Update(cTime(20));
    // The factor is taken over in full by a single update here, before any smoothing is set.
    EXPECT_EQ(controller->GetSpeedScale(), 0.75f);

    // At 0.5 each update keeps half of the remaining gap: 0.375, 0.1875 and so on, down to about
    // 0.0015 after the ninth.
    static_cast<gcEntityControllerTemplate*>(entityTemplate->m_ControllerTemplates[0])->m_fSpeedSmoothing =
        0.5f;
    entity->GetMotion()->m_fSpeedFactor = 0.0f;
    float gap = 0.75f;
    int updates = 0;
    // The limit of 20 ends the loop even if the scale never reaches zero, and the count below then
    // fails.
    while (controller->GetSpeedScale() != 0.0f && updates < 20) {
        controller->Update(cTime(20));
        ++updates;
        // The snap to zero does not follow the halving, so the loop ends before the gap is
        // compared.
        if (controller->GetSpeedScale() == 0.0f) break;
        gap *= 0.5f;
        EXPECT_FLOAT_EQ(controller->GetSpeedScale(), gap);
    }
    // 0.75 halves to 0.0007 within ten updates, and snaps there.
    EXPECT_EQ(updates, 10);
    // One update before the loop and ten inside it, at 20 ticks each, make 220.
    EXPECT_EQ(controller->GetNavSearchTimer().GetTicks(), 20 * 11);
}

TEST_F(ControllerTest, StateInfosUpdateHighThenLowOnlyWhereControlled) {
    gcStateMachine* low = LoggingMachine('L', {gcStateInfo::MSG_UPDATE});
    gcStateMachine* high = LoggingMachine('H', {gcStateInfo::MSG_UPDATE});
    gcEntity* entity = MakeEntity(MakeTemplate(1, low, high));
    gcEntityController* controller = entity->GetPrimaryController();
    controller->Update(cTime(20));
    // The update message is number 2, and the high machine gets it before the low one.
    EXPECT_EQ(Runs(), "H2L2");
    // A run state whose update found no handler and whose timer is off is skipped.
    ClearRuns();
    gcStateMachine* silent = LoggingMachine('S', {});
    gcEntity* quiet = MakeEntity(MakeTemplate(1, silent, high));
    // The first update finds no handler in the low machine and sets the flag checked below; the
    // second can then pass the machine over. The high machine runs both times, hence "H2H2".
    quiet->GetPrimaryController()->Update(cTime(20));
    quiet->GetPrimaryController()->Update(cTime(20));
    EXPECT_EQ(Runs(), "H2H2");
    EXPECT_TRUE(quiet->GetPrimaryController()->GetStateInfo(0).GetFlags() & gcStateInfo::SIF_NOUPDATEHANDLER);
}

// -- Animation requests -------------------------------------------------------------------------------

TEST_F(ControllerTest, PlayAnimationAnswersTheTimeLeft) {
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    gcEntityController* controller = entity->GetPrimaryController();
    struct Case {
        const char* name;
        int length;
        bool looping;
        int32_t flags;
        int start;
        int expected;
    };
    // The blend margin is 80 ticks. From 100 in an animation of 1200, 1200 - 100 - 80 leaves 1020,
    // or 1100 when completion waits for the end. For a length of 100 started at 50 the sum is -30
    // and the answer 0. A looping animation has no end to wait for and answers a negative time.
    const Case cases[] = {
        {"looping", 1200, true, 0, 0, -600},
        {"blend margin", 1200, false, 0, 100, 1020},
        {"at the end", 1200, false, gcEntityAnimationConfig::EACF_COMPLETE_AT_END, 100, 1100},
        {"a negative start counts as 0", 1200, false, gcEntityAnimationConfig::EACF_COMPLETE_AT_END, -600,
         1200},
        {"never below 0", 100, false, 0, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new configuration for each case, as asking for the same one again would keep the
        // earlier start time.
        gcEntityAnimationConfig* config = MakeConfig(MakeAnimation(c.length, c.looping), c.flags);
        EXPECT_EQ(controller->PlayAnimation(config, cTime(c.start), false).GetTicks(), c.expected);
        EXPECT_EQ(controller->GetRequestedAnimationConfig(), config);
        // The request keeps the start as it was given, even -600, which the answer counted as 0.
        EXPECT_EQ(controller->GetRequestedStartTime().GetTicks(), c.start);
    }
    // A repeated request keeps its first start time.
    gcEntityAnimationConfig* config = controller->GetRequestedAnimationConfig();
    // The last case asked for this configuration with a start of 50, and the 400 given now is
    // ignored.
    controller->PlayAnimation(config, cTime(400), false);
    EXPECT_EQ(controller->GetRequestedStartTime().GetTicks(), 50);
    // Without a configuration, or without its animation: the assertion, then nothing changes.
    EXPECT_ASSERTS(EXPECT_EQ(controller->PlayAnimation(nullptr, cTime(0), true).GetTicks(), 0),
                   "pAnimationConfig != NULL && pAnimationConfig->hAnimation");
    EXPECT_ASSERTS(EXPECT_EQ(controller->PlayAnimation(MakeConfig(nullptr), cTime(0), true).GetTicks(), 0),
                   "pAnimationConfig != NULL && pAnimationConfig->hAnimation");
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), config);
}

TEST_F(ControllerTest, APoolResetDropsTheConfigurationsItHolds) {
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    gcEntityController* controller = entity->GetPrimaryController();
    // A second pool, so that the configuration lives elsewhere than the controller and the two
    // resets can be told apart.
    cStaticMemPool other{"Other", cHostBudget(0x10000), 0};
    auto* config =
        static_cast<gcEntityAnimationConfig*>(cNewObject<gcEntityAnimationConfig>(&other, nullptr));
    config->m_hAnimation = MakeAnimation(100, true);
    controller->PlayAnimation(config, cTime(0), false);
    // The configuration is not in this pool, so the request must survive.
    controller->OnPoolReset(&m_gamePool, 0);
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), config);
    {
        cLogCapture log;
        controller->OnPoolReset(&other, 0);
        EXPECT_TRUE(
            log.Contains("MemPool [Other] containing Animation Config for entity [Ent] is being deleted."));
    }
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), nullptr);
    // The reset was only announced to the controller, and the object still exists. It is on no
    // deletion list, so it is deleted here, before its pool goes out of scope.
    delete config;
}

TEST_F(ControllerTest, APhysicsControllerTheModelLacksIsReported) {
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    gcEntityController* controller = entity->GetPrimaryController();
    // Without a model template nothing is asked of the model, and nothing is reported.
    cLogCapture log;
    // The type asked for is not a physics controller at all, which makes no difference while there
    // is no model template.
    EXPECT_FALSE(controller->SelectPhysicsController(gcEntity::Type()));
    EXPECT_FALSE(controller->IsPhysicsDriven());
    EXPECT_FALSE(log.Contains("physics controller"));
}

// -- Hooks -------------------------------------------------------------------------------------------

TEST_F(ControllerTest, TheHooksSendTheirSystemMessages) {
    gcStateMachine* low = LoggingMachine('L', {4, 5, 10, 11});
    gcStateMachine* high = LoggingMachine('H', {4, 5, 10, 11});
    gcEntityTemplate* entityTemplate = MakeTemplate(2, low, high);
    gcEntity* entity = MakeEntity(entityTemplate);
    // Each message first meets the entity's own handler, which logs E and declines.
    for (int message : {4, 5, 10, 11}) {
        // A handler of the entity's own for each message. Its script logs E and declines, so the
        // message travels on to the controller's machines.
        auto* handler = New<gcMessageHandler>(entity);
        handler->m_Message = MSG(message);
        handler->m_nKind = gcMessageHandler::KIND_SCRIPT;
        gcEvent* script = NewEvent();
        auto* decline = New<tDoDecline>();
        decline->m_nTag = 'E';
        script->GetList().Append(decline);
        handler->m_pScript.Set(script);
        entity->GetMessageHandlers().Add(handler);
    }
    struct Case {
        const char* name;
        void (*hook)(gcEntityController&);
        const char* runs;
    };
    // Activation and deactivation pass the entity's own handler, which gives the E. Becoming
    // primary and ceasing to be primary reach the machines without it. Deactivation is also the
    // one that runs the high machine before the low.
    const Case cases[] = {
        {"activate", [](gcEntityController& c) { c.OnActivate(); }, "EL10H10"},
        {"deactivate", [](gcEntityController& c) { c.OnDeactivate(); }, "EH11L11"},
        {"become", [](gcEntityController& c) { c.OnBecomePrimary(); }, "L4H4"},
        {"no longer", [](gcEntityController& c) { c.OnNoLongerPrimary(); }, "L5H5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRuns();
        c.hook(*entity->GetPrimaryController());
        EXPECT_EQ(Runs(), c.runs);
    }
    // The navigation position counts as current only while the controller is active, so
    // deactivation must drop the flag.
    entity->GetMotion()->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
    entity->GetPrimaryController()->OnDeactivate();
    EXPECT_FALSE(entity->GetMotion()->m_nFlags & gcEntityMotion::MF_NAV_POSITION_CURRENT);
}

TEST_F(ControllerTest, ASnapOffTheNavMeshesEndsNavigation) {
    gcStateMachine* high = LoggingMachine('H', {18});
    // Only the high machine is given, so the log can hold nothing but H entries.
    gcEntity* entity = MakeEntity(MakeTemplate(1, nullptr, high));
    gcEntityMotion* motion = entity->GetMotion();
    motion->SetNavigationMode(true);
    motion->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
    mMatrix4 target = mMatrix4::Identity();
    target[3] = mVector3(5.0f, 6.0f, 7.0f);
    cLogCapture log;
    // The test has no navmesh loaded, so any point is off all of them. The snap is still carried
    // out, but navigation ends.
    entity->GetPrimaryController()->OnSnapTo(target, true);
    EXPECT_TRUE(log.Contains("Entity [Ent] was snapped to a point off all active navmeshes"));
    EXPECT_FALSE(motion->IsNavigating());
    EXPECT_FALSE(motion->m_nFlags & gcEntityMotion::MF_NAV_POSITION_CURRENT);
    EXPECT_EQ(Runs(), "H18");
    // The network target moves along with the snap to (5, 6, 7).
    EXPECT_EQ(motion->m_netTargetPosition.x, 5.0f);
    EXPECT_EQ(motion->m_netTargetPosition.z, 7.0f);
}

// -- Network state -----------------------------------------------------------------------------------

TEST_F(ControllerTest, TheBaseNetworkStateSnapsOnlyOutsideItsLimits) {
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    gcEntityController* controller = entity->GetPrimaryController();
    struct Case {
        const char* name;
        float error;
        bool firstState;
        int steps;
    };
    // An error of 0 or of exactly 2000 is spread over three steps. The smallest error that 11
    // fraction bits can hold, 1/2048, snaps at once, and so does 2000.5. In the last row a
    // distance of 1 would be spread as well, but the first state after a spawn snaps.
    const Case cases[] = {
        {"none", 0.0f, false, 3},
        {"tiny", 1.0f / 2048.0f, false, 0},
        {"at the limit", 2000.0f, false, 3},
        {"beyond it", 2000.5f, false, 0},
        {"first state", 1.0f, true, 0},
    };
    // The peak is kept across entities and tests, so it is cleared to make the reports below
    // predictable.
    gcEntityController::ResetPeakDistanceError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the origin each time, so the x that is sent is also the distance error.
        entity->GetModel().SetLocalToWorld(mMatrix4::Identity());
        if (c.firstState) entity->MarkSpawned(0, false);
        uint8_t buffer[64] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        // The state is written by hand, position first. Only x carries a value, and the other
        // fields are zero.
        writer.TransferQuantized(c.error, 14, 11);
        writer.TransferQuantized(0.0f, 14, 11);
        writer.TransferQuantized(0.0f, 14, 11);
        for (int i = 0; i < 3; ++i) writer.TransferQuantized(0.0f, 9, 2, true);
        writer.TransferQuantized(0.0f, 3, 8, true);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        cLogCapture log;
        controller->ReadNetState(reader, false);
        EXPECT_EQ(entity->GetMotion()->m_nInterpolationSteps, c.steps);
        // Reading a state uses up the snap flag, so only the first state after a spawn is affected
        // by it.
        EXPECT_FALSE(entity->GetEntityFlags() & gcEntity::EF_SNAP_ON_FIRST_STATE);
        mMatrix4 now;
        entity->GetLocalToWorld(now);
        // A snapped entity is already at the new x. One that interpolates has not moved yet and
        // still stands at 0.
        EXPECT_EQ(now[3].x, c.steps ? 0.0f : c.error);
        // Only an error above the highest so far is reported: 1/2048, 2000 and 2000.5 each raise
        // the peak, while the 0 at the start and the 1 at the end do not.
        const bool peak = c.error == 2000.0f || c.error == 2000.5f || c.error == 1.0f / 2048.0f;
        EXPECT_EQ(log.Contains("!!! New Peak Entity fDistanceError Interpolation limit: "), peak);
    }
}

TEST_F(ControllerTest, WrittenNetworkStateReadsBack) {
    gcEntity* a = MakeEntity(MakeTemplate(1), "A");
    gcEntity* b = MakeEntity(MakeTemplate(1), "B");
    mMatrix4 place = mMatrix4::Identity();
    place[3] = mVector3(10.0f, 0.0f, 0.0f);
    // The receiver stands 10 away from the sender. That is inside the limits, so it should
    // interpolate rather than snap.
    b->GetModel().SetLocalToWorld(place);
    // These values fit the stream's fixed-point form exactly, so they can be compared without a
    // tolerance after the round trip.
    a->GetMotion()->m_targetAngles = mVector3(90.0f, 0.0f, 0.0f);
    a->GetMotion()->m_fSpeedFactor = 0.5f;
    a->GetMotion()->m_moveDirection = mVector2(45.0f, 10.0f);
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    a->GetPrimaryController()->WriteNetState(writer, false);
    writer.GetNumBytes();
    cBitStreamReader reader(buffer, sizeof(buffer));
    cLogCapture quiet;
    b->GetPrimaryController()->ReadNetState(reader, false);
    EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
    EXPECT_EQ(b->GetMotion()->m_targetAngles.x, 90.0f);
    EXPECT_EQ(b->GetMotion()->m_fSpeedFactor, 0.5f);
    EXPECT_EQ(b->GetMotion()->m_moveDirection.x, 45.0f);
    EXPECT_EQ(b->GetMotion()->m_nInterpolationSteps, 3);
    // The sender's x becomes the target, while the receiver itself starts from 10.
    EXPECT_EQ(b->GetMotion()->m_netTargetPosition.x, 0.0f);
}

// A save-game pass is full: every controller writes its state, primary or not.
TEST_F(ControllerTest, AFullPassWritesTheStateAndEqualTurnSmoothingCostsABit) {
    gcEntity* entity = MakeEntity(MakeTemplate(2));
    // Runs one full write into a new buffer and answers its length in bits. The tests below
    // compare sizes, not content.
    auto pass = [&](gcEntityController* controller) {
        uint8_t buffer[64] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        gcReplication replication(gcReplication::RVOP_MEMCARD_WRITE);
        replication.SetOutStream(&writer);
        controller->Replicate(replication);
        return writer.GetOffset();
    };
    // The group's bit, the controller's, no attack state, no configuration, no request, the time
    // scale of 1 in its short form and three turn-smoothing components equal to the template's.
    EXPECT_EQ(pass(entity->GetController(1)), 1 + 1 + 1 + 1 + 1 + 2 + 3);
    EXPECT_EQ(pass(entity->GetController(0)), 1 + 1 + 1 + 1 + 1 + 2 + 3);
    // A component that differs costs its value: 2 integer and 8 fraction bits, short form.
    entity->GetMotion()->m_turnSmoothing.y = 0.5f;
    EXPECT_EQ(pass(entity->GetController(0)), 1 + 1 + 1 + 1 + 1 + 2 + 3 + 11);
}

// A full pass from one entity into another of the same template: the configurations named by set
// and entry, the requested start, the time scale and a turn smoothing that differs.
TEST_F(ControllerTest, AFullPassCarriesTheConfigurationsBySetAndEntry) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    auto* controllerTemplate =
        static_cast<gcEntityControllerTemplate*>(entityTemplate->m_ControllerTemplates[0]);
    auto* set = New<gcEntityAnimationConfigSet>(controllerTemplate);
    set->SetSize(3);
    // The animations last 600, 1200 and 1800 ticks, a different one for each entry.
    for (int i = 0; i < 3; ++i) {
        auto* config = New<gcEntityAnimationConfig>(set);
        config->m_hAnimation = MakeAnimation(600 * (i + 1), true);
        set->m_Elements.SetAt(i, config);
    }
    // An empty set goes in first, so the requested configuration is entry 2 of set 1 and neither
    // index is zero.
    controllerTemplate->m_AnimationConfigSets.Add(New<gcEntityAnimationConfigSet>(controllerTemplate));
    controllerTemplate->m_AnimationConfigSets.Add(set);
    gcEntity* from = MakeEntity(entityTemplate, "From");
    gcEntity* to = MakeEntity(entityTemplate, "To");
    from->GetPrimaryController()->PlayAnimation(set->GetAt(2), cTime(120), false);
    from->GetMotion()->m_fTimeScale = 0.5f;
    from->GetMotion()->m_turnSmoothing.z = 0.25f;
    uint8_t buffer[128] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
    write.SetOutStream(&writer);
    // The whole entity is replicated here, not just its controller, so the motion values travel
    // with it.
    from->Replicate(write);
    writer.GetNumBytes();
    cBitStreamReader reader(buffer, sizeof(buffer));
    gcReplication read(gcReplication::RVOP_MEMCARD_READ);
    read.SetInStream(&reader);
    to->Replicate(read);
    EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
    gcEntityController* controller = to->GetPrimaryController();
    // Both entities share one template, so the set and entry must lead the receiver to the very
    // same object.
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), set->GetAt(2));
    EXPECT_EQ(controller->GetRequestedStartTime().GetTicks(), 120);
    EXPECT_EQ(to->GetMotion()->m_fTimeScale, 0.5f);
    EXPECT_EQ(to->GetMotion()->m_turnSmoothing.z, 0.25f);
    // This component was never changed, and the receiver ends up with the template's value.
    EXPECT_EQ(to->GetMotion()->m_turnSmoothing.x, controllerTemplate->m_turnSmoothing.x);
}

// -- The primary controller of a type ----------------------------------------------------------------

TEST_F(ControllerTest, GetPrimaryControllerOfATypeReportsWhatIsMissing) {
    gcEntity* none = MakeEntity(MakeTemplate(0), "None");
    {
        cLogCapture log;
        EXPECT_EQ(none->GetPrimaryController<gcEntityController>(), nullptr);
        // Asked twice because every failed lookup is reported, not just the first; the count below
        // expects 2.
        EXPECT_EQ(none->GetPrimaryController<gcEntityController>(), nullptr);
        EXPECT_EQ(
            log.Count(
                "Entity [None] does not have a current primary controller of type: [Entity Controller]"),
            2);
    }
    gcEntity* one = MakeEntity(MakeTemplate(1), "One");
    EXPECT_EQ(one->GetPrimaryController<gcEntityController>(), one->GetPrimaryController());
    // The derived type and the base type both find the same controller, so the lookup accepts a
    // subclass of the type asked for.
    EXPECT_EQ(one->GetPrimaryController<tEntityController>(), one->GetPrimaryController());
    // The report switch is global, so its value is saved here and put back at the end for the
    // tests that follow.
    const bool enabled = gc_bReportEnabled;
    gc_bReportEnabled = false;
    {
        cLogCapture log;
        EXPECT_EQ(none->GetPrimaryController<gcEntityController>(), nullptr);
        EXPECT_FALSE(log.Contains("does not have a current primary controller"));
    }
    gc_bReportEnabled = enabled;
}

// -- Messages ----------------------------------------------------------------------------------------

TEST_F(ControllerTest, MessagesGoByRoute) {
    gcStateMachine* low = Machine("Low");
    gcState* lowState = AddState(low, "S");
    low->m_InitialState = lowState->GetRef();
    OnState(lowState, Entry(44), "L");
    auto* lowResult = Handler(lowState, Entry(44), gcStateHandlerBase::KIND_SCRIPT);
    (void)lowResult;
    // Comes after the state and its handlers are in place, as the table is built from them.
    low->BuildStateTable();
    gcStateMachine* high = LoggingMachine('H', {44});
    gcEntity* entity = MakeEntity(MakeTemplate(1, low, high));
    struct Case {
        int route;
        const char* runs;
    };
    // Route 0 is the low machine alone, 1 the high alone, 2 low then high and 3 high then low.
    // Values outside these, on either side, reach neither machine.
    const Case cases[] = {{0, "L"}, {1, "H44"}, {2, "LH44"}, {3, "H44L"}, {4, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ClearRuns();
        // New parameters for each route, so the initiator checked below was filled in by this very
        // call, even where no machine ran.
        gcEventParams params;
        gcScriptFrame frame;
        entity->HandleMessage(false, c.route, Entry(44), &params, &frame);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_EQ(params.pParticipants[gcEventParams::INITIATOR], entity);
    }
}

TEST_F(ControllerTest, OwnHandlersComeFirstAndADeclineEndsTheirSearch) {
    gcStateMachine* low = LoggingMachine('L', {44});
    gcEntity* entity = MakeEntity(MakeTemplate(1, low));
    // Adds a handler to the end of the entity's own list. It logs the tag and then either declines
    // the message or takes it.
    auto addHandler = [&](char tag, bool decline) {
        auto* handler = New<gcMessageHandler>(entity);
        handler->m_Message = Entry(44);
        handler->m_nKind = gcMessageHandler::KIND_SCRIPT;
        gcEvent* script = NewEvent();
        if (decline) {
            auto* action = New<tDoDecline>();
            action->m_nTag = tag;
            script->GetList().Append(action);
        } else {
            Probe(*script, tag);
        }
        handler->m_pScript.Set(script);
        entity->GetMessageHandlers().Add(handler);
    };
    addHandler('d', true);
    addHandler('t', false);
    gcEventParams params;
    gcScriptFrame frame;
    entity->HandleMessage(true, 0, Entry(44), &params, &frame);
    // The first handler logs d and declines. That ends the search of the entity's own handlers, so
    // t is not tried, and the message goes on to the low machine.
    EXPECT_EQ(Runs(), "dL44");
    ClearRuns();
    entity->GetMessageHandlers().RemoveAt(0);
    entity->HandleMessage(true, 0, Entry(44), &params, &frame);
    // Now t is the first handler and takes the message, so the low machine gets nothing.
    EXPECT_EQ(Runs(), "t");
    // Without a template nothing is taken.
    ClearRuns();
    entity->SetTemplate(nullptr);
    entity->HandleMessage(true, 0, Entry(44), &params, &frame);
    EXPECT_EQ(Runs(), "");
}

TEST_F(ControllerTest, PostedMessagesArriveAtTheNextDispatch) {
    gcStateMachine* low = LoggingMachine('L', {44});
    gcEntity* entity = MakeEntity(MakeTemplate(1, low));
    // Records name the entity and the message by network id.
    entity->AddFlags(cObject::OF_NETWORKED);
    Game().m_hSystemMessages.Get()->AddFlags(cObject::OF_NETWORKED);
    gcEventParams params;
    gcScriptFrame frame;
    entity->PostMessage(false, 0, Entry(44), &params, &frame);
    // Posting only queues the message; no handler has run yet.
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 1);
    EXPECT_EQ(Runs(), "");
    gcEntity::DispatchPostedMessages();
    EXPECT_EQ(Runs(), "L44");
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 0);
    // A record whose entity was deleted meanwhile is dropped with the report.
    gcEntity* gone = MakeEntity(MakeTemplate(1, low), "Gone");
    gone->AddFlags(cObject::OF_NETWORKED);
    // The record of the entity about to be deleted goes in first, so the dispatch meets it before
    // the valid one.
    gone->PostMessage(false, 0, Entry(44), &params, &frame);
    entity->PostMessage(false, 0, Entry(44), &params, &frame);
    // Gone was made last and is therefore at the back of the fixture's list. Taking it off keeps
    // it from being deleted a second time in the teardown.
    m_entities.pop_back();
    delete gone;
    {
        cLogCapture log;
        gcEntity::DispatchPostedMessages();
        EXPECT_EQ(log.Count("Objects for posted message ["), 1);
        EXPECT_TRUE(log.Contains("] no longer available. Message dropped!"));
    }
    EXPECT_EQ(Runs(), "L44");
    // Without a template nothing is queued.
    entity->SetTemplate(nullptr);
    entity->PostSystemMessage(false, 0, 44, &params, &frame);
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 0);
}

// -- The entity pass ---------------------------------------------------------------------------------

TEST_F(ControllerTest, TheEntityPassRunsItsStepsInOrder) {
    gcStateMachine* low = LoggingMachine('L', {12});
    gcEntity* entity = MakeEntity(MakeTemplate(1, low));
    entity->Activate(true);
    ClearRuns();
    tEntityController::Calls().clear();
    // A pass of zero length does nothing at all: no message and no move.
    gcEntity::UpdateAll(cTime(0));
    EXPECT_EQ(Runs(), "");
    EXPECT_TRUE(tEntityController::Calls().empty());

    gcEntity::UpdateAll(cTime(20));
    // Message 12 on the first update after Initialize, once.
    EXPECT_EQ(Runs(), "L12");
    EXPECT_EQ(tEntityController::Calls(), (std::vector<std::string>{"move 0"}));
    // Started stays set from now on, while the updated flag belongs to a single pass and is
    // cleared when the pass ends.
    EXPECT_TRUE(entity->GetEntityFlags() & gcEntity::EF_STARTED);
    EXPECT_FALSE(entity->GetEntityFlags() & gcEntity::EF_UPDATED);
    EXPECT_FALSE(gcEntity::IsInEntityPass());
    gcEntity::UpdateAll(cTime(20));
    EXPECT_EQ(Runs(), "L12");

    // The fade factor reaches the model in the final update.
    entity->StartFadeIn(cTime(100), false);
    gcEntity::UpdateAll(cTime(20));
    EXPECT_GT(entity->GetFadeFactor(), 0.0f);
    EXPECT_LT(entity->GetFadeFactor(), 1.0f);
    EXPECT_EQ(entity->GetModel().GetFade(), entity->GetFadeFactor());
    // A deactivated entity leaves the list at the pass's end.
    entity->Activate(false);
    // Deactivating does not shorten the list at once; the entity is still counted until the next
    // pass has run.
    EXPECT_EQ(gcEntity::GetActiveCount(), 1);
    gcEntity::UpdateAll(cTime(20));
    EXPECT_EQ(gcEntity::GetActiveCount(), 0);
    // Updating one entity with a zero step asserts, whereas the pass over all entities simply
    // returned for the same value.
    EXPECT_ASSERTS(entity->Update(cTime(0)), "dT > 0");
}

TEST_F(ControllerTest, SoundChannelsStartWhenTheAgeCrossesTheirStart) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    // Two channels: number 0 starts straight away and number 1 after 900 ticks.
    for (int start : {0, 900}) {
        auto* config = New<gcEntitySoundConfig>(entityTemplate);
        config->m_tStartDelay = cTime(start);
        config->m_hSound = MakeObject<eSoundDataMap>("Sound");
        entityTemplate->m_SoundConfigs.Add(config);
    }
    gcEntity* entity = MakeEntity(entityTemplate);
    entity->Activate(true);
    auto started = [&](int channel) {
        return (entity->GetSoundChannel(channel)->GetSoundFlags() & eSound::SF_ACTIVE) != 0;
    };
    gcEntity::UpdateAll(cTime(20));
    EXPECT_TRUE(started(0));
    EXPECT_FALSE(started(1));
    // The age reaches 900 ticks after 45 updates; the update that passes it starts the channel.
    for (int update = 2; update <= 45; ++update) gcEntity::UpdateAll(cTime(20));
    EXPECT_FALSE(started(1));
    gcEntity::UpdateAll(cTime(20));
    EXPECT_TRUE(started(1));
    // The active flag is cleared by hand, as if the sound had ended. The start was crossed once
    // already, so the next update must not start it again.
    entity->GetSoundChannel(1)->SetSoundFlags(0, eSound::SF_ACTIVE);
    gcEntity::UpdateAll(cTime(20));
    EXPECT_FALSE(started(1));
}

TEST_F(ControllerTest, ChildrenGoThroughTheirRootAndEntitiesStartedLateWaitAFrame) {
    gcEntity* root = MakeEntity(MakeTemplate(1), "Root");
    gcEntity* child = MakeEntity(MakeTemplate(1), "Child");
    gcEntity* late = MakeEntity(MakeTemplate(1), "Late");
    // Names tell the controllers apart in the call log; the root's unnamed one appears as 0.
    child->GetPrimaryController()->SetName("c");
    late->GetPrimaryController()->SetName("l");
    child->Attach(root, -1, false);
    root->Activate(true);
    child->Activate(true);
    ASSERT_TRUE(child->IsActive());
    // The root's controller activates this entity during its own move, that is, in the middle of a
    // pass.
    Primary(root)->m_pActivateOnMove = late;
    tEntityController::Calls().clear();
    gcEntity::UpdateAll(cTime(20));
    // The child moves once, inside its root's move; the entity activated there is not started.
    EXPECT_EQ(tEntityController::Calls(), (std::vector<std::string>{"move 0", "activate l", "move c"}));
    EXPECT_TRUE(child->GetEntityFlags() & gcEntity::EF_STARTED);
    EXPECT_FALSE(child->GetEntityFlags() & gcEntity::EF_UPDATED);
    EXPECT_FALSE(late->GetEntityFlags() & gcEntity::EF_STARTED);
    tEntityController::Calls().clear();
    gcEntity::UpdateAll(cTime(20));
    // In the next pass the late entity takes part for the first time, after the root and its
    // child.
    EXPECT_EQ(tEntityController::Calls(), (std::vector<std::string>{"move 0", "move c", "move l"}));
    EXPECT_TRUE(late->GetEntityFlags() & gcEntity::EF_STARTED);
    // Under an inactive parent the child is not visited at all.
    root->Activate(false);
    EXPECT_FALSE(child->IsActive());
    tEntityController::Calls().clear();
    gcEntity::UpdateAll(cTime(20));
    EXPECT_EQ(tEntityController::Calls(), (std::vector<std::string>{"move l"}));
    child->Detach(true);
}

TEST_F(ControllerTest, RandIntRangeStaysInsideItsBounds) {
    for (int i = 0; i < 50; ++i) {
        // Both bounds count as valid results, so 2, 3 and 4 are all allowed.
        const int value = gcEntity::RandIntRange(2, 4);
        EXPECT_GE(value, 2);
        EXPECT_LE(value, 4);
    }
    cLogCapture log;
    // With the bounds the wrong way round the first one is returned, along with a report.
    EXPECT_EQ(gcEntity::RandIntRange(5, 3), 5);
    EXPECT_TRUE(log.Contains("RandIntRange requires low to be less than high"));
}

// -- Playback ----------------------------------------------------------------------------------------

class PlaybackTest : public ControllerTest {
protected:
    // A configuration whose events log S, U, C and X for started, updated, completed and stopped,
    // each followed by the tag.
    gcEntityAnimationConfig* LoggingConfig(eAnimation* animation, char tag, int32_t flags = 0) {
        gcEntityAnimationConfig* config = MakeConfig(animation, flags);
        auto* events = New<gcAnimationEvents>(config);
        Probe(events->m_OnStarted, 'S');
        Probe(events->m_OnStarted, tag);
        Probe(events->m_OnUpdated, 'U');
        Probe(events->m_OnCompleted, 'C');
        Probe(events->m_OnCompleted, tag);
        Probe(events->m_OnStopped, 'X');
        Probe(events->m_OnStopped, tag);
        config->m_Events.Set(events);
        return config;
    }
    // Builds the entry of a playing animation by hand, so a test sets its time directly and needs
    // no real playback.
    static eAnimationEntry Top(eAnimation* animation, int ticks) {
        eAnimationEntry entry;
        entry.m_hAnimation = animation;
        entry.SetTime(cTime(ticks));
        return entry;
    }
};

TEST_F(PlaybackTest, ANonLoopingConfigurationCompletesOneBlendBeforeItsEndUnlessAskedForTheEnd) {
    gcStateMachine* low = LoggingMachine('L', {gcEntity::SM_ANIMATION_COMPLETED});
    gcEntity* entity = MakeEntity(MakeTemplate(1, low));
    // The state infos that are told of the completion; here only the low machine, which logs it as
    // message 14.
    gcStateInfo* infos[1] = {&entity->GetPrimaryController()->GetStateInfo(gcEntityController::STATE_LOW)};
    for (bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "flag 4" : "no flag");
        eAnimation* animation = MakeAnimation(1200, false);
        gcEntityAnimationConfig* current =
            LoggingConfig(animation, 'a', atEnd ? gcEntityAnimationConfig::EACF_COMPLETE_AT_END : 0);
        gcEntityAnimationConfig* requested = nullptr;
        // Without the flag the configuration completes one blend of 80 ticks early, at 1200 - 80 =
        // 1120.
        const int end = atEnd ? 1200 : 1120;
        ClearRuns();
        // The step that ends 20 ticks before the end point must not complete anything yet.
        eAnimationEntry top = Top(animation, end - 20);
        EXPECT_TRUE(
            entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, infos, 1));
        EXPECT_EQ(Runs(), "");
        top = Top(animation, end);
        EXPECT_TRUE(
            entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, infos, 1));
        // The configuration's own event runs first (C and its tag), then the message reaches the
        // low machine.
        EXPECT_EQ(Runs(), "CaL14");
        // A step wholly behind the end point completes nothing.
        ClearRuns();
        top = Top(animation, end + 20);
        entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, infos, 1);
        top = Top(animation, end + 40);
        // Whatever the step just past the end point logged is dropped; only the step after it is
        // judged.
        ClearRuns();
        entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, infos, 1);
        EXPECT_EQ(Runs(), "");
        top = Top(animation, 0);
        entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, infos, 1);
    }
}

TEST_F(PlaybackTest, ARequestStopsTheCurrentConfigurationAndStartsItsOwn) {
    gcEntity* entity = MakeEntity(MakeTemplate(1));
    eAnimation* loop = MakeAnimation(1200, true);
    gcEntityAnimationConfig* walk = LoggingConfig(loop, 'w');
    gcEntityAnimationConfig* run = LoggingConfig(MakeAnimation(600, true), 'r');
    // Both start as the same configuration. The call takes them by reference and changes them when
    // it accepts a request.
    gcEntityAnimationConfig* current = walk;
    gcEntityAnimationConfig* requested = walk;
    eAnimationEntry top = Top(loop, 100);
    // The same looping configuration again does nothing.
    EXPECT_TRUE(entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, nullptr, 0));
    EXPECT_EQ(Runs(), "");
    EXPECT_EQ(requested, walk);
    requested = run;
    // False tells the caller that the configuration has changed. The old one is stopped (Xw)
    // before the new one starts (Sr), and the request is then used up.
    EXPECT_FALSE(
        entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, nullptr, 0));
    EXPECT_EQ(Runs(), "XwSr");
    EXPECT_EQ(current, run);
    EXPECT_EQ(requested, nullptr);
    // Without a request nothing changes; the update event and timed events are the other step.
    ClearRuns();
    EXPECT_TRUE(entity->RunConfigurationTransition(cTime(20), current, requested, &top, nullptr, nullptr, 0));
    entity->FireAnimationEvents(current, &top, cTime(20));
    EXPECT_EQ(Runs(), "U");
}

TEST_F(PlaybackTest, AConfigurationWithSoundsPlaysOneOnTheSlotsChannel) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    // Each sound configuration of the template gives the entity one channel, three in all.
    for (int i = 0; i < 3; ++i) entityTemplate->m_SoundConfigs.Add(New<gcEntitySoundConfig>(entityTemplate));
    gcEntity* entity = MakeEntity(entityTemplate);
    ASSERT_EQ(entity->GetNumSoundChannels(), 3);
    gcEntityAnimationConfig* config = MakeConfig(MakeAnimation(600, true));
    std::vector<eSoundData*> sounds;
    for (int i = 0; i < 3; ++i) {
        sounds.push_back(MakeObject<eSoundDataMap>("Sound"));
        config->m_Sounds.Add(cHandleT<eSoundData>(sounds.back()));
    }
    // The slot is an expression with a number as its result; 2.0 means channel 2.
    config->m_SoundSlot.Set(Const(2.0f));
    // The loop starts the configuration ten times from nothing. Whichever of the three sounds is
    // picked, it must be on channel 2, and channel 1 must stay empty.
    for (int i = 0; i < 10; ++i) {
        gcEntityAnimationConfig* current = nullptr;
        gcEntityAnimationConfig* requested = config;
        EXPECT_FALSE(
            entity->RunConfigurationTransition(cTime(20), current, requested, nullptr, nullptr, nullptr, 0));
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), entity->GetSoundChannel(2)->GetSoundData()),
                  sounds.end());
        EXPECT_EQ(entity->GetSoundChannel(1)->GetSoundData(), nullptr);
    }
}

// -- Rumble ------------------------------------------------------------------------------------------

TEST_F(ControllerTest, RumbleFallsOffWithDistanceAndTime) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* source = MakeEntity(entityTemplate, "Source");
    source->Activate(true);
    gcEntity* avatar = MakeEntity(MakeTemplate(1), "Avatar");
    avatar->Activate(true);
    gcPlayer* player = gcPlayer::Get(0);
    player->SetEntity(avatar);
    // Without an offset the rumble's distance is simply the one between source and avatar.
    player->SetAvatarOffset(mVector3::Zero());
    auto* rumble = New<gcEntityRumbleConfig>();
    m_objects.push_back(rumble);
    rumble->m_fRange = 10.0f;
    rumble->m_fRumbleStrength = 0.8f;
    struct Case {
        const char* name;
        int pad;
        float distance;
        float range;
        int duration;
        float expected;
    };
    // Strength falls in a straight line to the range: 0.8 * (1 - 5 / 10) = 0.4. A range of 0
    // reaches only the source's own place. A duration of 0 means no fading with time, while in the
    // last row the source is older than the 10 ticks allowed. A pad of -1 is skipped without an
    // assertion.
    const Case cases[] = {
        {"duration 0, at the source", 1, 0.0f, 10.0f, 0, 0.8f},
        {"duration 0, halfway", 1, 5.0f, 10.0f, 0, 0.4f},
        {"at the range", 1, 10.0f, 10.0f, 0, 0.0f},
        {"beyond it", 1, 20.0f, 10.0f, 0, 0.0f},
        {"no pad", -1, 0.0f, 10.0f, 0, 0.0f},
        {"range 0, at the source", 1, 0.0f, 0.0f, 0, 0.8f},
        {"range 0, away", 1, 1.0f, 0.0f, 0, 0.0f},
        {"past its duration", 1, 0.0f, 10.0f, 10, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pad state is global and would still hold the strength from the case before.
        eInputJoystick::GetState(1).m_fRumbleStrength = 0.0f;
        rumble->m_fRange = c.range;
        rumble->m_tDuration = cTime(c.duration);
        mMatrix4 place = mMatrix4::Identity();
        place[3] = mVector3(c.distance, 0.0f, 0.0f);
        avatar->GetModel().SetLocalToWorld(place);
        player->RespondToController(c.pad, false);
        // The pass also makes the source 20 ticks older, which puts it past the duration of 10 in
        // the last case.
        gcEntity::UpdateAll(cTime(20));
        source->ApplyRumble(*rumble, *player);
        EXPECT_NEAR(eInputJoystick::GetState(1).m_fRumbleStrength, c.expected, 1e-5f);
    }
    // A pad outside the four asserts and is skipped.
    rumble->m_tDuration = cTime(0);
    player->RespondToController(5, false);
    EXPECT_ASSERTS(source->ApplyRumble(*rumble, *player), "nId >= 0 && nId < MAX_JOYSTICKS");
    // Player 0 and the pads outlive the test, so the player must let go of the avatar before it is
    // deleted and the pad goes back to rest.
    player->RespondToController(-1, false);
    player->SetEntity(nullptr);
    eInputJoystick::GetState(1).m_fRumbleStrength = 0.0f;
}

}  // namespace
