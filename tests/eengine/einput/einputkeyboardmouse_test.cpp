// Keyboard characters, combined keys and lock keys; mouse buttons, wheel, position, exclusivity
// and the drag box.

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "eengine/einput/einputmouseplatform.h"
#include "inputfixture.h"

namespace {

// Feeds key and lock states to the input system and reads back typed characters, combined keys and
// key numbers. Input becomes visible only when Frame runs eInput::Update, so a change needs a
// Frame before it is checked. The Mouse tests further down work the same way with device motion
// and the Windows cursor position.
class Keyboard : public InputTest {
protected:
    // The character typed by pressing the keys together in one frame after a frame of none.
    static uint8_t Type(std::initializer_list<BYTE> keys) {
        // A frame with the keys up comes first, so the next one sees a new press even if an
        // earlier step left a key down. The character is read before the release frame, because it
        // belongs to one update only.
        for (BYTE k : keys) PlatSetKeyState(k, false);
        Frame();
        for (BYTE k : keys) PlatSetKeyState(k, true);
        Frame();
        uint8_t c = eInputKeyboard::GetLastChar();
        for (BYTE k : keys) PlatSetKeyState(k, false);
        Frame();
        return c;
    }
};

TEST_F(Keyboard, ShiftAndCapsLockChooseTheCase) {
    struct Case {
        bool caps;
        std::initializer_list<BYTE> keys;
        char typed;
    };
    // Caps lock reverses shift for letters only: with both, A types 'a', while 1 stays '1' under
    // caps lock. A key without a character, such as F1, gives 0.
    const Case cases[] = {
        {true, {DIK_LSHIFT, DIK_A}, 'a'},
        {true, {DIK_A}, 'A'},
        {false, {DIK_A}, 'a'},
        {false, {DIK_RSHIFT, DIK_A}, 'A'},
        {false, {DIK_LSHIFT, DIK_1}, '!'},
        {true, {DIK_1}, '1'},
        {false, {DIK_LSHIFT, DIK_2}, '@'},
        {false, {DIK_APOSTROPHE}, '\''},
        {false, {DIK_LSHIFT, DIK_APOSTROPHE}, '"'},
        {false, {DIK_BACK}, 8},
        {false, {DIK_SPACE}, ' '},
        {false, {DIK_F1}, 0},
    };
    for (const Case& c : cases) {
        PlatSetKeyToggle(VK_CAPITAL, c.caps);
        EXPECT_EQ(Type(c.keys), c.typed) << c.typed;
    }
    PlatSetKeyToggle(VK_CAPITAL, true);
    Frame();
    // No key is held here: KEY_CAPSLOCK reports whether the lock is on.
    EXPECT_EQ(eInputKeyboard::GetKey(KEY_CAPSLOCK).GetRaw(), 255);
}

TEST_F(Keyboard, NumLockChoosesPadDigitsOrNavigation) {
    PlatSetKeyToggle(VK_NUMLOCK, false);
    EXPECT_EQ(Type({DIK_NUMPAD8}), 0);
    PlatSetKeyState(DIK_NUMPAD8, true);
    Frame();
    EXPECT_TRUE(eInputKeyboard::GetKey(KEY_UP).IsPressed());
    PlatSetKeyState(DIK_NUMPAD8, false);
    PlatSetKeyToggle(VK_NUMLOCK, true);
    Frame();
    EXPECT_EQ(Type({DIK_NUMPAD8}), '8');
    PlatSetKeyState(DIK_NUMPAD8, true);
    Frame();
    // With the lock on, the same key no longer counts as KEY_UP, so a press gives either a digit
    // or a movement, not both.
    EXPECT_EQ(eInputKeyboard::GetKey(KEY_UP).GetRaw(), 0);
}

TEST_F(Keyboard, HigherKeyOfOneFrameTypes) {
    // The order in the list does not decide: the winner stands first in this pair and last in the
    // next.
    EXPECT_EQ(Type({DIK_Z, DIK_A}), 'z');
    EXPECT_EQ(Type({DIK_A, DIK_SLASH}), '/');
}

TEST_F(Keyboard, ConfirmKeysAndEitherSideCombine) {
    for (BYTE k : {DIK_ESCAPE, DIK_RETURN, DIK_NUMPADENTER, DIK_SPACE}) {
        PlatSetKeyState(k, true);
        Frame();
        EXPECT_TRUE(eInputKeyboard::GetKey(KEY_CONFIRM).IsPressed()) << int(k);
        EXPECT_TRUE(eInputKeyboard::GetKey(KEY_CONFIRM2).IsPressed()) << int(k);
        EXPECT_EQ(eInputKeyboard::GetKey(KEY_ANY).GetRaw(), 255);
        PlatSetKeyState(k, false);
        Frame();
    }
    for (auto [dik, key] : {std::pair{DIK_RCONTROL, KEY_CTRL}, std::pair{DIK_LMENU, KEY_ALT},
                            std::pair{DIK_RSHIFT, KEY_SHIFT}}) {
        PlatSetKeyState(dik, true);
        Frame();
        EXPECT_EQ(eInputKeyboard::GetKey(key).GetRaw(), 255);
        PlatSetKeyState(dik, false);
    }
}

TEST_F(Keyboard, HeldKeyRepeatsItsCharacter) {
    PlatSetKeyState(DIK_K, true);
    int typed = 0;
    for (int i = 0; i < 30; ++i) {
        Frame();
        typed += eInputKeyboard::GetLastChar() == 'k';
    }
    // 30 frames of 20 ticks are 600 ticks: one character for the press and seven repeats. The
    // other 22 frames must not return 'k'.
    EXPECT_EQ(typed, 1 + 7);
}

TEST_F(Keyboard, ScanCodeTableAndKeysOutOfRange) {
    // The results are the engine's own key numbers, not scan codes: F11 has scan code 0x57 and key
    // 12. A scan code without a key gives 0.
    EXPECT_EQ(eInputKeyboard::KeyOfScanCode(DIK_ESCAPE), 1);
    EXPECT_EQ(eInputKeyboard::KeyOfScanCode(DIK_F11), 12);
    EXPECT_EQ(eInputKeyboard::KeyOfScanCode(DIK_0), 14);
    EXPECT_EQ(eInputKeyboard::KeyOfScanCode(DIK_A), 24);
    EXPECT_EQ(eInputKeyboard::KeyOfScanCode(DIK_NUMPADENTER), 94);
    EXPECT_EQ(eInputKeyboard::KeyOfScanCode(0xFF), 0);
    cLogCapture log;
    // MAX_KEYS is the first index past the end. The call asserts and still returns a key at rest,
    // so the caller reads a raw value of 0.
    EXPECT_EQ(eInputKeyboard::GetKey(MAX_KEYS).GetRaw(), 0);
    EXPECT_EQ(eInputKeyboard::GetKey(-1).GetRaw(), 0);
    EXPECT_TRUE(log.Asserted("( key >= 0 ) && ( key < MAX_KEYS )"));
    EXPECT_EQ(eInputKeyboard::GetChar(500), 0);
}

class Mouse : public InputTest {
protected:
    static void Move(LONG dx, LONG dy, LONG wheel = 0, bool left = false) {
        DIMOUSESTATE2 s = {};
        s.lX = dx;
        s.lY = dy;
        s.lZ = wheel;
        s.rgbButtons[0] = left ? 0x80 : 0;
        PlatSetMouseState(s);
    }
    // Puts the Windows cursor at the client pixel (the window's client origin is at 100, 50).
    static void CursorAt(LONG x, LONG y) { PlatSetCursorPos(100 + x, 50 + y); }
};

TEST_F(Mouse, WheelForwardGivesFullRawAndAPress) {
    Move(0, 0, 120);
    Frame();
    EXPECT_EQ(eInputMouse::GetButton(MOUSE_WHEEL).GetRaw(), 255);
    EXPECT_TRUE(eInputMouse::GetButton(MOUSE_WHEEL).IsPressed());
    EXPECT_FLOAT_EQ(eInputMouse::GetButton(MOUSE_WHEEL).GetValue(), 1.0f);
    Frame();
    // No new motion was set, so the wheel is back at its middle, 128; a notch lasts one update. A
    // backward notch gives 0.
    EXPECT_EQ(eInputMouse::GetButton(MOUSE_WHEEL).GetRaw(), 128);
    Move(0, 0, -120);
    Frame();
    EXPECT_EQ(eInputMouse::GetButton(MOUSE_WHEEL).GetRaw(), 0);
}

TEST_F(Mouse, DragBoxOutlivesTheReleaseByOneUpdate) {
    CursorAt(320, 240);
    Move(0, 0, 0, true);
    Frame();
    EXPECT_TRUE(eInputMouse::GetButton(MOUSE_LEFT).IsPressed());
    EXPECT_EQ(eInputMouse::GetLastButton(), MOUSE_LEFT);
    eInputMouse::BeginDrag(10, 10, 0xFFFFFFFFu, cHandle());
    eInputMouse::SetDragEnd(-20, 40);
    float x, y, w, h;
    eInputMouse::GetDragRect(&x, &y, &w, &h);
    // The corner takes the lower of each pair, min(10, -20) = -20 and min(10, 40) = 10; the size
    // is the distance, 30 each way.
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 30);
    Move(0, 0, 0, false);
    Frame();
    EXPECT_TRUE(eInputMouse::GetButton(MOUSE_LEFT).IsReleased());
    // The update that reports the release keeps the box, so code handling the release can still
    // read it; the next update ends the drag.
    EXPECT_TRUE(eInputMouse::IsDragging());
    Frame();
    EXPECT_FALSE(eInputMouse::IsDragging());
}

