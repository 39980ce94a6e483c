// The attack actions' editor texts, the partial-body action's branch bound, and the attack runs
// they start, chain and end on a whole-body and a partial-body controller's attack state.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdoentityattack.h"
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitycustomattack.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// Returns the text an action describes itself with. The zeroed buffer makes an action that writes
// nothing, such as one with operation 7, compare equal to an empty string.
std::string AttackText(const gcExpression& action) {
    char buffer[256] = {};
    cTextWriter text(buffer, sizeof(buffer));
    action.Describe(text);
    return buffer;
}

// The tests use two kinds of entity: m_pCrate, whose template has no attack sets, for texts and
// refusals, and those made by Armed, which have attacks on both a whole-body and a partial-body
// controller.
class AttackActionTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        m_pMoves = MakeObject<gcEnumeration>("Moves");
        // The order fixes the positions 0, 1 and 2 in the enumeration, which AttackSet relies on
        // when it fills its elements by index and makes the third one loop. Each pair carries the
        // address of the member that AddEntry fills in.
        for (auto [name, ref] : {std::pair{"Punch", &m_punch}, {"Jab", &m_jab}, {"Loop", &m_loop}}) {
            auto* entry = New<gcEnumerationEntry>(m_pMoves);
            entry->SetName(name);
            m_pMoves->AddEntry(entry, *ref);
        }
        auto* parts = MakeObject<gcEnumeration>("Parts");
        auto* arm = New<gcEnumerationEntry>(parts);
        arm->SetName("Arm");
        parts->AddEntry(arm, m_arm);
        // The template has one controller and no attack sets, so this entity has a primary
        // controller without an attack state.
        m_pCrate = MakeEntity(MakeTemplate(1), "Crate");
        m_pCustom = MakeObject<gcEntityCustomAttack>("Uppercut");
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    void TearDown() override {
        m_pContext.reset();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    // Sets the named attack and the custom one together; m_nCustom decides which is used, and
    // neither it nor the branch is changed here. A caller that reuses an action must reset those
    // itself.
    template <class X>
    void Aim(X& action, gcEntity* attacker, int32_t operation) {
        action.m_attacker.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        action.m_attacker.m_Helper.m_hObject = attacker;
        action.m_attack.m_Selection.m_Fixed = m_punch;
        action.m_customAttack.m_Helper.m_hObject = m_pCustom;
        action.m_nOperation = operation;
    }

    // The number belongs to the reference's owner and replaces any earlier value, so a reused
    // action carries just the latest branch.
    void Branch(gcValueRef& ref, float value) {
        auto* number = New<gcValNumber>(ref.GetOwner());
        number->m_fValue = value;
        ref.Set(number);
    }

    // An attack set over "Moves": "Punch" and "Jab" 2-second attacks without a blend margin,
    // "Loop" a looping one.
    gcEntityAttackSet* AttackSet(cBase* owner) {
        auto* set = New<gcEntityAttackSet>(owner);
        set->m_hNames = m_pMoves;
        set->SetSize(3);
        for (int i = 0; i < 3; ++i) {
            auto* attack = New<gcEntityAttack>(set);
            // 1200 ticks are 2.0 seconds, which the begin actions answer; the attack at index 2
            // loops and is answered with -1.0 instead.
            attack->m_Animation.m_hAnimation = MakeAnimation(1200, i == 2);
            attack->m_Animation.m_nFlags = gcEntityAnimationConfig::EACF_COMPLETE_AT_END;
            set->m_Elements.SetAt(i, attack);
        }
        return set;
    }
    // An entity whose primary controller and partial-body controller "Arm" each hold an attack set.
    gcEntity* Armed(const char* name) {
        gcEntityTemplate* entityTemplate = MakeTemplate(1);
        auto* controllerTemplate =
            static_cast<gcEntityControllerTemplate*>(entityTemplate->m_ControllerTemplates[0]);
        // AttackSet is called once per controller, so the same entry leads to two distinct attack
        // objects and a test can see by pointer whose attack was started.
        controllerTemplate->m_AttackSets.Add(AttackSet(controllerTemplate));
        auto* body = New<gcPartialBodyControllerTemplate>(entityTemplate);
        body->m_Name = m_arm;
        body->m_AttackSets.Add(AttackSet(body));
        entityTemplate->m_PartialTemplates.Add(body);
        return MakeEntity(entityTemplate, name);
    }
    // The type passed to the lookup is what the downcast depends on. The result is null for an
    // entity whose template lacks the "Arm" controller.
    gcPartialBodyController* Arm(const gcEntity* entity) const {
        return static_cast<gcPartialBodyController*>(
            entity->GetPartialController(m_arm, nullptr, gcPartialBodyController::Type(), true));
    }
    // Searches the primary controller's template only; for the partial-body attack of the same
    // entry, ask the arm's own FindAttack.
    gcEntityAttack* Find(const gcEntity* entity, const gcEnumerationEntryRef& entry) const {
        return entity->GetPrimaryController()->GetTemplate()->FindAttack(entry);
    }
    // Aims the action, then executes it. The attack must be assigned after Aim, which selects
    // "Punch" each time, and only the partial-body action also needs its controller named. A
    // branch value is present on every run, 0.0 unless the caller gives another, and m_nCustom
    // stays as the caller left it.
    template <class X>
    float Run(X& action, gcEntity* attacker, int32_t operation, const gcEnumerationEntryRef& attack,
              float branch = 0.0f) {
        Aim(action, attacker, operation);
        action.m_attack.m_Selection.m_Fixed = attack;
        if constexpr (std::is_same_v<X, gcDoEntityPartialBodyAttack>)
            action.m_controller.m_Selection.m_Fixed = m_arm;
        Branch(action.m_branch, branch);
        return action.Execute();
    }
    // The state's current and next attacks, the two branches and the ended mask.
    struct Snapshot {
        gcEntityAttack* current;
        gcEntityAttack* next;
        gcEntityAttack* branch0;
        gcEntityAttack* branch1;
        // A bit mask with one bit per branch: ending branch 1 sets 1 << 1, which the tests see as
        // 2.
        uint32_t ended;
        // Comparing member by member lets one EXPECT_EQ check the whole state. Attacks are equal
        // only if they are the same object.
        bool operator==(const Snapshot&) const = default;
    };
    // The result is a copy, so a snapshot taken before an action can be compared with the state
    // after it.
    static Snapshot Read(const gcEntityAttackState& state) {
        return {state.GetCurrentAttack(), state.GetNextAttack(), state.GetBranchAttack(0),
                state.GetBranchAttack(1), state.GetEndedBranches()};
    }

    gcEnumeration* m_pMoves = nullptr;
    gcEnumerationEntryRef m_punch;
    gcEnumerationEntryRef m_jab;
    gcEnumerationEntryRef m_loop;
    gcEnumerationEntryRef m_arm;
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
    // The begin operations 0 and 3 leave the branch out of their text even when it has a value,
    // and operation 2 leaves out the attack. A chain without a value prints [0], one with a value
    // prints three decimals, and an unknown operation prints nothing.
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
        // Both actions are reused from row to row, so a branch left by an earlier row has to be
        // removed before a row that has none.
        whole.m_branch.Clear();
        partial.m_branch.Clear();
        // NaN is the one value that differs from itself, so this is true exactly for the rows that
        // do have a branch.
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
            // The exact wording is checked for 2.0 only; the count below covers the other branches
            // by requiring one report for each run.
            if (branch == 2.0f) {
                EXPECT_TRUE(log.Contains("EntityAttack chain [2] out of range"));
            }
            // The crate has no attacks and no "Arm", so a later refusal could give 0.0 as well.
            // The single range report is what shows that the branch was the reason.
            EXPECT_EQ(log.Count("out of range"), 1);
        }
    }
}

