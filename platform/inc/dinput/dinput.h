#pragma once
// DirectInput 8: the interface, its devices (system keyboard, system mouse, game controllers) and
// constant-force effects. Game controllers are SDL joysticks read raw; the keyboard and the mouse
// come from SDL when a display exists and from injected state otherwise.

#include "com/com.h"
#include "win32/wintypes.h"

#define DIRECTINPUT_VERSION 0x0800u

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

#define DI_OK 0
#define DI_NOEFFECT 1
#define DIERR_GENERIC static_cast<HRESULT>(0x80004005u)
#define DIERR_INVALIDPARAM static_cast<HRESULT>(0x80070057u)
#define DIERR_UNSUPPORTED static_cast<HRESULT>(0x80004001u)
#define DIERR_DEVICENOTREG static_cast<HRESULT>(0x80040154u)
#define DIERR_NOTACQUIRED static_cast<HRESULT>(0x8007000Cu)
#define DIERR_INPUTLOST static_cast<HRESULT>(0x8007001Eu)

#define DI8DEVCLASS_GAMECTRL 4u
#define DIEDFL_ATTACHEDONLY 0x00000001u
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

#define DIDC_ATTACHED 0x00000001u
#define DIDC_FORCEFEEDBACK 0x00000100u

#define DIEFF_OBJECTOFFSETS 0x00000002u
#define DIEFF_CARTESIAN 0x00000010u
#define DIEB_NOTRIGGER 0xFFFFFFFFu
#define DI_FFNOMINALMAX 10000
#define DIEP_TYPESPECIFICPARAMS 0x00000100u
#define DIES_SOLO 0x00000001u
#define DI_INFINITE 0xFFFFFFFFu

#define DIJOFS_X 0u
#define DIJOFS_Y 4u

// Joystick state of c_dfDIJoystick2.
struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272, "DIJOYSTATE2 is 272 bytes");

// Mouse state of c_dfDIMouse2: relative motion, wheel delta, eight buttons.
struct DIMOUSESTATE2 {
    LONG lX, lY, lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20, "DIMOUSESTATE2 is 20 bytes");

// The predefined data formats; only these three are supported.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick2;

extern const GUID IID_IDirectInput8;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_ConstantForce;

#define MAX_PATH_DI 260

struct DIDEVICEINSTANCE {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;  // Data1 = product << 16 | vendor, Data4 = 0, 0, "PIDVID"
    DWORD dwDevType;
    char tszInstanceName[MAX_PATH_DI];
    char tszProductName[MAX_PATH_DI];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
using LPCDIDEVICEINSTANCE = const DIDEVICEINSTANCE*;
using LPDIENUMDEVICESCALLBACK = BOOL (*)(LPCDIDEVICEINSTANCE instance, LPVOID ref);

struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};

struct DICONSTANTFORCE {
    LONG lMagnitude;
};

struct DIEFFECT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDuration;
    DWORD dwSamplePeriod;
    DWORD dwGain;
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    DWORD cAxes;
    DWORD* rgdwAxes;
    LONG* rglDirection;
    void* lpEnvelope;
    DWORD cbTypeSpecificParams;
    LPVOID lpvTypeSpecificParams;
    DWORD dwStartDelay;
};

// A constant-force effect; its magnitude over DI_FFNOMINALMAX is the rumble strength.
struct IDirectInputEffect {
    virtual ULONG Release() = 0;
    // Only DIEP_TYPESPECIFICPARAMS with a DICONSTANTFORCE is supported.
    virtual HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) = 0;
    // Plays at the last magnitude; iterations DI_INFINITE or 1.
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;

protected:
    ~IDirectInputEffect() = default;
};

struct IDirectInputDevice8 {
    virtual ULONG Release() = 0;
    // c_dfDIKeyboard, c_dfDIMouse2 or c_dfDIJoystick2, matching the device.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // One of DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE with one of DISCL_FOREGROUND, DISCL_BACKGROUND.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DIERR_INPUTLOST while the device is unplugged.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT Poll() = 0;
    // Exactly the data format's size; DIERR_NOTACQUIRED when not acquired, DIERR_INPUTLOST when the
    // device is gone (which also unacquires it).
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCE* instance) = 0;
    // GUID_ConstantForce on a controller with rumble; no outer object.
    virtual HRESULT CreateEffect(REFGUID effect, const DIEFFECT* params, IDirectInputEffect** out,
                                 LPVOID outer) = 0;

