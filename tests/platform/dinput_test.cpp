// The DirectInput stand-in: controllers from SDL's virtual joysticks in the raw DirectInput layout,
// their product GUIDs, rumble, lost devices and the predefined formats.

#include <gtest/gtest.h>

#include <cstdint>

#include <string>

#include "dinput/dinput.h"
#include "win32/windows.h"

namespace {

struct Found {
    std::vector<DIDEVICEINSTANCE> devices;
};

// Copies the instance out of the callback and goes on to the next, so that Open can tell one
// controller from several.
BOOL Collect(LPCDIDEVICEINSTANCE instance, LPVOID ref) {
    static_cast<Found*>(ref)->devices.push_back(*instance);
    return DIENUM_CONTINUE;
}

class DirectInputTest : public ::testing::Test {
protected:
    // Open expects exactly one controller, so one left by an earlier test has to be gone; hence
    // the reset here and in TearDown.
    void SetUp() override {
        PlatResetInput();
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DI_OK);
        m_pInput = static_cast<IDirectInput8*>(out);
    }
    void TearDown() override {
        // Null in the tests that open their own keyboard or mouse and never call Open.
        if (m_pDevice) m_pDevice->Release();
        m_pInput->Release();
        PlatResetInput();
    }
    // Opens the only attached controller.
    void Open() {
        Found found;
        ASSERT_EQ(m_pInput->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
        ASSERT_EQ(found.devices.size(), 1u);
        m_instance = found.devices[0];
        ASSERT_EQ(m_pInput->CreateDevice(m_instance.guidInstance, &m_pDevice, nullptr), DI_OK);
        ASSERT_EQ(m_pDevice->SetDataFormat(&c_dfDIJoystick2), DI_OK);
        // DirectInput gives force feedback to exclusive access only, which the rumble test needs.
        // Background access does not depend on a foreground window, and there is no window here.
        ASSERT_EQ(m_pDevice->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        ASSERT_EQ(m_pDevice->Acquire(), DI_OK);
    }
    // Polls before it reads, as a controller's reader does. The checks are EXPECT because the
    // function returns a value.
    DIJOYSTATE2 Read() {
        DIJOYSTATE2 s;
        EXPECT_EQ(m_pDevice->Poll(), DI_OK);
        EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(s), &s), DI_OK);
        return s;
    }

    IDirectInput8* m_pInput = nullptr;
    IDirectInputDevice8* m_pDevice = nullptr;
    DIDEVICEINSTANCE m_instance = {};
};

TEST_F(DirectInputTest, ControllerCarriesItsProductGuidAndName) {
    PlatAttachJoystick(0x045E, 0x028E, "Virtual Pad", false);
    Open();
    // Data1 holds the product id in its high half and the vendor id in its low half, so vendor
    // 0x045E and product 0x028E give 0x028E045E.
    EXPECT_EQ(m_instance.guidProduct.Data1, 0x028E045Eu);
    // The last six of the eight Data4 bytes spell PIDVID, which is the 504944564944 in the text
    // form below.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_instance.guidProduct.Data4 + 2), 6), "PIDVID");
    EXPECT_STREQ(m_instance.tszProductName, "Virtual Pad");
    // Room for 38 characters from brace to brace and the terminator, which narrow leaves out. A
    // buffer of 38 is one too small, and the call then returns 0.
    WCHAR text[39];
    ASSERT_EQ(StringFromGUID2(m_instance.guidProduct, text, 39), 39);
    std::string narrow(text, text + 38);
    EXPECT_EQ(narrow, "{028E045E-0000-0000-0000-504944564944}");
    EXPECT_EQ(StringFromGUID2(m_instance.guidProduct, text, 38), 0);
}

