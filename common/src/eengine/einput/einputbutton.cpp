/*
 * Turns a raw 8-bit reading into a button state with value, press, release, double press, hold
 * time and repeat. Update compares the new reading with the previous state and times everything by
 * eInput's clock; AxisValue scales readings that rest at a centre.
 */
#include "eengine/einput/einputbutton.h"

#include "eengine/einput/einput.h"

void eInputButton::Update(const eInputButton& previous, bool repeatAllowed, bool centredAxis,
                          uint8_t deadZone) {
    const cTime now = eInput::GetTime();
    if (centredAxis) {
        m_fValue = AxisValue(m_nRaw, deadZone);
    } else {
        int level = m_nRaw > deadZone ? m_nRaw - deadZone : 0;
        // The reduced level replaces the raw reading, so the press and release tests below see 0
        // inside the dead zone. A raw 40 with a dead zone of 10 becomes 30, and the value 30/245,
        // about 0.12.
        m_nRaw = static_cast<uint8_t>(level);
        m_fValue = level ? static_cast<float>(level) / static_cast<float>(255 - deadZone) : 0.0f;
    }
    m_bPressed = previous.m_nRaw == 0 && m_nRaw != 0;
    m_bDouble = false;
    if (m_bPressed) {
        // Uses the previous state's press time, as m_pressTime is overwritten on the next line.
        m_bDouble = now.GetTicks() - previous.m_pressTime.GetTicks() < eInput::DOUBLE_PRESS_TICKS;
        m_pressTime = now;
        m_repeatTime = now;
    }
    m_bReleased = previous.m_nRaw != 0 && m_nRaw == 0;
    m_bRepeat = false;
    if (m_nRaw == (centredAxis ? RAW_CENTRE : 0)) {
        m_heldTime = cTime();
        return;
    }
    m_heldTime = cTime(now.GetTicks() - m_pressTime.GetTicks());
    // Both limits must be exceeded: the initial delay since the press and the interval since the
    // last repeat.
    if (repeatAllowed && m_heldTime.GetTicks() > eInput::REPEAT_DELAY_TICKS &&
        now.GetTicks() - m_repeatTime.GetTicks() > eInput::REPEAT_INTERVAL_TICKS) {
        m_bRepeat = true;
        m_repeatTime = now;
    }
}

float eInputButton::AxisValue(uint8_t raw, uint8_t deadZone) {
    int c = raw - RAW_CENTRE;
    int d = deadZone;
    // The dead zone is taken off towards the centre. An offset of 50 with a dead zone of 25 leaves
    // 25, giving 25/102, about 0.25; an offset of -50 gives the negative of that.
    int n = raw >= RAW_CENTRE ? (c - d > 0 ? c - d : 0) : (c + d < 0 ? c + d : 0);
    if (n == 0) return 0.0f;
    // A dead zone of the whole half leaves only the ends, read as full.
    if (d >= 127) return n > 0 ? 1.0f : -1.0f;
    float v = static_cast<float>(n) / static_cast<float>(127 - d);
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

// Compares timing too, so a held button differs from its earlier state once the clock has moved.
bool eInputButton::Equals(const eInputButton& other) const {
    return m_fValue == other.m_fValue && m_nRaw == other.m_nRaw && m_bPressed == other.m_bPressed &&
           m_bReleased == other.m_bReleased && m_bDouble == other.m_bDouble && m_bRepeat == other.m_bRepeat &&
           m_heldTime.GetTicks() == other.m_heldTime.GetTicks() &&
           m_pressTime.GetTicks() == other.m_pressTime.GetTicks() &&
           m_repeatTime.GetTicks() == other.m_repeatTime.GetTicks();
}
