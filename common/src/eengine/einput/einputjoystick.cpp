/*
 * Turns each pad's raw bytes into button values, derived controls such as stick angle, spin and
 * menu directions, a cursor and several timers. UpdateAll runs UpdatePad for each pad, which
 * copies the last frame, polls the platform, then works out buttons, combined buttons and cursor
 * before it advances the timers and rumble. Live state sits in the static s_states, and s_saved
 * holds one copy of it for SaveState and RestoreState. The accessors check the pad id before they
 * index these arrays.
 */
#include "eengine/einput/einputjoystick.h"

#include <algorithm>
#include <cmath>

#include "ccore/cassert.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputcursor.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "mmath/mscalar.h"

namespace {

// Read for indices out of range; never written.
const eInputButton s_restButton;
// Writable spare that GetState hands out for a bad id, so the caller still gets a reference it can
// write to.
eInputJoystickState s_scratch;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// 0 is up and 90 left, in (-180, 180].
float Heading(float x, float y) { return mAtan2(-x, y); }

// Gives full scale however light the source press is: a raw value of 1 in either button becomes
// 255, before the dead zone is applied to the result.
uint8_t AnyRaw(const eInputJoystickState& s, int a, int b) {
    return (s.m_buttons[a].m_nRaw || s.m_buttons[b].m_nRaw) ? 255 : 0;
}

uint8_t RawIf(bool on) { return on ? 255 : 0; }

// Stops at zero instead of going negative: 5 ticks left and a dt of 16 give 0.
void CountDown(cTime* timer, cTime dt) {
    int32_t left = timer->GetTicks() - dt.GetTicks();
    *timer = cTime(left > 0 ? left : 0);
}

bool DrawSprite(cHandle sprite, float x, float y) { return eInputCursor::Draw(sprite, x, y); }

}  // namespace

// Asserts and also returns the result, so that callers can fall back to a default or do nothing.
bool eInputJoystick::IsValidId(int id) {
    bool valid = id >= 0 && id < MAX_JOYSTICKS;
    cASSERTEXPR(valid, "nId >= 0 && nId < MAX_JOYSTICKS", nullptr);
    return valid;
}

bool eInputJoystick::Init() {
    // While this is false, SetCursorMode can store only false and UpdatePad skips UpdateCursor.
    s_bCursorFeature = false;  // only platform 8 starts with it
    return eInputJoystickPlatform::Init();
}

void eInputJoystick::Shutdown() { eInputJoystickPlatform::Shutdown(); }

// A valid id gives the live state. A bad id gives the shared spare, reset on each such call, so
// anything written to it is lost at the next one.
eInputJoystickState& eInputJoystick::GetState(int id) {
    if (!IsValidId(id)) {
        s_scratch = eInputJoystickState();
        return s_scratch;
    }
    return s_states[id];
}

// The reference points into the live state, so its contents change with the next update; copy the
// button to keep a value.
const eInputButton& eInputJoystick::GetButton(int id, int button) {
    bool validButton = button >= 0 && button < JOYBTN_COUNT;
    cASSERTEXPR(validButton, "( button >= 0 ) && ( button < JOYBTN_COUNT )", nullptr);
    if (!validButton || !IsValidId(id)) return s_restButton;
    return s_states[id].m_buttons[button];
}

int eInputJoystick::GetLastButton(int id) { return IsValidId(id) ? s_states[id].m_nLastButton : 0; }
bool eInputJoystick::IsConnected(int id) { return IsValidId(id) && s_states[id].m_bConnected; }
bool eInputJoystick::HasConnectionChanged(int id) {
    return IsValidId(id) && s_states[id].m_bConnectionChanged;
}
bool eInputJoystick::IsBatteryLow(int id) { return IsValidId(id) && s_states[id].m_bBatteryLow; }
bool eInputJoystick::HasCursorMoved(int id) { return IsValidId(id) && s_states[id].m_bCursorMoved; }

// Restarts from the full time even if a countdown is already running; UpdatePad takes it down to
// zero.
void eInputJoystick::StartCountdown(int id) {
    if (IsValidId(id)) s_states[id].m_countdown = cTime(COUNTDOWN_TICKS);
}

cTime eInputJoystick::GetCountdown(int id) { return IsValidId(id) ? s_states[id].m_countdown : cTime(); }

