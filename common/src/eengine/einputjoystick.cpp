/*
 * Serves button states from a table in this file, which only SetTestButton writes. Both methods
 * pass through Valid before they index it.
 */
#include "eengine/einputjoystick.h"

#include "ccore/cassert.h"

namespace {

eInputButton s_buttons[eInputJoystick::MAX_JOYSTICKS][eInputJoystick::JOYBTN_COUNT];
const eInputButton s_released;

// Asserts on each index, then returns the same test so that callers can still avoid the table.
bool Valid(int pad, int button) {
    cASSERTEXPR((button >= 0) && (button < eInputJoystick::JOYBTN_COUNT),
                "( button >= 0 ) && ( button < JOYBTN_COUNT )", nullptr);
    cASSERTEXPR(pad >= 0 && pad < eInputJoystick::MAX_JOYSTICKS, "nId >= 0 && nId < MAX_JOYSTICKS", nullptr);
    return pad >= 0 && pad < eInputJoystick::MAX_JOYSTICKS && button >= 0 &&
           button < eInputJoystick::JOYBTN_COUNT;
}

}  // namespace

// TODO(input): the pads' polled states; until then every button is up unless a test set it.
const eInputButton& eInputJoystick::GetButton(int pad, int button) {
    return Valid(pad, button) ? s_buttons[pad][button] : s_released;
}

// Stores a copy that stays until the same button is set again.
void eInputJoystick::SetTestButton(int pad, int button, const eInputButton& state) {
    if (Valid(pad, button)) s_buttons[pad][button] = state;
}
