#pragma once
// How a controller's DirectInput state feeds a pad: four stick axis entries, the button sources of
// the 14 mapping slots and, for slots without a button, an axis read as a button. Stored per
// controller product in the registry as 344 bytes of little-endian 32-bit integers.

#include <cstdint>

struct eInputJoystickMapping {
    static constexpr int SIZE = 344;
    static constexpr int NUM_STICK_AXES = 4;  // left X, left Y, right X, right Y
    static constexpr int NUM_SLOTS = 14;
    static constexpr int NUM_BUTTONS = 128;  // DirectInput buttons a source can name
    static constexpr int NUM_AXES = 8;       // sources 1..8: X, Y, Z, RX, RY, RZ, slider 0, slider 1

    // An axis from end A through the centre to end B; source 0 (or any value outside 1..8): none.
    struct Axis {
        int32_t nEndA = 0;
        int32_t nCentre = 0;
        int32_t nEndB = 0;
        int32_t nSource = 0;
        bool HasSource() const { return nSource >= 1 && nSource <= NUM_AXES; }
    };

    Axis m_sticks[NUM_STICK_AXES];
    int32_t m_nButtons[NUM_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    Axis m_buttonAxes[NUM_SLOTS];

    // The 344 bytes, field by field.
    void Write(uint8_t out[SIZE]) const;
    // The fields from exactly 344 bytes; false (nothing changed) for another size.
    bool Read(const uint8_t* data, int size);
    // Button sources -1 or 0..127, and every axis entry with a source has A != centre != B.
    bool IsValid() const;
};