// Checks the id without an assert and answers -1 for a bad one; the button index goes to the
// platform as it is.
int eInputJoystick::GetBinding(int id, int button) {
    if (id < 0 || id >= MAX_JOYSTICKS) return -1;
    return eInputJoystickPlatform::GetMappedButton(id, button);
}

// True only while the timer still holds the full value loaded by UpdateBattery, that is, until the
// next polled update with a nonzero dt counts it down.
bool eInputJoystick::IsBatteryNoticeDue(int id) {
    return IsValidId(id) && s_states[id].m_batteryNoticeTimer.GetTicks() == BATTERY_NOTICE_TICKS;
}

bool eInputJoystick::IsRumbleEnabled(int id) { return IsValidId(id) && s_states[id].m_bRumbleEnabled; }

// Pixels from the screen centre, as UpdateCursor stored them. Both pointers must be non-null.
void eInputJoystick::GetCursorPosition(int id, float* x, float* y) {
    *x = GetButton(id, JOYBTN_CURSOR_PIXEL_X).m_fValue;
    *y = GetButton(id, JOYBTN_CURSOR_PIXEL_Y).m_fValue;
}

// The lowest connected id wins; -1 means that no pad is connected.
int eInputJoystick::FindFirstConnected() {
    for (int i = 0; i < MAX_JOYSTICKS; ++i)
        if (s_states[i].m_bConnected) return i;
    return -1;
}

// A negative id asks about all pads together and gives the smallest idle time, that of the pad
// used last: 500 and 20 ticks give 20.
cTime eInputJoystick::GetIdleTime(int id) {
    if (id >= 0) return IsValidId(id) ? s_states[id].m_idleTime : cTime();
    cTime idle = s_states[0].m_idleTime;
    for (const eInputJoystickState& s : s_states)
        if (s.m_idleTime.GetTicks() < idle.GetTicks()) idle = s.m_idleTime;
    return idle;
}

void eInputJoystick::ClearIdleTime(int id) {
    if (id < 0) {
        for (eInputJoystickState& s : s_states) s.m_idleTime = cTime();
    } else if (IsValidId(id)) {
        s_states[id].m_idleTime = cTime();
    }
}

// Replaces the time left instead of adding to it; UpdateRumble adds full strength in each frame
// until it runs out.
void eInputJoystick::SetRumble(int id, cTime time) {
    if (IsValidId(id)) s_states[id].m_rumbleTimer = time;
}

// Requests add up within a frame and UpdateRumble clears the sum, so a lasting effect must be
// requested again every frame.
void eInputJoystick::AddRumble(int id, float amount) {
    if (IsValidId(id)) s_states[id].m_fRumbleStrength += amount;
}

void eInputJoystick::EnableRumble(int id, bool on) {
    if (!IsValidId(id)) return;
    s_states[id].m_bRumbleEnabled = on;
    // UpdateRumble merely stops calling ApplyRumble for a disabled pad, so a motor that is already
    // running has to be stopped here.
    if (!on) eInputJoystickPlatform::StopRumble(id);
}

// Switch for all pads on top of each pad's own flag; ApplyRumble runs only when both are on.
void eInputJoystick::SetRumbleOn(bool on) {
    if (on == s_bRumbleOn) return;
    s_bRumbleOn = on;
    if (!on) eInputJoystickPlatform::StopRumble(-1);
}

void eInputJoystick::SetCursorMode(int id, bool on) {
    if (IsValidId(id)) s_states[id].m_bCursorMode = on && s_bCursorFeature;
}

// Tests the range itself, so an id out of range gives false without an assert.
bool eInputJoystick::HasCursor(int id) { return id >= 0 && id < MAX_JOYSTICKS && s_states[id].m_bCursorMode; }

void eInputJoystick::SetCursorSprite(int id, cHandle sprite) {
    if (IsValidId(id)) s_states[id].m_cursorSprite = sprite;
}

// Returns how many sprites were drawn, since each true from DrawSprite adds 1.
int eInputJoystick::DrawCursors() {
    int drawn = 0;
    for (const eInputJoystickState& s : s_states) {
        if (!s.m_bConnected || !s.m_bCursorMode) continue;
        drawn += DrawSprite(s.m_cursorSprite, s.m_buttons[JOYBTN_CURSOR_PIXEL_X].m_fValue,
                            s.m_buttons[JOYBTN_CURSOR_PIXEL_Y].m_fValue);
    }
    return drawn;
}

