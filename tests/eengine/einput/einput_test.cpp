// The button algorithm, the input system's clock, reset and save/restore, and the local users.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/logcapture.h"
#include "eengine/einput/einputbutton.h"
#include "eengine/einput/euser.h"
#include "inputfixture.h"

namespace {

// Advances the input clock without reading any device.
void Advance(int ticks) { eInput::Update(cTime(ticks), false, false); }

// One frame of a button record with the raw level.
void Step(eInputButton& button, uint8_t raw, bool repeat = false, uint8_t deadZone = 0) {
    // Update finds presses and releases by comparing with the last frame, so the old record is
    // copied before the new raw level goes in.
    eInputButton previous = button;
    button.m_nRaw = raw;
    button.Update(previous, repeat, false, deadZone);
}

// The limit is 150 ticks, a quarter second at 600 ticks a second, and it is exclusive: 149 still
// counts as double, 150 no longer does.
TEST(InputButton, SecondPressWithinAQuarterSecondIsDouble) {
    struct Case {
        int gap;
        bool isDouble;
    };
    for (Case c : {Case{100, true}, Case{149, true}, Case{150, false}, Case{200, false}}) {
        eInputButton b;
        Advance(1000);
        Step(b, 255);
        EXPECT_TRUE(b.IsPressed());
        Advance(10);
        Step(b, 0);
        EXPECT_TRUE(b.IsReleased());
        // The gap runs from press to press. Ten ticks have already gone by at the release, so only
        // the rest is added here.
        Advance(c.gap - 10);
        Step(b, 255);
        EXPECT_TRUE(b.IsPressed());
        EXPECT_EQ(b.IsDouble(), c.isDouble) << c.gap;
    }
}

// The clock moves in steps of 10, so the pulses land on the first step past each limit: 300 is not
// yet past the delay but 310 is, and 30 ticks after a pulse is too early but 40 is enough. The
// pulse after 470 would come at 510, outside the loop.
TEST(InputButton, HeldButtonRepeatsAfterTheDelayThenAtTheInterval) {
    eInputButton b;
    Advance(1000);
    Step(b, 255, true);
    std::vector<int> repeats;
    for (int t = 10; t <= 500; t += 10) {
        Advance(10);
        Step(b, 255, true);
        // A repeat pulse on such a button is told apart from a press: IsPressed stays false for as
        // long as the button is held.
        EXPECT_FALSE(b.IsPressed());
        EXPECT_EQ(b.GetHeldTime().GetTicks(), t);
        if (b.IsRepeat()) repeats.push_back(t);
    }
    // First past 300 ticks held, then each time more than 37 ticks passed since the last pulse.
    EXPECT_EQ(repeats, (std::vector<int>{310, 350, 390, 430, 470}));

    // 500 ticks is well past the 300 tick delay, so silence here comes from the repeat flag being
    // off.
    eInputButton noRepeat;
    Step(noRepeat, 255);
    for (int i = 0; i < 50; ++i) {
        Advance(10);
        Step(noRepeat, 255);
        EXPECT_FALSE(noRepeat.IsRepeat());
    }
}

TEST(InputButton, DeadZoneIsTakenFromButtons) {
    eInputButton b;
    for (int i = 0; i < 3; ++i) {
        // A raw level of 8 below a dead zone of 10 must stop at 0 and not wrap around in the
        // unsigned byte.
        Step(b, 8, false, 10);
        EXPECT_FALSE(b.IsPressed());
        EXPECT_EQ(b.GetRaw(), 0);
        EXPECT_EQ(b.GetValue(), 0.0f);
    }
    Step(b, 255, false, 10);
    EXPECT_TRUE(b.IsPressed());
    // The value is scaled by what the dead zone leaves over: 255 - 10 = 245, and 245 / 245 gives
    // 1.
    EXPECT_EQ(b.GetRaw(), 245);
    EXPECT_FLOAT_EQ(b.GetValue(), 1.0f);
    // A dead zone of the whole range leaves nothing, never a division by zero.
    Step(b, 255, false, 255);
    EXPECT_EQ(b.GetValue(), 0.0f);
}

// The centre is 128, with 127 steps above it and 128 below. Raw 191 with no dead zone gives 63 /
// 127 = 0.496063. Raw 103 is exactly 25 steps out and still counts as inside the zone. Raw 0 with
// a zone of 127 has a single step left and yet reads the full -1.
TEST(InputButton, AxisValueRemovesTheDeadZoneAroundTheCentre) {
    struct Case {
        uint8_t raw, deadZone;
        float value;
    };
    for (Case c : {Case{140, 25, 0.0f}, Case{103, 25, 0.0f}, Case{255, 25, 1.0f}, Case{0, 25, -1.0f},
                   Case{128, 0, 0.0f}, Case{255, 0, 1.0f}, Case{191, 0, 0.496063f}, Case{200, 127, 0.0f},
                   Case{0, 127, -1.0f}, Case{255, 200, 0.0f}})
        EXPECT_NEAR(eInputButton::AxisValue(c.raw, c.deadZone), c.value, 1e-5f)
            << int(c.raw) << " " << int(c.deadZone);
}

class InputSystem : public InputTest {};

TEST_F(InputSystem, UnpolledUpdateKeepsAHeldKeyAndRestartsItsHeldTime) {
    PlatSetKeyState(DIK_A, true);
    for (int i = 0; i < 10; ++i) Frame();
    const eInputButton& a = eInputKeyboard::GetKey(KEY_A);
    // The first frame is the press itself, so ten frames make nine frames of held time.
    EXPECT_EQ(a.GetHeldTime().GetTicks(), 9 * FRAME);
    // An update that does not read the devices keeps the key's level but starts its held time
    // again, so a key held through a pause brings no burst of repeats afterwards.
    eInput::Update(cTime(0), false, true);
    EXPECT_FALSE(a.IsReleased());
    EXPECT_EQ(a.GetRaw(), 255);
    EXPECT_EQ(a.GetHeldTime().GetTicks(), 0);
    // Without reads no pulse comes, however long the pause.
    for (int i = 0; i < 40; ++i) {
        eInput::Update(cTime(FRAME), false, true);
        EXPECT_FALSE(a.IsRepeat());
        EXPECT_FALSE(a.IsReleased());
        EXPECT_EQ(a.GetHeldTime().GetTicks(), 0);
    }
    // The first polled frame goes on from the restarted time and does not count the key as newly
    // pressed.
    Frame();
    EXPECT_FALSE(a.IsPressed());
    EXPECT_EQ(a.GetHeldTime().GetTicks(), FRAME);
}

TEST_F(InputSystem, ResetReportsEveryAbsentDeviceOnTheNextPolledUpdate) {
    // Two frames let the changes reported at start-up pass, so the flags seen below come from
    // Reset.
    Frame();
    Frame();
    EXPECT_FALSE(eInputJoystick::HasConnectionChanged(0));
    eInput::Reset();
    Frame();
    for (int pad = 0; pad < eInputJoystick::MAX_JOYSTICKS; ++pad) {
        EXPECT_TRUE(eInputJoystick::HasConnectionChanged(pad));
        EXPECT_FALSE(eInputJoystick::IsConnected(pad));
    }
    // The keyboard and the mouse exist, so they report no change.
    EXPECT_FALSE(eInputKeyboard::HasPresenceChanged());
    EXPECT_FALSE(eInputMouse::HasPresenceChanged());
    // The report lasts one polled frame; the next one compares against an up-to-date record again.
    Frame();
    EXPECT_FALSE(eInputJoystick::HasConnectionChanged(0));
}

// There is one slot for the saved state, and it covers the clock as well as the devices. A second
// save without a restore in between asserts, and so does a restore with nothing saved.
TEST_F(InputSystem, SaveAndRestoreNestOneLevel) {
    PlatSetKeyState(DIK_B, true);
    Frame();
    const cTime saved = eInput::GetTime();
    eInput::SaveState();
    PlatSetKeyState(DIK_B, false);
    Frame();
    EXPECT_EQ(eInputKeyboard::GetKey(KEY_A + 1).GetRaw(), 0);
    cLogCapture log;
    eInput::RestoreState();
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(eInput::GetTime().GetTicks(), saved.GetTicks());
    EXPECT_EQ(eInputKeyboard::GetKey(KEY_A + 1).GetRaw(), 255);

    eInput::SaveState();
    eInput::SaveState();
    EXPECT_TRUE(log.Asserted("!s_bStateSaved"));
    eInput::RestoreState();
    // The earlier assertion text contains this one behind its exclamation mark, so the check
    // relies on Asserted matching the whole expression.
    EXPECT_FALSE(log.Asserted("s_bStateSaved"));
    eInput::RestoreState();
    EXPECT_TRUE(log.Asserted("s_bStateSaved"));
}

TEST_F(InputSystem, IdleTimeGrowsOnlyWhileNothingChanges) {
    for (int i = 0; i < 5; ++i) Frame();
    const int idle = eInput::GetIdleTime().GetTicks();
    // Only three of the five frames are demanded, which leaves room for the first ones to count as
    // a change.
    EXPECT_GE(idle, 3 * FRAME);
    eInput::Update(cTime(FRAME), true, false);
    EXPECT_EQ(eInput::GetIdleTime().GetTicks(), idle);
    PlatSetKeyState(DIK_SPACE, true);
    Frame();
    EXPECT_EQ(eInput::GetIdleTime().GetTicks(), 0);
    EXPECT_EQ(eInputKeyboard::GetIdleTime().GetTicks(), 0);
    PlatSetKeyState(DIK_SPACE, false);
    // The release is itself a change; the second frame lets idle time build up, so that
    // ClearIdleTime has something to clear.
    Frame();
    Frame();
    eInput::ClearIdleTime();
    EXPECT_EQ(eInput::GetIdleTime().GetTicks(), 0);
}

TEST(User, InactiveSlotsAnswerFalseAndLeaveTheNameAlone) {
    ASSERT_TRUE(eUser::Init());
    char name[eUser::NAME_LENGTH] = "untouched";
    for (int id = 0; id < eUser::EUSER_MAX_USERS; ++id) {
        EXPECT_FALSE(eUser::GetUser(id, name));
        EXPECT_FALSE(eUser::GetUserBit(id));
        // Naming an inactive slot must not activate it. The name buffer is shared by the whole
        // loop, so a single write by GetUser would show in the comparison below.
        eUser::SetName(id, "Someone");
    }
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(eUser::QueryStatus(0, -1), 0);
    eUser::SetCurrentUser(2);
    // Status 6 answers with the current user set on the line before, although user 0 is passed.
    EXPECT_EQ(eUser::QueryStatus(6, 0), 2);

    uint16_t mask = 0;
    eUser::SetUserBit(3, true, &mask);
    // User 3 is bit 3 of the caller's mask: 1 << 3 = 0x8.
    EXPECT_EQ(mask, 0x8);
    eUser::SetUserBit(3, false, &mask);
    EXPECT_EQ(mask, 0);
}

TEST(User, IdsAndCountsOutOfRangeAreReportedAndChangeNothing) {
    cLogCapture log;
    char name[eUser::NAME_LENGTH] = "kept";
    uint16_t mask = 0;
    // -1 is not among the bad ids, because the test above hands it to QueryStatus as an ordinary
    // argument.
    for (int id : {-2, 4, 1000}) {
        EXPECT_FALSE(eUser::GetUser(id, name));
        EXPECT_FALSE(eUser::HasStatus(3, id));
        eUser::SetUserBit(id, true, &mask);
    }
    EXPECT_EQ(mask, 0);
    EXPECT_STREQ(name, "kept");
    eUser::SetCurrentUser(1);
    eUser::SetCurrentUser(9);
    EXPECT_EQ(eUser::GetCurrentUser(), 1);
    // Too large a count is reported but still succeeds, with the number held at the maximum; a bad
    // current user is dropped and the old one stays.
    EXPECT_TRUE(eUser::SetNumUsers(9));
    EXPECT_EQ(eUser::GetNumUsers(), eUser::EUSER_MAX_USERS);
    EXPECT_TRUE(log.Asserted("nNumUsers <= EUSER_MAX_USERS"));
    EXPECT_FALSE(log.Assertions().empty());
}

}  // namespace
