// The animation actions: what the whole-body action plays from its start offset, its reports and
// its refusal of an entity another machine controls; what the partial-body action plays, its
// reports, and that it animates an entity another machine controls without activating anything.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/ctextwriter.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"
#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

constexpr float TICK = 1.0f / 600.0f;

// The buffer starts zeroed, so an action that writes nothing gives an empty string, and the
// returned string is a copy that does not depend on the local buffer.
std::string PlayText(const gcExpression& action) {
    char buffer[256] = {};
    cTextWriter text(buffer, sizeof(buffer));
    action.Describe(text);
    return buffer;
}

// Entities whose one test controller's template, and partial-body controller "Arm", each hold a
// set over "Moves": "Punch" a 2-second animation without a blend margin, "Loop" a looping one,
// "Empty" a configuration without an animation, and "Kick" no configuration at all.
class AnimationActionTest : public ControllerTest {
protected:
    // The values index the names array, m_moves and the elements of each set alike, so all three
    // must keep this order. MOVES is their count and also serves as the move that selects no
    // entry.
    enum { PUNCH, LOOP, EMPTY, KICK, MOVES };

    void SetUp() override {
        ControllerTest::SetUp();
        auto* moves = MakeObject<gcEnumeration>("Moves");
        const char* names[MOVES] = {"Punch", "Loop", "Empty", "Kick"};
        for (const char* name : names) {
            auto* entry = New<gcEnumerationEntry>(moves);
            entry->SetName(name);
            gcEnumerationEntryRef ref;
            // AddEntry fills in the reference, which is then stored at the position matching the
            // enum, so m_moves[KICK] names "Kick".
            moves->AddEntry(entry, ref);
            m_moves.push_back(ref);
        }
        m_pTemplate = MakeTemplate(1);
        auto* controllerTemplate =
            static_cast<gcEntityControllerTemplate*>(m_pTemplate->m_ControllerTemplates[0]);
        // The whole-body controller and the arm get separate sets over the same names. The same
        // entry therefore resolves to different configuration objects, and tests can tell by
        // pointer which controller supplied one.
        controllerTemplate->m_AnimationConfigSets.Add(Set(controllerTemplate, moves));
        auto* parts = MakeObject<gcEnumeration>("Parts");
        auto* arm = New<gcEnumerationEntry>(parts);
        arm->SetName("Arm");
        parts->AddEntry(arm, m_arm);
        auto* body = New<gcPartialBodyControllerTemplate>(m_pTemplate);
        body->m_Name = m_arm;
        body->m_AnimationSets.Add(Set(body, moves));
        m_pTemplate->m_PartialTemplates.Add(body);
        m_pCustom = MakeObject<gcEntityCustomAnimation>("Uppercut");
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        m_pContext.reset();
        // The role is shared by the whole process; left as a client, it would change who controls
        // the entities of later tests.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    gcEntityAnimationConfigSet* Set(cBase* owner, gcEnumeration* moves) {
        auto* set = New<gcEntityAnimationConfigSet>(owner);
        set->m_hNames = moves;
        // The set is sized for all four moves but the KICK element is never assigned. That is how
        // "Kick" has no configuration, while "Empty" has one whose animation is null.
        set->SetSize(MOVES);
        const int32_t noMargin = gcEntityAnimationConfig::EACF_COMPLETE_AT_END;
        // Lengths are in ticks: 1200 is 2.0 seconds and 600 is 1.0. With the completion flag the
        // action answers the full length, without taking off a blend margin.
        set->m_Elements.SetAt(PUNCH, Config(set, MakeAnimation(1200, false), noMargin));
        set->m_Elements.SetAt(LOOP, Config(set, MakeAnimation(600, true), noMargin));
        set->m_Elements.SetAt(EMPTY, Config(set, nullptr, noMargin));
        return set;
    }
    // The lookup asks for the partial-body type, which the downcast relies on. Callers use the
    // result directly, so the entity must come from a template that has the "Arm" controller.
    gcPartialBodyController* Arm(const gcEntity* entity) const {
        return static_cast<gcPartialBodyController*>(
            entity->GetPartialController(m_arm, nullptr, gcPartialBodyController::Type(), true));
    }
    // This only fills in the action; the caller still has to execute it. Passing MOVES leaves the
    // animation reference empty, and the custom fields are not touched, so a test can set them
    // before or after.
    void PlayPartial(gcDoEntityPlayPartialBodyAnimation& action, gcEntity* entity, int move) {
        Fix(action.m_entity, entity);
        action.m_controller.m_Selection.m_Fixed = m_arm;
        action.m_animation.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FIXED;
        action.m_animation.m_Selection.m_Fixed = move < MOVES ? m_moves[move] : gcEnumerationEntryRef();
    }
    gcEntityAnimationConfig* Config(gcEntityAnimationConfigSet* set, eAnimation* animation, int32_t flags) {
        auto* config = New<gcEntityAnimationConfig>(set);
        config->m_hAnimation = animation;
        config->m_nFlags = flags;
        return config;
    }
    static void Fix(gcDesiredEntity& desired, gcEntity* entity) {
        desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        desired.m_Helper.m_hObject = entity;
    }
    // The whole-body counterpart of PlayPartial: it sets the entity and the named animation and
    // leaves the offset and the custom fields as they were.
    void Play(gcDoEntityPlayAnimation& action, gcEntity* entity, int move) {
        Fix(action.m_entity, entity);
        action.m_animation.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FIXED;
        action.m_animation.m_Selection.m_Fixed = move < MOVES ? m_moves[move] : gcEnumerationEntryRef();
    }
    // The number is created under the reference's own owner and replaces any value the reference
    // held, so calling this again on one action changes its offset.
    void Offset(gcValueRef& ref, float value) {
        auto* number = New<gcValNumber>(ref.GetOwner());
        number->m_fValue = value;
        ref.Set(number);
    }