// Changes nothing but the connected flag. The next polled update sets it from the platform again,
// and a pad that is absent then shows up as a connection change.
void eInputJoystick::Reset() {
    for (eInputJoystickState& s : s_states) s.m_bConnected = true;
}

// The saved copy is cleared as well, so a later RestoreState cannot bring old input back.
void eInputJoystick::ClearState() {
    for (int i = 0; i < MAX_JOYSTICKS; ++i) s_states[i] = s_saved[i] = eInputJoystickState();
    eInputJoystickPlatform::StopRumble(-1);
}

// There is one saved set, so a second save overwrites the first. RestoreState leaves it in place
// and can be repeated.
void eInputJoystick::SaveState() {
    for (int i = 0; i < MAX_JOYSTICKS; ++i) s_saved[i] = s_states[i];
}

void eInputJoystick::RestoreState() {
    for (int i = 0; i < MAX_JOYSTICKS; ++i) s_states[i] = s_saved[i];
}

void eInputJoystick::UpdateAll(cTime dt, bool poll, bool countIdle) {
    for (int i = 0; i < MAX_JOYSTICKS; ++i) UpdatePad(i, dt, poll, countIdle);
}

// Runs two timers. The poll timer spaces out the refresh of the low flag; the notice timer is held
// at zero while the battery is fine, and while it is low counts from BATTERY_NOTICE_TICKS to zero
// and reloads, which repeats the notice.
void eInputJoystick::UpdateBattery(eInputJoystickState& state, cTime dt) {
    if (state.m_batteryPollTimer.GetTicks() > 0) {
        CountDown(&state.m_batteryPollTimer, dt);
    } else {
        state.m_bBatteryLow = false;  // the PC reports no battery
        state.m_batteryPollTimer = cTime(BATTERY_POLL_TICKS);
    }
    if (!state.m_bBatteryLow)
        state.m_batteryNoticeTimer = cTime();
    else if (state.m_batteryNoticeTimer.GetTicks() > 0)
        CountDown(&state.m_batteryNoticeTimer, dt);
    else
        state.m_batteryNoticeTimer = cTime(BATTERY_NOTICE_TICKS);
}

void eInputJoystick::UpdatePad(int id, cTime dt, bool poll, bool countIdle) {
    eInputJoystickState& state = s_states[id];
    // Must be copied before anything is written, because connection changes, button transitions,
    // spin and idle time all come from comparing with the last frame.
    const eInputJoystickState previous = state;
    if (poll) {
        // Cleared first so that a button the poll leaves alone reads as up.
        for (eInputButton& b : state.m_buttons) b.m_nRaw = 0;
        state.m_bConnected = eInputJoystickPlatform::IsPresent(id);
        state.m_bConnectionChanged = state.m_bConnected != previous.m_bConnected;
        UpdateBattery(state, dt);
    }
    // Sticks rest at the centre, as a raw 0 would be a full push to one side. This runs without a
    // poll too, so sticks recentre then while plain buttons keep their last raw value.
    for (int i = JOYBTN_LSTICK_X; i <= JOYBTN_RSTICK_Y; ++i)
        state.m_buttons[i].m_nRaw = eInputButton::RAW_CENTRE;
    if (poll) {
        eInputJoystickPlatform::Poll(id, state);
    } else {
        // Without a poll the press times are moved up to the current time before Update runs, so
        // they do not point back to before the pause.
        for (eInputButton& b : state.m_buttons) b.m_pressTime = eInput::GetTime();
    }
    UpdateButtons(state, previous);
    UpdateCombined(state, previous);
    if (s_bCursorFeature) UpdateCursor(id);
    // Compares values after the cursor update, so cursor movement counts as activity too, while a
    // control held at a steady value does not.
    bool changed = false;
    for (int i = 0; i < JOYBTN_COUNT && !changed; ++i)
        changed = state.m_buttons[i].m_fValue != previous.m_buttons[i].m_fValue;
    eInput::UpdateIdleTime(&state.m_idleTime, changed, dt, countIdle);
    state.m_countdown = cTime(std::max(0, state.m_countdown.GetTicks() - dt.GetTicks()));
    UpdateRumble(id, dt);
}

