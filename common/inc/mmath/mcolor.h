#pragma once
// Packed colour 0xAARRGGBB; in memory blue, green, red, alpha. As floats each
// channel is byte / 255.

#include <cstdint>

#include "mmath/mvector3.h"

class cWriteBlock;
class cReadBlock;

class mColor {
public:
    // Leaves the colour undefined.
    mColor() = default;
    explicit mColor(uint32_t packed) : m_nPacked(packed) {}
    // Four channel bytes, alpha into the high byte.
    mColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
        : m_nPacked(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) {}

    // The 32-bit value.
    uint32_t GetPacked() const { return m_nPacked; }
    // Each channel the float * 255 truncated to an integer, its low 8 bits kept (not clamped).
    void SetFloat(float a, float r, float g, float b) {
        *this = mColor(ToByte(a), ToByte(r), ToByte(g), ToByte(b));
    }
    // out.x, y, z = red, green, blue / 255; out.w untouched.
    void GetRGB(mVector3& out) const { out.Set(Channel(16), Channel(8), Channel(0)); }
    // The four channels / 255, alpha first.
    void GetARGB(float& a, float& r, float& g, float& b) const {
        a = Channel(24);
        r = Channel(16);
        g = Channel(8);
        b = Channel(0);
    }
    // alpha = alpha * f, clamped to 0..255 (a factor above 1 saturates rather than wraps).
    void ScaleAlpha(float f) {
        int32_t alpha = mTruncToInt(Channel(24) * f * 255.0f);
        if (alpha < 0) alpha = 0;
        if (alpha > 255) alpha = 255;
        m_nPacked = (m_nPacked & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    }

    // The packed value as a 32-bit field.
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);

private:
    static constexpr float mCHANNEL_SCALE = 0.003921569f;  // 1 / 255

    static uint8_t ToByte(float f) { return uint8_t(uint32_t(mTruncToInt(f * 255.0f)) & 0xFFu); }
    float Channel(int shift) const { return float((m_nPacked >> shift) & 0xFFu) * mCHANNEL_SCALE; }

    uint32_t m_nPacked;
};

static_assert(sizeof(mColor) == 4, "one packed 32-bit value");
