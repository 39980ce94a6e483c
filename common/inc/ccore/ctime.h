#pragma once
// Game time: a signed count of ticks of 1/600 second, used by every game and network timer.

#include <cstdint>

class cTime {
public:
    static constexpr int32_t TICKS_PER_SECOND = 600;

    constexpr cTime() = default;
    constexpr explicit cTime(int32_t ticks) : m_nTicks(ticks) {}

    // Seconds times 600, truncated toward zero.
    static cTime FromSeconds(float seconds) { return cTime(ToTicks(seconds)); }
    // Stores seconds times 600, truncated toward zero.
    void SetSeconds(float seconds) { m_nTicks = ToTicks(seconds); }
    // The ticks times 1/600 in single precision.
    float GetSeconds() const { return static_cast<float>(m_nTicks) * 0.0016666667f; }
    // The tick count.
    constexpr int32_t GetTicks() const { return m_nTicks; }

    // The game's fixed frame step: 20 ticks (1/30 s) until the engine configuration sets it.
    static cTime GetFrameStep() { return cTime(s_nFrameStep); }
    static void SetFrameStep(int32_t ticks) { s_nFrameStep = ticks; }

    cTime& operator+=(int32_t ticks) {
        m_nTicks += ticks;
        return *this;
    }
    cTime& operator-=(int32_t ticks) {
        m_nTicks -= ticks;
        return *this;
    }

    // Stored as the unsigned 32-bit tick count (a template, so this header needs no block types).
    template <class Block>
    void Write(Block& block) const {
        block.WriteU32(static_cast<uint32_t>(m_nTicks));
    }
    template <class Block>
    void Read(Block& block) {
        m_nTicks = static_cast<int32_t>(block.ReadU32());
    }

private:
    // Out-of-range and NaN values saturate instead of being undefined.
    static int32_t ToTicks(float seconds) {
        float ticks = seconds * static_cast<float>(TICKS_PER_SECOND);
        if (!(ticks == ticks)) return 0;
        if (ticks >= 2147483647.0f) return INT32_MAX;
        if (ticks <= -2147483648.0f) return INT32_MIN;
        return static_cast<int32_t>(ticks);
    }

    // Set at start-up on the main thread, read afterwards.
    static inline int32_t s_nFrameStep = TICKS_PER_SECOND / 30;

    int32_t m_nTicks = 0;
};