// A template without attack sets: a begin or a chain finds no attack (reported), an end of chain
// answers 1.0; an attacker controlled elsewhere, or without a primary controller, answers 0.0.
TEST_F(AttackActionTest, WithoutAttacks) {
    gcDoEntityAttack action;
    for (int32_t operation : {0, 1, 3}) {
        Aim(action, m_pCrate, operation);
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 0.0f);
        EXPECT_TRUE(log.Contains("EntityAttack attempted to start an invalid attack for entity [Crate]"));
    }
    // Ending a chain needs no attack, so it succeeds where the begin and chain operations above
    // fail their lookup, even though this controller holds no attack state.
    Aim(action, m_pCrate, gcDoEntityAttack::OP_END_CHAIN);
    EXPECT_EQ(action.Execute(), 1.0f);

    gcEntity* bare = MakeEntity(MakeTemplate(0), "Bare");
    // Ending a chain is used because it answered 1.0 on the crate just before. The 0.0 here must
    // therefore come from the missing primary controller and not from a missing attack.
    Aim(action, bare, gcDoEntityAttack::OP_END_CHAIN);
    EXPECT_EQ(action.Execute(), 0.0f);

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    // The role was set with 1 and control goes to 0, so the crate is no longer controlled by this
    // machine.
    m_pCrate->AssignControl(uint8_t(0));
    Aim(action, m_pCrate, gcDoEntityAttack::OP_BEGIN);
    cLogCapture log;
    EXPECT_EQ(action.Execute(), 0.0f);
    // This crate has no attacks, and a begin on it was reported earlier. Silence now shows that
    // the control check comes before the attack is looked up.
    EXPECT_EQ(log.Count("EntityAttack"), 0);
}

