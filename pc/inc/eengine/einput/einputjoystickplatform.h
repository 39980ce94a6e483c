#pragma once
// The PC layer under the game pads: the DirectInput 8 interface (shared with the keyboard and the
// mouse), up to four open controllers read through a remappable mapping, their constant-force
// rumble, and re-enumeration when Windows reports a device change. Mappings are kept per
// controller product under the registry key "Gamepads".

#include <cstdint>

#include "com/com.h"
#include "eengine/einput/einputjoystickmapping.h"

struct IDirectInput8;
struct IDirectInputDevice8;
struct IDirectInputEffect;
struct DIJOYSTATE2;
struct DIDEVICEINSTANCE;
struct eInputJoystickState;

class eInputJoystickPlatform {
public:
    eInputJoystickPlatform() = delete;

    static constexpr int MAX_PADS = 4;

    // The DirectInput interface, the controllers and the device-change callback; false with
    // "Failed to create DirectInput interface." when there is no DirectInput.
    static bool Init();
    // Callback removed, every pad released, then the interface.
    static void Shutdown();
    // Every pad released, then the attached controllers opened in enumeration order (at most four).
    static void Enumerate();

    static IDirectInput8* GetDirectInput() { return s_pDirectInput; }
    static int GetPadCount() { return s_nPadCount; }
    static bool IsPresent(int pad);
    // The pad's raw levels into the record from its controller; false when it cannot be read.
    static bool Poll(int pad, eInputJoystickState& record);
    // The pad's strength this frame to its effect (a stop at 0 or below); the strength becomes 0.
    static void ApplyRumble(int pad);
    // A negative pad stops all four.
    static void StopRumble(int pad);

    // Remapping; a negative pad means all four.
    static void CaptureRest(int pad);
    // stick 0 left or 1 right, half 0 X or 1 Y, end 0 (A) or 2 (B).
    static void LearnAxis(int pad, int stick, int half, int end);
    static void LearnButton(int pad, int button, bool clear);
    static void ResetMapping(int pad);
    // The DirectInput button of a virtual button; -1 for none, a pad outside 0..3 or a virtual
    // button without a mapping slot.
    static int GetMappedButton(int pad, int button);
    static void SaveMapping(int pad);
    // The stored mapping of the pad's product over its layout when there is a valid one.
    static void LoadMapping(int pad);
    static const eInputJoystickMapping* GetMapping(int pad);

    // The controller's state, zeroed first; false with no device or a failed read.
    static bool GetState(int pad, DIJOYSTATE2* state);
    // The first DirectInput button down, -1 when none.
    static int FirstPressedButton(const DIJOYSTATE2& state);
    static bool GetProductGuid(int pad, GUID* guid);
    // The battery level query of the scripts (0) and the battery-low query (false).
    static int GetBatteryLevel(int) { return 0; }
    static bool IsBatteryLow(int) { return false; }

    // The mapping slot of a virtual button; -1 for none.
    static int GetMappingSlot(int button);
    // The raw 0..255 of an axis entry; 127 at the centre, 0 for no source.
    static uint8_t MapAxis(const DIJOYSTATE2& state, const eInputJoystickMapping::Axis& axis);
    // The built-in layout of a controller product.
    static void ApplyDefaultLayout(const GUID& product, eInputJoystickMapping* mapping);
    // The registry value name of a product: its GUID as braced text.
    static void GetValueName(const GUID& product, char* name, int length);

private:
    struct Pad;
    static bool IsValidPad(int pad);
    static void ReleasePad(Pad& pad);
    static int OnEnumDevice(const DIDEVICEINSTANCE* instance, void* ref);
    static void SetupRumble(int pad);
    static void OnDeviceChange(uint32_t userValue);
    template <class F>
    static void ForPads(int pad, F f);

    static Pad s_pads[MAX_PADS];
    static IDirectInput8* s_pDirectInput;
    static int s_nPadCount;
};
