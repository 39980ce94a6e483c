#pragma once
// The device state a material or filter keeps while it draws: seven depth, alpha-test and blend
// render states, optional extra render-state pairs applied and restored, and optional blocks of
// vertex- and pixel-shader constants. Applying it is a run of ordinary state calls (the caller holds
// the device lock); it owns no device object and needs nothing after a device reset.
//
// The arrays come from the pool that holds the block (the Global pool for a block outside every
// pool), zero-filled, and go back to the pool that holds each.

#include <cstdint>

class eStateBlock {
public:
    // A render state and its value.
    struct Pair {
        uint32_t nState;
        uint32_t nValue;
    };
    static constexpr int NUM_STATES = 7;
    enum : int {
        STATE_ZENABLE,
        STATE_ZWRITEENABLE,
        STATE_ALPHATESTENABLE,
        STATE_ZFUNC,
        STATE_SRCBLEND,
        STATE_DESTBLEND,
        STATE_BLENDOP
    };

    // The seven states; no extra pairs, no constants.
    eStateBlock(uint32_t zEnable, uint32_t zWriteEnable, uint32_t alphaTestEnable, uint32_t zFunc,
                uint32_t srcBlend, uint32_t destBlend, uint32_t blendOp);
    // A deep copy: the copy owns arrays of its own.
    eStateBlock(const eStateBlock& other);
    eStateBlock& operator=(const eStateBlock& other);
    ~eStateBlock();

    void SetDepth(uint32_t zEnable, uint32_t zWriteEnable, uint32_t zFunc);
    void SetAlphaTest(bool on);
    // Modes 0 and 1 blend by source alpha, 2 adds, 3 subtracts from the destination; any other
    // mode asserts "unsupported blend mode" and changes nothing.
    void SetBlendMode(int mode);

    // Zeroed arrays of count registers (four floats each) loaded at the first register by Apply;
    // an earlier array is freed first. Count 0 leaves none.
    void SetVertexShaderConstants(uint32_t count, int32_t firstRegister);
    void SetPixelShaderConstants(uint32_t count, int32_t firstRegister);
    // Two zeroed arrays of count pairs: the one Apply sets and the one Restore sets.
    void SetExtraStates(uint32_t count);

    // The seven states, the apply pairs, and the constants of the shaders the device uses.
    void Apply() const;
    // The restore pairs only; the next block sets the seven states again.
    void Restore() const;

    const Pair& GetState(int i) const { return m_states[i]; }
    uint32_t GetExtraCount() const { return m_nExtraCount; }
    Pair* GetApplyStates() { return m_pApplyStates; }
    Pair* GetRestoreStates() { return m_pRestoreStates; }
    uint32_t GetVertexConstantCount() const { return m_nVertexCount; }
    int32_t GetVertexFirstRegister() const { return m_nVertexFirst; }
    float* GetVertexConstants() { return m_pVertexConstants; }
    uint32_t GetPixelConstantCount() const { return m_nPixelCount; }
    int32_t GetPixelFirstRegister() const { return m_nPixelFirst; }
    float* GetPixelConstants() { return m_pPixelConstants; }

private:
    void* Allocate(uint32_t count, uint32_t size, uint32_t align);
    void FreeArrays();
    void SetConstants(uint32_t count, int32_t firstRegister, uint32_t* outCount, int32_t* outFirst,
                      float** outArray);

    Pair m_states[NUM_STATES];
    uint32_t m_nExtraCount = 0;
    Pair* m_pApplyStates = nullptr;
    Pair* m_pRestoreStates = nullptr;
    uint32_t m_nVertexCount = 0;
    int32_t m_nVertexFirst = 0;
    float* m_pVertexConstants = nullptr;
    uint32_t m_nPixelCount = 0;
    int32_t m_nPixelFirst = 0;
    float* m_pPixelConstants = nullptr;
};
