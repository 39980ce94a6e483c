// The entity's named values, sound channels, sub-geometry lookup and aiming.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddatamap.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfloatset.h"

namespace {

// Checks an entity's lookups and aiming maths against small hand-built templates. The fixture's
// helpers build enumerations and number sets whose values count up from a chosen start, so an
// expected result is that start plus the entry's index. A template is filled first and the entity
// made from it afterwards, and the tests then query the entity and read its reports through a log
// capture. The sound test is one long sequence in which later expectations rest on the channel
// state left by earlier calls. The aiming tests call static functions and check the results by
// flying the shot or by solving the meeting.
class LookupTest : public ControllerTest {
protected:
    // Entries are called N0, N1 and so on in every enumeration made here, so two enumerations
    // share entry names and a lookup that matched on the name alone would find the wrong one.
    gcEnumeration* Names(int n, const char* name) {
        auto* enumeration = MakeObject<gcEnumeration>(name);
        for (int i = 0; i < n; ++i) {
            auto* entry = New<gcEnumerationEntry>(enumeration);
            entry->SetName(("N" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            enumeration->AddEntry(entry, ref);
        }
        return enumeration;
    }
    // Value i becomes first + i: a start of 4 over three names gives 4, 5 and 6. The names are
    // assigned before Initialize, and the loop then fills as many values as the set reports.
    gcFloatSet* Set(gcEntityTemplate* owner, gcEnumeration* names, float first) {
        auto* set = New<gcFloatSet>(owner);
        set->m_hNames = names;
        set->Initialize(&m_gamePool, false);
        for (int i = 0; i < set->m_Values.GetSize(); ++i) set->m_Values[i] = first + float(i);
        return set;
    }
};

TEST_F(LookupTest, NamedValuesFindTheirSlotsOrReport) {
    gcEnumeration* constants = Names(3, "Constants");
    gcEnumeration* variables = Names(2, "Variables");
    gcEnumeration* counters = Names(2, "Counters");
    // This enumeration is put in none of the template's lists. Its entry N0 has the same name as
    // entries that are declared, which makes it a fair probe for the failing lookups below.
    gcEnumeration* undeclared = Names(1, "Undeclared");
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    entityTemplate->m_ConstantSets.Add(Set(entityTemplate, constants, 4.0f));
    // An unrelated set takes slot 0, so the variables land in slot 1 and a lookup that skipped the
    // slot search would be caught.
    entityTemplate->m_VariableSets.Add(Set(entityTemplate, Names(1, "Other"), 0.0f));
    entityTemplate->m_VariableSets.Add(Set(entityTemplate, variables, 7.0f));
    entityTemplate->m_TimeSince.Add(cHandleT<gcEnumeration>(counters));
    gcEntity* entity = MakeEntity(entityTemplate, "Ent");

    // Entry 2 of a set that starts at 4 holds 4 + 2 = 6.
    EXPECT_EQ(entity->GetConstant(constants->GetEntry(2)), 6.0f);
    int slot = 0;
    int index = 0;
    // The lookup answers through two outputs: the slot is the set's position in the template's
    // list, the index the entry's position within that set.
    entity->FindVariable(variables->GetEntry(1), true, slot, index);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(index, 1);
    ASSERT_NE(entity->GetVariable(slot, index), nullptr);
    // Slot 1 starts at 7, so index 1 holds 8.
    EXPECT_EQ(*entity->GetVariable(slot, index), 8.0f);
    // The set has two names, so index 2 is one past its end and gives null instead of a
    // neighbouring value.
    EXPECT_EQ(entity->GetVariable(slot, 2), nullptr);
    entity->FindTimeSince(counters->GetEntry(1), true, slot, index);
    EXPECT_EQ(slot, 0);
    ASSERT_NE(entity->GetTimeSince(slot, index), nullptr);
    EXPECT_TRUE(entity->HasConstant(constants));
    EXPECT_TRUE(entity->HasVariable(variables));
    EXPECT_TRUE(entity->HasTimeSince(counters));
    // The kinds are kept apart: an enumeration declared for variables does not count as one of
    // constants.
    EXPECT_FALSE(entity->HasConstant(variables));
    EXPECT_FALSE(entity->HasRelationship(constants));

    // Undeclared entries report with the entity's and the template's names, and give 0.
    cLogCapture log;
    // The capture counts from here on, and the counts below add up, so a repeated report would
    // show as 2.
    EXPECT_EQ(entity->GetConstant(undeclared->GetEntry(0)), 0.0f);
    EXPECT_EQ(log.Count("Constant ["), 1);
    EXPECT_EQ(log.Count("] not found on Entity [Ent/Tmpl]"), 1);
    entity->FindVariable(undeclared->GetEntry(0), true, slot, index);
    EXPECT_EQ(log.Count("Variable ["), 1);
    // A failed lookup overwrites the slot and index left by the earlier successful ones, so
    // callers can test for -1.
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(index, -1);
    entity->FindTimeSince(undeclared->GetEntry(0), true, slot, index);
    EXPECT_EQ(log.Count("TimeSince ["), 1);
    entity->FindTimeSince(undeclared->GetEntry(0), false, slot, index);
    EXPECT_EQ(log.Count("TimeSince ["), 1);  // asked not to report

    // Without a template every lookup gives -1 and -1.
    gcEntity* bare = MakeEntity(nullptr, "Bare");
    using Find = void (gcEntity::*)(const gcEntity::EntryRef&, bool, int&, int&) const;
    // The four lookups share one signature, so a single member pointer type can run the same check
    // over them.
    for (Find find :
         {static_cast<Find>(&gcEntity::FindConstant), static_cast<Find>(&gcEntity::FindVariable),
          static_cast<Find>(&gcEntity::FindTimeSince), static_cast<Find>(&gcEntity::FindRelationship)}) {
        // Both outputs are reset to 0 on each pass, so the -1 must come from the call under test
        // and not from the one before it.
        slot = index = 0;
        (bare->*find)(constants->GetEntry(0), false, slot, index);
        EXPECT_EQ(slot, -1);
        EXPECT_EQ(index, -1);
    }
    EXPECT_FALSE(bare->HasConstant(constants));
}

TEST_F(LookupTest, SoundChannelsPlayStopAndReportBadChannels) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    // One channel per configuration: channel 0 has no flags and channel 1 carries
    // SCF_LOCAL_CONTROL_ONLY. That makes 2 the first invalid index.
    for (uint16_t flags : {uint16_t(0), uint16_t(gcEntitySoundConfig::SCF_LOCAL_CONTROL_ONLY)}) {
        auto* config = New<gcEntitySoundConfig>(entityTemplate);
        config->m_nFlags = flags;
        entityTemplate->m_SoundConfigs.Add(config);
    }
    gcEntity* entity = MakeEntity(entityTemplate, "Ent");
    auto* boom = MakeObject<eSoundDataMap>("Boom");
    auto* hum = MakeObject<eSoundDataMap>("Hum");
    eSound* channel = entity->GetSoundChannel(0);
    ASSERT_NE(channel, nullptr);

    // Before the entity starts the channel is set but silent.
    entity->PlaySound(0, cHandleT<eSoundData>(boom), 0.5f, 2.0f, cTime(30), true, 2);
    EXPECT_EQ(channel->GetSoundData(), boom);
    EXPECT_EQ(channel->GetVolume(), 0.5f);
    EXPECT_EQ(channel->GetFrequencyScale(), 2.0f);
    EXPECT_EQ(channel->GetPlayTime().GetTicks(), 30);
    EXPECT_EQ(channel->GetTag(), 2);
    // The sound's settings are stored at once, but SF_ACTIVE has to wait until the entity has
    // started.
    EXPECT_FALSE(channel->GetSoundFlags() & eSound::SF_ACTIVE);
    {
        cLogCapture log;
        // Both calls are refused, the first for its channel and the second for controller 4.
        // Neither may disturb what channel 0 already holds, which is why boom is expected
        // afterwards.
        entity->PlaySound(2, cHandleT<eSoundData>(hum), 1.0f, 1.0f, cTime(), false, 0);
        entity->PlaySound(0, cHandleT<eSoundData>(hum), 1.0f, 1.0f, cTime(), true, 4);
        EXPECT_TRUE(log.Contains("Entity [Ent] attempting to play sound [Hum] on invalid channel [2]"));
        EXPECT_TRUE(log.Contains("Entity [Ent] attempting to play sound [Hum] on invalid controller [4]"));
        EXPECT_EQ(channel->GetSoundData(), boom);
        // An inactive entity ignores the rest, even for a bad channel.
        entity->StopSound(7);
        entity->SetSoundVolume(7, 0.1f, true);
        // The channel's own volume is 0.5 at this point, but an inactive entity answers 0 without
        // consulting it.
        EXPECT_EQ(entity->GetSoundVolume(0), 0.0f);
        // The single report comes from PlaySound above, which checks its channel even while the
        // entity is inactive. Stopping and setting the volume on channel 7 add nothing.
        EXPECT_EQ(log.Count("invalid channel"), 1);
    }
    // Activation alone is not relied on: an update follows, and EF_STARTED is asserted because the
    // rest of the test needs a started entity.
    entity->Activate(true);
    entity->Update(cTime(20));
    ASSERT_TRUE(entity->GetEntityFlags() & gcEntity::EF_STARTED);
    // The sound already there keeps its settings and only starts.
    entity->PlaySound(0, cHandleT<eSoundData>(boom), 0.9f, 0.1f, cTime(), false, -1);
    EXPECT_EQ(channel->GetVolume(), 0.5f);
    EXPECT_EQ(channel->GetFrequencyScale(), 2.0f);
    EXPECT_TRUE(channel->GetSoundFlags() & eSound::SF_ACTIVE);
    // A different sound replaces the old one together with its settings. The controller number 3
    // is passed with the flag before it false, so it is not taken over and the tag is -1.
    entity->PlaySound(0, cHandleT<eSoundData>(hum), 0.9f, 0.1f, cTime(), false, 3);
    EXPECT_EQ(channel->GetSoundData(), hum);
    EXPECT_EQ(channel->GetVolume(), 0.9f);
    EXPECT_EQ(channel->GetTag(), -1);

    entity->SetSoundVolume(0, 0.25f, true);
    // The last argument asks for smoothing and is tracked separately for volume and frequency, so
    // only the volume's flag is set here.
    entity->SetSoundFrequency(0, 1.5f, false);
    EXPECT_EQ(entity->GetSoundVolume(0), 0.25f);
    EXPECT_EQ(entity->GetSoundFrequency(0), 1.5f);
    EXPECT_TRUE(channel->GetSoundFlags() & eSound::SF_SMOOTHVOLUME);
    EXPECT_FALSE(channel->GetSoundFlags() & eSound::SF_SMOOTHFREQUENCY);
    // The volume is unchanged, yet the call still has to clear the smoothing flag left by the
    // earlier one.
    entity->SetSoundVolume(0, 0.25f, false);
    EXPECT_FALSE(channel->GetSoundFlags() & eSound::SF_SMOOTHVOLUME);

    // Now that the entity is active, the same kind of bad channel is reported by each accessor,
    // and the getters fall back to 0.
    cLogCapture log;
    entity->StopSound(-1);
    entity->SetSoundVolume(5, 1.0f, false);
    EXPECT_EQ(entity->GetSoundVolume(5), 0.0f);
    entity->SetSoundFrequency(5, 1.0f, false);
    EXPECT_EQ(entity->GetSoundFrequency(5), 0.0f);
    for (const char* text : {"Entity [Ent] attempting to stop invalid channel [-1]",
                             "Entity [Ent] attempting to set volume on invalid channel [5]",
                             "Entity [Ent] attempting to get volume on invalid channel [5]",
                             "Entity [Ent] attempting to set frequency on invalid channel [5]",
                             "Entity [Ent] attempting to get frequency on invalid channel [5]"})
        EXPECT_TRUE(log.Contains(text)) << text;
    // Stopping puts the channel back to its neutral state: no sound, volume and frequency scale 1,
    // tag -1. The settings of the last sound must not leak into the next.
    entity->StopSound(0);
    EXPECT_EQ(channel->GetSoundData(), nullptr);
    EXPECT_FALSE(channel->GetSoundFlags() & eSound::SF_ACTIVE);
    EXPECT_EQ(channel->GetVolume(), 1.0f);
    EXPECT_EQ(channel->GetFrequencyScale(), 1.0f);
    EXPECT_EQ(channel->GetTag(), -1);

    // The channel without flags answers false and the one with SCF_LOCAL_CONTROL_ONLY true.
    // Indices just outside the range, 2 and -1, answer false rather than reading a configuration.
    EXPECT_FALSE(entity->IsSoundChannelNetworked(0));
    EXPECT_TRUE(entity->IsSoundChannelNetworked(1));
    EXPECT_FALSE(entity->IsSoundChannelNetworked(2));
    EXPECT_FALSE(entity->IsSoundChannelNetworked(-1));
}

// This template gives the entity no sub geometry, so slot 0 is already out of range, just as -1
// is. Both give null and a report naming the slot.
TEST_F(LookupTest, ASubGeomOutsideTheSlotsIsReported) {
    gcEntity* entity = MakeEntity(MakeTemplate(1), "Ent");
    cLogCapture log;
    EXPECT_EQ(entity->GetSubGeom(0), nullptr);
    EXPECT_EQ(entity->GetSubGeom(-1), nullptr);
    EXPECT_TRUE(log.Contains("Entity [Ent] does not have a sub geom in slot [0]"));
    EXPECT_TRUE(log.Contains("Entity [Ent] does not have a sub geom in slot [-1]"));
}

// -- Aiming --------------------------------------------------------------------------------------------

// Where a shot from the origin at the speed and pitch, heading for the target's bearing, is when
// it has covered the target's horizontal distance, under the gravity.
float HeightAtTarget(const mVector3& target, float speed, float pitch, float gravity) {
    // Only x and y count as distance. The flight time follows from the horizontal part of the
    // speed, so a pitch of 90 degrees, where that part vanishes, must not be passed. Gravity is
    // signed and is added, so downward gravity is negative.
    const float across = std::sqrt(target.x * target.x + target.y * target.y);
    const float p = pitch * 0.017453292f;
    const float t = across / (speed * std::cos(p));
    return speed * std::sin(p) * t + 0.5f * gravity * t * t;
}

TEST_F(LookupTest, BallisticPitchesReachTheTargetOrAimStraight) {
    // The map stays alive for the whole test, because the static calls below take only a gravity
    // scale and not the gravity itself.
    std::unique_ptr<gcMap> map(static_cast<gcMap*>(cNewObject<gcMap>(&m_gamePool, nullptr)));
    map->SetGravity(mVector3(0.0f, 0.0f, -9.8f));
    const mVector3 from = mVector3::Zero();
    // The horizontal distance is 20, from 12 and 16, and the height 5. The straight pitch is
    // therefore asin(5 / 20.62), about 14 degrees.
    const mVector3 target(12.0f, 16.0f, 5.0f);
    const float straight = std::asin(5.0f / target.Length()) * 57.29578f;
    // Out of reach, without speed and at the target itself.
    EXPECT_NEAR(gcEntity::ComputeBallisticDirection(from, target, 1.0f, 1.0f, false, false), straight, 1e-3f);
    EXPECT_NEAR(gcEntity::ComputeBallisticDirection(from, target, 0.0f, 1.0f, false, false), straight, 1e-3f);
    // With no distance at all there is no direction to take, and the result is exactly 0.
    EXPECT_EQ(gcEntity::ComputeBallisticDirection(target, target, 10.0f, 1.0f, false, false), 0.0f);
    // At speed 20 two arcs pass through the target, at about 30 and 74 degrees. The fifth argument
    // picks the higher one, and flying both back through HeightAtTarget must give the height 5.
    const float low = gcEntity::ComputeBallisticDirection(from, target, 20.0f, 1.0f, false, false);
    const float high = gcEntity::ComputeBallisticDirection(from, target, 20.0f, 1.0f, true, false);
    EXPECT_GT(high, low);
    EXPECT_NEAR(HeightAtTarget(target, 20.0f, low, -9.8f), 5.0f, 0.01f);
    EXPECT_NEAR(HeightAtTarget(target, 20.0f, high, -9.8f), 5.0f, 0.01f);
    // The gravity scale counts: half the gravity reaches with a flatter low arc.
    const float lighter = gcEntity::ComputeBallisticDirection(from, target, 20.0f, 0.5f, false, false);
    // The check uses -4.9, half of the map's gravity. The low arc drops from about 30 to about 21
    // degrees.
    EXPECT_NEAR(HeightAtTarget(target, 20.0f, lighter, -4.9f), 5.0f, 0.01f);
    EXPECT_LT(lighter, low);
    // With the last argument set, only a finite pitch is required here, no particular angle.
    EXPECT_TRUE(std::isfinite(gcEntity::ComputeBallisticDirection(from, target, 20.0f, 1.0f, false, true)));
}

TEST_F(LookupTest, InterceptPointsLeadAMovingTarget) {
    const mVector3 origin = mVector3::Zero();
    const mVector3 still = mVector3::Zero();
    mVector3 aim;
    // A target at rest needs no lead, so the aim point is its own position.
    gcEntity::ComputeInterceptPoint(origin, still, mVector3(10.0f, 0.0f, 0.0f), still, 5.0f, aim);
    EXPECT_EQ(aim, mVector3(10.0f, 0.0f, 0.0f));
    // As fast as the shot and moving away: no meeting, the target's position.
    gcEntity::ComputeInterceptPoint(origin, still, mVector3(10.0f, 0.0f, 0.0f), mVector3(5.0f, 0.0f, 0.0f),
                                    5.0f, aim);
    EXPECT_EQ(aim, mVector3(10.0f, 0.0f, 0.0f));
    // Crossing: the shot covers the distance to the aim point while the target gets there.
    gcEntity::ComputeInterceptPoint(origin, still, mVector3(10.0f, 0.0f, 0.0f), mVector3(0.0f, 1.0f, 0.0f),
                                    2.0f, aim);
    EXPECT_NEAR(aim.x, 10.0f, 1e-5f);
    // The target climbs 1 per second from y = 0, so aim.y is also the flight time. Solving
    // sqrt(100 + t * t) = 2 * t gives t of about 5.77 and a shot path of about 11.55.
    EXPECT_NEAR(aim.Length(), 2.0f * aim.y, 1e-3f);

    // The entity forms: from the node's position to the point or the other entity's.
    gcEntity* shooter = MakeEntity(MakeTemplate(1), "Shooter");
    gcEntity* target = MakeEntity(MakeTemplate(1), "Target");
    mMatrix4 m = mMatrix4::Identity();
    // Row 3 of the matrix is the translation; the rotation stays identity for both entities.
    m[3] = mVector3(1.0f, 0.0f, 0.0f);
    shooter->GetModel().SetLocalToWorld(m);
    m[3] = mVector3(1.0f, 10.0f, 0.0f);
    target->GetModel().SetLocalToWorld(m);
    mVector3 direction;
    shooter->GetDirectionToPoint("", mVector3(4.0f, 4.0f, 0.0f), direction);
    // The direction is the plain difference, (4, 4, 0) minus (1, 0, 0), and is not scaled to
    // length 1.
    EXPECT_EQ(direction, mVector3(3.0f, 4.0f, 0.0f));
    shooter->GetDirectionToEntity("", target, "", direction);
    EXPECT_EQ(direction, mVector3(0.0f, 10.0f, 0.0f));
    // The intercept call takes only the shot's speed, so the target's motion has to be set on the
    // entity beforehand.
    target->SetVelocity(mVector3(1.0f, 0.0f, 0.0f));
    shooter->GetInterceptDirection("", target, "", 2.0f, direction);
    // Measured from the shooter, the target starts at (0, 10, 0) and moves 1 per second along x.
    // direction.x is therefore the flight time, and the length must be twice that at speed 2.
    EXPECT_NEAR(direction.Length(), 2.0f * direction.x, 1e-3f);
}

}  // namespace
