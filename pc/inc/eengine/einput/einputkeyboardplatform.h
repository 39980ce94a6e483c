#pragma once
// The keyboard through DirectInput 8, on the pad layer's interface.

struct IDirectInputDevice8;

class eInputKeyboardPlatform {
public:
    eInputKeyboardPlatform() = delete;

    // The system keyboard, non-exclusive in the foreground; false when any step fails.
    static bool Init();
    static void Shutdown();
    static bool Exists() { return s_pDevice != nullptr; }
    // The raws of the keyboard block from the device; a failed read leaves them cleared and
    // re-acquires once (the next frame tries again).
    static void Poll();

private:
    static inline IDirectInputDevice8* s_pDevice = nullptr;
};