TEST_F(Mouse, DragClickIsAtMostOnePixelEachWay) {
    struct Case {
        float w, h;
        bool click;
    };
    for (Case c : {Case{1, 1, true}, Case{0, 0, true}, Case{2, 0, false}, Case{0, 1.5f, false}}) {
        eInputMouse::BeginDrag(5, 5, 0xFF00FF00u, cHandle());
        // The end lies left of the start, so the width has to be compared as an absolute distance.
        eInputMouse::SetDragEnd(5 - c.w, 5 + c.h);
        EXPECT_EQ(eInputMouse::IsDragClick(), c.click) << c.w << " " << c.h;
        eInputMouse::EndDrag();
    }
}

TEST_F(Mouse, WindowedPositionFollowsTheCursorOnlyInsideTheClientArea) {
    CursorAt(320, 240);
    Frame();
    CursorAt(330, 200);
    Frame();
    // The first frame set the starting point. Client y grows downwards and mouse y upwards, so
    // going from 240 to 200 is a move of +40.
    EXPECT_EQ(eInputMouse::GetMoveX(), 10);
    EXPECT_EQ(eInputMouse::GetMoveY(), 40);
    const int x = eInputMouse::GetX(), y = eInputMouse::GetY();
    // 640 and 480 are the first pixels past the 640 by 480 client area.
    for (auto [cx, cy] : {std::pair{-5, 100}, std::pair{640, 100}, std::pair{100, 480}, std::pair{100, -1}}) {
        CursorAt(cx, cy);
        Frame();
        EXPECT_EQ(eInputMouse::GetX(), x);
        EXPECT_EQ(eInputMouse::GetY(), y);
        EXPECT_FALSE(eInputMouse::HasMoved());
    }
    // Another window in the foreground: no movement either.
    PlatSetForegroundWindow(nullptr);
    // This point is inside the client area, so only the lost foreground holds the position.
    CursorAt(0, 0);
    Frame();
    EXPECT_EQ(eInputMouse::GetX(), x);
    EXPECT_NE(PlatGetCursor(), nullptr);  // the arrow while shown
}