// A begin answers the attack's time and queues it; a second one before the controller's next
// update replaces it; once it runs a begin is refused (one tick) until forced, which restarts
// with the chains cleared.
TEST_F(AttackActionTest, BeginningAWholeBodyAttack) {
    gcEntity* crate = Armed("Armed");
    gcEntityController* controller = crate->GetPrimaryController();
    const gcEntityAttackState& state = *controller->GetAttackState();
    gcEntityAttack* punch = Find(crate, m_punch);
    gcEntityAttack* jab = Find(crate, m_jab);
    gcDoEntityAttack action;
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_BEGIN, m_punch), 2.0f);
    // The attack is in the next slot and nothing is current yet. That is why the begin of "Jab"
    // below can still replace it without being forced.
    EXPECT_EQ(Read(state), (Snapshot{nullptr, punch, nullptr, nullptr, 0}));
    // The request points at the configuration inside the attack itself, so the address identifies
    // the attack that asked for it.
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), &punch->m_Animation);
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_BEGIN, m_jab), 2.0f);
    EXPECT_EQ(Read(state), (Snapshot{nullptr, jab, nullptr, nullptr, 0}));
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), &jab->m_Animation);

    // Moves "Jab" from next to current, so that an attack is running for the steps that follow.
    controller->GetAttackState()->PromoteNext();
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_punch, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_END_CHAIN, m_punch, 1.0f), 1.0f);
    // "Jab" runs, "Punch" waits in branch 0 and branch 1 is ended, which gives the mask 2. This
    // snapshot is the baseline the refused begins must leave as it is.
    const Snapshot running = Read(state);
    EXPECT_EQ(running, (Snapshot{jab, nullptr, punch, nullptr, 2u}));
    // Both the running attack and a different one are tried, so a refusal does not depend on
    // asking for the same attack again.
    for (const gcEnumerationEntryRef& entry : {m_jab, m_punch}) {
        EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_BEGIN, entry), 1.0f / 600.0f);
        EXPECT_EQ(Read(state), running);
    }
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_FORCE_BEGIN, m_punch), 2.0f);
    // Forcing empties the current slot, queues "Punch" as next and drops the chained attack and
    // the ended mask, where a plain begin had changed nothing.
    EXPECT_EQ(Read(state), (Snapshot{nullptr, punch, nullptr, nullptr, 0}));
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), &punch->m_Animation);

    // A fresh entity has no attack running or queued, so the looping attack can begin without
    // force.
    gcEntity* other = Armed("Other");
    EXPECT_FLOAT_EQ(Run(action, other, gcDoEntityAttack::OP_BEGIN, m_loop), -1.0f);
}