void eInputJoystick::UpdateButtons(eInputJoystickState& state, const eInputJoystickState& previous) {
    eInputButton* b = state.m_buttons;
    const eInputButton* p = previous.m_buttons;
    const uint8_t stickZone = eInput::GetStickDeadZone();
    const uint8_t buttonZone = eInput::GetButtonDeadZone();
    for (int i = JOYBTN_LSTICK_X; i <= JOYBTN_RSTICK_Y; ++i) b[i].Update(p[i], false, true, stickZone);
    // When several buttons go down in the same frame the highest index is kept: 5 and 9 together
    // leave 9.
    for (int i = 4; i <= 21; ++i) {
        b[i].Update(p[i], false, false, buttonZone);
        if (b[i].m_bPressed) state.m_nLastButton = i;
    }
    const float lx = b[JOYBTN_LSTICK_X].m_fValue, ly = b[JOYBTN_LSTICK_Y].m_fValue;
    const float rx = b[JOYBTN_RSTICK_X].m_fValue, ry = b[JOYBTN_RSTICK_Y].m_fValue;
    // A diagonal can be longer than 1, so the length is capped: (1, 1) gives 1.41 and is stored as
    // 1.
    b[JOYBTN_LSTICK_MAGNITUDE].m_fValue = std::fmin(std::sqrt(lx * lx + ly * ly), 1.0f);
    b[JOYBTN_RSTICK_MAGNITUDE].m_fValue = std::fmin(std::sqrt(rx * rx + ry * ry), 1.0f);
    b[JOYBTN_LSTICK_ANGLE].m_fValue = Heading(lx, ly);
    b[JOYBTN_RSTICK_ANGLE].m_fValue = Heading(rx, ry);
    // Sets the raw values of the two spin buttons, so it must run before the loop below, which
    // turns these into presses.
    state.m_fLeftSpin = UpdateSpin(state.m_fLeftSpin, lx, ly, p[JOYBTN_LSTICK_X].m_fValue,
                                   p[JOYBTN_LSTICK_Y].m_fValue, &b[JOYBTN_LSPIN_CW], &b[JOYBTN_LSPIN_CCW]);
    state.m_fRightSpin = UpdateSpin(state.m_fRightSpin, rx, ry, p[JOYBTN_RSTICK_X].m_fValue,
                                    p[JOYBTN_RSTICK_Y].m_fValue, &b[JOYBTN_RSPIN_CW], &b[JOYBTN_RSPIN_CCW]);
    for (int i = JOYBTN_LSPIN_CW; i <= JOYBTN_RSPIN_CCW; ++i) b[i].Update(p[i], false, false, 0);
}

void eInputJoystick::UpdateCombined(eInputJoystickState& state, const eInputJoystickState& previous) {
    eInputButton* b = state.m_buttons;
    b[30].m_nRaw = AnyRaw(state, 14, 20);
    b[31].m_nRaw = AnyRaw(state, 15, 21);
    // A stick counts as a menu direction below 96 or above 160, and 96 to 160 is neutral. A larger
    // Y is up.
    b[JOYBTN_MENU_LEFT].m_nRaw = RawIf(b[JOYBTN_DPAD_LEFT].m_nRaw || b[JOYBTN_LSTICK_X].m_nRaw < 96);
    b[JOYBTN_MENU_RIGHT].m_nRaw = RawIf(b[JOYBTN_DPAD_RIGHT].m_nRaw || b[JOYBTN_LSTICK_X].m_nRaw > 160);
    b[JOYBTN_MENU_UP].m_nRaw = RawIf(b[JOYBTN_DPAD_UP].m_nRaw || b[JOYBTN_LSTICK_Y].m_nRaw > 160);
    b[JOYBTN_MENU_DOWN].m_nRaw = RawIf(b[JOYBTN_DPAD_DOWN].m_nRaw || b[JOYBTN_LSTICK_Y].m_nRaw < 96);
    b[40].m_nRaw = AnyRaw(state, 14, 20);
    const uint8_t buttonZone = eInput::GetButtonDeadZone();
    for (int i = 30; i <= JOYBTN_ANY; ++i) {
        // Only 34 to 39, the range that asks for repeats, can fire again while held.
        b[i].Update(previous.m_buttons[i], i >= 34 && i <= 39, false, buttonZone);
        // Repeats are passed on as presses, so a caller that tests only m_bPressed keeps stepping
        // while a direction is held.
        if (b[i].m_bRepeat) b[i].m_bPressed = true;
        // Runs after UpdateButtons, so a combined button pressed in this frame replaces the plain
        // one recorded there.
        if (b[i].m_bPressed) state.m_nLastButton = i;
    }
}

