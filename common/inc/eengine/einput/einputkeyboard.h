#pragma once
// The PC keyboard: 107 key records with auto-repeat and the last character typed on a US layout,
// read through eInputKeyboardPlatform.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/einput/einputkeyboardstate.h"

class eInputKeyboard {
public:
    eInputKeyboard() = delete;

    static bool Init();
    // Releases the device.
    static void Shutdown();
    static void Update(cTime dt, bool poll, bool countIdle);
    static void Reset() { s_state.m_bPresent = true; }
    static void ClearState();
    static void SaveState() { s_saved = s_state; }
    static void RestoreState() { s_state = s_saved; }

    // A key out of range is reported and reads a record at rest.
    static const eInputButton& GetKey(int key);
    // The key's character on a US layout under the current Shift, Caps Lock and Num Lock; 0 for none.
    static uint8_t GetChar(int key);
    static uint8_t GetLastChar() { return s_state.m_nLastChar; }
    static cTime GetIdleTime() { return s_state.m_idleTime; }
    static void ClearIdleTime() { s_state.m_idleTime = cTime(); }
    static bool IsAvailable() { return s_state.m_bPresent; }
    static bool HasPresenceChanged() { return s_state.m_bPresentChanged; }
    // The key index of a DirectInput scan code; 0 for a code without a key.
    static int KeyOfScanCode(uint8_t scanCode);
    // The block for the platform layer that fills its raws.
    static eInputKeyboardState& GetState() { return s_state; }

private:
    static void Combine(eInputKeyboardState& state);

    static inline eInputKeyboardState s_state;
    static inline eInputKeyboardState s_saved;
};