TEST_F(DirectInputTest, AxesButtonsAndHatReadInTheRawLayout) {
    int id = PlatAttachJoystick(1, 2, "Pad", false);
    Open();
    // The values cover both ends of the range and points between, and the first and last of the
    // 128 buttons, so a swapped or shifted field shows up.
    DIJOYSTATE2 s = {};
    s.lX = 0;
    s.lY = 65535;
    s.lZ = 32768;
    s.lRx = 1000;
    s.rglSlider[1] = 40000;
    s.rgbButtons[0] = 0x80;
    s.rgbButtons[127] = 0x80;
    s.rgdwPOV[0] = 13500;
    PlatSetJoystickState(id, s);
    DIJOYSTATE2 r = Read();
    EXPECT_EQ(r.lX, 0);
    EXPECT_EQ(r.lY, 65535);
    EXPECT_EQ(r.lZ, 32768);
    EXPECT_EQ(r.lRx, 1000);
    EXPECT_EQ(r.rglSlider[1], 40000);
    EXPECT_EQ(r.rgbButtons[0], 0x80);
    EXPECT_EQ(r.rgbButtons[1], 0);
    EXPECT_EQ(r.rgbButtons[127], 0x80);
    EXPECT_EQ(r.rgdwPOV[0], 13500u);
    // The second hat was left at 0 in the state, which would mean up, yet it must read as centred.
    EXPECT_EQ(r.rgdwPOV[1], 0xFFFFFFFFu);
    s.rgdwPOV[0] = 0xFFFFFFFFu;
    PlatSetJoystickState(id, s);
    EXPECT_EQ(Read().rgdwPOV[0], 0xFFFFFFFFu);
    // Values outside the raw range are clamped to its ends, never overflowed.
    s.lX = INT32_MIN + 35;
    s.lY = INT32_MAX;
    PlatSetJoystickState(id, s);
    r = Read();
    // Both ends are tried: INT32_MIN + 35 must come back as 0 and INT32_MAX as 65535.
    EXPECT_EQ(r.lX, 0);
    EXPECT_EQ(r.lY, 65535);
}

TEST_F(DirectInputTest, ConstantForceRumblesAtItsShareOfFullStrength) {
    int id = PlatAttachJoystick(1, 2, "Rumble", true);
    Open();
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(m_pDevice->GetCapabilities(&caps), DI_OK);
    EXPECT_TRUE(caps.dwFlags & DIDC_FORCEFEEDBACK);
    // The magnitude runs to 10000, so 2500 asks for a quarter of full strength. The effect holds a
    // pointer to this struct, so changing lMagnitude further down is enough to give SetParameters
    // the new value.
    DICONSTANTFORCE force = {2500};
    DIEFFECT effect = {};
    effect.dwSize = sizeof(effect);
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    effect.cbTypeSpecificParams = sizeof(force);
    effect.lpvTypeSpecificParams = &force;
    IDirectInputEffect* rumble = nullptr;
    ASSERT_EQ(m_pDevice->CreateEffect(GUID_ConstantForce, &effect, &rumble, nullptr), DI_OK);
    EXPECT_EQ(rumble->Start(DI_INFINITE, DIES_SOLO), DI_OK);
    EXPECT_EQ(PlatGetRumble(id), 2500);
    force.lMagnitude = 10000;
    // The flag limits the update to the type-specific part, here the magnitude.
    EXPECT_EQ(rumble->SetParameters(&effect, DIEP_TYPESPECIFICPARAMS), DI_OK);
    EXPECT_EQ(rumble->Start(DI_INFINITE, DIES_SOLO), DI_OK);
    EXPECT_EQ(PlatGetRumble(id), 10000);
    EXPECT_EQ(rumble->Stop(), DI_OK);
    EXPECT_EQ(PlatGetRumble(id), 0);
    // The effect goes before its device, which TearDown releases.
    rumble->Release();
}

