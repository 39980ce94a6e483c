// The entity query values and the object and point values: what they read and assign on entities
// of the test kit, what they report, and their editor texts over a fixed entity.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "eengine/eworld/epoint.h"
#include "entityvaluetest.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcvalue/gcvalentityconstant.h"
#include "gcgamecore/gcvalue/gcvalentityhasanimation.h"
#include "gcgamecore/gcvalue/gcvalentityhasconstants.h"
#include "gcgamecore/gcvalue/gcvalentityhastimesince.h"
#include "gcgamecore/gcvalue/gcvalentityhasvariables.h"
#include "gcgamecore/gcvalue/gcvalentityisactive.h"
#include "gcgamecore/gcvalue/gcvalentityisattacking.h"
#include "gcgamecore/gcvalue/gcvalentityisinfluid.h"
#include "gcgamecore/gcvalue/gcvalentityislocallycontrolled.h"
#include "gcgamecore/gcvalue/gcvalentityisvalid.h"
#include "gcgamecore/gcvalue/gcvalentitysoundfrequency.h"
#include "gcgamecore/gcvalue/gcvalentitytimesince.h"
#include "gcgamecore/gcvalue/gcvalentityvariable.h"
#include "gcgamecore/gcvalue/gcvalentityvelocity.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalobjectcompare.h"
#include "gcgamecore/gcvalue/gcvalobjecthascategory.h"
#include "gcgamecore/gcvalue/gcvalobjecthasrelation.h"
#include "gcgamecore/gcvalue/gcvalobjectisvalid.h"
#include "gcgamecore/gcvalue/gcvalpointvalue.h"

