#pragma once
// The device state a material keeps while it draws: seven render states for depth, alpha test and
// blending, applied when the material begins and restored when it ends.
// TODO(state blocks): the render-state block of the buffers and shaders work replaces this one: its
// extra states, shader constants, blend modes and the device calls of Apply and Restore.

#include <cstdint>

class eStateBlock {
public:
    static constexpr int NUM_STATES = 7;

    struct Pair {
        uint32_t nState;
        uint32_t nValue;
    };

    // D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ZFUNC, D3DRS_SRCBLEND,
    // D3DRS_DESTBLEND and D3DRS_BLENDOP with these values.
    eStateBlock(uint32_t zEnable, uint32_t zWriteEnable, uint32_t alphaTestEnable, uint32_t zFunc,
                uint32_t srcBlend, uint32_t destBlend, uint32_t blendOp)
        : m_states{{7, zEnable},   {14, zWriteEnable}, {15, alphaTestEnable}, {23, zFunc},
                   {19, srcBlend}, {20, destBlend},    {171, blendOp}} {}
    eStateBlock& operator=(const eStateBlock&) = default;

    // The caller holds the device lock. TODO(state blocks): nothing is set yet.
    void Apply() const {}
    void Restore() const {}

    const Pair& GetState(int index) const { return m_states[index]; }
    void SetValue(int index, uint32_t value) { m_states[index].nValue = value; }

private:
    Pair m_states[NUM_STATES];
};