TEST_F(Mouse, ExclusiveWhileHiddenMovesByTheDeviceMotion) {
    eInputMouse::HideCursor(true);
    Move(7, 5);
    Frame();
    EXPECT_TRUE(eInputMousePlatform::IsExclusive());
    EXPECT_EQ(eInputMouse::GetMoveX(), 7);
    EXPECT_EQ(eInputMouse::GetMoveY(), -5);
    EXPECT_EQ(eInputMouse::GetX(), 7);
    EXPECT_EQ(eInputMouse::GetY(), -5);
    EXPECT_EQ(PlatGetCursor(), nullptr);
    // Clamped to the virtual screen.
    Move(10000, -10000);
    Frame();
    // 7 + 10000 and -5 + 10000 are cut to 320 and 240, half of 640 by 480, because the origin is
    // at the centre of the screen.
    EXPECT_EQ(eInputMouse::GetX(), 320);
    EXPECT_EQ(eInputMouse::GetY(), 240);
    eInputMouse::HideCursor(false);
    Frame();
    EXPECT_FALSE(eInputMousePlatform::IsExclusive());
}

TEST_F(Mouse, AfterALostReadThePositionIsTakenWithoutAMovement) {
    CursorAt(320, 240);
    Frame();
    PlatFailNextInputCall("GetDeviceState");  // the mouse reads before the keyboard
    Frame();
    CursorAt(400, 100);
    PlatFailNextInputCall("GetDeviceState", 0);
    Frame();
    // After the failed read there is no previous position to compare with, so the jump from 320 to
    // 400 sets a new start and does not count as a movement of 80.
    EXPECT_EQ(eInputMouse::GetMoveX(), 0);
    EXPECT_EQ(eInputMouse::GetMoveY(), 0);
    EXPECT_EQ(eInputMouse::GetX(), 400 - 320);
    EXPECT_EQ(eInputMouse::GetY(), 240 - 100);
    CursorAt(401, 100);
    Frame();
    EXPECT_EQ(eInputMouse::GetMoveX(), 1);
}

}  // namespace
