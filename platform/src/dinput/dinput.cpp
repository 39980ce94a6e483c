/*
 * Puts the DirectInput 8 interfaces for a keyboard, a mouse, game controllers and a constant force
 * effect on top of SDL. A caller goes from DirectInput8Create to EnumDevices or CreateDevice, then
 * sets the data format, acquires the device, polls it and reads its state. Acquire fails until a
 * format is set, and state reads fail until Acquire has succeeded. Methods that begin with
 * PlatInputCall are counted there and can be told to fail. Injected input, the window and SDL's
 * start are shared behind the PlatInput functions, while a Device keeps its own format flag,
 * acquisition and joystick handle.
 */
#include <cstdio>
#include <cstring>

#include "dinputstate.h"
#include "win32/winerror.h"

// SetDataFormat compares these three by address, so a caller's copy with equal contents is
// refused. The second field is the exact buffer size GetDeviceState demands: 256 for the keyboard,
// one byte a key.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE2)};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE2)};

const GUID IID_IDirectInput8 = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ConstantForce = {
    0x13541C20, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};

namespace {

constexpr Uint32 RUMBLE_MS = 0xFFFF;  // SDL's longest; an infinite effect is started again each frame

// Carries SDL's instance id in Data1, so that id 3 gives a GUID starting with 3. PlatOpenJoystick
// checks the letters S, D, L in Data4 before it trusts Data1, so both ends must keep the same
// layout.
GUID InstanceGuid(SDL_JoystickID instance) {
    return GUID{static_cast<DWORD>(instance), 0, 0, {'S', 'D', 'L', 'J', 'O', 'Y', 0, 0}};
}

// Gives the hat's direction in hundredths of a degree clockwise from up: right and down together
// are 135 degrees, hence 13500. Up is 0, so centred needs a value of its own, and a hat value
// outside the eight directions reads as centred too.
DWORD PovOf(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return 0xFFFFFFFFu;
    }
}

enum class Kind { Keyboard, Mouse, Joystick };

class Device;

// Plays one constant force as rumble on its device's joystick. It holds a reference to the Device,
// so the joystick stays open for Start and Stop even after the caller has released the device.
class Effect final : public IDirectInputEffect {
public:
    Effect(Device* device, LONG magnitude);
    ULONG Release() override;
    HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override;
    HRESULT Start(DWORD iterations, DWORD flags) override;
    HRESULT Stop() override;

private:
    ~Effect() = default;
    Device* m_pDevice;
    LONG m_nMagnitude;
};