// Adds up the angle the stick direction turns between frames, in degrees, positive for
// counterclockwise. From up (0, 1) to right (1, 0) the cross product s is 1 and f is 90, so an
// accumulator of 0 becomes -90.
float eInputJoystick::UpdateSpin(float accumulator, float x, float y, float previousX, float previousY,
                                 eInputButton* clockwise, eInputButton* counterClockwise) {
    float length = std::sqrt(x * x + y * y);
    float previousLength = std::sqrt(previousX * previousX + previousY * previousY);
    // Letting the stick return to the centre discards a partly made spin.
    if (length <= 0.00001f) {
        accumulator = 0.0f;
    } else {
        float cx = x / length, cy = y / length;
        // If the last frame was centred there is no direction to compare with; zeros make s 0 and
        // leave the accumulator alone.
        float px = previousLength > 0.0f ? previousX / previousLength : 0.0f;
        float py = previousLength > 0.0f ? previousY / previousLength : 0.0f;
        // Rounding can push the product just past 1, where the arcsine is undefined.
        float s = Clamp(cx * py - cy * px, -1.0f, 1.0f);
        float f = mAsin(s);
        // A change of direction starts afresh: at 120, a clockwise step of 10 gives -10, not 110.
        if (s > 0.0f) accumulator = accumulator <= 0.0f ? accumulator - f : -f;
        if (s < 0.0f) accumulator = accumulator >= 0.0f ? accumulator - f : -f;
    }
    clockwise->m_nRaw = 0;
    counterClockwise->m_nRaw = 0;
    // Three quarters of a turn count as one spin. The button is raised for this call only, and the
    // next spin needs a further 270 degrees.
    if (accumulator >= 270.0f) {
        counterClockwise->m_nRaw = 255;
        accumulator = 0.0f;
    } else if (accumulator <= -270.0f) {
        clockwise->m_nRaw = 255;
        accumulator = 0.0f;
    }
    return accumulator;
}

// Runs for each pad whether or not its cursor mode is on. The position is kept in -1 to 1 and
// scaled to pixels from the centre: 0.5 on a virtual width of 640 gives 160.
void eInputJoystick::UpdateCursor(int id) {
    eInputJoystickState& state = s_states[id];
    eInputButton* b = state.m_buttons;
    const uint8_t zone = eInput::GetStickDeadZone();
    const float speed = eInput::GetCursorSpeed();
    state.m_fCursorX =
        Clamp(state.m_fCursorX + eInputButton::AxisValue(b[JOYBTN_RSTICK_X].m_nRaw, zone) * speed, -1, 1);
    state.m_fCursorY =
        Clamp(state.m_fCursorY + eInputButton::AxisValue(b[JOYBTN_RSTICK_Y].m_nRaw, zone) * speed, -1, 1);
    b[JOYBTN_CURSOR_X].m_fValue = state.m_fCursorX;
    b[JOYBTN_CURSOR_Y].m_fValue = state.m_fCursorY;
    int width, height;
    eInput::GetVirtualScreenSize(&width, &height);
    const float w = width * 0.5f, h = height * 0.5f;
    const float x = Clamp(w * state.m_fCursorX, -w, w), y = Clamp(h * state.m_fCursorY, -h, h);
    // Must be compared before the two stores below overwrite the last pixel position.
    state.m_bCursorMoved = x != b[JOYBTN_CURSOR_PIXEL_X].m_fValue || y != b[JOYBTN_CURSOR_PIXEL_Y].m_fValue;
    b[JOYBTN_CURSOR_PIXEL_X].m_fValue = x;
    b[JOYBTN_CURSOR_PIXEL_Y].m_fValue = y;
}

void eInputJoystick::UpdateRumble(int id, cTime dt) {
    eInputJoystickState& state = s_states[id];
    // The timer runs down even while rumble is disabled, so a timed rumble does not start late
    // when it is enabled again.
    if (state.m_rumbleTimer.GetTicks() > 0) {
        state.m_fRumbleStrength += 1.0f;
        CountDown(&state.m_rumbleTimer, dt);
    }
    if (state.m_bRumbleEnabled && s_bRumbleOn) eInputJoystickPlatform::ApplyRumble(id);
    // Requests on a pad that cannot rumble are dropped each frame too.
    state.m_fRumbleStrength = 0.0f;
}
