// The camera values: each variable number against the member of the camera's current state it
// names, assignment under the camera's script lock, read-only numbers, the validity value and the
// deprecated classes.

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcui/desiredtestkit.h"
#include "gcgamecore/gcvalue/gcvalcamerafollowentity3rdvariable.h"
#include "gcgamecore/gcvalue/gcvalcameraisvalid.h"
#include "gcgamecore/gcvalue/gcvalcameravalue.h"
#include "gcgamecore/gcvalue/gcvalcameravariable.h"

namespace {

// Runs the camera values through Execute and SetValue against viewport 0's live camera and
// compares the outcome with the camera state's own fields, read directly. The fixture supplies the
// camera, its current state and ready-made variables, while Member is a second, independent table
// from number to field that the write test checks against. State() is called again for each look
// rather than kept, so a check made after PushState sees the state that is current by then. Log
// captures show whether a call reported, and how often.
constexpr const char* READ_ONLY = "Camera.??? is read only and cannot be assigned.";

class CameraValuesTest : public DesiredTest {
protected:
    gcCamera& Camera() { return *gcViewport::Get(0)->GetCamera(); }
    // Returned by reference, so a test can plant a field for a value to read as well as look up
    // what SetValue stored.
    gcCameraState& State() { return Camera().GetCurrentState(); }
    // A variable of viewport 0's camera.
    gcValCameraVariable* Variable(uint32_t number) {
        // The caller owns the variable and deletes it.
        auto* value = Make<gcValCameraVariable>();
        // Selector 1 stands for viewport 0; a test that needs a camera that does not resolve
        // overwrites it with 9.
        value->m_Camera.m_nCamera = 1;
        value->m_nVariable = number;
        return value;
    }
};

// The member each writable number names, as the camera declares it.
float& Member(gcCameraState& s, uint32_t number) {
    // Returning a reference lets the write test use one table both to read the live state and to
    // patch a copy of it.
    gcCameraTarget& t = s.m_target;
    // Numbers 8, 21 and 22 have no case because they name bool members, which a float reference
    // cannot bind to; the flag test covers them.
    switch (number) {
        case 3:
            return s.m_look.m_vTarget.x;
        case 4:
            return s.m_look.m_vTarget.y;
        case 5:
            return s.m_look.m_vTarget.z;
        case 6:
            return t.m_inputOffset.m_vTarget.x;
        case 7:
            return t.m_inputOffset.m_vTarget.y;
        case 9:
            return t.m_orbit.m_vTarget.x;
        case 10:
            return t.m_orbit.m_vTarget.y;
        case 11:
            return t.m_heightOffset.m_fTarget;
        case 12:
            return t.m_fDesiredDistance;
        case 16:
            return t.m_fMinRadius;
        case 17:
            return s.m_look.m_gains.m_fMaxRate;
        case 18:
            return t.m_orbit.m_gains.m_fMaxRate;
        case 19:
            return t.m_inputOffset.m_gains.m_fMaxRate;
        case 20:
            return t.m_distance.m_gains.m_fMaxRate;
        case 23:
            return t.m_orbit.m_gains.m_fAccelGain;
        case 24:
            return t.m_orbit.m_gains.m_fVelocityGain;
        case 25:
            return t.m_fMinDistance;
        case 28:
            return t.m_lookOffset.m_vTarget.x;
        case 29:
            return t.m_lookOffset.m_vTarget.y;
        case 30:
            return t.m_lookOffset.m_gains.m_fMaxRate;
        case 31:
            return t.m_lookOffset.m_gains.m_fAccelGain;
        // Number 32 ends up here, and so would a number without a case, so the list in the write
        // test has to stay in step with this switch.
        default:
            return t.m_lookOffset.m_gains.m_fVelocityGain;
    }
}

TEST_F(CameraValuesTest, EachWritableNumberStoresIntoItsMember) {
    Camera().PushState(gcCameraState::MODE_POINT, cTime(), nullptr);
    cLogCapture log;
    for (uint32_t number : {3u,  4u,  5u,  6u,  7u,  9u,  10u, 11u, 12u, 16u, 17u,
                            18u, 19u, 20u, 23u, 24u, 25u, 28u, 29u, 30u, 31u, 32u}) {
        SCOPED_TRACE(number);
        gcValCameraVariable* value = Variable(number);
        // A copy by value, taken before the assignment; a reference would change along with the
        // live state.
        const gcCameraState before = State();
        // 1.25 has an exact binary form, so the two checks below can ask for equality instead of
        // closeness.
        value->SetValue(1.25f);
        EXPECT_EQ(Member(State(), number), 1.25f);
        EXPECT_EQ(value->Execute(), 1.25f);
        // Nothing else moved.
        gcCameraState expected = before;
        // For numbers 3, 4, 5 and 17 this changes the copy inside m_look; for the others m_look
        // has to match the earlier state byte for byte.
        Member(expected, number) = 1.25f;
        EXPECT_EQ(std::memcmp(&expected.m_look, &State().m_look, sizeof(expected.m_look)), 0);
        delete value;
    }
    // A writable number must store without a report, so the capture spans the whole loop.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CameraValuesTest, FlagsReadAsTruthAndTakeAnyNonZeroNumber) {
    // Pointers to members let one loop check three different flags; f.flag is resolved before the
    // .* operator applies it to the target.
    const struct {
        uint32_t number;
        bool gcCameraTarget::*flag;
    } flags[] = {{8, &gcCameraTarget::m_bHeadingLock},
                 {21, &gcCameraTarget::m_bFreeOrbit},
                 {22, &gcCameraTarget::m_bRiseCheck}};
    for (const auto& f : flags) {
        gcValCameraVariable* value = Variable(f.number);
        // 0.5 would become 0 if it were cut to an integer first, so this shows that the test is
        // for non-zero. It reads back as 1, not as 0.5.
        value->SetValue(0.5f);
        EXPECT_TRUE(State().m_target.*f.flag) << f.number;
        EXPECT_EQ(value->Execute(), 1.0f);
        value->SetValue(0.0f);
        EXPECT_FALSE(State().m_target.*f.flag) << f.number;
        EXPECT_EQ(value->Execute(), 0.0f);
        delete value;
    }
}

TEST_F(CameraValuesTest, AFreshStateReadsItsDefaults) {
    // Pushing a state gives the reads below a new one, untouched by earlier assignments.
    Camera().PushState(gcCameraState::MODE_POINT, cTime(), nullptr);
    const struct {
        uint32_t number;
        float expected;
    } cases[] = {{17, 15.0f}, {18, 30.0f}, {19, 10.0f}, {20, 5.0f}, {23, 0.1f}, {24, 0.1f}};
    for (const auto& c : cases) {
        gcValCameraVariable* value = Variable(c.number);
        EXPECT_FLOAT_EQ(value->Execute(), c.expected) << c.number;
        delete value;
    }
}

TEST_F(CameraValuesTest, ReadOnlyNumbersReportAndKeepTheirMembers) {
    // Number 26 reads the orbit's current value, not the target that number 9 assigns. A
    // distinctive 33 makes the read at the end meaningful.
    State().m_target.m_orbit.m_vValue.x = 33.0f;
    // 33 and 40 lie past the last writable number and are refused with the same message.
    for (uint32_t number : {0u, 1u, 2u, 13u, 14u, 15u, 26u, 27u, 33u, 40u}) {
        SCOPED_TRACE(number);
        gcValCameraVariable* value = Variable(number);
        const float before = value->Execute();
        // A new capture for each number keeps the count at one report per assignment.
        cLogCapture log;
        value->SetValue(7.0f);
        EXPECT_EQ(log.Count(READ_ONLY), 1);
        EXPECT_EQ(value->Execute(), before);
        delete value;
    }
    gcValCameraVariable* heading = Variable(26);
    EXPECT_EQ(heading->Execute(), 33.0f);
    delete heading;
    gcValCameraVariable* outside = Variable(40);
    EXPECT_EQ(outside->Execute(), 0.0f);
    delete outside;
}

TEST_F(CameraValuesTest, AssignmentsWaitForTheScriptLockTheValueNames) {
    gcValCameraVariable* distance = Variable(12);
    // The value now names the locked state while the camera is still unlocked, so the assignment
    // below is dropped: 4 stays and 9 is lost. Reading is not held back by the lock.
    distance->m_bLocked = true;
    State().m_target.m_fDesiredDistance = 4.0f;
    cLogCapture log;
    distance->SetValue(9.0f);
    EXPECT_EQ(State().m_target.m_fDesiredDistance, 4.0f);
    EXPECT_EQ(distance->Execute(), 4.0f);
    // A read-only number under the other lock is not reported either.
    distance->m_nVariable = 26;
    // The lock is compared before the read-only rule, so a dropped assignment leaves no message.
    distance->SetValue(9.0f);
    EXPECT_TRUE(log.Lines().empty());
    Camera().SetScriptLock(true);
    distance->m_nVariable = 12;
    distance->SetValue(9.0f);
    EXPECT_EQ(State().m_target.m_fDesiredDistance, 9.0f);
    // The lock belongs to viewport 0's camera rather than to this value, so it is put back.
    Camera().SetScriptLock(false);
    delete distance;
}

TEST_F(CameraValuesTest, AnUnresolvedCameraIsReportedAndReadsZero) {
    gcValCameraVariable* value = Variable(12);
    value->m_Camera.m_nCamera = 9;
    cLogCapture log;
    EXPECT_EQ(value->Execute(), 0.0f);
    value->SetValue(1.0f);
    // One report comes from the read and one from the assignment.
    EXPECT_EQ(log.Count("Action/Evaluation: Selects invalid camera"), 2);
    delete value;
}

TEST_F(CameraValuesTest, TheValidityValueNeverReports) {
    gcEntity* hero = MakePlayerEntity(0);
    gcPlayer::Get(0)->SetViewport(0);
    tScript script;
    // The value keeps its default camera selector, which leads through the first participant:
    // hero, player 0, viewport 0.
    script.params.pParticipants[0] = hero;
    auto* valid = Make<gcValCameraIsValid>();
    EXPECT_EQ(valid->Execute(), 1.0f);
    // Another machine controls the entity: its camera is not offered.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    hero->AssignControl(1);
    cLogCapture log;
    EXPECT_EQ(valid->Execute(), 0.0f);
    // The same selector makes a camera variable log an error; here it only gives 0.
    valid->m_Camera.m_nCamera = 9;
    EXPECT_EQ(valid->Execute(), 0.0f);
    EXPECT_TRUE(log.Lines().empty());
    // The network role is static state that would outlive the test.
    gcNetGame::SetRole(0, 0, nwConnectionHandle());
    delete valid;
}

TEST_F(CameraValuesTest, DeprecatedClassesReportOnEveryUse) {
    auto* old = Make<gcValCameraValue>();
    auto* follow = Make<gcValCameraFollowEntity3rdVariable>();
    cLogCapture log;
    EXPECT_EQ(old->Execute(), 0.0f);
    // The second read shows that the message is not limited to the first use.
    EXPECT_EQ(old->Execute(), 0.0f);
    EXPECT_EQ(follow->Execute(), 0.0f);
    // Assigning reports as well, which brings this class to two messages.
    follow->SetValue(2.0f);
    EXPECT_EQ(log.Count("Camera Value is deprecated.  Use Camera Variable."), 2);
    EXPECT_EQ(log.Count("This value has been deprecated.  Please remove all usage of it."), 2);
    delete follow;
    delete old;
}

}  // namespace
