#pragma once
// The mouse's block: five button records (any, left, right, middle, wheel), position and movement
// in virtual-screen units (origin at the screen centre, y up), cursor and drag box.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/einput/einputbutton.h"

enum eMouseButton : int {
    MOUSE_ANY = 0,
    MOUSE_LEFT = 1,
    MOUSE_RIGHT = 2,
    MOUSE_MIDDLE = 3,
    MOUSE_WHEEL = 4,
    MAX_BTN = 5
};

struct eInputMouseState {
    eInputButton m_buttons[MAX_BTN];
    int m_nLastButton = 0;
    bool m_bPresent = false;
    bool m_bPresentChanged = false;
    bool m_bMoved = false;
    bool m_bDragging = false;
    // The cursor lies in the window's client area, and that changed in this frame.
    bool m_bInWindow = false;
    bool m_bInWindowChanged = false;
    int m_nHideCount = 0;
    cTime m_idleTime;
    int m_nMoveX = 0;
    int m_nMoveY = 0;
    int m_nX = 0;
    int m_nY = 0;
    cHandle m_cursorSprite;
    float m_fDragStartX = 0.0f;
    float m_fDragStartY = 0.0f;
    float m_fDragEndX = 0.0f;
    float m_fDragEndY = 0.0f;
    uint32_t m_nDragColour = 0xFF00FF00u;
    cHandle m_dragMaterial;
};