TEST_F(DirectInputTest, UnpluggedControllerIsLost) {
    int id = PlatAttachJoystick(1, 2, "Going", false);
    Open();
    PlatDetachJoystick(id);
    DIJOYSTATE2 s;
    // All three calls report the loss. Acquire fails as well, so a caller cannot get the
    // controller back by acquiring it while it is unplugged.
    EXPECT_EQ(m_pDevice->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(m_pDevice->GetDeviceState(sizeof(s), &s), DIERR_INPUTLOST);
    EXPECT_EQ(m_pDevice->Acquire(), DIERR_INPUTLOST);
}

TEST_F(DirectInputTest, KeyboardAndMouseReadInjectedStateAndInjectedFailures) {
    IDirectInputDevice8* keyboard = nullptr;
    ASSERT_EQ(m_pInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    BYTE keys[256];
    // A keyboard must refuse the mouse's format; the right one is accepted after that.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // The two flags contradict each other, so the pair is refused.
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE),
              DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // The format and level are set but the device is not acquired yet, so there is nothing to
    // read.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    PlatSetKeyState(DIK_Q, true);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_Q], 0x80);
    EXPECT_EQ(keys[DIK_W], 0);
    // One byte short of the 256 that the keyboard format fills.
    EXPECT_EQ(keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
    PlatFailNextInputCall("GetDeviceState");
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    // Refused reads count too: the one before Acquire, the good one, the short buffer and the
    // injected failure make 4.
    EXPECT_EQ(PlatInputCallCount("GetDeviceState"), 4);
    keyboard->Release();

    IDirectInputDevice8* mouse = nullptr;
    ASSERT_EQ(m_pInput->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIMOUSESTATE2 in = {5, -3, 120, {0x80, 0, 0x80}};
    PlatSetMouseState(in);
    DIMOUSESTATE2 out;
    ASSERT_EQ(mouse->GetDeviceState(sizeof(out), &out), DI_OK);
    EXPECT_EQ(out.lX, 5);
    EXPECT_EQ(out.lY, -3);
    EXPECT_EQ(out.lZ, 120);
    EXPECT_EQ(out.rgbButtons[2], 0x80);
    // A second read with no new state set in between.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(out), &out), DI_OK);
    EXPECT_EQ(out.lX, 0);  // motion is consumed, buttons stay
    EXPECT_EQ(out.rgbButtons[0], 0x80);
    mouse->Release();
}

// A hook that taps DIK_Q: down at one keyboard read, up at the next.
void TapQ(void* user) {
    int& reads = *static_cast<int*>(user);
    // The count before the increment decides: 0 presses, 1 releases, 2 presses again, which is the
    // 0x80, 0, 0x80 the test expects. The counter also tells the test how often the hook ran.
    PlatSetKeyState(DIK_Q, reads++ % 2 == 0);
}

// The hook runs at each keyboard read before the copy, so each read sees its change; the mouse's
// reads do not call it, and a null hook or a reset removes it.
TEST_F(DirectInputTest, KeyboardReadHookChangesKeysBeforeEachRead) {
    IDirectInputDevice8* keyboard = nullptr;
    ASSERT_EQ(m_pInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    IDirectInputDevice8* mouse = nullptr;
    ASSERT_EQ(m_pInput->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    int reads = 0;
    PlatSetKeyboardReadHook(&TapQ, &reads);
    BYTE keys[256];
    DIMOUSESTATE2 state;
    for (BYTE expected : {0x80, 0, 0x80}) {
        ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
        EXPECT_EQ(keys[DIK_Q], expected);
        // If mouse reads ran the hook too, it would run twice a round: the keyboard would find Q
        // down in all three rounds, and reads would end at 6.
        ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    }
    EXPECT_EQ(reads, 3);
    // The counter is still passed along with the null hook; that it stays at 3 shows that nothing
    // is called.
    PlatSetKeyboardReadHook(nullptr, &reads);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(keys[DIK_Q], 0x80);  // the last change stays
    PlatSetKeyboardReadHook(&TapQ, &reads);
    // The reset drops both the hook and the held key, but the keyboard stays acquired, so the read
    // below still succeeds.
    PlatResetInput();
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(keys[DIK_Q], 0);
    mouse->Release();
    keyboard->Release();
}

TEST(DirectInputCreate, RefusesOtherVersionsAndInjectedFailures) {
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8, &out, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(out, nullptr);
    // The failure is injected by the call's name. Here it gives DIERR_GENERIC, where
    // GetDeviceState gave DIERR_INPUTLOST.
    PlatFailNextInputCall("DirectInput8Create");
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr),
              DIERR_GENERIC);
    EXPECT_EQ(out, nullptr);
    // There is no fixture here, so the test itself resets the input state.
    PlatResetInput();
}

}  // namespace