// Chains keep the last attack of a branch, an ended branch takes none, and a chain while nothing
// runs queues the attack and plays nothing.
TEST_F(AttackActionTest, ChainingWholeBodyAttacks) {
    gcEntity* crate = Armed("Armed");
    gcEntityController* controller = crate->GetPrimaryController();
    gcEntityAttackState& state = *controller->GetAttackState();
    gcEntityAttack* punch = Find(crate, m_punch);
    gcEntityAttack* jab = Find(crate, m_jab);
    gcDoEntityAttack action;
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_punch, 1.0f), 1.0f);
    // The chain named branch 1, but with no attack running it lands in the next slot and both
    // branches stay empty.
    EXPECT_EQ(Read(state), (Snapshot{nullptr, punch, nullptr, nullptr, 0}));
    EXPECT_EQ(controller->GetRequestedAnimationConfig(), nullptr);

    // The queued "Punch" becomes the running attack; from here on chains go into the branches
    // instead of the next slot.
    state.PromoteNext();
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_punch, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_jab, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_END_CHAIN, m_jab, 1.0f), 1.0f);
    // Branch 1 was ended on the line before, so "Jab" is not stored there, yet the action still
    // answers 1.0. The answer alone does not tell whether a chain was taken.
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_jab, 1.0f), 1.0f);
    // "Jab" replaced "Punch" in branch 0 as the later of the two chains, branch 1 stays empty, and
    // its bit gives the mask 2.
    const Snapshot chained{punch, nullptr, jab, nullptr, 2u};
    EXPECT_EQ(Read(state), chained);

    // A branch the state does not hold changes nothing, in every build.
    for (float branch : {2.0f, -1.0f, 1e10f}) {
        SCOPED_TRACE(branch);
        // Unlike the partial-body action, which refuses such a branch with 0.0, this one answers
        // 1.0 and leaves the state alone. The value 1e10 is also beyond what a 32-bit integer can
        // hold.
        EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_jab, branch), 1.0f);
        EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_END_CHAIN, m_jab, branch), 1.0f);
        EXPECT_EQ(Read(state), chained);
    }

    // The running attack's end takes branch 0's attack and clears the rest.
    EXPECT_EQ(state.NextChainedAttack(), &jab->m_Animation);
    EXPECT_EQ(Read(state), (Snapshot{nullptr, jab, nullptr, nullptr, 0}));
}

// An entry without an attack, and a custom attack that holds none, are reported; a controller
// without an attack state refuses a begin with one tick and ignores chains.
TEST_F(AttackActionTest, InvalidAttacksAndControllersWithoutAState) {
    gcEntity* crate = Armed("Armed");
    gcEntityController* controller = crate->GetPrimaryController();
    // The default reference names no entry, so the lookup by name fails although the entity does
    // have attack sets.
    gcEnumerationEntryRef missing;
    struct Case {
        int custom;
        int32_t operation;
    };
    // The third case uses the custom attack, which holds no attack, with operation 3: forcing does
    // not get past an invalid attack.
    for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{1, 3}}) {
        SCOPED_TRACE(c.operation);
        gcDoEntityAttack whole;
        gcDoEntityPartialBodyAttack partial;
        whole.m_nCustom = partial.m_nCustom = c.custom;
        cLogCapture log;
        // Run fills in the rest of the action but does not write m_nCustom, so the choice made
        // above still holds when it executes.
        EXPECT_EQ(Run(whole, crate, c.operation, missing), 0.0f);
        EXPECT_EQ(Run(partial, crate, c.operation, missing), 0.0f);
        EXPECT_TRUE(log.Contains("EntityAttack attempted to start an invalid attack for entity [Armed]"));
        EXPECT_TRUE(log.Contains(
            "EntityAttack attempted to start an invalid partial-body attack for entity [Armed]"));
    }
    // No refused action may leave a trace: the whole-body state is still empty and the arm was not
    // activated.
    EXPECT_EQ(Read(*controller->GetAttackState()), (Snapshot{nullptr, nullptr, nullptr, nullptr, 0}));
    EXPECT_FALSE(Arm(crate)->IsActive());

    // The crate's template has no attack sets, so its controller holds no state.
    ASSERT_EQ(m_pCrate->GetPrimaryController()->GetAttackState(), nullptr);
    // The attack is borrowed from the armed entity and given to the crate's controller directly.
    // Through the action the crate would fail the attack lookup first, and the case of a
    // controller without a state would not be reached.
    gcEntityAttack* punch = Find(crate, m_punch);
    EXPECT_EQ(m_pCrate->GetPrimaryController()->BeginAttack(punch, true).GetTicks(), 1);
    // These two calls have no result to check; what is tested is that they return without a state
    // and that no animation has been requested afterwards.
    m_pCrate->GetPrimaryController()->ChainAttack(punch, 0);
    m_pCrate->GetPrimaryController()->EndAttackChain(0);
    EXPECT_EQ(m_pCrate->GetPrimaryController()->GetRequestedAnimationConfig(), nullptr);
}

