// Game pads over the DirectInput stand-in's virtual controllers: the virtual buttons, menu
// directions, spins, rumble, the cursor, and the pad layer's enumeration, layouts and mappings.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ccore/cregistrykey.h"
#include "common/logcapture.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "inputfixture.h"

namespace {

class Pads : public InputTest {
protected:
    // The pad state after one frame with the controller in the state.
    void FrameWith(int id, const DIJOYSTATE2& state) {
        // The state has to be in place before the frame, since the frame is what polls the
        // controller.
        PlatSetJoystickState(id, state);
        Frame();
    }
    static const eInputButton& Button(int button, int pad = 0) {
        return eInputJoystick::GetButton(pad, button);
    }
};

TEST_F(Pads, WithNoControllerEveryRecordRests) {
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(eInputJoystick::FindFirstConnected(), -1);
    for (int pad = 0; pad < eInputJoystick::MAX_JOYSTICKS; ++pad) {
        EXPECT_FALSE(eInputJoystick::IsConnected(pad));
        for (int b = 0; b < JOYBTN_COUNT; ++b) {
            // The records up to JOYBTN_RSTICK_Y are stick axes and rest at their centre, 128; the
            // buttons after them rest at 0.
            EXPECT_EQ(Button(b, pad).GetRaw(), b <= JOYBTN_RSTICK_Y ? 128 : 0) << b;
            EXPECT_FALSE(Button(b, pad).IsPressed());
        }
        EXPECT_EQ(Button(JOYBTN_LSTICK_X, pad).GetValue(), 0.0f);
    }
}

// Hat angles are hundredths of a degree clockwise from up, and 0xFFFFFFFF is a centred hat. So
// 4500 is up and right together and presses both pairs, while the stick presses only the menu
// direction.
TEST_F(Pads, HatAndLeftStickPressTheirDirections) {
    int id = Attach();
    Frame();
    ASSERT_EQ(eInputJoystick::FindFirstConnected(), 0);
    struct Case {
        DWORD pov;
        LONG x;
        std::vector<int> pressed;
    };
    // X 23221 maps to raw 90 on the default layout.
    const Case cases[] = {
        {4500, CENTRE, {JOYBTN_DPAD_UP, JOYBTN_DPAD_RIGHT, JOYBTN_MENU_RIGHT, JOYBTN_MENU_UP}},
        {18000, CENTRE, {JOYBTN_DPAD_DOWN, JOYBTN_MENU_DOWN}},
        {27000, CENTRE, {JOYBTN_DPAD_LEFT, JOYBTN_MENU_LEFT}},
        {0xFFFFFFFFu, 23221, {JOYBTN_MENU_LEFT}},
    };
    for (const Case& c : cases) {
        // A press is reported only on the change from up to down, so each case starts from a frame
        // at rest; otherwise a direction shared with the case before would not count.
        FrameWith(id, Rest());
        DIJOYSTATE2 s = Rest();
        s.rgdwPOV[0] = c.pov;
        s.lX = c.x;
        FrameWith(id, s);
        std::vector<int> pressed;
        // The gap between the two ranges holds other virtual buttons and is skipped. Presses are
        // collected in index order, so the expected lists have to follow that order too.
        for (int b = JOYBTN_DPAD_UP; b <= JOYBTN_MENU_DOWN; ++b)
            if (b <= JOYBTN_DPAD_RIGHT || b >= JOYBTN_MENU_LEFT)
                if (Button(b).IsPressed()) pressed.push_back(b);
        EXPECT_EQ(pressed, c.pressed) << c.pov;
    }
    EXPECT_EQ(Button(JOYBTN_LSTICK_X).GetRaw(), 90);
}

TEST_F(Pads, StickPushedUpReadsPlusOneWithItsMagnitudeAndAngle) {
    int id = Attach();
    DIJOYSTATE2 s = Rest();
    s.lY = 0;
    FrameWith(id, s);
    // The device's Y axis is 0 at the top, so it is turned over: pushed up reads 255 and gives +1.
    // Angles start at up and grow counter-clockwise.
    EXPECT_EQ(Button(JOYBTN_LSTICK_Y).GetRaw(), 255);
    EXPECT_FLOAT_EQ(Button(JOYBTN_LSTICK_Y).GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(Button(JOYBTN_LSTICK_MAGNITUDE).GetValue(), 1.0f);
    EXPECT_NEAR(Button(JOYBTN_LSTICK_ANGLE).GetValue(), 0.0f, 1e-4f);
    s.lY = CENTRE;
    s.lX = 0;  // left: heading 90
    FrameWith(id, s);
    EXPECT_NEAR(Button(JOYBTN_LSTICK_ANGLE).GetValue(), 90.0f, 1e-3f);
}

// 54 steps of 10 degrees make 540 degrees. The button fires each time 270 degrees have built up,
// at steps 27 and 54, with one step of slack for rounding.
TEST_F(Pads, OneAndAHalfCounterClockwiseTurnsFireTwice) {
    eInputButton cw, ccw;
    float spin = 0.0f;
    std::vector<int> fired;
    float px = 0.0f, py = 1.0f;
    for (int step = 1; step <= 54; ++step) {  // 10 degrees a frame, counter-clockwise
        float angle = step * 10.0f * 3.14159265f / 180.0f;
        float x = -std::sin(angle), y = std::cos(angle);
        // The angle turned so far lives with the caller: the returned spin and the last stick
        // position must go back in on the next call, or nothing adds up.
        spin = eInputJoystick::UpdateSpin(spin, x, y, px, py, &cw, &ccw);
        EXPECT_EQ(cw.GetRaw(), 0);
        if (ccw.GetRaw()) fired.push_back(step);
        px = x;
        py = y;
    }
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[0], 27, 1);
    EXPECT_NEAR(fired[1], 54, 1);
    // The stick let go drops what was turned.
    spin = eInputJoystick::UpdateSpin(100.0f, 0.0f, 0.0f, px, py, &cw, &ccw);
    EXPECT_EQ(spin, 0.0f);
}

// The menu direction turns its repeat pulses into presses, while an ordinary button gives one
// press and no repeats.
TEST_F(Pads, MenuDownRepeatsAsPressesAndButtonsPressOnce) {
    int id = Attach();
    DIJOYSTATE2 s = Rest();
    s.rgdwPOV[0] = 18000;
    s.rgbButtons[10] = 0x80;  // slot 0 of the default layout: virtual button 4
    int menuPresses = 0, buttonPresses = 0;
    for (int i = 0; i < 30; ++i) {  // 600 ticks held
        FrameWith(id, s);
        menuPresses += Button(JOYBTN_MENU_DOWN).IsPressed();
        buttonPresses += Button(4).IsPressed();
        EXPECT_FALSE(Button(4).IsRepeat());
    }
    EXPECT_EQ(buttonPresses, 1);
    // One press, then pulses from 320 ticks on every 40.
    EXPECT_EQ(menuPresses, 1 + 7);
    EXPECT_EQ(eInputJoystick::GetLastButton(0), JOYBTN_MENU_DOWN);
}

TEST_F(Pads, RumbleTimerRunsAtFullStrengthThenStops) {
    int id = Attach(0x1234, 0x5678, "Rumble Pad", true);
    // 200 ticks are ten frames of 20, so the eleventh frame is the first without force.
    eInputJoystick::SetRumble(0, cTime(200));
    for (int i = 0; i < 10; ++i) {
        Frame();
        EXPECT_EQ(PlatGetRumble(id), 10000) << i;
    }
    Frame();
    EXPECT_EQ(PlatGetRumble(id), 0);

    eInputJoystick::AddRumble(0, 0.5f);
    Frame();
    // Half strength gives 5500 and full strength 10000, which fits 1000 + 9000 * strength. An
    // added rumble lasts one frame and has to be requested again to go on.
    EXPECT_EQ(PlatGetRumble(id), 5500);
    Frame();
    EXPECT_EQ(PlatGetRumble(id), 0);

    // Disabled, the request is dropped, not kept for later.
    eInputJoystick::EnableRumble(0, false);
    eInputJoystick::AddRumble(0, 1.0f);
    Frame();
    EXPECT_EQ(PlatGetRumble(id), 0);
    eInputJoystick::EnableRumble(0, true);
    // A frame after enabling again shows that the request made in between was not stored.
    Frame();
    EXPECT_EQ(PlatGetRumble(id), 0);

    eInputJoystick::AddRumble(0, 1.0f);
    Frame();
    EXPECT_EQ(PlatGetRumble(id), 10000);
    eInputJoystick::SetRumbleOn(false);
    // No frame runs in between: switching rumble off stops the motor at once.
    EXPECT_EQ(PlatGetRumble(id), 0);
}

TEST_F(Pads, RightStickMovesTheCursorByTheCursorSpeed) {
    int id = Attach();
    eInputJoystick::SetCursorFeature(true);
    // The cursor is switched on twice, once for the whole feature and once for this pad.
    eInputJoystick::SetCursorMode(0, true);
    DIJOYSTATE2 s = Rest();
    s.lZ = 0xFFFF;  // right X of the default layout
    FrameWith(id, s);
    float x, y;
    eInputJoystick::GetCursorPosition(0, &x, &y);
    // A stick at full right moves the cursor by the default speed 0.12 times 320, which is 38.4 in
    // one frame.
    EXPECT_NEAR(x, 0.12f * 320.0f, 1e-3f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_NEAR(Button(JOYBTN_CURSOR_X).GetValue(), 0.12f, 1e-6f);
    EXPECT_TRUE(eInputJoystick::HasCursorMoved(0));
    FrameWith(id, Rest());
    EXPECT_FALSE(eInputJoystick::HasCursorMoved(0));
    // No cursor sprite is set: nothing is drawn.
    EXPECT_EQ(eInputJoystick::DrawCursors(), 0);
}

TEST_F(Pads, IndicesOutOfRangeAreReportedAndReadARecordAtRest) {
    int id = Attach();
    DIJOYSTATE2 s = Rest();
    s.rgbButtons[10] = 0x80;
    FrameWith(id, s);
    cLogCapture log;
    // Button 4 of pad 0 is held down, so a bad pad index that fell back to pad 0 would read its
    // level instead of 0. The other two pairs leave the button range at either end.
    for (auto [pad, button] : {std::pair{4, 4}, std::pair{-1, 4}, std::pair{0, 91}, std::pair{0, -3}}) {
        const eInputButton& b = eInputJoystick::GetButton(pad, button);
        EXPECT_EQ(b.GetRaw(), 0);
        EXPECT_FALSE(b.IsPressed());
    }
    EXPECT_TRUE(log.Asserted("nId >= 0 && nId < MAX_JOYSTICKS"));
    EXPECT_TRUE(log.Asserted("( button >= 0 ) && ( button < JOYBTN_COUNT )"));
    EXPECT_FALSE(eInputJoystick::IsConnected(7));
    eInputJoystick::SetRumble(9, cTime(100));
    eInputJoystick::AddRumble(-5, 1.0f);
    // The bad lookups and rumble calls have left the real record alone: the held button still
    // reads its level.
    EXPECT_EQ(eInputJoystick::GetButton(0, 4).GetRaw(), 245);
}

}  // namespace
