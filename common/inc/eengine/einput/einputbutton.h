#pragma once
// The state of one button, key or analog axis, updated once per frame from a raw level by one
// algorithm for pads, keyboard and mouse: value, press and release edges, double press, held time
// and auto-repeat. Game code reads these records instead of receiving input events.

#include <cstdint>

#include "ccore/ctime.h"

class eInputButton {
public:
    static constexpr uint8_t RAW_CENTRE = 128;  // rest of a centred axis

    // The record after this frame's raw level: value, edges and times measured on the input clock
    // against the previous frame's record. Buttons lose the dead zone from their raw.
    void Update(const eInputButton& previous, bool repeatAllowed, bool centredAxis, uint8_t deadZone);
    // -1..1 of a centred raw level; a raw inside 128 +- deadZone reads 0.
    static float AxisValue(uint8_t raw, uint8_t deadZone);

    float GetValue() const { return m_fValue; }
    uint8_t GetRaw() const { return m_nRaw; }
    bool IsPressed() const { return m_bPressed; }
    bool IsReleased() const { return m_bReleased; }
    bool IsDouble() const { return m_bDouble; }
    bool IsRepeat() const { return m_bRepeat; }
    // True while the raw is not at rest.
    bool IsHeld(bool centredAxis = false) const { return m_nRaw != (centredAxis ? RAW_CENTRE : 0); }
    cTime GetHeldTime() const { return m_heldTime; }
    cTime GetPressTime() const { return m_pressTime; }
    // Every field the same.
    bool Equals(const eInputButton& other) const;

    float m_fValue = 0.0f;
    uint8_t m_nRaw = 0;
    bool m_bPressed = false;
    bool m_bReleased = false;
    bool m_bDouble = false;
    bool m_bRepeat = false;
    cTime m_heldTime;
    cTime m_pressTime;
    cTime m_repeatTime;
};