class Device final : public IDirectInputDevice8 {
public:
    Device(Kind kind, SDL_Joystick* joystick) : m_kind(kind), m_pJoystick(joystick) {}
    // The count starts at 1 for the creator and each Effect adds one. With one effect alive, the
    // caller's Release takes 2 to 1 and the joystick stays open; the effect's own Release then
    // reaches 0, closes it and deletes the device.
    ULONG Release() override {
        if (--m_nRefs) return m_nRefs;
        if (m_pJoystick) SDL_JoystickClose(m_pJoystick);
        delete this;
        return 0;
    }
    void AddRef() { ++m_nRefs; }
    SDL_Joystick* Joystick() const { return m_pJoystick; }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        HRESULT hr = PlatInputCall("SetDataFormat");
        if (hr != DI_OK) return hr;
        // Pointer comparison: only the address of the predefined format for this kind of device
        // passes.
        if (format != ExpectedFormat()) {
            PlatUnsupported("SetDataFormat", "a format other than the device's predefined one");
            return DIERR_INVALIDPARAM;
        }
        m_bFormat = true;
        return DI_OK;
    }
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        HRESULT hr = PlatInputCall("SetCooperativeLevel");
        if (hr != DI_OK) return hr;
        // Each masked pair must equal exactly one of its two flags. DISCL_FOREGROUND alone fails
        // because the exclusivity part is 0, and both flags of a pair together fail because the
        // result matches neither.
        DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        bool oneEach = (exclusive == DISCL_EXCLUSIVE || exclusive == DISCL_NONEXCLUSIVE) &&
                       (ground == DISCL_FOREGROUND || ground == DISCL_BACKGROUND);
        // The second test refuses flag bits outside the two pairs.
        if (!oneEach || (flags & ~(exclusive | ground))) {
            PlatUnsupported("SetCooperativeLevel", "flags other than one exclusivity and one ground");
            return DIERR_INVALIDPARAM;
        }
        if (m_bAcquired) return DIERR_GENERIC;  // changed only while unacquired
        // The window is shared by the devices, not kept per device: the last call decides where
        // PlatInputPumpDevices posts its device change message.
        PlatInputSetWindow(window);
        m_nCooperation = flags;
        return DI_OK;
    }
    HRESULT Acquire() override {
        HRESULT hr = PlatInputCall("Acquire");
        if (hr != DI_OK) return hr;
        // Without a format the layout of the caller's buffer has not been agreed, so acquisition
        // is refused.
        if (!m_bFormat) return DIERR_INVALIDPARAM;
        if (Gone()) return DIERR_INPUTLOST;
        bool already = m_bAcquired;
        m_bAcquired = true;
        // DI_NOEFFECT tells the caller that the device was already acquired; acquisitions are a
        // flag, not a count, so one Unacquire undoes several Acquires.
        return already ? DI_NOEFFECT : DI_OK;
    }
    HRESULT Unacquire() override {
        bool was = m_bAcquired;
        m_bAcquired = false;
        return was ? DI_OK : DI_NOEFFECT;
    }
    HRESULT Poll() override {
        HRESULT hr = PlatInputCall("Poll");
        if (hr != DI_OK) return hr;
        // Due script steps go in first, so that the state read after this poll includes them.
        PlatInputPlayScript();
        // Checked before m_bAcquired, so an unplugged controller keeps answering DIERR_INPUTLOST
        // rather than turning into DIERR_NOTACQUIRED after the first loss.
        if (Gone()) return Lost();
        if (!m_bAcquired) return DIERR_NOTACQUIRED;
        PlatInputPumpDevices();
        // Only a joystick needs polling; the other kinds still pump, which lets a controller's
        // arrival be noticed through them.
        return m_kind == Kind::Joystick ? DI_OK : DI_NOEFFECT;
    }
    // Fills the caller's buffer in the layout of the device's format. Unlike Poll it does not pump
    // the devices itself, so a controller's values are as fresh as SDL's last update, or as a
    // script step that has just moved the pad.
    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        HRESULT hr = PlatInputCall("GetDeviceState");
        if (hr != DI_OK) return hr;
        PlatInputPlayScript();
        // The size is checked before the casts below, which write a whole structure of that size.
        if (!data || size != ExpectedFormat()->dwDataSize) return DIERR_INVALIDPARAM;
        if (Gone()) return Lost();
        if (!m_bAcquired) return DIERR_NOTACQUIRED;
        if (m_kind == Kind::Keyboard) PlatInputReadKeyboard(static_cast<BYTE*>(data));
        if (m_kind == Kind::Mouse) PlatInputReadMouse(static_cast<DIMOUSESTATE2*>(data));
        if (m_kind == Kind::Joystick) ReadJoystick(static_cast<DIJOYSTATE2*>(data));
        return DI_OK;
    }
    HRESULT GetCapabilities(DIDEVCAPS* caps) override {
        // The caller must set dwSize beforehand; it is the check that both sides mean the same
        // structure.
        if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
        if (m_kind != Kind::Joystick) {
            PlatUnsupported("GetCapabilities", "the keyboard and the mouse");
            return DIERR_UNSUPPORTED;
        }
        std::memset(caps, 0, sizeof(*caps));
        caps->dwSize = sizeof(DIDEVCAPS);
        // An unplugged controller still succeeds here, only without the attached flag, since its
        // SDL handle stays open until Release.
        caps->dwFlags = Gone() ? 0 : DIDC_ATTACHED;
        if (SDL_JoystickHasRumble(m_pJoystick)) caps->dwFlags |= DIDC_FORCEFEEDBACK;
        caps->dwAxes = static_cast<DWORD>(SDL_JoystickNumAxes(m_pJoystick));
        caps->dwButtons = static_cast<DWORD>(SDL_JoystickNumButtons(m_pJoystick));
        caps->dwPOVs = static_cast<DWORD>(SDL_JoystickNumHats(m_pJoystick));
        return DI_OK;
    }
    HRESULT GetDeviceInfo(DIDEVICEINSTANCE* instance) override {
        if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCE)) return DIERR_INVALIDPARAM;
        if (m_kind != Kind::Joystick) {
            PlatUnsupported("GetDeviceInfo", "the keyboard and the mouse");
            return DIERR_UNSUPPORTED;
        }
        FillInstance(instance, SDL_JoystickInstanceID(m_pJoystick), SDL_JoystickGetVendor(m_pJoystick),
                     SDL_JoystickGetProduct(m_pJoystick), SDL_JoystickName(m_pJoystick));
        return DI_OK;
    }
    HRESULT CreateEffect(REFGUID effect, const DIEFFECT* params, IDirectInputEffect** out,
                         LPVOID outer) override {
        HRESULT hr = PlatInputCall("CreateEffect");
        if (hr != DI_OK) return hr;
        // Aggregation through outer is refused, and the size check must pass before the
        // type-specific pointer is read as a DICONSTANTFORCE. Of the parameters only the magnitude
        // is used.
        if (!out || outer || !(effect == GUID_ConstantForce) || !params ||
            params->cbTypeSpecificParams != sizeof(DICONSTANTFORCE) || !params->lpvTypeSpecificParams) {
            PlatUnsupported("CreateEffect", "effects other than a constant force with its parameters");
            return DIERR_INVALIDPARAM;
        }
        // A well-formed request on a device that cannot rumble gets a different error from a
        // malformed one.
        if (m_kind != Kind::Joystick || !SDL_JoystickHasRumble(m_pJoystick)) return DIERR_UNSUPPORTED;
        *out =
            new Effect(this, static_cast<const DICONSTANTFORCE*>(params->lpvTypeSpecificParams)->lMagnitude);
        return DI_OK;
    }

    // Static because EnumDevices describes controllers that have not been opened, while
    // GetDeviceInfo describes an open one. Both pass the same instance id, so the GUID from an
    // enumeration is the one CreateDevice accepts.
    static void FillInstance(DIDEVICEINSTANCE* instance, SDL_JoystickID id, WORD vendor, WORD product,
                             const char* name) {
        std::memset(instance, 0, sizeof(*instance));
        instance->dwSize = sizeof(DIDEVICEINSTANCE);
        instance->guidInstance = InstanceGuid(id);
        instance->guidProduct = PlatProductGuid(vendor, product);
        instance->dwDevType = DI8DEVCLASS_GAMECTRL;
        // SDL may have no name for a device, which becomes an empty string; a long name is cut to
        // the field's size.
        std::snprintf(instance->tszInstanceName, MAX_PATH_DI, "%s", name ? name : "");
        std::snprintf(instance->tszProductName, MAX_PATH_DI, "%s", name ? name : "");
    }