namespace {

// Runs the entity, object and point values on entities of the test kit and compares what they
// return, what they assign and what they log. A test builds a value over a crate, sets its
// selection, entry or flags, then calls Execute or SetValue and looks at the entity itself where
// an assignment should show. Failed reads give 0, which can also be a true answer, so many checks
// pair the number with a log capture. Captures add up over their scope, which makes the order of
// calls matter wherever reports are counted.
class EntityQueryTest : public EntityValueTest {};

TEST_F(EntityQueryTest, SemitonesRoundTripAndTheVolumeFlagWins) {
    gcEntity* crate = Crate();
    crate->Activate(true);
    crate->Update(cTime(20));
    auto& pitch = Value<gcValEntitySoundFrequency>(crate);
    pitch.m_Channel.Set(Number(&pitch, 1.0f));
    // Semitones become a factor of 2 to the power n / 12, so 12 gives 2.0 on the channel, and
    // reading takes the logarithm back to 12.
    pitch.SetValue(12.0f);
    EXPECT_NEAR(crate->GetSoundFrequency(1), 2.0f, 1e-5f);
    EXPECT_NEAR(pitch.Execute(), 12.0f, 1e-4f);

    // Both flags: the volume offset, untouched by the semitone rule.
    auto& volume = Value<gcValEntitySoundFrequency>(crate);
    volume.m_Channel.Set(Number(&volume, 1.0f));
    // The pitch flag is on by default and stays on here. The volume flag has to win, so 0.25 is
    // stored as it is, and the frequency of the same channel must still be 2.0 afterwards.
    volume.m_bVolume = true;
    volume.SetValue(0.25f);
    EXPECT_FLOAT_EQ(crate->GetSoundVolume(1), 0.25f);
    EXPECT_FLOAT_EQ(volume.Execute(), 0.25f);
    EXPECT_NEAR(crate->GetSoundFrequency(1), 2.0f, 1e-5f);

    // A factor of 0 or less, set without the pitch flag, has no semitone count.
    auto& raw = Value<gcValEntitySoundFrequency>(crate);
    raw.m_bPitch = false;
    // With the pitch flag off the factor is stored and read raw, so 0 and -1 come back unchanged.
    // A fresh value with the flag on reads the same channel and must give 0, since such factors
    // have no logarithm.
    for (float factor : {0.0f, -1.0f}) {
        raw.SetValue(factor);
        EXPECT_FLOAT_EQ(raw.Execute(), factor);
        EXPECT_EQ(Value<gcValEntitySoundFrequency>(crate).Execute(), 0.0f) << factor;
    }

    cLogCapture log;
    // Channel 5 is one the entity does not have. Reading gives 0, which could also mean no offset,
    // so the log text is what shows the failure. Reads and assignments, and volume and frequency,
    // have their own wording.
    pitch.m_Channel.Set(Number(&pitch, 5.0f));
    EXPECT_EQ(pitch.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Entity [Crate] attempting to get frequency on invalid channel [5]"));
    volume.m_Channel.Set(Number(&volume, 5.0f));
    EXPECT_EQ(volume.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Entity [Crate] attempting to get volume on invalid channel [5]"));
    volume.SetValue(1.0f);
    EXPECT_TRUE(log.Contains("Entity [Crate] attempting to set volume on invalid channel [5]"));
    pitch.SetValue(1.0f);
    EXPECT_TRUE(log.Contains("Entity [Crate] attempting to set frequency on invalid channel [5]"));
}

TEST_F(EntityQueryTest, SlotsReadAndAssignOnlyWhereThisMachineControls) {
    gcEntity* crate = Crate();
    auto& since = Value<gcValEntityTimeSince>(crate);
    FixEntry(since.m_Entry, m_pCounters->GetEntry(1));
    since.SetValue(1.5f);
    int slot = -1, index = -1;
    crate->FindTimeSince(m_pCounters->GetEntry(1), false, slot, index);
    // Seconds are stored as ticks, 600 to the second, so 1.5 gives 900. The slot and index found
    // here stay in use for the check after the huge assignment.
    EXPECT_EQ(crate->GetTimeSince(slot, index)->GetTicks(), 900);
    EXPECT_FLOAT_EQ(since.Execute(), 1.5f);
    // Huge assignments saturate rather than wrap.
    since.SetValue(1e30f);
    // The check is on the sign, not on an exact maximum: a count that wrapped could come out
    // negative or zero.
    EXPECT_GT(crate->GetTimeSince(slot, index)->GetTicks(), 0);

    auto& variable = Value<gcValEntityVariable>(crate);
    FixEntry(variable.m_Entry, m_pVariables->GetEntry(1));
    // The 8 here, and the 5 of the constant below, are the crate's starting values for entry 1,
    // read before this test assigns anything to them.
    EXPECT_EQ(variable.Execute(), 8.0f);
    variable.SetValue(3.0f);
    EXPECT_EQ(variable.Execute(), 3.0f);
    auto& constant = Value<gcValEntityConstant>(crate);
    FixEntry(constant.m_Entry, m_pConstants->GetEntry(1));
    EXPECT_EQ(constant.Execute(), 5.0f);

    // Another machine controls the crate: the assignment is dropped, the local copy still reads.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    // This machine is a client with number 1 and control goes to number 0, so the crate belongs to
    // another machine. The assertion after it stops the test if that did not take, since the
    // dropped assignment would then prove nothing.
    crate->AssignControl(uint8_t(0));
    ASSERT_FALSE(crate->IsLocallyControlled());
    variable.SetValue(9.0f);
    since.SetValue(4.0f);
    // Still the 3 assigned before control moved, not the 9: reading does not depend on who
    // controls the entity.
    EXPECT_EQ(variable.Execute(), 3.0f);
    EXPECT_EQ(Value<gcValEntityIsLocallyControlled>(crate).Execute(), 0.0f);
    // The role is static and outlives this test, so it is put back for the steps below and for the
    // tests that run later.
    gcNetGame::SetRole(0, 0, nwConnectionHandle());

    // Entries the template lacks: 0 and the entity's own reports.
    gcEnumeration* undeclared = Names(1, "Undeclared");
    cLogCapture log;
    FixEntry(variable.m_Entry, undeclared->GetEntry(0));
    FixEntry(since.m_Entry, undeclared->GetEntry(0));
    FixEntry(constant.m_Entry, undeclared->GetEntry(0));
    EXPECT_EQ(variable.Execute(), 0.0f);
    EXPECT_EQ(since.Execute(), 0.0f);
    EXPECT_EQ(constant.Execute(), 0.0f);
    variable.SetValue(1.0f);
    // Two reports for the variable, one from Execute and one from SetValue. The other two values
    // were only read, so they report once.
    EXPECT_EQ(log.Count("Variable [Undeclared.N0] not found on Entity [Crate/Tmpl]"), 2);
    EXPECT_EQ(log.Count("TimeSince [Undeclared.N0] not found on Entity [Crate/Tmpl]"), 1);
    EXPECT_EQ(log.Count("Constant [Undeclared.N0] not found on Entity [Crate/Tmpl]"), 1);

    // What the template declares.
    auto& hasConstants = Value<gcValEntityHasConstants>(crate);
    hasConstants.m_hEnumeration = m_pConstants;
    auto& hasVariables = Value<gcValEntityHasVariables>(crate);
    // The constants enumeration is given on purpose. The template declares it for constants and
    // not for variables, so the same enumeration answers 1 above and 0 here.
    hasVariables.m_hEnumeration = m_pConstants;
    auto& hasSince = Value<gcValEntityHasTimeSince>(crate);
    FixEntry(hasSince.m_Entry, m_pCounters->GetEntry(0));
    EXPECT_EQ(hasConstants.Execute(), 1.0f);
    EXPECT_EQ(hasVariables.Execute(), 0.0f);
    EXPECT_EQ(hasSince.Execute(), 1.0f);
}

TEST_F(EntityQueryTest, VelocityOutputs) {
    gcEntity* crate = Crate();
    ASSERT_NE(crate->GetMotion(), nullptr);
    auto& velocity = Value<gcValEntityVelocity>(crate);
    // Output 4 is an angle taken from the velocity's direction. A zero velocity has no direction,
    // and the answer must be 0 rather than the result of dividing by a length of 0.
    velocity.m_nOutput = 4;
    EXPECT_EQ(velocity.Execute(), 0.0f);  // at rest
    mMatrix4 turned = mMatrix4::Identity();
    turned.SetHeadingPitchRoll(90.0f, 0.0f, 0.0f);
    crate->GetModel().SetLocalToWorld(turned);
    crate->SetVelocity(mVector3(-3.0f, 0.0f, 4.0f));
    // The velocity (-3, 0, 4) has length 5 and a horizontal length of 3. It points toward -x,
    // heading 90, and climbs with a sine of 4 / 5. Outputs 5 and 6 measure it along the entity's
    // own axes: turned by 90, the first axis is +y and the second is -x, so they come to 0 and 3.
    const struct {
        uint32_t output;
        float expected;
    } cases[] = {
        {0, -3.0f},
        {2, 4.0f},
        {3, 90.0f},
        {4, mAsin(0.8f)},
        {5, -3.0f * turned[0].x},
        {6, -3.0f * turned[1].x + 4.0f * turned[1].z},
        {8, 5.0f},
        {9, 3.0f},
        {10, 0.0f},
    };
    for (const auto& c : cases) {
        velocity.m_nOutput = c.output;
        EXPECT_NEAR(velocity.Execute(), c.expected, 1e-4f) << c.output;
    }
}

TEST_F(EntityQueryTest, IsValueAnswers) {
    gcEntity* crate = Crate();
    gcEntity* barrel = MakeEntity(MakeObject<gcEntityTemplate>("Other"), "Barrel");
    auto& valid = Value<gcValEntityIsValid>(barrel);
    // With this flag the entity must also be made from the selected template. That is the crate's,
    // so the barrel, made from another one, fails although it exists.
    valid.m_bCheckTemplate = true;
    valid.m_Template.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    valid.m_Template.m_Helper.m_hObject = crate->GetTemplate().Get();
    auto& attacking = Value<gcValEntityIsAttacking>(nullptr);
    attacking.m_nFlags = gcValEntityIsAttacking::FLAG_PARTIAL_BODY;
    auto& idle = Value<gcValEntityIsAttacking>(crate);
    {
        // These four zeros come from a wrong template, a missing entity asked twice, and a crate
        // with no attack running. None may log, because asking whether something is valid or
        // attacking is an ordinary question even when the entity is gone.
        cLogCapture log;
        EXPECT_EQ(valid.Execute(), 0.0f);
        Fix(valid.m_Entity, nullptr);
        EXPECT_EQ(valid.Execute(), 0.0f);
        EXPECT_EQ(attacking.Execute(), 0.0f);
        EXPECT_EQ(idle.Execute(), 0.0f);
        EXPECT_TRUE(log.Lines().empty());
    }
    Fix(valid.m_Entity, crate);
    EXPECT_EQ(valid.Execute(), 1.0f);
    // Without the template check an existing entity is enough, so the barrel that failed above now
    // passes.
    valid.m_bCheckTemplate = false;
    Fix(valid.m_Entity, barrel);
    EXPECT_EQ(valid.Execute(), 1.0f);

    auto& active = Value<gcValEntityIsActive>(crate);
    EXPECT_EQ(active.Execute(), 0.0f);
    crate->Activate(true);
    EXPECT_EQ(active.Execute(), 1.0f);
    EXPECT_EQ(Value<gcValEntityIsLocallyControlled>(crate).Execute(), 1.0f);

    // Outside any world no fluid holds the entity; a helper its model lacks is reported.
    auto& fluid = Value<gcValEntityIsInFluid>(crate);
    EXPECT_EQ(fluid.Execute(), 0.0f);
    fluid.m_HelperNode = cName("Feet");
    cLogCapture log;
    // The answer is 0 with or without the helper name, so the report is what shows that the lookup
    // of "Feet" failed.
    EXPECT_EQ(fluid.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("gcValEntityIsInFluid: Unable to find helper [Feet] on entity [Crate]"));
}

TEST_F(EntityQueryTest, HasAnimationAsksTheControllersSets) {
    gcEnumeration* names = Names(3, "Anims");
    gcEntity* crate = Crate();
    auto* controllerTemplate = crate->GetPrimaryController()->GetTemplate();
    auto* set = New<gcEntityAnimationConfigSet>(controllerTemplate);
    set->m_hNames = names;
    set->SetSize(3);
    // Element 1 alone is filled and 2 stays empty, so the table below can tell a set that exists
    // from an animation that exists in it. The set joins the controller's template after the crate
    // was made, and the value must still see it.
    set->m_Elements.SetAt(1, New<gcEntityAnimationConfig>(set));
    controllerTemplate->m_AnimationConfigSets.Add(set);
    auto& has = Value<gcValEntityHasAnimation>(crate);
    const struct {
        gcEnumerationEntryRef entry;
        float expected;
    } cases[] = {
        {gcEnumerationEntryRef(names, {}), 1.0f},  // the enumeration alone: the set exists
        {names->GetEntry(1), 1.0f},
        {names->GetEntry(2), 0.0f},
        {Names(1, "Unset")->GetEntry(0), 0.0f},
    };
    for (const auto& c : cases) {
        FixEntry(has.m_Entry, c.entry);
        EXPECT_EQ(has.Execute(), c.expected) << c.entry.GetIndex();
    }
    // This entity's template was given no controller or animation sets, so even the bare
    // enumeration that answered 1 for the crate gives 0.
    gcEntity* bare = MakeEntity(MakeObject<gcEntityTemplate>("Bare"), "Bare");
    Fix(has.m_Entity, bare);
    FixEntry(has.m_Entry, gcEnumerationEntryRef(names, {}));
    EXPECT_EQ(has.Execute(), 0.0f);
}

// Those that resolve with the report on say so once for a missing entity; all give 0.
TEST_F(EntityQueryTest, AMissingEntityIsReportedOnceByTheReportingValues) {
    // The second number is the exact count of reports for one Execute. A value that resolved its
    // entity twice would give 2 and fail. The last two resolve quietly and must give 0.
    const struct {
        gcExpression* value;
        int reports;
    } cases[] = {
        {&Value<gcValEntityConstant>(nullptr), 1},       {&Value<gcValEntityHasAnimation>(nullptr), 1},
        {&Value<gcValEntityHasConstants>(nullptr), 1},   {&Value<gcValEntityHasTimeSince>(nullptr), 1},
        {&Value<gcValEntityHasVariables>(nullptr), 1},   {&Value<gcValEntityIsActive>(nullptr), 1},
        {&Value<gcValEntityIsInFluid>(nullptr), 1},      {&Value<gcValEntityIsLocallyControlled>(nullptr), 1},
        {&Value<gcValEntitySoundFrequency>(nullptr), 1}, {&Value<gcValEntityTimeSince>(nullptr), 1},
        {&Value<gcValEntityVariable>(nullptr), 1},       {&Value<gcValEntityVelocity>(nullptr), 1},
        {&Value<gcValEntityIsValid>(nullptr), 0},        {&Value<gcValEntityIsAttacking>(nullptr), 0},
    };
    for (const auto& c : cases) {
        auto* value = static_cast<gcValue*>(c.value);
        // A new capture for each pass, so the reports of one value do not count toward the next.
        cLogCapture log;
        EXPECT_EQ(value->Execute(), 0.0f) << value->GetType()->GetTypeName();
        EXPECT_EQ(log.Count("Action/Evaluation selects invalid entity."), c.reports)
            << value->GetType()->GetTypeName();
    }
    cLogCapture log;
    auto& variable = Value<gcValEntityVariable>(nullptr);
    // Assigning goes through the same reporting resolution as reading, once per call.
    variable.SetValue(1.0f);
    EXPECT_EQ(log.Count("Action/Evaluation selects invalid entity."), 1);
}

TEST_F(EntityQueryTest, ObjectValuesCompareAndAsk) {
    gcEntity* crate = Crate();
    gcEnumeration* relations = Names(1, "Holds");
    crate->GetTemplate()->m_Relationships.Add(cHandleT<gcEnumeration>(relations));
    gcEntity* other = Crate();

    // The crate is the event's initiator, which lets the second selection below reach it by
    // another way than its handle.
    gcEventParams params(crate);
    gcScriptFrame frame;
    gcScriptContext context(&params, &frame, nullptr);
    auto* compare = New<gcValObjectCompare>();
    m_values.emplace_back(compare);
    EXPECT_EQ(compare->Execute(), 1.0f);  // both empty
    compare->m_pFirst.Set(Selection(compare, crate));
    EXPECT_EQ(compare->Execute(), 0.0f);
    auto* initiator = New<gcDesiredEntity>(compare);
    initiator->m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    compare->m_pSecond.Set(initiator);
    EXPECT_EQ(compare->Execute(), 1.0f);  // by handle and as the initiator: the same entity
    compare->m_pFirst.Set(Selection(compare, other));
    EXPECT_EQ(compare->Execute(), 0.0f);

    auto* relation = New<gcValObjectHasRelation>();
    m_values.emplace_back(relation);
    FixEntry(relation->m_Entry, relations->GetEntry(0));
    auto* category = New<gcValObjectHasCategory>();
    m_values.emplace_back(category);
    FixEntry(category->m_Entry, relations->GetEntry(0));
    // With no object selected the answer is 0. Once the crate is selected, its template declaring
    // the relation is enough for 1.
    EXPECT_EQ(relation->Execute(), 0.0f);
    relation->m_pObject.Set(Selection(relation, crate));
    EXPECT_EQ(relation->Execute(), 1.0f);
    // Now the relation must also hold an object. The crate has the relation but nothing was linked
    // through it, so the answer drops to 0.
    relation->m_bRequireObject = true;
    EXPECT_EQ(relation->Execute(), 0.0f);
    crate->GetTemplate()->m_SearchCategories.Add(relations->GetEntry(0));
    category->m_pObject.Set(Selection(category, crate));
    EXPECT_EQ(category->Execute(), 1.0f);

    // A point selection answers neither, without a word.
    auto* valid = New<gcValObjectIsValid>();
    m_values.emplace_back(valid);
    cLogCapture log;
    for (gcValue* value : std::initializer_list<gcValue*>{relation, category}) {
        auto* point = New<gcDesiredPoint>(value);
        point->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        // The object reference is a member of the two value types and not of gcValue, so the loop
        // has to go back to the typed pointer to set it.
        if (value == relation)
            relation->m_pObject.Set(point);
        else
            category->m_pObject.Set(point);
        EXPECT_EQ(value->Execute(), 0.0f);
    }
    EXPECT_EQ(valid->Execute(), 0.0f);
    // A selection that is set but leads to nothing counts the same as no selection at all: 0, and
    // no report.
    valid->m_pObject.Set(Selection(valid, nullptr));
    EXPECT_EQ(valid->Execute(), 0.0f);
    EXPECT_TRUE(log.Lines().empty());
    valid->m_pObject.Set(Selection(valid, other));
    EXPECT_EQ(valid->Execute(), 1.0f);
}

TEST_F(EntityQueryTest, PointValuesReadTransforms) {
    auto* point = MakeObject<ePoint>("Spot");
    point->m_transform.SetHeadingPitchRoll(-30.0f, 20.0f, 10.0f);
    point->m_transform.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    auto* value = New<gcValPointValue>();
    m_values.emplace_back(value);
    value->m_Point.m_Helper.m_hObject = point;
    // Outputs 0 to 2 are heading, pitch and roll, and 3 to 5 are x, y and z. The loop goes on to
    // 6, which names nothing and must read 0.
    const float expected[] = {-30.0f, 20.0f, 10.0f, 1.0f, 2.0f, 3.0f, 0.0f};
    for (uint32_t output = 0; output < 7; ++output) {
        value->m_nOutput = output;
        EXPECT_NEAR(value->Execute(), expected[output], 1e-3f) << output;
    }
    // The same value reads -30 before and 0 after the point is changed in place, so it must take
    // the transform at each Execute and not keep a copy.
    point->m_transform = mMatrix4::Identity();
    value->m_nOutput = 0;
    EXPECT_EQ(value->Execute(), 0.0f);

    // The event's location, and none outside an event.
    value->m_nSource = gcValPointValue::SOURCE_EVENT_LOCATION;
    value->m_nOutput = 4;
    // Output 4 is y, which is 6 in the location below. With no script context alive there is no
    // event to ask, so the read gives 0.
    EXPECT_EQ(value->Execute(), 0.0f);
    mMatrix4 location = mMatrix4::Identity();
    location.m_pos = mVector3(0.0f, 6.0f, 0.0f);
    gcEventParams params(nullptr, nullptr, &location);
    gcScriptFrame frame;
    {
        // The context lives only in this block. When it ends, the checks that follow run outside
        // an event again.
        gcScriptContext context(&params, &frame, nullptr);
        EXPECT_EQ(value->Execute(), 6.0f);
    }

    cLogCapture log;
    value->m_nSource = 2;
    EXPECT_EQ(value->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Unknown PointValue type"));
    value->m_nSource = gcValPointValue::SOURCE_POINT;
    value->m_Point.m_Helper.m_hObject = nullptr;
    EXPECT_EQ(value->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Invalid point specification."));
}

TEST_F(EntityQueryTest, EditorTexts) {
    gcEntity* crate = Crate();
    auto text = [&](auto& value) { return Text(value); };
    auto& constant = Value<gcValEntityConstant>(crate);
    FixEntry(constant.m_Entry, m_pConstants->GetEntry(1));
    auto& attacking = Value<gcValEntityIsAttacking>(crate);
    auto& valid = Value<gcValEntityIsValid>(crate);
    auto& sound = Value<gcValEntitySoundFrequency>(crate);
    auto& velocity = Value<gcValEntityVelocity>(crate);
    auto& has = Value<gcValEntityHasConstants>(crate);
    EXPECT_EQ(text(constant), "Crate.Constant[Constants.N1]");
    EXPECT_EQ(text(attacking), "Crate.IsAttackActive( )");
    attacking.m_nFlags = gcValEntityIsAttacking::FLAG_PARTIAL_BODY;
    EXPECT_EQ(text(attacking), "Crate.IsPartialBodyAttackActive( )");
    EXPECT_EQ(text(valid), "Crate.IsValidEntity( )");
    // An unset channel is written as a plain 0, while a channel given by a number value takes that
    // value's own text, as in "[1.000]" below.
    EXPECT_EQ(text(sound), "Crate.SoundPitchOffset[0]");
    sound.m_bPitch = false;
    sound.m_Channel.Set(Number(&sound, 1.0f));
    EXPECT_EQ(text(sound), "Crate.SoundFrequencyOffset[1.000]");
    // The escapes stand for plain question marks and keep them from forming a trigraph. An output
    // with no text of its own is shown as three of them.
    EXPECT_EQ(text(velocity), "Crate.?\?\?");
    EXPECT_EQ(text(has), "Crate.HasConstants[<none>]");
    has.m_hEnumeration = MakeObject<gcEnumeration>("");
    EXPECT_EQ(text(has), "Crate.HasConstants[( Unnamed )]");

    auto* compare = New<gcValObjectCompare>();
    m_values.emplace_back(compare);
    compare->m_pFirst.Set(Selection(compare, crate));
    EXPECT_EQ(Text(*compare), "( Entity( Crate ) == <none> )");
    auto* valid2 = New<gcValObjectIsValid>();
    m_values.emplace_back(valid2);
    EXPECT_EQ(Text(*valid2), "<none>.IsValid( )");
    auto* relation = New<gcValObjectHasRelation>();
    m_values.emplace_back(relation);
    EXPECT_EQ(Text(*relation), "<none>.HasRelationSet( <none> )");
    auto* point = New<gcValPointValue>();
    m_values.emplace_back(point);
    point->m_nSource = gcValPointValue::SOURCE_EVENT_LOCATION;
    EXPECT_EQ(Text(*point), "?\?\?.?\?\?");
}

}  // namespace
