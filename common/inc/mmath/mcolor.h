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

    // The alpha byte set from f clamped to 0..1 (NaN gives 0, as computed alphas may); colour kept.
    void SetAlphaClamped(float f) {
        const int32_t alpha = f > 0.0f ? mTruncToInt((f < 1.0f ? f : 1.0f) * 255.0f) : 0;
        SetAlphaByte(uint8_t(alpha));
    }
    // The alpha byte replaced; the colour channels kept.
    void SetAlphaByte(uint8_t alpha) { m_nPacked = (m_nPacked & 0x00FFFFFFu) | uint32_t(alpha) << 24; }
    // alpha = byte x alpha / 255 in integers; the colour channels kept.
    void ScaleAlphaByte(uint8_t byte) { SetAlphaByte(uint8_t(uint32_t(byte) * (m_nPacked >> 24) / 255u)); }
    // Each channel a + (b - a) x t as floats, stored back truncated (x 255).
    void Lerp(const mColor& a, const mColor& b, float t) {
        float aa, ar, ag, ab, ba, br, bg, bb;
        a.GetARGB(aa, ar, ag, ab);
        b.GetARGB(ba, br, bg, bb);
        SetFloat(aa + (ba - aa) * t, ar + (br - ar) * t, ag + (bg - ag) * t, ab + (bb - ab) * t);
    }
    // Red, green and blue times the other colour's channel / 255 (integers); alpha kept.
    void Modulate(const mColor& other) {
        const uint32_t o = other.m_nPacked, c = m_nPacked;
        const uint32_t r = ((c >> 16) & 0xFFu) * ((o >> 16) & 0xFFu) / 255u;
        const uint32_t g = ((c >> 8) & 0xFFu) * ((o >> 8) & 0xFFu) / 255u;
        const uint32_t b = (c & 0xFFu) * (o & 0xFFu) / 255u;
        m_nPacked = (c & 0xFF000000u) | r << 16 | g << 8 | b;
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