private:
    ~Device() = default;

    const DIDATAFORMAT* ExpectedFormat() const {
        if (m_kind == Kind::Keyboard) return &c_dfDIKeyboard;
        return m_kind == Kind::Mouse ? &c_dfDIMouse2 : &c_dfDIJoystick2;
    }
    // The keyboard and the mouse have no joystick handle and so are never gone.
    bool Gone() const { return m_pJoystick && !SDL_JoystickGetAttached(m_pJoystick); }
    // Drops the acquisition, so the caller must Acquire again, which in turn fails while the
    // device stays unplugged.
    HRESULT Lost() {
        m_bAcquired = false;
        return DIERR_INPUTLOST;
    }
    void ReadJoystick(DIJOYSTATE2* state) const {
        std::memset(state, 0, sizeof(*state));
        // Axis numbers follow this order, and PlatSetJoystickState writes a virtual pad's axes in
        // the same one; change both together.
        LONG* axes[8] = {&state->lX,  &state->lY,  &state->lZ,           &state->lRx,
                         &state->lRy, &state->lRz, &state->rglSlider[0], &state->rglSlider[1]};
        int axisCount = SDL_JoystickNumAxes(m_pJoystick);
        // Shifts SDL's signed range to an unsigned one: -32768 becomes 0, 0 becomes 32768 and
        // 32767 becomes 65535.
        for (int i = 0; i < 8 && i < axisCount; ++i) *axes[i] = SDL_JoystickGetAxis(m_pJoystick, i) + 32768;
        // The zeroed structure would read as four hats held up, so all are centred before the
        // first is filled.
        for (DWORD& pov : state->rgdwPOV) pov = 0xFFFFFFFFu;
        if (SDL_JoystickNumHats(m_pJoystick) > 0)
            state->rgdwPOV[0] = PovOf(SDL_JoystickGetHat(m_pJoystick, 0));
        int buttons = SDL_JoystickNumButtons(m_pJoystick);
        for (int i = 0; i < 128 && i < buttons; ++i)
            state->rgbButtons[i] = SDL_JoystickGetButton(m_pJoystick, i) ? 0x80 : 0;
    }

    Kind m_kind;
    SDL_Joystick* m_pJoystick;
    // Starts at 1, the reference CreateDevice hands to its caller.
    ULONG m_nRefs = 1;
    bool m_bFormat = false;
    bool m_bAcquired = false;
    DWORD m_nCooperation = 0;
};

// Defined after Device because the body needs the complete class.
Effect::Effect(Device* device, LONG magnitude) : m_pDevice(device), m_nMagnitude(magnitude) {
    device->AddRef();
}

ULONG Effect::Release() {
    // The device goes first, while the member can still be read; this may be the release that
    // closes the joystick.
    m_pDevice->Release();
    delete this;
    return 0;
}

