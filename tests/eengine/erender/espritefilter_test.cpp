// The sprite filter: its record's versions, the quad it draws over the target through a camera of
// the target's size, what it clears, and the outputs and materials it refuses.
#include "eengine/erender/espritefilter.h"

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "screenfxtestkit.h"
#include "support/testasserts.h"

namespace {

// Applies a sprite filter to a small render target and checks the call its material received, the
// vertices written to the stream and the number of clears. The fixture sets up a complete filter,
// with a material and a 32 x 16 output, and the tests then take away or replace one part at a
// time. Records are written by hand for each version as well as by the filter itself, then read
// into another filter.
class SpriteFilterTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is tested here
        // before anything is made on a device that may not exist.
        if (HasFatalFailure()) return;
        m_pFilter = &m_filter;
        m_pFilter->m_hMaterial = m_pMaterial = MakeMaterial(nullptr);
        m_pFilter->m_hOutput = m_pTarget = MakeTarget(32, 16);
    }

    eCamera m_camera;
    eSpriteFilter m_filter;
    eSpriteFilter* m_pFilter = nullptr;
    TestSpriteMtl* m_pMaterial = nullptr;
    eRenderTarget* m_pTarget = nullptr;
};

TEST_F(SpriteFilterTest, RecordsOfEachVersionKeepTheDefaultsTheyLack) {
    m_pFilter->m_hOutput = nullptr;
    m_pFilter->m_hMaterial = nullptr;
    // Each version adds one field after the material handle: the clear flag at 2, the alpha flag
    // at 3, the clear colour at 4. A version 3 record thus sets both flags and leaves the colour
    // at 0xFF000000.
    for (uint32_t version = 1; version <= eSpriteFilter::VERSION; ++version) {
        SCOPED_TRACE(version);
        WriteRecord("sprite", [&](cFile& f) {
            cWriteBlock block(f, version);
            m_pFilter->eTextureFilter::Write(f);
            cHandle().Write(block);
            if (version >= 2) block.WriteBool(true);
            if (version >= 3) block.WriteBool(true);
            if (version >= 4) block << mColor(0xFF102030u);
            block.End();
        });
        // A new filter for each version, so a field the record lacks shows its constructed default
        // and not a value from the previous pass.
        eSpriteFilter read;
        ASSERT_TRUE(ReadRecord("sprite", read));
        EXPECT_EQ(read.m_bClear, version >= 2);
        EXPECT_EQ(read.m_bWriteAlpha, version >= 3);
        EXPECT_EQ(read.m_clearColor.GetPacked(), version >= 4 ? 0xFF102030u : 0xFF000000u);
    }
    // The writer's block reads back whole.
    m_pFilter->m_bClear = true;
    m_pFilter->m_clearColor = mColor(0x80FF0000u);
    WriteRecord("written", [&](cFile& f) { m_pFilter->Write(f); });
    eSpriteFilter read;
    ASSERT_TRUE(ReadRecord("written", read));
    EXPECT_TRUE(read.m_bClear);
    // Only the clear flag was set, so this would catch the two flags being written or read in
    // swapped order.
    EXPECT_FALSE(read.m_bWriteAlpha);
    EXPECT_EQ(read.m_clearColor.GetPacked(), 0x80FF0000u);

    WriteRecord("sprite5", [&](cFile& f) {
        cWriteBlock block(f, 5);
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadRecord("sprite5", read));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSpriteFilter]. FileVersion: [5/1]"));
}

TEST_F(SpriteFilterTest, OneWhiteQuadCoversTheTargetWithTheTexturesRectangle) {
    TestSubRectTexture* texture = Make<TestSubRectTexture>();
    texture->m_nWidth = texture->m_nHeight = 8;
    const float rect[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) texture->m_rect[i] = rect[i];
    m_pMaterial->m_hTextures[0] = texture;
    const int32_t mark = StreamMark();
    // Counts start after the set-up, so that only what Apply does is measured; the stream mark
    // above serves the same purpose for vertices.
    ClearCalls();
    m_pFilter->Apply(cHandle(), &m_camera, nullptr);
    EXPECT_EQ(Calls("Clear"), 0u);  // not asked to clear
    ASSERT_EQ(m_pMaterial->m_calls.size(), 1u);
    const TestSpriteMtl::Call& call = m_pMaterial->m_calls[0];
    EXPECT_EQ(call.color, 0xFFFFFFFFu);
    EXPECT_EQ(call.alpha, 1.0f);
    EXPECT_TRUE(call.world == mMatrix4::Identity());
    ASSERT_NE(call.camera, nullptr);
    EXPECT_NE(call.camera, &m_camera);
    const std::vector<SpriteVertex> quad = WrittenSince(mark);
    ASSERT_EQ(quad.size(), 4u);
    // Half of 32 x 16 gives corners at 16 and 8 about the origin. The vertical axis is z, and v
    // runs against it: the lower edge, z = -8, takes the rectangle's bottom, 1.0, and the upper
    // edge its top, 0.5.
    const float expected[4][4] = {{-16, -8, rect[0], rect[3]},
                                  {16, -8, rect[2], rect[3]},
                                  {-16, 8, rect[0], rect[1]},
                                  {16, 8, rect[2], rect[1]}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(quad[i].z, expected[i][1]);
        EXPECT_FLOAT_EQ(quad[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(quad[i].v, expected[i][3]);
        EXPECT_EQ(quad[i].color, 0xFFFFFFFFu);
    }
    EXPECT_FALSE(m_pTarget->IsSelected());

    m_pFilter->m_bClear = true;
    ClearCalls();
    m_pFilter->Apply(cHandle(), &m_camera, nullptr);
    EXPECT_EQ(Calls("Clear"), 1u);
}

TEST_F(SpriteFilterTest, NothingIsDrawnWithoutCameraMaterialOrATargetOutput) {
    const int32_t mark = StreamMark();
    m_pFilter->Apply(cHandle(), nullptr, nullptr);
    m_pFilter->m_hMaterial = nullptr;
    m_pFilter->Apply(cHandle(), &m_camera, nullptr);
    // Put back so that the next call lacks the output and nothing else.
    m_pFilter->m_hMaterial = m_pMaterial;
    m_pFilter->m_hOutput = nullptr;
    m_pFilter->Apply(cHandle(), &m_camera, nullptr);
    eTextureMap* map = MakeTexture(8, 8);
    // A missing output is refused silently, but one of the wrong type is a caller's mistake and
    // asserts.
    EXPECT_ASSERTS(m_pFilter->Apply(map->GetHandle(), &m_camera, nullptr),
                   "hOutput->IsA( eRenderTarget::Type( ) )");
    EXPECT_TRUE(m_pMaterial->m_calls.empty());
    EXPECT_TRUE(WrittenSince(mark).empty());
    // The given output wins over the filter's own.
    m_pFilter->m_hOutput = map;
    m_pFilter->Apply(m_pTarget->GetHandle(), &m_camera, nullptr);
    EXPECT_EQ(m_pMaterial->m_calls.size(), 1u);
}

}  // namespace
