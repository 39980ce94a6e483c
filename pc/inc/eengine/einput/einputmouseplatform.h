#pragma once
// The mouse through DirectInput 8, on the pad layer's interface: exclusive while full screen or
// while the cursor is hidden, otherwise positioned from the window's cursor.

struct IDirectInputDevice8;

class eInputMousePlatform {
public:
    eInputMousePlatform() = delete;

    // The system mouse with the video layer's full-screen mode; false when any step fails.
    static bool Init();
    static void Shutdown();
    static bool Exists() { return s_pDevice != nullptr; }
    // Re-acquires the device in the mode; nothing when the mode is unchanged unless forced.
    static bool SetExclusive(bool exclusive, bool force);
    static bool IsExclusive() { return s_bExclusive; }
    // The cursor lies in the main window's client area.
    static bool IsCursorInWindow();
    // Buttons, wheel, movement (and position after a lost read) of the mouse block; then the
    // window's cursor shape.
    static void Poll();

private:
    static void ReadWindowCursor();
    static void UpdateCursorShape();

    static inline IDirectInputDevice8* s_pDevice = nullptr;
    static inline bool s_bExclusive = false;
    static inline bool s_bReposition = false;
};
