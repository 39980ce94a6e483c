/*
 * Turns a joystick mapping into a fixed run of bytes and back, and checks its values. Write and
 * Read walk sticks, buttons and button axes in the same order, four little-endian bytes a value,
 * so the two must change together. Read tests only pointer and size; IsValid has to be asked
 * before values from outside are used.
 */
#include "eengine/einput/einputjoystickmapping.h"

namespace {

void Put(uint8_t*& p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(u >> (8 * i));
}

int32_t Take(const uint8_t*& p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(*p++) << (8 * i);
    return static_cast<int32_t>(u);
}

void PutAxis(uint8_t*& p, const eInputJoystickMapping::Axis& a) {
    Put(p, a.nEndA);
    Put(p, a.nCentre);
    Put(p, a.nEndB);
    Put(p, a.nSource);
}

void TakeAxis(const uint8_t*& p, eInputJoystickMapping::Axis& a) {
    a.nEndA = Take(p);
    a.nCentre = Take(p);
    a.nEndB = Take(p);
    a.nSource = Take(p);
}

// Both ends must differ from the centre because axis scaling divides by those distances. Without a
// source the numbers are not used.
bool AxisValid(const eInputJoystickMapping::Axis& a) {
    return !a.HasSource() || (a.nEndA != a.nCentre && a.nCentre != a.nEndB);
}

}  // namespace

void eInputJoystickMapping::Write(uint8_t out[SIZE]) const {
    uint8_t* p = out;
    for (const Axis& a : m_sticks) PutAxis(p, a);
    for (int32_t b : m_nButtons) Put(p, b);
    for (const Axis& a : m_buttonAxes) PutAxis(p, a);
}

// A false result leaves the mapping as it was.
bool eInputJoystickMapping::Read(const uint8_t* data, int size) {
    if (!data || size != SIZE) return false;
    const uint8_t* p = data;
    for (Axis& a : m_sticks) TakeAxis(p, a);
    for (int32_t& b : m_nButtons) b = Take(p);
    for (Axis& a : m_buttonAxes) TakeAxis(p, a);
    return true;
}

bool eInputJoystickMapping::IsValid() const {
    for (const Axis& a : m_sticks)
        if (!AxisValid(a)) return false;
    // -1 stands for no button.
    for (int32_t b : m_nButtons)
        if (b < -1 || b >= NUM_BUTTONS) return false;
    for (const Axis& a : m_buttonAxes)
        if (!AxisValid(a)) return false;
    return true;
}
