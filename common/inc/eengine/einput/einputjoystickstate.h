#pragma once
// One pad's state: its 91 virtual buttons, connection and battery notices, the virtual cursor,
// rumble and stick spins. Constructed at rest: all zero, rumble enabled, not connected.

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/einput/einputbutton.h"

// Virtual buttons of a pad; the layout is the contract with the interface and the scripts.
enum eJoyButton : int {
    JOYBTN_LSTICK_X = 0,
    JOYBTN_RSTICK_X = 1,
    JOYBTN_LSTICK_Y = 2,
    JOYBTN_RSTICK_Y = 3,
    JOYBTN_DPAD_UP = 6,
    JOYBTN_DPAD_DOWN = 7,
    JOYBTN_DPAD_LEFT = 8,
    JOYBTN_DPAD_RIGHT = 9,
    JOYBTN_LSPIN_CW = 22,
    JOYBTN_LSPIN_CCW = 23,
    JOYBTN_RSPIN_CW = 24,
    JOYBTN_RSPIN_CCW = 25,
    JOYBTN_LSTICK_MAGNITUDE = 26,
    JOYBTN_RSTICK_MAGNITUDE = 27,
    JOYBTN_LSTICK_ANGLE = 28,
    JOYBTN_RSTICK_ANGLE = 29,
    JOYBTN_MENU_LEFT = 36,
    JOYBTN_MENU_RIGHT = 37,
    JOYBTN_MENU_UP = 38,
    JOYBTN_MENU_DOWN = 39,
    JOYBTN_ANY = 41,
    JOYBTN_CURSOR_X = 84,
    JOYBTN_CURSOR_Y = 85,
    JOYBTN_CURSOR_PIXEL_X = 89,
    JOYBTN_CURSOR_PIXEL_Y = 90,
    JOYBTN_COUNT = 91
};

struct eInputJoystickState {
    eInputButton m_buttons[JOYBTN_COUNT];
    int m_nLastButton = 0;
    bool m_bConnected = false;
    bool m_bConnectionChanged = false;
    bool m_bBatteryLow = false;
    cTime m_batteryNoticeTimer;
    cTime m_batteryPollTimer;
    bool m_bRumbleEnabled = true;
    bool m_bCursorMode = false;
    bool m_bCursorMoved = false;
    cHandle m_cursorSprite;
    float m_fCursorX = 0.0f;
    float m_fCursorY = 0.0f;
    cTime m_idleTime;
    float m_fRumbleStrength = 0.0f;
    float m_fLeftSpin = 0.0f;
    float m_fRightSpin = 0.0f;
    cTime m_rumbleTimer;
    cTime m_countdown;  // started by a script value, run down by the updates
};
