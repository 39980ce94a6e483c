#pragma once
// The four game pads as 91 virtual buttons each: sticks, buttons, directional pad, menu
// directions and computed entries (magnitudes, angles, spins), with connection and battery
// notices, a virtual cursor that a pad can steer, rumble requests and idle times. The PC layer
// under it (eInputJoystickPlatform) opens the controllers and fills the raw levels.

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/einput/einputjoystickstate.h"

class eInputJoystick {
public:
    eInputJoystick() = delete;

    static constexpr int MAX_JOYSTICKS = 4;
    static constexpr int32_t BATTERY_NOTICE_TICKS = 36000;
    static constexpr int32_t BATTERY_POLL_TICKS = 72000;
    static constexpr int32_t COUNTDOWN_TICKS = 200;

    // The platform layer; the cursor feature starts off on the PC.
    static bool Init();
    static void Shutdown();
    // The per-frame update of the four pads.
    static void UpdateAll(cTime dt, bool poll, bool countIdle);

    // A pad's virtual button; a pad or button out of range is reported and reads a record at rest.
    static const eInputButton& GetButton(int id, int button);
    static int GetLastButton(int id);
    static bool IsConnected(int id);
    static bool HasConnectionChanged(int id);
    static bool IsBatteryLow(int id);
    // True on the frame a battery notice period starts.
    static bool IsBatteryNoticeDue(int id);
    static bool IsRumbleEnabled(int id);
    // The cursor in pixels from the screen centre (virtual buttons 89 and 90).
    static void GetCursorPosition(int id, float* x, float* y);
    static bool HasCursorMoved(int id);
    // The lowest pad with an open controller; -1 when none.
    static int FindFirstConnected();
    // The pad's idle time; a negative pad gives the smallest of the four.
    static cTime GetIdleTime(int id);
    // A negative pad clears all four.
    static void ClearIdleTime(int id);
    // Starts the pad's countdown at COUNTDOWN_TICKS; the updates run it down to 0.
    static void StartCountdown(int id);
    static cTime GetCountdown(int id);
    // The device object a logical input is read from; -1 when unbound or for a pad outside 0..3
    // (no report).
    static int GetBinding(int id, int button);

    // Rumble at full strength for the time.
    static void SetRumble(int id, cTime time);
    // Adds to this frame's strength.
    static void AddRumble(int id, float amount);
    // Off stops the pad's effect.
    static void EnableRumble(int id, bool on);
    // The global switch; switching it off stops every pad.
    static void SetRumbleOn(bool on);
    static bool IsRumbleOn() { return s_bRumbleOn; }

    static void SetCursorFeature(bool on) { s_bCursorFeature = on; }
    static bool IsCursorFeatureEnabled() { return s_bCursorFeature; }
    // The pad drives the cursor; only while the feature is enabled.
    static void SetCursorMode(int id, bool on);
    // The pad is in cursor mode; false for a pad out of range.
    static bool HasCursor(int id);
    static void SetCursorSprite(int id, cHandle sprite);
    // Pad operations of the input layer that this platform does not have: they take their
    // arguments and change nothing.
    static void ExtraOp5(int, float, float) {}
    static void ExtraOp6(int, float, float) {}
    static void ExtraOp7(int) {}
    static void ExtraOp8(int) {}
    static void ExtraOp10(int, bool) {}
    // Each connected pad in cursor mode with a resolvable sprite draws it at its cursor; the number
    // of sprites drawn.
    static int DrawCursors();

    // Every pad connected, so that absent ones report a change on the next polled update.
    static void Reset();
    // Both sets at rest and every effect stopped.
    static void ClearState();
    static void SaveState();
    static void RestoreState();

    // Accumulator update of one stick's rotation from the previous and current stick vectors;
    // sets the raws of the clockwise and counter-clockwise buttons when 270 degrees are reached.
    static float UpdateSpin(float accumulator, float x, float y, float previousX, float previousY,
                            eInputButton* clockwise, eInputButton* counterClockwise);

    // The pad's current record, for the platform layer that fills it; a pad out of range is reported
    // and gives a scratch record.
    static eInputJoystickState& GetState(int id);

private:
    static bool IsValidId(int id);
    static void UpdatePad(int id, cTime dt, bool poll, bool countIdle);
    static void UpdateButtons(eInputJoystickState& state, const eInputJoystickState& previous);
    static void UpdateCombined(eInputJoystickState& state, const eInputJoystickState& previous);
    static void UpdateBattery(eInputJoystickState& state, cTime dt);
    static void UpdateCursor(int id);
    static void UpdateRumble(int id, cTime dt);

    static inline eInputJoystickState s_states[MAX_JOYSTICKS];
    static inline eInputJoystickState s_saved[MAX_JOYSTICKS];
    static inline bool s_bRumbleOn = true;
    static inline bool s_bCursorFeature = false;
};
