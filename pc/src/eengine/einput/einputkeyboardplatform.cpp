/*
 * Reads the system keyboard through DirectInput and stores each key's raw level, 255 or 0, in the
 * state array of eInputKeyboard. Init has to succeed before Poll does anything, and it borrows the
 * DirectInput object that eInputJoystickPlatform hands out.
 */
#include "eengine/einput/einputkeyboardplatform.h"

#include "ccore/ccore.h"
#include "dinput/dinput.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "eengine/einput/einputkeyboard.h"
#include "win32/wininput.h"

bool eInputKeyboardPlatform::Init() {
    IDirectInput8* input = eInputJoystickPlatform::GetDirectInput();
    if (!input) return false;
    IDirectInputDevice8* device = nullptr;
    if (FAILED(input->CreateDevice(GUID_SysKeyboard, &device, nullptr)) || !device) return false;
    if (FAILED(device->SetDataFormat(&c_dfDIKeyboard)) ||
        FAILED(device->SetCooperativeLevel(cCore::GetWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)) ||
        FAILED(device->Acquire())) {
        device->Release();
        return false;
    }
    // Stored only once the device is fully set up, so a failed Init leaves nothing in s_pDevice
    // for Poll to read.
    s_pDevice = device;
    return true;
}

void eInputKeyboardPlatform::Shutdown() {
    if (s_pDevice) {
        s_pDevice->Unacquire();
        s_pDevice->Release();
    }
    s_pDevice = nullptr;
}

void eInputKeyboardPlatform::Poll() {
    if (!s_pDevice) return;
    BYTE codes[256];
    if (FAILED(s_pDevice->GetDeviceState(sizeof(codes), codes))) {
        // One attempt a frame: a device that stays lost must not hold the frame.
        s_pDevice->Acquire();
        return;
    }
    eInputButton* keys = eInputKeyboard::GetState().m_keys;
    bool any = false;
    for (int code = 0; code < 256; ++code) {
        any = any || codes[code] != 0;
        int key = eInputKeyboard::KeyOfScanCode(static_cast<uint8_t>(code));
        // A scan code without a key maps to 0 and is skipped; DirectInput sets the high bit while
        // a key is down.
        if (key) keys[key].m_nRaw = (codes[code] & 0x80) ? 255 : 0;
    }
    keys[KEY_ANY].m_nRaw = any ? 255 : 0;
    // The lock keys carry their toggle, the low bit of GetKeyState, so these writes come after the
    // loop to win over a held level.
    keys[KEY_NUMLOCK].m_nRaw = (GetKeyState(VK_NUMLOCK) & 1) ? 255 : 0;
    keys[KEY_CAPSLOCK].m_nRaw = (GetKeyState(VK_CAPITAL) & 1) ? 255 : 0;
    keys[KEY_SCROLLLOCK].m_nRaw = (GetKeyState(VK_SCROLL) & 1) ? 255 : 0;
}
