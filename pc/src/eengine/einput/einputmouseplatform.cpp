/*
 * Poll turns the DirectInput mouse into button, wheel and movement values in the shared
 * eInputMouse state. Movement has two sources: the device's relative counts while the mouse is
 * exclusive, and otherwise the Windows cursor mapped onto the virtual screen. Poll chooses the
 * mode and switches it through SetExclusive, which remembers the last one in s_bExclusive.
 * s_bReposition carries a failed read over to the next cursor read, so that the gap does not
 * appear as one large move.
 */
#include "eengine/einput/einputmouseplatform.h"

#include "ccore/ccore.h"
#include "dinput/dinput.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputcursor.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "eengine/einput/einputmouse.h"
#include "win32/wininput.h"

namespace {

bool SpriteResolves(cHandle sprite) { return eInputCursor::Resolves(sprite); }

}  // namespace

bool eInputMousePlatform::Init() {
    IDirectInput8* input = eInputJoystickPlatform::GetDirectInput();
    if (!input) return false;
    IDirectInputDevice8* device = nullptr;
    if (FAILED(input->CreateDevice(GUID_SysMouse, &device, nullptr)) || !device) return false;
    // Set before the setup calls because SetExclusive works on s_pDevice; a failure below
    // therefore cleans up through Shutdown.
    s_pDevice = device;
    if (FAILED(device->SetDataFormat(&c_dfDIMouse2)) || !SetExclusive(eInput::IsFullScreen(), true) ||
        FAILED(device->Acquire())) {
        Shutdown();
        return false;
    }
    return true;
}

void eInputMousePlatform::Shutdown() {
    if (s_pDevice) {
        s_pDevice->Unacquire();
        s_pDevice->Release();
    }
    s_pDevice = nullptr;
}

bool eInputMousePlatform::SetExclusive(bool exclusive, bool force) {
    if (!s_pDevice) return false;
    // Init passes force because a new device has no cooperative level yet, even when s_bExclusive
    // already equals the wanted mode.
    if (!force && exclusive == s_bExclusive) return true;
    // DirectInput refuses to change the cooperative level of an acquired device, so it is let go
    // first and acquired again afterwards.
    s_pDevice->Unacquire();
    DWORD flags = (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_FOREGROUND;
    HRESULT hr = s_pDevice->SetCooperativeLevel(cCore::GetWindow(), flags);
    s_pDevice->Acquire();
    s_bExclusive = exclusive;
    return SUCCEEDED(hr);
}

bool eInputMousePlatform::IsCursorInWindow() {
    HWND window = cCore::GetWindow();
    POINT point;
    RECT client;
    if (!window || !GetCursorPos(&point) || !ScreenToClient(window, &point) ||
        !GetClientRect(window, &client))
        return false;
    return point.x >= client.left && point.x < client.right && point.y >= client.top &&
           point.y < client.bottom;
}

void eInputMousePlatform::Poll() {
    if (!s_pDevice) return;
    DIMOUSESTATE2 state;
    if (FAILED(s_pDevice->GetDeviceState(sizeof(state), &state))) {
        // One attempt a frame: a device that stays lost must not hold the frame.
        s_pDevice->Acquire();
        s_bReposition = true;
        return;
    }
    eInputMouseState& mouse = eInputMouse::GetState();
    const bool inWindow = IsCursorInWindow();
    mouse.m_bInWindowChanged = inWindow != mouse.m_bInWindow;
    mouse.m_bInWindow = inWindow;
    eInputButton* b = mouse.m_buttons;
    for (int i = 0; i < 3; ++i) b[MOUSE_LEFT + i].m_nRaw = (state.rgbButtons[i] & 0x80) ? 255 : 0;
    b[MOUSE_ANY].m_nRaw = (b[MOUSE_LEFT].m_nRaw || b[MOUSE_RIGHT].m_nRaw || b[MOUSE_MIDDLE].m_nRaw) ? 255 : 0;
    // The wheel is an axis squeezed into a button: no turn gives the centre, a positive lZ 255 and
    // a negative one 0.
    b[MOUSE_WHEEL].m_nRaw = state.lZ == 0 ? eInputButton::RAW_CENTRE : (state.lZ > 0 ? 255 : 0);
    const bool exclusive = eInput::IsFullScreen() || eInputMouse::IsCursorHidden();
    SetExclusive(exclusive, false);
    if (exclusive) {
        mouse.m_nMoveX = state.lX;
        // Device counts grow downwards; the sign is turned so that up is positive, as in
        // ReadWindowCursor.
        mouse.m_nMoveY = -state.lY;
    } else if (GetForegroundWindow() == cCore::GetWindow() && IsCursorInWindow()) {
        ReadWindowCursor();
    }
    UpdateCursorShape();
}

void eInputMousePlatform::ReadWindowCursor() {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(cCore::GetWindow(), &point);
    int width, height, backWidth, backHeight;
    eInput::GetVirtualScreenSize(&width, &height);
    eInput::GetBackBufferSize(&backWidth, &backHeight);
    // Maps client pixels to virtual units with the origin in the middle and y up. With a 640x480
    // virtual screen and a 1280x960 back buffer, point (960, 240) gives x = 480 - 320 = 160 and y
    // = 240 - 120 = 120.
    const float sx = backWidth > 0 ? static_cast<float>(width) / backWidth : 1.0f;
    const float sy = backHeight > 0 ? static_cast<float>(height) / backHeight : 1.0f;
    const int x = static_cast<int>(point.x * sx - width / 2.0f);
    const int y = static_cast<int>(height / 2.0f - point.y * sy);
    eInputMouseState& mouse = eInputMouse::GetState();
    // After a failed device read the position is taken over directly, without reporting the
    // distance as movement.
    if (s_bReposition) {
        mouse.m_nX = x;
        mouse.m_nY = y;
        s_bReposition = false;
    } else {
        mouse.m_nMoveX = x - mouse.m_nX;
        mouse.m_nMoveY = y - mouse.m_nY;
    }
}

void eInputMousePlatform::UpdateCursorShape() {
    bool none = eInputMouse::IsCursorHidden() ||
                (SpriteResolves(eInputMouse::GetCursorSprite()) && IsCursorInWindow());
    SetCursor(none ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
}
