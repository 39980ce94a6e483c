/*
 * A state block keeps a fixed set of render states, an optional list of extra ones and runs of
 * vertex and pixel shader constants, and sends them to the device in one go. Values are filled in
 * beforehand, and Apply then writes them all. Restore writes back the extra states alone, so fixed
 * states and constants stay on the device until something else sets them. The block owns its
 * arrays: each setter that sizes one frees the old array first, and a count of zero means no
 * array. Copies are deep.
 */
#include "eengine/erender/estateblock_pc.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/evideo_pc.h"

namespace {

constexpr uint32_t PAIR_ALIGN = 8;
constexpr uint32_t REGISTER_ALIGN = 16;
// A shader register is four floats, so constant counts in this class are registers and not floats:
// 2 registers take 32 bytes.
constexpr uint32_t REGISTER_SIZE = 4 * sizeof(float);

// With a count of zero the pointer is not read, so a block without extra states may pass null.
void SetStates(IDirect3DDevice9* device, const eStateBlock::Pair* pairs, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(pairs[i].nState), pairs[i].nValue);
}

}  // namespace

// The entries must stay in the order of the STATE_ indices, because the setters reach them by
// index.
eStateBlock::eStateBlock(uint32_t zEnable, uint32_t zWriteEnable, uint32_t alphaTestEnable, uint32_t zFunc,
                         uint32_t srcBlend, uint32_t destBlend, uint32_t blendOp)
    : m_states{{D3DRS_ZENABLE, zEnable},
               {D3DRS_ZWRITEENABLE, zWriteEnable},
               {D3DRS_ALPHATESTENABLE, alphaTestEnable},
               {D3DRS_ZFUNC, zFunc},
               {D3DRS_SRCBLEND, srcBlend},
               {D3DRS_DESTBLEND, destBlend},
               {D3DRS_BLENDOP, blendOp}} {}

// The assignment frees whatever arrays it finds, so the array pointers must already be null when
// it runs.
eStateBlock::eStateBlock(const eStateBlock& other) : m_states{} { *this = other; }

eStateBlock::~eStateBlock() { FreeArrays(); }

eStateBlock& eStateBlock::operator=(const eStateBlock& other) {
    // Without this check a self-assignment would free the arrays it is about to copy.
    if (this == &other) return *this;
    FreeArrays();
    std::memcpy(m_states, other.m_states, sizeof(m_states));
    // The setter leaves the count at zero when memory runs out, so the copies test this block's
    // own count and not the other's.
    SetExtraStates(other.m_nExtraCount);
    if (m_nExtraCount) {
        std::memcpy(m_pApplyStates, other.m_pApplyStates, m_nExtraCount * sizeof(Pair));
        std::memcpy(m_pRestoreStates, other.m_pRestoreStates, m_nExtraCount * sizeof(Pair));
    }
    SetVertexShaderConstants(other.m_nVertexCount, other.m_nVertexFirst);
    if (m_nVertexCount)
        std::memcpy(m_pVertexConstants, other.m_pVertexConstants, m_nVertexCount * REGISTER_SIZE);
    SetPixelShaderConstants(other.m_nPixelCount, other.m_nPixelFirst);
    if (m_nPixelCount) std::memcpy(m_pPixelConstants, other.m_pPixelConstants, m_nPixelCount * REGISTER_SIZE);
    return *this;
}

void eStateBlock::SetDepth(uint32_t zEnable, uint32_t zWriteEnable, uint32_t zFunc) {
    m_states[STATE_ZENABLE].nValue = zEnable;
    m_states[STATE_ZWRITEENABLE].nValue = zWriteEnable;
    m_states[STATE_ZFUNC].nValue = zFunc;
}

void eStateBlock::SetAlphaTest(bool on) { m_states[STATE_ALPHATESTENABLE].nValue = on ? TRUE : FALSE; }

