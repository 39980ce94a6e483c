#pragma once
// The game pads. So far only the button read that the video facade's debug keys use.

#include <cstdint>

// The state of one button in the current frame.
struct eInputButton {
    uint8_t m_nValue = 0;          // non-zero while down
    bool m_bNewlyPressed = false;  // went down in this frame

    bool IsDown() const { return m_nValue != 0; }
    bool IsNewlyPressed() const { return m_bNewlyPressed; }
};

class eInputJoystick {
public:
    static constexpr int MAX_JOYSTICKS = 4;
    static constexpr int JOYBTN_COUNT = 91;

    // The button's state on the pad; asserts both indices.
    static const eInputButton& GetButton(int pad, int button);
    // Test hook: the state that GetButton answers for the button until the next call.
    static void SetTestButton(int pad, int button, const eInputButton& state);
};