HRESULT Effect::SetParameters(const DIEFFECT* effect, DWORD flags) {
    if (flags != DIEP_TYPESPECIFICPARAMS || !effect ||
        effect->cbTypeSpecificParams != sizeof(DICONSTANTFORCE) || !effect->lpvTypeSpecificParams) {
        PlatUnsupported("IDirectInputEffect::SetParameters", "parameters other than a constant force");
        return DIERR_INVALIDPARAM;
    }
    // Only stored: a force already playing changes at the next Start.
    m_nMagnitude = static_cast<const DICONSTANTFORCE*>(effect->lpvTypeSpecificParams)->lMagnitude;
    return DI_OK;
}

HRESULT Effect::Start(DWORD iterations, DWORD) {
    if (iterations != DI_INFINITE && iterations != 1) {
        PlatUnsupported("IDirectInputEffect::Start", "a count of iterations");
        return DIERR_INVALIDPARAM;
    }
    // Rumble has no direction, so -5000 and 5000 feel the same.
    LONG m = m_nMagnitude < 0 ? -m_nMagnitude : m_nMagnitude;
    // The clamp also keeps the product below within 32 bits: 10000 * 65535 is 655350000. Half
    // force, 5000, gives 32767, and both motors get the same strength.
    if (m > DI_FFNOMINALMAX) m = DI_FFNOMINALMAX;
    Uint16 strength = static_cast<Uint16>(static_cast<uint32_t>(m) * 65535u / DI_FFNOMINALMAX);
    return SDL_JoystickRumble(m_pDevice->Joystick(), strength, strength, RUMBLE_MS) == 0 ? DI_OK
                                                                                         : DIERR_GENERIC;
}

HRESULT Effect::Stop() {
    return SDL_JoystickRumble(m_pDevice->Joystick(), 0, 0, 0) == 0 ? DI_OK : DIERR_GENERIC;
}

class DirectInput final : public IDirectInput8 {
public:
    ULONG Release() override {
        delete this;
        return 0;
    }
    HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8** out, LPVOID outer) override {
        HRESULT hr = PlatInputCall("CreateDevice");
        if (hr != DI_OK) return hr;
        if (!out || outer) return DIERR_INVALIDPARAM;
        *out = nullptr;
        // The fixed system GUIDs are tried first; what matches neither is taken for a controller's
        // instance GUID. A failure leaves *out null.
        if (instance == GUID_SysKeyboard) *out = new Device(Kind::Keyboard, nullptr);
        if (instance == GUID_SysMouse) *out = new Device(Kind::Mouse, nullptr);
        if (*out) return DI_OK;
        SDL_Joystick* joystick = PlatOpenJoystick(instance);
        if (!joystick) return DIERR_DEVICENOTREG;
        *out = new Device(Kind::Joystick, joystick);
        return DI_OK;
    }
    HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACK callback, LPVOID ref, DWORD flags) override {
        HRESULT hr = PlatInputCall("EnumDevices");
        if (hr != DI_OK) return hr;
        if (devType != DI8DEVCLASS_GAMECTRL || flags != DIEDFL_ATTACHEDONLY || !callback) {
            PlatUnsupported("EnumDevices", "classes other than attached game controllers");
            return DIERR_INVALIDPARAM;
        }
        // No joystick support counts as no controllers: the call succeeds without calling back.
        if (!PlatInputStartSdl()) return DI_OK;
        // Takes in recent arrivals and removals before the list is walked.
        PlatInputPumpDevices();
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            DIDEVICEINSTANCE instance;
            Device::FillInstance(&instance, SDL_JoystickGetDeviceInstanceID(i),
                                 SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i),
                                 SDL_JoystickNameForIndex(i));
            if (callback(&instance, ref) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

private:
    ~DirectInput() = default;
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFGUID iid, LPVOID* out, LPVOID outer) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    HRESULT hr = PlatInputCall("DirectInput8Create");
    if (hr != DI_OK) return hr;
    if (version != DIRECTINPUT_VERSION || !(iid == IID_IDirectInput8) || outer) {
        PlatUnsupported("DirectInput8Create", "a version other than 0x0800 or another interface");
        return DIERR_INVALIDPARAM;
    }
    // Controllers are optional: without SDL's joysticks the keyboard and the mouse still work.
    PlatInputStartSdl();
    // The script's pad is attached after SDL's start and before the caller can enumerate, so
    // EnumDevices lists it like a real controller.
    PlatInputAttachScriptPad();
    PlatInputPumpDevices();
    *out = static_cast<IDirectInput8*>(new DirectInput);
    return DI_OK;
}
