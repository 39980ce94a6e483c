// Scripted input: what a script line means or why it is refused, and steps reaching the devices'
// reads at the frame their tick names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dinput/dinput.h"
#include "dinput/dinputscript.h"
#include "win32/windebug.h"
#include "win32/winframe.h"

namespace {

using Step = PlatInputStep;

// One script line and the step it must give. What index means depends on the target: a DIK code
// for a key, a button number for mouse and pad, 3 for the left of the dpad, 0 or 1 for the left or
// right stick. x and y are 0 for presses and releases.
struct ParseCase {
    const char* text;
    Step::Action action;
    Step::Target target;
    int index;
    double x, y;
};

// Every row uses tick 7, so the loop can check that number itself. The rows also pin down the
// loose parts of the syntax: blanks around the line, tabs and mixed case are accepted, and "press
// 1" means the key DIK_1.
TEST(InputScriptParse, LinesReadAsTheirSteps) {
    const ParseCase cases[] = {
        {"7 press W", Step::PRESS, Step::KEY, DIK_W, 0, 0},
        {"  7\tRelease   return ", Step::RELEASE, Step::KEY, DIK_RETURN, 0, 0},
        {"7 press escape", Step::PRESS, Step::KEY, DIK_ESCAPE, 0, 0},
        {"7 press 1", Step::PRESS, Step::KEY, DIK_1, 0, 0},
        {"7 press mouse.right", Step::PRESS, Step::MOUSE_BUTTON, 1, 0, 0},
        {"7 release pad.127", Step::RELEASE, Step::PAD_BUTTON, 127, 0, 0},
        {"7 press dpad.left", Step::PRESS, Step::DPAD, 3, 0, 0},
        {"7 move stick.right -1 0.25", Step::MOVE, Step::STICK, 1, -1.0, 0.25},
        {"7 move stick.left 0 1", Step::MOVE, Step::STICK, 0, 0.0, 1.0},
        {"7 move mouse -12 40", Step::MOVE, Step::MOUSE, 0, -12, 40},
        {"7 move wheel 120", Step::MOVE, Step::WHEEL, 0, 120, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(PlatParseInputScript(c.text, "t", &steps, &error)) << error;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].nTick, 7u);
        EXPECT_EQ(steps[0].action, c.action);
        EXPECT_EQ(steps[0].target, c.target);
        EXPECT_EQ(steps[0].nIndex, c.index);
        EXPECT_DOUBLE_EQ(steps[0].fX, c.x);
        EXPECT_DOUBLE_EQ(steps[0].fY, c.y);
    }
}

TEST(InputScriptParse, RefusalsNameTheLineAndWhatIsWrong) {
    // Three rows share this ending: too few words, an unknown verb and a word too many get the
    // same message, with the line quoted in front.
    const char* const usage =
        "is not \"<tick> press <key or button>\", \"<tick> release <key or button>\" or "
        "\"<tick> move <stick, mouse or wheel> <x> [<y>]\"";
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"1 press W\n\n# jump\n4 press JUMP", "line 4: unknown key or button \"JUMP\""},
        {"1 press pad.128", "line 1: unknown key or button \"pad.128\""},
        {"1 press pad.", "line 1: unknown key or button \"pad.\""},
        {"1 press DIK_W", "line 1: unknown key or button \"DIK_W\""},
        {"1 press", std::string("line 1: \"1 press\" ") + usage},
        {"1 hold W", std::string("line 1: \"1 hold W\" ") + usage},
        {"1 press W S", std::string("line 1: \"1 press W S\" ") + usage},
        {"0 press W", "line 1: tick \"0\" is not a whole number from 1 to 2147483647"},
        {"-3 press W", "line 1: tick \"-3\" is not a whole number from 1 to 2147483647"},
        {"2147483648 press W", "line 1: tick \"2147483648\" is not a whole number from 1 to 2147483647"},
        {"1x press W", "line 1: tick \"1x\" is not a whole number from 1 to 2147483647"},
        {"1 move stick.left 1.5 0", "line 1: \"1.5\" is not a stick position from -1 to 1"},
        {"1 move stick.left nan 0", "line 1: \"nan\" is not a stick position from -1 to 1"},
        {"1 move stick.left 0", "line 1: \"stick.left\" moves by two values, not 1"},
        {"1 move wheel 1 2", "line 1: \"wheel\" moves by one value, not 2"},
        {"1 move mouse 0.5 1", "line 1: \"0.5\" is not a whole number of mouse counts"},
        {"1 move mouse 99999999999999999999 1",
         "line 1: \"99999999999999999999\" is not a whole number of mouse counts"},
        {"1 move stick.middle 0 0", "line 1: unknown stick or mouse \"stick.middle\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Step> steps;
        std::string error;
        EXPECT_FALSE(PlatParseInputScript(c.text, "walk.txt", &steps, &error));
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(error, "Input script \"walk.txt\" " + c.error);
        // One bad line refuses the whole script: the first row starts with a valid "1 press W",
        // yet no step may be left.
        EXPECT_TRUE(steps.empty());
    }
}

