#pragma once
// The input system: the four pads, the keyboard and the mouse, updated together once per frame on
// the input system's own clock, with idle times and one level of save and restore of all their
// state. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"

class eInput {
public:
    eInput() = delete;

    // Timing of every button record, in ticks.
    static constexpr int32_t DOUBLE_PRESS_TICKS = cTime::TICKS_PER_SECOND / 4;      // 150
    static constexpr int32_t REPEAT_DELAY_TICKS = cTime::TICKS_PER_SECOND / 2;      // 300
    static constexpr int32_t REPEAT_INTERVAL_TICKS = cTime::TICKS_PER_SECOND / 16;  // 37

    // Pads, mouse and keyboard, each required; then every record at rest.
    static bool Init();
    // Keyboard, mouse and pads.
    static void Shutdown();
    // Every current and saved record at rest, rumble stopped, nothing saved.
    static void ResetState();
    // Adds dt to the clock, then pads, mouse and keyboard. With poll false no device is read (held
    // times restart, axes rest); with countIdle false idle times stay.
    static void Update(cTime dt, bool poll, bool countIdle);
    // Marks every device present, so that the next polled update reports the absent ones as changed.
    static void Reset();

    static cTime GetTime() { return s_time; }
    // The smallest idle time of the four pads, the keyboard and the mouse.
    static cTime GetIdleTime();
    // Idle times of every device to 0; nothing else changes.
    static void ClearIdleTime();
    // Keeps every device's record and the clock; asserts "!s_bStateSaved".
    static void SaveState();
    // Puts them back; asserts "s_bStateSaved".
    static void RestoreState();
    // A device family's idle time after its update: 0 when something changed, else dt more when
    // counting.
    static void UpdateIdleTime(cTime* idle, bool changed, cTime dt, bool countIdle);

    // The engine configuration's dead zones and pad cursor speed (25, 10 and 0.12 without one).
    static uint8_t GetStickDeadZone();
    static uint8_t GetButtonDeadZone();
    static float GetCursorSpeed();

    // The video layer's screen: the virtual screen (mouse and pad cursor range), the back buffer
    // (the window's pixels) and the full-screen flag.
    static void GetVirtualScreenSize(int* width, int* height);
    static void GetBackBufferSize(int* width, int* height);
    static bool IsFullScreen();

private:
    static inline cTime s_time;
    static inline cTime s_savedTime;
    static inline bool s_bStateSaved = false;
};
