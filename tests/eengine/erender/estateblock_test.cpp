// Render state blocks over the null backend: what Apply and Restore send, the blend modes, and
// the arrays a copy owns.
#include "eengine/erender/estateblock_pc.h"

#include <gtest/gtest.h>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "videotestkit.h"

namespace {

// Baseline block for these tests: depth test and depth writes on, alpha test off, and a ONE/ZERO
// add blend, so the source simply replaces the target. Its seven settings account for the seven
// SetRenderState calls the first test expects from a plain Apply.
eStateBlock MakeBlock() {
    return eStateBlock(D3DZB_TRUE, TRUE, FALSE, D3DCMP_LESSEQUAL, D3DBLEND_ONE, D3DBLEND_ZERO,
                       D3DBLENDOP_ADD);
}

// A register is four floats, so the array must already hold count * 4 of them. Element i becomes
// base + i, which lets one value prove its position: base 7 at index 11 gives 18.
void Fill(float* registers, uint32_t count, float base) {
    for (uint32_t i = 0; i < count * 4; ++i) registers[i] = base + static_cast<float>(i);
}

using StateBlock = cVideoTest;

TEST_F(StateBlock, ApplySendsTheStatesAndOnlyTheConstantsThePathUses) {
    // The empty option takes the shader path; under "/ffp" the same block must still send its
    // render states but no constants.
    for (const char* options : {"", "/ffp"}) {
        SCOPED_TRACE(options);
        Start(options);
        eStateBlock block = MakeBlock();
        block.Apply();
        EXPECT_EQ(Calls("SetRenderState"), 7u);
        // No constants have been allocated yet, so neither path has any to send.
        EXPECT_EQ(Calls("SetVertexShaderConstantF"), 0u);
        EXPECT_EQ(Calls("SetPixelShaderConstantF"), 0u);
        block.SetDepth(D3DZB_FALSE, FALSE, D3DCMP_ALWAYS);
        block.SetAlphaTest(true);
        block.SetExtraStates(1);
        // An extra state is a pair: the apply half goes out with Apply, the restore half waits for
        // Restore. The two cull values differ so that the readbacks below can tell which half was
        // sent.
        block.GetApplyStates()[0] = {D3DRS_CULLMODE, D3DCULL_NONE};
        block.GetRestoreStates()[0] = {D3DRS_CULLMODE, D3DCULL_CW};
        block.SetVertexShaderConstants(2, 24);
        Fill(block.GetVertexConstants(), 2, 1.0f);
        block.SetPixelShaderConstants(1, 3);
        Fill(block.GetPixelConstants(), 1, 50.0f);
        // Without this the counts below would also include the seven calls of the first Apply.
        ClearCalls();
        block.Apply();
        bool shaders = options[0] == '\0';
        // Seven fixed states plus one extra pair.
        EXPECT_EQ(Calls("SetRenderState"), 8u);
        EXPECT_EQ(Calls("SetVertexShaderConstantF"), shaders ? 1u : 0u);
        EXPECT_EQ(Calls("SetPixelShaderConstantF"), shaders ? 1u : 0u);
        DWORD value = 0;
        Device()->GetRenderState(D3DRS_ZENABLE, &value);
        EXPECT_EQ(value, DWORD(D3DZB_FALSE));
        Device()->GetRenderState(D3DRS_ZFUNC, &value);
        EXPECT_EQ(value, DWORD(D3DCMP_ALWAYS));
        Device()->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
        EXPECT_EQ(value, DWORD(TRUE));
        Device()->GetRenderState(D3DRS_CULLMODE, &value);
        EXPECT_EQ(value, DWORD(D3DCULL_NONE));
        if (shaders) {
            // Two vertex registers starting at 24 and one pixel register at 3. The last vertex
            // float is 1 + 7 = 8, so both registers must have arrived in order.
            float vs[8] = {}, ps[4] = {};
            Device()->GetVertexShaderConstantF(24, vs, 2);
            Device()->GetPixelShaderConstantF(3, ps, 1);
            EXPECT_EQ(vs[7], 8.0f);
            EXPECT_EQ(ps[0], 50.0f);
        }
        // Restore sets the restore pairs alone.
        ClearCalls();
        block.Restore();
        EXPECT_EQ(Calls("SetRenderState"), 1u);
        Device()->GetRenderState(D3DRS_CULLMODE, &value);
        EXPECT_EQ(value, DWORD(D3DCULL_CW));
        Stop();
    }
}

TEST(StateBlockModes, BlendModesSetTheirFactorsAndAnUnknownModeChangesNothing) {
    const struct {
        int mode;
        uint32_t src, dest, op;
    } rows[] = {
        {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
        {3, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
    };
    // A fresh block for each row matters because modes 0 and 1 expect the same values; on a shared
    // block, mode 1 would pass on what mode 0 left behind.
    for (const auto& row : rows) {
        eStateBlock block = MakeBlock();
        block.SetBlendMode(row.mode);
        EXPECT_EQ(block.GetState(eStateBlock::STATE_SRCBLEND).nValue, row.src) << row.mode;
        EXPECT_EQ(block.GetState(eStateBlock::STATE_DESTBLEND).nValue, row.dest) << row.mode;
        EXPECT_EQ(block.GetState(eStateBlock::STATE_BLENDOP).nValue, row.op) << row.mode;
    }
    eStateBlock block = MakeBlock();
    // Mode 3 gives ONE and REVSUBTRACT where MakeBlock has ZERO and ADD, so a block that fell back
    // to its starting values would be noticed as well.
    block.SetBlendMode(3);
    for (int mode : {4, -1}) {
        // The capture is made anew for each mode, so the assertion from 4 cannot stand in for the
        // one from -1.
        cLogCapture log;
        block.SetBlendMode(mode);
        EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "unsupported blend mode"));
        EXPECT_EQ(block.GetState(eStateBlock::STATE_DESTBLEND).nValue, uint32_t(D3DBLEND_ONE));
        EXPECT_EQ(block.GetState(eStateBlock::STATE_BLENDOP).nValue, uint32_t(D3DBLENDOP_REVSUBTRACT));
    }
}

// Arrays are pool memory: a copy takes its own, self-assignment keeps them, and a second allocation
// gives the first back.
TEST(StateBlockArrays, CopiesOwnTheirArraysAndReallocationFreesTheOld) {
    cMemAllocator* global = cMemPool::GetGlobal()->GetAllocator();
    // Taken before any block exists. The inner scope destroys the blocks before the final
    // comparison, which would otherwise count arrays still in use.
    uint32_t before = global->GetAllocatedSize();
    {
        eStateBlock* original = new eStateBlock(MakeBlock());
        original->SetVertexShaderConstants(3, 22);
        original->SetPixelShaderConstants(2, 0);
        original->SetExtraStates(2);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(original->GetVertexConstants()) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(original->GetApplyStates()) % 8, 0u);
        // Index 11 is the last float of the third register.
        EXPECT_EQ(original->GetVertexConstants()[11], 0.0f);  // zero-filled
        uint32_t once = global->GetAllocatedSize();
        original->SetVertexShaderConstants(3, 22);
        // Same count, same total: had the old array been kept, the allocated size would have
        // grown.
        EXPECT_EQ(global->GetAllocatedSize(), once);
        Fill(original->GetVertexConstants(), 3, 7.0f);
        original->GetRestoreStates()[1] = {D3DRS_FOGENABLE, TRUE};

        eStateBlock copy = MakeBlock();
        copy = *original;
        eStateBlock constructed(*original);
        *original = *original;
        // 7 + 11 = 18, still there after the self-assignment. Freeing the old array before copying
        // from it would lose this value.
        EXPECT_EQ(original->GetVertexConstants()[11], 18.0f);
        EXPECT_NE(copy.GetVertexConstants(), original->GetVertexConstants());
        // The original goes first, so the copies below are read with its arrays already freed;
        // shared pointers would be dangling here.
        delete original;
        for (eStateBlock* b : {&copy, &constructed}) {
            EXPECT_EQ(b->GetVertexConstantCount(), 3u);
            EXPECT_EQ(b->GetVertexFirstRegister(), 22);
            EXPECT_EQ(b->GetVertexConstants()[11], 18.0f);
            EXPECT_EQ(b->GetPixelConstantCount(), 2u);
            EXPECT_EQ(b->GetExtraCount(), 2u);
            EXPECT_EQ(b->GetRestoreStates()[1].nState, uint32_t(D3DRS_FOGENABLE));
        }
    }
    EXPECT_EQ(global->GetAllocatedSize(), before);
}

}  // namespace