TEST(InputScriptParse, StepsPlayInTickOrderKeepingTheOrderOfOneTick) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(
        PlatParseInputScript("9 press A\n3 press B\n9 release A\n\r\n3 release B\r\n", "t", &steps, &error));
    ASSERT_EQ(steps.size(), 4u);
    const int lines[] = {2, 5, 1, 3};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(steps[i].nLine, lines[i]);
    EXPECT_EQ(steps[1].text, "3 release B");
}

// Reads the devices once a tick, as a frame loop does, and presents the tick's frame after.
class InputScriptPlay : public ::testing::Test {
protected:
    // The script is set through a free function and is shared state, so a reset before and after
    // keeps one test's steps out of the next.
    void SetUp() override {
        PlatResetInput();
        m_previousSink = PlatSetDebugOutputSink(&Collect);
        s_log.clear();
    }
    void TearDown() override {
        // The pad is opened by one test alone, and a failed ASSERT in Start can leave the others
        // null too.
        for (IDirectInputDevice8* device : {m_pKeyboard, m_pMouse, m_pPad})
            if (device) device->Release();
        if (m_pInput) m_pInput->Release();
        PlatResetInput();
        PlatSetDebugOutputSink(m_previousSink);
    }
    // The script is set before DirectInput is created. A failed ASSERT in here or in Open leaves
    // just that helper, not the test that called it.
    void Start(const char* script) {
        std::string error;
        ASSERT_TRUE(PlatSetInputScript(script, "t", &error)) << error;
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DI_OK);
        m_pInput = static_cast<IDirectInput8*>(out);
        Open(GUID_SysKeyboard, &c_dfDIKeyboard, &m_pKeyboard);
        Open(GUID_SysMouse, &c_dfDIMouse2, &m_pMouse);
    }
    void Open(REFGUID guid, const DIDATAFORMAT* format, IDirectInputDevice8** device) {
        ASSERT_EQ(m_pInput->CreateDevice(guid, device, nullptr), DI_OK);
        ASSERT_EQ((*device)->SetDataFormat(format), DI_OK);
        ASSERT_EQ((*device)->Acquire(), DI_OK);
    }
    static BOOL First(LPCDIDEVICEINSTANCE instance, LPVOID ref) {
        *static_cast<GUID*>(ref) = instance->guidInstance;
        return DIENUM_STOP;
    }
    // Static, as the sink is a plain function pointer with no room for an object; the log is
    // static for the same reason.
    static void Collect(const char* text) { s_log += text; }

    IDirectInput8* m_pInput = nullptr;
    IDirectInputDevice8* m_pKeyboard = nullptr;
    IDirectInputDevice8* m_pMouse = nullptr;
    IDirectInputDevice8* m_pPad = nullptr;
    PlatDebugSink m_previousSink = nullptr;
    static std::string s_log;
};

std::string InputScriptPlay::s_log;