    std::vector<gcEnumerationEntryRef> m_moves;
    gcEnumerationEntryRef m_arm;
    gcEntityTemplate* m_pTemplate = nullptr;
    gcEntityCustomAnimation* m_pCustom = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::unique_ptr<gcScriptContext> m_pContext;
};

// The start offset is a fraction of the length; the answer is the time left from the start.
TEST_F(AnimationActionTest, StartOffsets) {
    // A start in the 0..1 range is the offset times 1200 ticks, and the answer is (1200 - start) /
    // 600 seconds: 0.5 starts at 600 and leaves 1.0. An offset of 3.0 stops at 1200 with nothing
    // left. The -1.0 row expects a start of -600, yet still answers the full 2.0, and NaN acts
    // like no offset at all.
    struct Case {
        const char* name;
        bool present;
        float offset;
        int32_t start;
        float answer;
    };
    const Case cases[] = {
        {"none", false, 0.0f, 0, 2.0f},
        {"half", true, 0.5f, 600, 1.0f},
        {"clamped to the end", true, 3.0f, 1200, 0.0f},
        {"negative: from the beginning", true, -1.0f, -600, 2.0f},
        {"not a number", true, std::numeric_limits<float>::quiet_NaN(), 0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entity per row means that a request left by an earlier row cannot satisfy the
        // checks of a later one.
        gcEntity* entity = MakeEntity(m_pTemplate, c.name);
        gcDoEntityPlayAnimation action;
        Play(action, entity, PUNCH);
        // The first row leaves the value reference empty, which is a different input from an
        // offset of 0.0.
        if (c.present) Offset(action.m_startOffset, c.offset);
        EXPECT_NEAR(action.Execute(), c.answer, 1e-5f);
        gcEntityController* controller = entity->GetPrimaryController();
        // This is an ASSERT because the next check dereferences the configuration; a null one has
        // to end the test here.
        ASSERT_NE(controller->GetRequestedAnimationConfig(), nullptr);
        EXPECT_EQ(controller->GetRequestedAnimationConfig()->m_hAnimation.Get()->GetLength().GetTicks(),
                  1200);
        EXPECT_EQ(controller->GetRequestedStartTime().GetTicks(), c.start);
    }
}

TEST_F(AnimationActionTest, ALoopingAnimationAnswersMinusOne) {
    gcEntity* entity = MakeEntity(m_pTemplate);
    gcDoEntityPlayAnimation action;
    Play(action, entity, LOOP);
    Offset(action.m_startOffset, 0.5f);
    // The answer is -1.0 although half of the 600-tick loop is left: a looping animation has no
    // end to wait for. The offset still applies, giving a start of 0.5 * 600 = 300 ticks.
    EXPECT_EQ(action.Execute(), -1.0f);
    EXPECT_EQ(entity->GetPrimaryController()->GetRequestedStartTime().GetTicks(), 300);
}

// Each refusal is reported and answers one tick; nothing is requested.
TEST_F(AnimationActionTest, RefusalsAnswerOneTick) {
    gcEntity* entity = MakeEntity(m_pTemplate, "Crate");
    gcEntity* bare = MakeEntity(MakeTemplate(0), "Bare");
    struct Case {
        gcEntity* entity;
        int move;
        int custom;  // 0 none, 1 the custom animation, 2 a custom animation that resolves to none
        const char* report;
    };
    // The custom rows also select "Punch", which could be played. An action that fell back to the
    // named animation when the custom one fails would thus be caught by its answer and by its
    // request.
    const Case cases[] = {
        {bare, PUNCH, 0, "Entity [Bare] cannot play an animation without a controller assigned"},
        {entity, MOVES, 0, "Entity [Crate] played a missing/invalid animation"},
        {entity, KICK, 0, "Entity [Crate] played a missing/invalid animation [Moves.Kick]"},
        {entity, EMPTY, 0, "Entity [Crate] played a missing/invalid animation [Moves.Empty]"},
        {entity, PUNCH, 2, "Entity [Crate] played a missing/invalid custom animation."},
        // The custom animation's configuration has no animation.
        {entity, PUNCH, 1, "Entity [Crate] played a missing/invalid animation [Uppercut]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        gcDoEntityPlayAnimation action;
        Play(action, c.entity, c.move);
        // The flag is set for both custom kinds, but kind 2 leaves the object null, so the action
        // is told to use a custom animation and finds none.
        action.m_nCustom = c.custom != 0;
        action.m_customAnimation.m_Helper.m_hObject = c.custom == 1 ? m_pCustom : nullptr;
        cLogCapture log;
        EXPECT_FLOAT_EQ(action.Execute(), TICK);
        EXPECT_TRUE(log.Contains(c.report));
        // "Bare" is built from a template without controllers and has no request to look at.
        // "Crate" is shared by the other rows, so its request stays null only if every row before
        // has refused as well.
        if (gcEntityController* controller = c.entity->GetPrimaryController()) {
            EXPECT_EQ(controller->GetRequestedAnimationConfig(), nullptr);
        }
    }
}

// The whole-body action leaves an entity another machine controls alone; the partial-body action
// animates it.
TEST_F(AnimationActionTest, AnEntityControlledElsewhere) {
    gcEntity* remote = MakeEntity(m_pTemplate, "Remote");
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    // Control goes to 0 while the local role was set with 1, which makes the entity remote. The
    // ASSERT below confirms this, as otherwise the whole-body refusal would prove nothing.
    remote->AssignControl(uint8_t(0));
    ASSERT_FALSE(remote->IsLocallyControlled());
    gcDoEntityPlayAnimation whole;
    Play(whole, remote, PUNCH);
    // This refusal answers 0.0, not the one tick given for an invalid animation, and the valid
    // "Punch" is not requested.
    EXPECT_EQ(whole.Execute(), 0.0f);
    EXPECT_EQ(remote->GetPrimaryController()->GetRequestedAnimationConfig(), nullptr);

    gcDoEntityPlayPartialBodyAnimation partial;
    PlayPartial(partial, remote, PUNCH);
    EXPECT_FLOAT_EQ(partial.Execute(), 2.0f);
    // The configuration is the arm's own, found through the partial controller and not through the
    // whole-body template.
    EXPECT_EQ(Arm(remote)->GetNextConfig(), Arm(remote)->FindAnimationConfig(m_moves[PUNCH]));
    // With no entity to act on, the same action answers 0.0 instead of one tick.
    partial.m_entity.m_Helper.m_hObject = nullptr;
    cLogCapture quiet;
    EXPECT_EQ(partial.Execute(), 0.0f);
}

TEST_F(AnimationActionTest, EditorTexts) {
    gcEntity* crate = MakeEntity(m_pTemplate, "Crate");
    gcDoEntityPlayAnimation whole;
    Play(whole, crate, PUNCH);
    // The custom animation is set while m_nCustom is still 0, so the first texts must go on naming
    // Moves.Punch. The flag decides which is printed, not the presence of an object.
    whole.m_customAnimation.m_Helper.m_hObject = m_pCustom;
    gcDoEntityPlayPartialBodyAnimation partial;
    Fix(partial.m_entity, crate);
    // "Loop" names no partial controller, which does not matter here: the text prints the selected
    // entry without looking it up on the entity.
    partial.m_controller.m_Selection.m_Fixed = m_moves[LOOP];
    partial.m_animation.m_Selection.m_Fixed = m_moves[PUNCH];
    partial.m_customAnimation.m_Helper.m_hObject = m_pCustom;
    EXPECT_EQ(PlayText(whole), "Crate.PlayAnimation( Moves.Punch )");
    // An offset adds its own part to the text, with three decimals; without a value that part is
    // left out entirely.
    Offset(whole.m_startOffset, 0.5f);
    EXPECT_EQ(PlayText(whole), "Crate.PlayAnimation( Moves.Punch, offset[0.500] )");
    whole.m_nCustom = 1;
    EXPECT_EQ(PlayText(whole),
              "Crate.PlayCustomAnimation( Entity Custom Animation( Uppercut ), offset[0.500] )");
    EXPECT_EQ(PlayText(partial), "Crate.PlayPartialBodyAnimation( Moves.Loop, Moves.Punch )");
    partial.m_nCustom = 1;
    EXPECT_EQ(PlayText(partial),
              "Crate.PlayPartialBodyCustomAnimation( Moves.Loop, Entity Custom Animation( Uppercut ) )");
}

// The start offset is a value block: a block of another version leaves the offset empty and the
// rest of the record readable.
TEST_F(AnimationActionTest, AnOffsetBlockOfAnotherVersionIsSkipped) {
    gcDoEntityPlayAnimation written;
    written.m_nCustom = 1;
    Offset(written.m_startOffset, 0.5f);
    const std::string path = m_scratch / "play";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        tLayPlay(file, written, gcDoEntityPlayAnimation::VERSION, 2);
        // A block with a known marker follows the record. Reading the marker back afterwards shows
        // that the reader passed over the offset block and stopped exactly at the end of the
        // record.
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(0x7A11E400);
        trailer.End();
    }
    gcDoEntityPlayAnimation read;
    // The offset is filled before reading, so finding it null afterwards shows that Read cleared
    // the old value and did not merely leave an empty one alone.
    Offset(read.m_startOffset, 1.0f);
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(read.Read(file, &m_gamePool));
    EXPECT_EQ(read.m_startOffset.Get(), nullptr);
    // This field belongs to the same record and was written as 1, so it shows that skipping the
    // offset did not lose the rest.
    EXPECT_EQ(read.m_nCustom, 1);
    cReadBlock trailer(file, 1, true);
    EXPECT_EQ(trailer.ReadU32(), 0x7A11E400u);
    trailer.End();
}

// A custom animation plays its own configuration.
TEST_F(AnimationActionTest, ACustomAnimationPlaysItsConfiguration) {
    gcEntity* entity = MakeEntity(m_pTemplate, "Crate");
    // The configuration inside the custom animation is edited in place. It is this very object,
    // not the one of a set, that both controllers are later expected to hold.
    gcEntityAnimationConfig* config = m_pCustom->GetWrapped();
    config->m_hAnimation = MakeAnimation(1200, false);
    config->m_nFlags = gcEntityAnimationConfig::EACF_COMPLETE_AT_END;
    gcDoEntityPlayAnimation whole;
    // MOVES selects no entry, so whatever plays can only have come from the custom animation.
    Play(whole, entity, MOVES);
    whole.m_nCustom = 1;
    whole.m_customAnimation.m_Helper.m_hObject = m_pCustom;
    // A quarter of 1200 ticks is a start at 300, leaving 900 ticks or 1.5 seconds. The
    // partial-body action further down is given no offset and answers the full 2.0.
    Offset(whole.m_startOffset, 0.25f);
    EXPECT_FLOAT_EQ(whole.Execute(), 1.5f);
    EXPECT_EQ(entity->GetPrimaryController()->GetRequestedAnimationConfig(), config);

    gcDoEntityPlayPartialBodyAnimation partial;
    PlayPartial(partial, entity, MOVES);
    partial.m_nCustom = 1;
    partial.m_customAnimation.m_Helper.m_hObject = m_pCustom;
    EXPECT_FLOAT_EQ(partial.Execute(), 2.0f);
    EXPECT_EQ(Arm(entity)->GetNextConfig(), config);
}

// The partial-body action plays the partial controller's own configuration without activating
// the controller, and clears its attack state.
TEST_F(AnimationActionTest, ThePartialBodyActionPlaysOnTheEntrysController) {
    auto* body = static_cast<gcPartialBodyControllerTemplate*>(m_pTemplate->m_PartialTemplates[0]);
    auto* attacks = New<gcEntityAttackSet>(body);
    attacks->m_hNames = m_moves[PUNCH].GetOwner();
    attacks->SetSize(1);
    auto* attack = New<gcEntityAttack>(attacks);
    attack->m_Animation.m_hAnimation = MakeAnimation(1200, false);
    attacks->m_Elements.SetAt(0, attack);
    // The attack set has to join the template before MakeEntity, because a controller built from a
    // template without attack sets holds no attack state.
    body->m_AttackSets.Add(attacks);
    gcEntity* entity = MakeEntity(m_pTemplate, "Crate");
    gcPartialBodyController* arm = Arm(entity);
    ASSERT_NE(arm->GetAttackState(), nullptr);
    // This queues an attack as the state's next one, so that the null check at the end of the test
    // has something to have been cleared.
    arm->GetAttackState()->BeginAttack(attack);

    struct Case {
        int move;
        float answer;
    };
    // "Punch" answers its 1200 ticks as 2.0 and "Loop" answers -1.0, one after the other on the
    // same controller, so the second must replace the configuration of the first.
    for (const Case& c : {Case{PUNCH, 2.0f}, Case{LOOP, -1.0f}}) {
        gcDoEntityPlayPartialBodyAnimation action;
        PlayPartial(action, entity, c.move);
        EXPECT_FLOAT_EQ(action.Execute(), c.answer);
        EXPECT_EQ(arm->GetNextConfig(), arm->FindAnimationConfig(m_moves[c.move]));
        // Both controllers have a configuration for the entry, so this comparison rules out that
        // the arm was handed the whole-body one.
        EXPECT_NE(arm->GetNextConfig(),
                  entity->GetPrimaryController()->GetTemplate()->FindAnimationConfig(m_moves[c.move]));
    }
    EXPECT_EQ(arm->GetAttackState()->GetNextAttack(), nullptr);
    // Playing sets the next configuration but does not switch the controller on, and the primary
    // controller receives no request either.
    EXPECT_FALSE(arm->IsActive());
    EXPECT_EQ(entity->GetPrimaryController()->GetRequestedAnimationConfig(), nullptr);
}

// Each refusal of the partial-body action is reported and answers one tick.
TEST_F(AnimationActionTest, PartialBodyRefusals) {
    gcEntity* entity = MakeEntity(m_pTemplate, "Crate");
    struct Case {
        int move;
        int custom;  // 0 none, 1 the custom animation (no animation), 2 one that resolves to none
        bool controller;
        const char* report;
    };
    const Case cases[] = {
        {MOVES, 0, true, "Entity [Crate] played a missing/invalid partial-body animation"},
        {KICK, 0, true, "Entity [Crate] played a missing/invalid partial-body animation [Moves.Kick]"},
        {EMPTY, 0, true, "Entity [Crate] played a missing/invalid partial-body animation [Moves.Empty]"},
        {PUNCH, 2, true, "Entity [Crate] played a missing/invalid partial-body animation"},
        {PUNCH, 1, true, "Entity [Crate] played a missing/invalid partial-body animation [Uppercut]"},
        {PUNCH, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        // The last row has no report text, and a null must not be passed on as the trace message.
        SCOPED_TRACE(c.report ? c.report : "no controller");
        gcDoEntityPlayPartialBodyAnimation action;
        PlayPartial(action, entity, c.move);
        // "Punch" is an entry of "Moves" and not the name of a partial controller, so the lookup
        // on the entity fails although the animation itself is valid.
        if (!c.controller) action.m_controller.m_Selection.m_Fixed = m_moves[PUNCH];
        action.m_nCustom = c.custom != 0;
        action.m_customAnimation.m_Helper.m_hObject = c.custom == 1 ? m_pCustom : nullptr;
        cLogCapture log;
        EXPECT_FLOAT_EQ(action.Execute(), TICK);
        // For the row without a controller only the one-tick answer and the untouched arm are
        // checked; nothing is required of the log.
        if (c.report) {
            EXPECT_TRUE(log.Contains(c.report));
        }
        // All rows share this entity, so a configuration set by any of them would also show up in
        // the rows after it.
        EXPECT_EQ(Arm(entity)->GetNextConfig(), nullptr);
    }
}

}  // namespace
