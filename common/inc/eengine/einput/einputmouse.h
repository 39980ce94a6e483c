#pragma once
// The PC mouse: button records, a position on the virtual screen, the per-frame movement, the
// cursor sprite and the drag box the interface selects rectangles with. Read through
// eInputMousePlatform.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/einput/einputmousestate.h"

class eInputMouse {
public:
    eInputMouse() = delete;

    // The platform layer; cursor sprite cleared, cursor shown.
    static bool Init();
    // Releases the device.
    static void Shutdown();
    static void Update(cTime dt, bool poll, bool countIdle);
    static void Reset() { s_state.m_bPresent = true; }
    static void ClearState();
    static void SaveState() { s_saved = s_state; }
    static void RestoreState() { s_state = s_saved; }

    // A button out of range is reported and reads a record at rest.
    static const eInputButton& GetButton(int button);
    static bool IsPresent() { return s_state.m_bPresent; }
    static bool HasPresenceChanged() { return s_state.m_bPresentChanged; }
    static int GetLastButton() { return s_state.m_nLastButton; }
    static bool IsCursorHidden() { return s_state.m_nHideCount > 0; }
    // Counts hide requests up and show requests down.
    static void HideCursor(bool hide) { s_state.m_nHideCount += hide ? 1 : -1; }
    static void SetCursorSprite(cHandle sprite) { s_state.m_cursorSprite = sprite; }
    static cHandle GetCursorSprite() { return s_state.m_cursorSprite; }
    static int GetX() { return s_state.m_nX; }
    static int GetY() { return s_state.m_nY; }
    static int GetMoveX() { return s_state.m_nMoveX; }
    static int GetMoveY() { return s_state.m_nMoveY; }
    static bool HasMoved() { return s_state.m_bMoved; }
    static cTime GetIdleTime() { return s_state.m_idleTime; }
    static void ClearIdleTime() { s_state.m_idleTime = cTime(); }

    static bool IsDragging() { return s_state.m_bDragging; }
    // The cursor lies in the game window, as the platform's last update saw it, and that changed
    // in that update.
    static bool IsInWindow() { return s_state.m_bInWindow; }
    static bool HasInWindowChanged() { return s_state.m_bInWindowChanged; }
    // The position lies within the virtual screen's half extents each way.
    static bool IsWithinBounds();
    // Starts a drag box at the point.
    static void BeginDrag(float x, float y, uint32_t colour, cHandle material);
    static void SetDragEnd(float x, float y);
    static void EndDrag();
    // (min x, min y, width, height) of the box.
    static void GetDragRect(float* x, float* y, float* width, float* height);
    // Both sizes at most 1.
    static bool IsDragClick();
    // The cursor, then the drag box; the number of sprites and line lists drawn.
    static int Draw();

    // The block and the reposition flag for the platform layer.
    static eInputMouseState& GetState() { return s_state; }

private:
    static int DrawCursor();
    static int DrawDragBox();

    static inline eInputMouseState s_state;
    static inline eInputMouseState s_saved;
    static inline bool s_bEndDrag = false;
};