// The partial-body action runs the partial-body controller's own state; a begin activates it.
TEST_F(AttackActionTest, PartialBodyAttacks) {
    gcEntity* crate = Armed("Armed");
    gcPartialBodyController* arm = Arm(crate);
    ASSERT_NE(arm, nullptr);
    const gcEntityAttackState& state = *arm->GetAttackState();
    const gcEntityAttackState& whole = *crate->GetPrimaryController()->GetAttackState();
    gcEntityAttack* punch = arm->FindAttack(m_punch);
    ASSERT_NE(punch, nullptr);
    // The arm has its own attack set, so its "Punch" must be a different object from the
    // whole-body one for the checks below to mean anything.
    EXPECT_NE(punch, Find(crate, m_punch));
    gcDoEntityPartialBodyAttack action;
    // A chain answers 1.0 and queues at most; it neither activates the arm nor gives it a
    // configuration, which is left to the begin that follows.
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_CHAIN, m_punch, 0.0f), 1.0f);
    EXPECT_FALSE(arm->IsActive());
    EXPECT_EQ(arm->GetNextConfig(), nullptr);
    {
        // The model has no partial channels: the activation reports the slot.
        cLogCapture quiet;
        EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_BEGIN, m_punch), 2.0f);
    }
    EXPECT_TRUE(arm->IsActive());
    EXPECT_EQ(arm->GetNextConfig(), &punch->m_Animation);
    EXPECT_EQ(Read(state), (Snapshot{nullptr, punch, nullptr, nullptr, 0}));
    // The begin went to the arm's state alone; the primary controller has a state as well, and it
    // is still empty.
    EXPECT_EQ(Read(whole), (Snapshot{nullptr, nullptr, nullptr, nullptr, 0}));

    // "Punch" is now running, so the plain begin of "Jab" that follows is refused with one tick,
    // the same rule as on the whole-body controller.
    arm->GetAttackState()->PromoteNext();
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_BEGIN, m_jab), 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_END_CHAIN, m_jab, 1.0f), 1.0f);
    // The refused begin left "Punch" running, and ending branch 1 set only its bit, giving 2.
    EXPECT_EQ(Read(state), (Snapshot{punch, nullptr, nullptr, nullptr, 2u}));
    // Forcing replaces the running attack and clears the ended mask; the answer is -1.0 because
    // this attack loops.
    EXPECT_FLOAT_EQ(Run(action, crate, gcDoEntityAttack::OP_FORCE_BEGIN, m_loop), -1.0f);
    EXPECT_EQ(Read(state), (Snapshot{nullptr, arm->FindAttack(m_loop), nullptr, nullptr, 0}));

    // An attacker without the partial-body controller answers 0.0.
    cLogCapture quiet;
    EXPECT_EQ(Run(action, m_pCrate, gcDoEntityAttack::OP_BEGIN, m_punch), 0.0f);
}

}  // namespace
