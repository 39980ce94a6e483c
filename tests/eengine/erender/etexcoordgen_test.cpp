// Texture-coordinate generators: flip-book cells, wave transforms, the shared clock and records.
#include "eengine/erender/etexcoordgen.h"

#include <gtest/gtest.h>

#include "ccore/cfile.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "mmath/mmatrix44.h"

namespace {

// Runs the generator at a time in ticks, 600 to the second as the cases below use it, and returns
// the matrix it leaves.
mMatrix44 Evaluate(const eTexCoordGen& gen, int32_t ticks) {
    // The nines mark elements that Evaluate did not write, so a mode that leaves the matrix alone
    // can be told from one that writes zeros.
    mMatrix44 out(mVector3(9, 9, 9), mVector3(9, 9, 9), mVector3(9, 9, 9), mVector3(9, 9, 9));
    gen.Evaluate(cTime(ticks), out);
    return out;
}

void ExpectRow(const mVector3& row, float x, float y, float z, float w) {
    EXPECT_NEAR(row.x, x, 1e-6f);
    EXPECT_NEAR(row.y, y, 1e-6f);
    EXPECT_NEAR(row.z, z, 1e-6f);
    EXPECT_NEAR(row.w, w, 1e-6f);
}

// A 4 x 2 sheet at 10 frames per second, at the caller's time.
struct Sheet : eTexCoordGen {
    Sheet(uint8_t first, uint8_t last) { SetUp(*this, first, last); }
    static void SetUp(eTexCoordGen& gen, uint8_t first, uint8_t last) {
        gen.m_nMode = eTexCoordGen::MODE_FRAME;
        gen.m_nColumns = 4;
        gen.m_nRows = 2;
        gen.m_nFirstFrame = first;
        gen.m_nLastFrame = last;
        gen.m_nFrameRate = 10;
        // With the global flag off, Evaluate goes by the time passed in rather than by
        // s_globalTime.
        gen.m_bGlobalTime = false;
    }
};

TEST(TexCoordGen, FrameModeStepsThroughTheSheet) {
    // Frames 2 to 5 make a cycle of four. At 180 ticks three frames have passed, giving frame 5:
    // column 5 % 4 = 1, row 5 / 4 = 1, so u = 1/4 and v = 1/2. At -6000 ticks it is 100 frames
    // back, a multiple of four, hence frame 2.
    const Sheet gen(2, 5);
    const struct {
        int32_t ticks;
        float u, v;
    } cases[] = {
        {0, 0.5f, 0.0f},      // frame 2
        {180, 0.25f, 0.5f},   // 0.3 s: frame 5, column 1 of row 1
        {240, 0.5f, 0.0f},    // 0.4 s: frame 2 again
        {-60, 0.25f, 0.5f},   // -0.1 s: one frame before 2 wraps to 5
        {-6000, 0.5f, 0.0f},  // a negative time far back still lands on the sheet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        const mMatrix44 m = Evaluate(gen, c.ticks);
        // The diagonal is the size of one cell, 1/4 by 1/2; the last row moves that cell to the
        // frame.
        ExpectRow(m[0], 0.25f, 0, 0, 0);
        ExpectRow(m[1], 0, 0.5f, 0, 0);
        ExpectRow(m[2], 0, 0, 0, 0);
        ExpectRow(m[3], c.u, c.v, 1, 1);
    }
    // A last frame below the first counts one frame; no columns or rows count one.
    ExpectRow(Evaluate(Sheet(6, 1), 300)[3], 0.5f, 0.5f, 1, 1);
    // One column by one row is a single cell covering the whole sheet, so the offset is 0 even
    // though the frame range is 3 to 9.
    Sheet empty(3, 9);
    empty.m_nColumns = 0;
    empty.m_nRows = 0;
    ExpectRow(Evaluate(empty, 123)[3], 0, 0, 1, 1);
    // Another mode leaves the matrix as it was.
    eTexCoordGen other;
    other.m_nMode = 2;
    // The fourth component is 0 rather than 9 because the three-component vectors that filled the
    // matrix leave it so.
    ExpectRow(Evaluate(other, 0)[0], 9, 9, 9, 0);
}

TEST(TexCoordGen, TransformModeScalesAndTurnsAboutTheCentre) {
    // An untouched generator is already in transform mode and gives the identity scale with no
    // offset.
    eTexCoordGen gen;
    gen.m_bGlobalTime = false;
    mMatrix44 m = Evaluate(gen, 77);
    ExpectRow(m[0], 1, 0, 0, 0);
    ExpectRow(m[1], 0, 1, 0, 0);
    ExpectRow(m[3], 0, 0, 1, 1);
    // The first number is a constant and the second scales the wave, so this gives a steady 2.
    // Scaling about 0.5 needs an offset of 0.5 - 0.5 * 2 = -0.5.
    gen.m_waves[eTexCoordGen::WAVE_SCALEU] = mWave{2.0f, 0.0f, 0.0f, 1.0f, mWave::WAVE_ZERO};
    m = Evaluate(gen, 0);
    ExpectRow(m[0], 2, 0, 0, 0);
    ExpectRow(m[3], -0.5f, 0, 1, 1);
    gen.m_waves[eTexCoordGen::WAVE_SCALEU] = mWave{0.0f, 1.0f, 0.0f, 1.0f, mWave::WAVE_ONE};
    // Rotation is measured in turns, so 0.25 is a right angle. Keeping the centre in place then
    // takes an offset of (1, 0), and the V scroll of 0.5 makes it (1, 0.5).
    gen.m_waves[eTexCoordGen::WAVE_ROTATION] = mWave{0.25f, 0.0f, 0.0f, 1.0f, mWave::WAVE_ZERO};
    gen.m_waves[eTexCoordGen::WAVE_SCROLLV] = mWave{0.0f, 0.5f, 0.0f, 1.0f, mWave::WAVE_ONE};
    m = Evaluate(gen, 0);
    ExpectRow(m[0], 0, 1, 0, 0);
    ExpectRow(m[1], -1, 0, 0, 0);
    ExpectRow(m[2], 0, 0, 0, 0);
    ExpectRow(m[3], 1, 0.5f, 1, 1);
}

TEST(TexCoordGen, SharedClockReplacesTheCallersTime) {
    Sheet a(0, 7), b(0, 7);
    // On their own times the two sheets differ: 120 ticks is two frames, u = 0.5 against 0.
    EXPECT_NE(Evaluate(a, 0)[3].x, Evaluate(b, 120)[3].x);
    a.m_bGlobalTime = b.m_bGlobalTime = true;
    // 60 ticks is a tenth of a second, one frame at this rate. The times passed in below no longer
    // matter.
    eTexCoordGen::s_globalTime = cTime(60);
    EXPECT_EQ(Evaluate(a, 0)[3].x, Evaluate(b, 120)[3].x);
    EXPECT_EQ(Evaluate(a, 0)[3].x, 0.25f);  // frame 1
    // The clock is static and would carry over into later tests.
    eTexCoordGen::s_globalTime = cTime();
}

TEST(TexCoordGen, Records) {
    cScratchDir dir;
    cStaticMemPool pool("TexCoordGenTest", 0x10000, 0);
    const std::string path = dir / "gen.bin";
    Sheet source(2, 5);
    source.m_waves[eTexCoordGen::WAVE_SCROLLU] = mWave{0.5f, 0.25f, 0.125f, 2.0f, mWave::WAVE_SIN};
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        source.Write(file);
        // Version 2: no global-time flag, columns and rows stored as 0.
        cWriteBlock two(file, 2);
        // Six bytes come before the waves. The zero columns and rows are read back as 1 each, and
        // the final 3 is the frame rate.
        for (uint8_t b : {0, 0, 0, 1, 2, 3}) two.WriteU8(b);
        for (int i = 0; i < eTexCoordGen::NUM_WAVES; ++i) source.m_waves[i].Write(two);
        two.End();
        // Empty blocks with a version too old and one too new. Both must be refused.
        for (uint32_t bad : {1u, 4u}) {
            cWriteBlock block(file, bad);
            block.End();
        }
        file.Close();
    }
    cLogCapture log;
    eTexCoordGen copy, two, bad1, bad4;
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(copy.Read(file, &pool));
    EXPECT_TRUE(two.Read(file, &pool));
    // The records are read in file order, so the [4/2] message below also shows that the refused
    // version 1 block was stepped over to reach the next one.
    EXPECT_FALSE(bad1.Read(file, &pool));
    EXPECT_FALSE(bad4.Read(file, &pool));
    file.Close();
    EXPECT_EQ(copy.m_nRows, 2);
    EXPECT_EQ(copy.m_nLastFrame, 5);
    EXPECT_FALSE(copy.m_bGlobalTime);
    EXPECT_EQ(copy.m_waves[eTexCoordGen::WAVE_SCROLLU].m_fPhase, 0.125f);
    EXPECT_EQ(copy.m_waves[eTexCoordGen::WAVE_SCROLLU].m_nType, uint32_t(mWave::WAVE_SIN));
    EXPECT_EQ(two.m_nMode, eTexCoordGen::MODE_FRAME);
    EXPECT_EQ(two.m_nColumns, 1);
    EXPECT_EQ(two.m_nRows, 1);
    EXPECT_EQ(two.m_nFrameRate, 3);
    // Version 2 stores no flag, and such a record comes back on the shared clock.
    EXPECT_TRUE(two.m_bGlobalTime);
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eTexCoordGen]. FileVersion: [1/2]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eTexCoordGen]. FileVersion: [4/2]"));
    eTexCoordGen cloned;
    cloned.CopyFrom(&copy);
    EXPECT_EQ(cloned.m_nFirstFrame, 2);
    EXPECT_EQ(cloned.m_waves[eTexCoordGen::WAVE_SCROLLU].m_fFrequency, 2.0f);
}

}  // namespace