protected:
    ~IDirectInputDevice8() = default;
};

struct IDirectInput8 {
    virtual ULONG Release() = 0;
    // GUID_SysKeyboard, GUID_SysMouse or a controller's instance GUID; no outer object.
    virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8** out, LPVOID outer) = 0;
    // Only DI8DEVCLASS_GAMECTRL with DIEDFL_ATTACHEDONLY: the controllers in SDL's order.
    virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACK callback, LPVOID ref, DWORD flags) = 0;

protected:
    ~IDirectInput8() = default;
};

// Version 0x0800 and IID_IDirectInput8 only; no outer object.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFGUID iid, LPVOID* out, LPVOID outer);

// Test hooks. Controllers attached here are SDL virtual joysticks (8 axes, 128 buttons, one hat),
// so the SDL path runs with no display. Each returns or takes the hook's own id.
int PlatAttachJoystick(WORD vendor, WORD product, const char* name, bool rumble);
// Axes, buttons and hat 0 of the state (axes as SDL values + 32768).
void PlatSetJoystickState(int id, const DIJOYSTATE2& state);
void PlatDetachJoystick(int id);
// The last magnitude sent to the controller's rumble (0..10000), 0 after a stop.
LONG PlatGetRumble(int id);
// The injected keyboard: one DIK_ code down or up.
void PlatSetKeyState(BYTE dik, bool down);
// Called with user at every keyboard read, before the keys are copied, so that a test changes keys
// between two reads of a loop it does not drive. Null removes it, and so does PlatResetInput.
typedef void (*PLATKEYBOARDREADHOOK)(void* user);
void PlatSetKeyboardReadHook(PLATKEYBOARDREADHOOK hook, void* user);
// The injected mouse: buttons stay, motion and wheel are consumed by the next read.
void PlatSetMouseState(const DIMOUSESTATE2& state);
// The next count calls of the named function fail ("DirectInput8Create", "CreateDevice",
// "EnumDevices", "SetDataFormat", "SetCooperativeLevel", "Acquire", "Poll", "GetDeviceState",
// "CreateEffect"); GetDeviceState and Acquire answer DIERR_INPUTLOST, the others DIERR_GENERIC.
void PlatFailNextInputCall(const char* name, int count = 1);
// Calls made of the named function since the last reset.
int PlatInputCallCount(const char* name);
// Releases every attached controller and clears keys, mouse, failures and counts.
void PlatResetInput();

// Keyboard scan codes.
#define DIK_ESCAPE 0x01
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
#define DIK_9 0x0A
#define DIK_0 0x0B
#define DIK_MINUS 0x0C
#define DIK_EQUALS 0x0D
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_LBRACKET 0x1A
#define DIK_RBRACKET 0x1B
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_SEMICOLON 0x27
#define DIK_APOSTROPHE 0x28
#define DIK_GRAVE 0x29
#define DIK_LSHIFT 0x2A
#define DIK_BACKSLASH 0x2B
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_COMMA 0x33
#define DIK_PERIOD 0x34
#define DIK_SLASH 0x35
#define DIK_RSHIFT 0x36
#define DIK_MULTIPLY 0x37
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_CAPITAL 0x3A
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
#define DIK_NUMLOCK 0x45
#define DIK_SCROLL 0x46
#define DIK_NUMPAD7 0x47
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD9 0x49
#define DIK_SUBTRACT 0x4A
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD5 0x4C
#define DIK_NUMPAD6 0x4D
#define DIK_ADD 0x4E
#define DIK_NUMPAD1 0x4F
#define DIK_NUMPAD2 0x50
#define DIK_NUMPAD3 0x51
#define DIK_NUMPAD0 0x52
#define DIK_DECIMAL 0x53
#define DIK_F11 0x57
#define DIK_F12 0x58
#define DIK_NUMPADENTER 0x9C
#define DIK_RCONTROL 0x9D
#define DIK_DIVIDE 0xB5
#define DIK_SYSRQ 0xB7
#define DIK_RMENU 0xB8
#define DIK_PAUSE 0xC5
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
