/*
 * Answers script queries about mouse buttons, cursor position, movement and window state. Button
 * queries go straight to the shared button reader; the others are looked up in a table. Positions
 * and movement are scaled from the virtual screen to the back buffer, and the sizes are fetched on
 * every call so that a resized window takes effect at once.
 */
#include "gcgamecore/gcvalue/gcvalmousestate.h"

#include <algorithm>

#include "eengine/einput/einput.h"
#include "eengine/einput/einputmouse.h"
#include "gcgamecore/gcvalue/gcinputbuttonquery.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValMouseState);

namespace {
namespace gcMouseQueries {

float Truth(bool b) { return b ? 1.0f : 0.0f; }

// The mouse keeps virtual-screen units; scripts get the window's pixels.
struct Scale {
    // The defaults stand when a size is not known: a scale of 1 leaves units unchanged, and a half
    // size of 0 turns the limit off.
    float x = 1.0f;
    float y = 1.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};
// With a virtual width of 640 and a back buffer 1280 wide, the x scale is 2 and the half width
// 640. A mouse x of 100 then reads as 200, and 400 scales to 800 and is held at 640.
Scale WindowScale() {
    int width = 0, height = 0, backWidth = 0, backHeight = 0;
    eInput::GetVirtualScreenSize(&width, &height);
    eInput::GetBackBufferSize(&backWidth, &backHeight);
    Scale scale;
    // Both widths must be positive, which rules out a division by 0 and a scale of 0; height is
    // judged separately.
    if (width > 0 && backWidth > 0) scale.x = float(backWidth) / float(width);
    if (height > 0 && backHeight > 0) scale.y = float(backHeight) / float(height);
    scale.halfWidth = float(std::max(backWidth, 0)) * 0.5f;
    scale.halfHeight = float(std::max(backHeight, 0)) * 0.5f;
    return scale;
}
// Positions are limited to half the window on either side of 0. Without a known size the pixels
// pass unlimited, since a half of 0 would pin each position to 0.
float Within(float pixels, float half) { return half > 0.0f ? std::clamp(pixels, -half, half) : pixels; }

float IdleTime() { return eInputMouse::GetIdleTime().GetSeconds(); }
float InWindow() { return Truth(eInputMouse::IsInWindow()); }
float InWindowChanged() { return Truth(eInputMouse::HasInWindowChanged()); }
float WithinBounds() { return Truth(eInputMouse::IsWithinBounds()); }
float PositionX() {
    const Scale s = WindowScale();
    return Within(float(eInputMouse::GetX()) * s.x, s.halfWidth);
}
float PositionY() {
    const Scale s = WindowScale();
    return Within(float(eInputMouse::GetY()) * s.y, s.halfHeight);
}
float Dragging() { return Truth(eInputMouse::IsDragging()); }
float Moved() { return Truth(eInputMouse::HasMoved()); }
// Movement is scaled like a position but not limited, because it is a difference and not a place
// in the window.
float MoveX() { return float(eInputMouse::GetMoveX()) * WindowScale().x; }
float MoveY() { return float(eInputMouse::GetMoveY()) * WindowScale().y; }
float CursorHidden() { return Truth(eInputMouse::IsCursorHidden()); }

using Code = gcValueCode<float (*)()>;
// Codes 0 to 5 have no reader. Execute sends the button queries elsewhere before it searches this
// table, and its null test makes a row without a reader give 0.
constexpr Code ENTRIES[] = {
    {0},
    {1},
    {2},
    {3},
    {4},
    {5},
    {gcValMouseState::QUERY_IDLE_TIME, &IdleTime},
    {gcValMouseState::QUERY_IN_WINDOW, &InWindow},
    {gcValMouseState::QUERY_IN_WINDOW_CHANGED, &InWindowChanged},
    {gcValMouseState::QUERY_X, &PositionX},
    {gcValMouseState::QUERY_Y, &PositionY},
    {gcValMouseState::QUERY_DRAGGING, &Dragging},
    {gcValMouseState::QUERY_WITHIN_BOUNDS, &WithinBounds},
    {gcValMouseState::QUERY_MOVED, &Moved},
    {gcValMouseState::QUERY_MOVE_X, &MoveX},
    {gcValMouseState::QUERY_MOVE_Y, &MoveY},
    {gcValMouseState::QUERY_CURSOR_HIDDEN, &CursorHidden},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcMouseQueries
}  // namespace

float gcValMouseState::Execute() {
    // Has to come before the table lookup, as button queries need m_nButton and the table's
    // readers take no arguments.
    if (m_nQuery < gcINPUT_BUTTON_QUERIES)
        return gcReadInputButton(m_nQuery, eInputMouse::GetButton(static_cast<int>(m_nButton)));
    const gcMouseQueries::Code* entry = gcMouseQueries::CODES.Find(m_nQuery);
    return entry && entry->m_pRead ? entry->m_pRead() : 0.0f;
}

#if !defined(KG_FINAL)
void gcValMouseState::Describe(cTextWriter& text) const {
    text.Append("Mouse.???");
    // Query 4 and the table's own queries take no button, so no button suffix is written for them.
    const bool buttoned = m_nQuery < gcINPUT_BUTTON_QUERIES || m_nQuery > QUERY_CURSOR_HIDDEN;
    if (buttoned && m_nQuery != 4) text.Append(".???");
}
#endif
