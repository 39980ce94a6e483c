#pragma once
// The keyboard's block: 107 keys in the keyboard's own order, the last character typed this frame,
// presence and idle time.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/einput/einputbutton.h"

enum eKey : int {
    KEY_ANY = 0,
    KEY_ESCAPE = 1,
    KEY_F1 = 2,  // to F12 at 13
    KEY_0 = 14,  // digits to 9 at 23
    KEY_A = 24,  // letters to Z at 49
    KEY_GRAVE = 50,
    KEY_MINUS = 51,
    KEY_EQUALS = 52,
    KEY_BACKSPACE = 53,
    KEY_TAB = 54,
    KEY_LBRACKET = 55,
    KEY_RBRACKET = 56,
    KEY_BACKSLASH = 57,
    KEY_CAPSLOCK = 58,
    KEY_SEMICOLON = 59,
    KEY_APOSTROPHE = 60,
    KEY_RETURN = 61,
    KEY_SHIFT = 62,
    KEY_LSHIFT = 63,
    KEY_COMMA = 64,
    KEY_PERIOD = 65,
    KEY_SLASH = 66,
    KEY_RSHIFT = 67,
    KEY_CTRL = 68,
    KEY_ALT = 69,
    KEY_LCTRL = 70,
    KEY_LALT = 71,
    KEY_SPACE = 72,
    KEY_RALT = 73,
    KEY_RCTRL = 74,
    KEY_PRINTSCREEN = 75,
    KEY_SCROLLLOCK = 76,
    KEY_PAUSE = 77,
    KEY_INSERT = 78,
    KEY_HOME = 79,
    KEY_PAGEUP = 80,
    KEY_DELETE = 81,
    KEY_END = 82,
    KEY_PAGEDOWN = 83,
    KEY_UP = 84,
    KEY_LEFT = 85,
    KEY_DOWN = 86,
    KEY_RIGHT = 87,
    KEY_NUMLOCK = 88,
    KEY_PAD_DIVIDE = 89,
    KEY_PAD_MULTIPLY = 90,
    KEY_PAD_MINUS = 91,
    KEY_PAD_PERIOD = 92,
    KEY_PAD_PLUS = 93,
    KEY_PAD_ENTER = 94,
    KEY_PAD_0 = 95,     // pad digits to 9 at 104
    KEY_CONFIRM = 105,  // Escape, Return, pad Enter or Space
    KEY_CONFIRM2 = 106,
    MAX_KEYS = 107
};

struct eInputKeyboardState {
    eInputButton m_keys[MAX_KEYS];
    uint8_t m_nLastChar = 0;
    bool m_bPresent = false;
    bool m_bPresentChanged = false;
    cTime m_idleTime;
};