// Modes 0 and 1 are the same alpha blend, 2 adds and 3 subtracts from what is there. With 0.8 in
// the target, a source of 0.5 and alpha 0.4, mode 2 gives 0.8 + 0.2 = 1.0 and mode 3 gives 0.8 -
// 0.2 = 0.6.
void eStateBlock::SetBlendMode(int mode) {
    static const uint32_t MODES[][3] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
    };
    // A mode outside the table leaves the blend states as they were.
    if (mode < 0 || mode >= static_cast<int>(sizeof(MODES) / sizeof(MODES[0]))) {
        cASSERTFALSE("unsupported blend mode");
        return;
    }
    m_states[STATE_SRCBLEND].nValue = MODES[mode][0];
    m_states[STATE_DESTBLEND].nValue = MODES[mode][1];
    m_states[STATE_BLENDOP].nValue = MODES[mode][2];
}

// The arrays come from the pool that holds the block itself; a block in no pool, such as one on
// the stack, falls back to the global pool.
void* eStateBlock::Allocate(uint32_t count, uint32_t size, uint32_t align) {
    cMemPool* pool = cMemPool::GetPool(this);
    if (!pool) pool = cMemPool::GetGlobal();
    return pool->GetAllocator()->Calloc(count, size, align, cSOURCE_FILE, __LINE__);
}

// The old contents are dropped, not carried over, so values have to be written after this call. If
// the allocation fails the count is zero, and Apply then skips the constants.
void eStateBlock::SetConstants(uint32_t count, int32_t firstRegister, uint32_t* outCount, int32_t* outFirst,
                               float** outArray) {
    cMemFree(*outArray);
    *outArray = count ? static_cast<float*>(Allocate(count, REGISTER_SIZE, REGISTER_ALIGN)) : nullptr;
    *outCount = *outArray ? count : 0;
    *outFirst = firstRegister;
}

void eStateBlock::SetVertexShaderConstants(uint32_t count, int32_t firstRegister) {
    SetConstants(count, firstRegister, &m_nVertexCount, &m_nVertexFirst, &m_pVertexConstants);
}

void eStateBlock::SetPixelShaderConstants(uint32_t count, int32_t firstRegister) {
    SetConstants(count, firstRegister, &m_nPixelCount, &m_nPixelFirst, &m_pPixelConstants);
}

// The apply and restore arrays share one count, so they exist together or not at all.
void eStateBlock::SetExtraStates(uint32_t count) {
    cMemFree(m_pApplyStates);
    cMemFree(m_pRestoreStates);
    m_pApplyStates = m_pRestoreStates = nullptr;
    m_nExtraCount = 0;
    if (!count) return;
    m_pApplyStates = static_cast<Pair*>(Allocate(count, sizeof(Pair), PAIR_ALIGN));
    m_pRestoreStates = static_cast<Pair*>(Allocate(count, sizeof(Pair), PAIR_ALIGN));
    if (m_pApplyStates && m_pRestoreStates) {
        m_nExtraCount = count;
        return;
    }
    // One of the two may have been allocated, so both are freed before the block falls back to no
    // extra states.
    cMemFree(m_pApplyStates);
    cMemFree(m_pRestoreStates);
    m_pApplyStates = m_pRestoreStates = nullptr;
}

void eStateBlock::FreeArrays() {
    SetExtraStates(0);
    SetVertexShaderConstants(0, 0);
    SetPixelShaderConstants(0, 0);
}

void eStateBlock::Apply() const {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    SetStates(device, m_states, NUM_STATES);
    // The extra states follow the fixed ones, so an extra entry for the same state wins.
    SetStates(device, m_pApplyStates, m_nExtraCount);
    if (eVideoPlatform::HasVertexShaders() && m_nVertexCount)
        device->SetVertexShaderConstantF(static_cast<UINT>(m_nVertexFirst), m_pVertexConstants,
                                         m_nVertexCount);
    if (eVideoPlatform::HasPixelShaders() && m_nPixelCount)
        device->SetPixelShaderConstantF(static_cast<UINT>(m_nPixelFirst), m_pPixelConstants, m_nPixelCount);
}

// Puts out the restore values given beforehand; the device's earlier values are not read or
// remembered.
void eStateBlock::Restore() const { SetStates(eVideoPlatform::GetDevice(), m_pRestoreStates, m_nExtraCount); }
