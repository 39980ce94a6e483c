/*
 * Keeps the mouse buttons, wheel, cursor position and a drag box in the shared s_state. Update
 * polls, clamps the position to a virtual screen with its origin in the centre, and closes a drag
 * some time after the left button is released. Callers open the drag with BeginDrag and move its
 * corner with SetDragEnd; Draw then shows cursor and box.
 */
#include "eengine/einput/einputmouse.h"

#include <cmath>
#include <cstdlib>

#include "ccore/cassert.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputcursor.h"
#include "eengine/einput/einputmouseplatform.h"

namespace {

const eInputButton s_restMouseButton;

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool DrawCursorSprite(cHandle sprite, float x, float y) { return eInputCursor::Draw(sprite, x, y); }

bool DrawLines(cHandle material, uint32_t colour, const float (*points)[2], int count) {
    return eInputCursor::DrawLines(material, colour, points, count);
}

}  // namespace

bool eInputMouse::Init() {
    s_state.m_cursorSprite.Clear();
    s_state.m_nHideCount = 0;
    return eInputMousePlatform::Init();
}

void eInputMouse::Shutdown() { eInputMousePlatform::Shutdown(); }

// The saved copy and the pending end of a drag are cleared as well, so neither carries over.
void eInputMouse::ClearState() {
    s_state = s_saved = eInputMouseState();
    s_bEndDrag = false;
}

const eInputButton& eInputMouse::GetButton(int button) {
    bool valid = button >= 0 && button < MAX_BTN;
    cASSERTEXPR(valid, "( button >= 0 ) && ( button < MAX_BTN )", nullptr);
    return valid ? s_state.m_buttons[button] : s_restMouseButton;
}

void eInputMouse::Update(cTime dt, bool poll, bool countIdle) {
    const eInputMouseState previous = s_state;
    if (poll) {
        for (eInputButton& b : s_state.m_buttons) b.m_nRaw = 0;
        s_state.m_bPresent = eInputMousePlatform::Exists();
        s_state.m_bPresentChanged = s_state.m_bPresent != previous.m_bPresent;
    }
    // The wheel rests at the centre value like a stick, so it needs this instead of the 0 used for
    // buttons, with or without a poll.
    s_state.m_buttons[MOUSE_WHEEL].m_nRaw = eInputButton::RAW_CENTRE;
    // Movement is per frame, so the old amount must go before the poll; without a poll it stays
    // zero.
    s_state.m_nMoveX = s_state.m_nMoveY = 0;
    if (poll) eInputMousePlatform::Poll();
    for (int i = MOUSE_ANY; i <= MOUSE_MIDDLE; ++i) {
        s_state.m_buttons[i].Update(previous.m_buttons[i], false, false, 0);
        // If several go down in one frame, the highest index is kept.
        if (s_state.m_buttons[i].m_bPressed) s_state.m_nLastButton = i;
    }
    s_state.m_buttons[MOUSE_WHEEL].Update(previous.m_buttons[MOUSE_WHEEL], false, true, 0);
    int width, height;
    eInput::GetVirtualScreenSize(&width, &height);
    // A width of 640 keeps x within -320 to 320.
    s_state.m_nX = ClampInt(s_state.m_nX + s_state.m_nMoveX, -width / 2, width / 2);
    s_state.m_nY = ClampInt(s_state.m_nY + s_state.m_nMoveY, -height / 2, height / 2);
    // Uses the movement and not the clamped position, so pushing against a screen edge still
    // counts as moving.
    s_state.m_bMoved = s_state.m_nMoveX != 0 || s_state.m_nMoveY != 0;
    bool changed = false;
    for (int i = 0; i < MAX_BTN; ++i)
        changed = changed || !s_state.m_buttons[i].Equals(previous.m_buttons[i]);
    eInput::UpdateIdleTime(&s_state.m_idleTime, changed, dt, countIdle);
    // The release only sets a flag, so the drag can still be read in the frame of the release. The
    // next update without another release ends it.
    if (s_state.m_buttons[MOUSE_LEFT].m_bReleased)
        s_bEndDrag = true;
    else if (s_bEndDrag)
        EndDrag();
}

// Both corners start at the same point, so the box is empty until SetDragEnd. Clearing s_bEndDrag
// keeps an earlier release from ending the new drag.
void eInputMouse::BeginDrag(float x, float y, uint32_t colour, cHandle material) {
    s_state.m_bDragging = true;
    s_state.m_nDragColour = colour;
    s_state.m_dragMaterial = material;
    s_state.m_fDragStartX = s_state.m_fDragEndX = x;
    s_state.m_fDragStartY = s_state.m_fDragEndY = y;
    s_bEndDrag = false;
}

void eInputMouse::SetDragEnd(float x, float y) {
    s_state.m_fDragEndX = x;
    s_state.m_fDragEndY = y;
}

void eInputMouse::EndDrag() {
    s_state.m_bDragging = false;
    s_state.m_dragMaterial.Clear();
    s_bEndDrag = false;
}

// Works for a drag in any direction: from (10, 40) to (4, 50) gives x 4, y 40, width 6 and height
// 10.
void eInputMouse::GetDragRect(float* x, float* y, float* width, float* height) {
    *x = std::fmin(s_state.m_fDragStartX, s_state.m_fDragEndX);
    *y = std::fmin(s_state.m_fDragStartY, s_state.m_fDragEndY);
    *width = std::fabs(s_state.m_fDragEndX - s_state.m_fDragStartX);
    *height = std::fabs(s_state.m_fDragEndY - s_state.m_fDragStartY);
}

// Allows a slip of up to 1 unit on each axis before a click becomes a drag.
bool eInputMouse::IsDragClick() {
    float x, y, width, height;
    GetDragRect(&x, &y, &width, &height);
    return width <= 1.0f && height <= 1.0f;
}

// Returns the number of successful draws, 0 to 2.
int eInputMouse::Draw() { return DrawCursor() + DrawDragBox(); }

int eInputMouse::DrawCursor() {
    if (!s_state.m_bPresent || IsCursorHidden()) return 0;
    return DrawCursorSprite(s_state.m_cursorSprite, static_cast<float>(s_state.m_nX),
                            static_cast<float>(s_state.m_nY));
}

int eInputMouse::DrawDragBox() {
    if (!s_state.m_bDragging) return 0;
    const float sx = s_state.m_fDragStartX, sy = s_state.m_fDragStartY;
    const float ex = s_state.m_fDragEndX, ey = s_state.m_fDragEndY;
    // Four lines: start, (start x, end y), end, (end x, start y), back to start.
    const float points[8][2] = {{sx, sy}, {sx, ey}, {sx, ey}, {ex, ey},
                                {ex, ey}, {ex, sy}, {ex, sy}, {sx, sy}};
    return DrawLines(s_state.m_dragMaterial, s_state.m_nDragColour, points, 8);
}

bool eInputMouse::IsWithinBounds() {
    int width = 0, height = 0;
    eInput::GetVirtualScreenSize(&width, &height);
    // Doubling the position avoids rounding in a division of the size; the edges count as inside.
    return 2 * std::abs(s_state.m_nX) <= width && 2 * std::abs(s_state.m_nY) <= height;
}