TEST_F(InputScriptPlay, KeyAndMouseStepsReachTheReadsOfTheirTick) {
    Start("3 press RETURN\n5 release RETURN\n4 move mouse 7 -2\n4 press mouse.left\n6 release mouse.left\n");
    std::string keys, motion, buttons;
    // Ticks count from 1. RETURN is pressed at 3 and released at 5, so it reads as down at 3 and
    // 4; the mouse button is down at 4 and 5. Motion is relative, so 7,-2 shows at tick 4 and is 0
    // again at the next read.
    for (int tick = 1; tick <= 7; ++tick) {
        BYTE state[256];
        ASSERT_EQ(m_pKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
        DIMOUSESTATE2 mouse;
        ASSERT_EQ(m_pMouse->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
        keys += state[DIK_RETURN] ? 'x' : '.';
        motion += std::to_string(mouse.lX) + "," + std::to_string(mouse.lY) + " ";
        buttons += mouse.rgbButtons[0] ? 'x' : '.';
        // Presenting ends the tick, so it comes after both reads; between them it would put the
        // mouse a tick ahead of the keyboard.
        PlatNotifyFramePresented();
    }
    EXPECT_EQ(keys, "..xx...");
    EXPECT_EQ(motion, "0,0 0,0 0,0 7,-2 0,0 0,0 0,0 ");
    EXPECT_EQ(buttons, "...xx..");
    EXPECT_EQ(PlatInputScriptStepsLeft(), 0);
    EXPECT_NE(s_log.find("Input script: line 1 \"3 press RETURN\" played at tick 3\n"), std::string::npos)
        << s_log;
}

// Frames drawn without a read (a loading screen): the steps wait for the next reads, one tick's
// steps a read, so the press is still read before its release.
TEST_F(InputScriptPlay, StepsDueWhileNothingReadPlayAtTheNextReadsOneTickEach) {
    Start("2 press SPACE\n3 release SPACE\n");
    // From tick 1, three presented frames lead to tick 4 with both steps overdue. The two reads
    // below present nothing in between, so both steps are logged at tick 4 although they were
    // written for 2 and 3.
    for (int i = 0; i < 3; ++i) PlatNotifyFramePresented();
    std::string seen;
    for (int read = 0; read < 2; ++read) {
        BYTE state[256];
        ASSERT_EQ(m_pKeyboard->GetDeviceState(sizeof(state), state), DI_OK);
        seen += state[DIK_SPACE] ? 'x' : '.';
    }
    EXPECT_EQ(seen, "x.");
    EXPECT_NE(s_log.find("\"2 press SPACE\" played at tick 4"), std::string::npos) << s_log;
    EXPECT_NE(s_log.find("\"3 release SPACE\" played at tick 4"), std::string::npos) << s_log;
}

TEST_F(InputScriptPlay, PadStepsDriveTheScriptsOwnPad) {
    Start(
        "2 press pad.3\n2 move stick.right 1 -1\n2 press dpad.up\n2 press dpad.right\n3 release dpad.up\n"
        "4 move stick.left -1 1\n");
    // The test attaches no joystick: the pad found here comes with the script.
    GUID pad = {};
    ASSERT_EQ(m_pInput->EnumDevices(DI8DEVCLASS_GAMECTRL, First, &pad, DIEDFL_ATTACHEDONLY), DI_OK);
    Open(pad, &c_dfDIJoystick2, &m_pPad);
    std::vector<DIJOYSTATE2> states;
    for (int tick = 1; tick <= 4; ++tick) {
        DIJOYSTATE2 s;
        ASSERT_EQ(m_pPad->Poll(), DI_OK);
        ASSERT_EQ(m_pPad->GetDeviceState(sizeof(s), &s), DI_OK);
        states.push_back(s);
        PlatNotifyFramePresented();
    }
    EXPECT_FALSE(states[0].rgbButtons[3]);
    EXPECT_EQ(states[0].rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(states[0].lZ, 32768);
    EXPECT_TRUE(states[1].rgbButtons[3]);
    // A stick position of -1 reads as 0, rest as 32768 and 1 as 65535; the right stick is on lZ
    // and lRz.
    EXPECT_EQ(states[1].lZ, 65535);
    EXPECT_EQ(states[1].lRz, 0);
    // The hat reads in hundredths of a degree clockwise from up: up and right together give 4500,
    // and right alone, once up is released at tick 3, gives 9000.
    EXPECT_EQ(states[1].rgdwPOV[0], 4500u);
    EXPECT_EQ(states[2].rgdwPOV[0], 9000u);
    EXPECT_EQ(states[3].lX, 0);
    EXPECT_EQ(states[3].lY, 65535);
    // The right stick was last moved at tick 2 and holds its position while the left one moves.
    EXPECT_EQ(states[3].lZ, 65535);
}

}  // namespace
