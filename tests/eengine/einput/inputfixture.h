#pragma once
// Test fixture of the input system: a registry file of its own, a main window in the foreground,
// the injected devices cleared, and the input system started over the DirectInput stand-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "common/scratchdir.h"
#include "dinput/dinput.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "win32/windows.h"

class InputTest : public ::testing::Test {
protected:
    static constexpr int FRAME = 20;  // ticks of one 30 Hz frame
    static constexpr LONG CENTRE = 32768;

    void SetUp() override {
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        PlatResetInput();
        static const bool s_bRegistered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = cCore::WndProc;
            wc.lpszClassName = "KelgrinInputTest";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(s_bRegistered);
        m_window = CreateWindowExA(0, "KelgrinInputTest", "Kelgrin", 0, 100, 50, 640, 480, nullptr, nullptr,
                                   nullptr, nullptr);
        cCore::SetWindow(m_window);
        PlatSetForegroundWindow(m_window);
        if (StartsInput()) {
            ASSERT_TRUE(eInput::Init());
        }
    }
    void TearDown() override {
        eInput::Shutdown();
        eInputJoystick::SetCursorFeature(false);
        eInputJoystick::SetRumbleOn(true);
        while (eInputMouse::IsCursorHidden()) eInputMouse::HideCursor(false);
        for (int vk : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) PlatSetKeyToggle(vk, false);
        PlatResetInput();
        cCore::SetWindow(nullptr);
        DestroyWindow(m_window);
        unsetenv("KG_REGISTRY_FILE");
    }
    // Tests that start the input themselves (or fail to) answer false.
    virtual bool StartsInput() const { return true; }

    static void Frame(int dt = FRAME) { eInput::Update(cTime(dt), true, true); }
    // A pad state at rest: axes centred, hat centred, no button.
    static DIJOYSTATE2 Rest() {
        DIJOYSTATE2 s = {};
        s.lX = s.lY = s.lZ = s.lRx = s.lRy = s.lRz = CENTRE;
        s.rglSlider[0] = s.rglSlider[1] = CENTRE;
        s.rgdwPOV[0] = 0xFFFFFFFFu;
        return s;
    }
    // Attaches a pad and re-enumerates, as a device change does.
    int Attach(WORD vendor = 0x1234, WORD product = 0x5678, const char* name = "Test Pad",
               bool rumble = false) {
        int id = PlatAttachJoystick(vendor, product, name, rumble);
        cCore::PumpMessages();
        return id;
    }

    cScratchDir m_dir;
    HWND m_window = nullptr;
};
