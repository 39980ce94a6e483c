// Sprites: placement in a rectangle, the drawing transform, the quads the three draws write, the
// record with its texel form, and the cursors of the input layer.
#include "eengine/emodels/esprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/logcapture.h"
#include "eengine/einput/einputcursor.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/erender/spritetestkit.h"
#include "eengine/eworld/ecamerabins.h"

namespace {

mVector2 V(float x, float y) { return mVector2(x, y); }

// Wraps an object in an untyped handle, the form that the cursor functions take. The const pointer
// lets sprites and materials go through the same helper.
cHandle HandleOf(const cObject* object) {
    cHandle handle;
    handle.Set(object);
    return handle;
}

// The local point through the transform, in the screen's x-z plane.
mVector2 Apply(const mMatrix4& m, float x, float y) {
    // Sprites lie in the plane y = 0, so the second screen coordinate goes in and comes out as z.
    mVector3 out;
    out.Transform(mVector3(x, 0.0f, y), m);
    return V(out.x, out.z);
}

// Codes 1 to 9 run row by row from the upper-left cell to the lower-right one, with y growing
// upward. The offset is added after the box is placed, whichever edge it rests on. Code 3 gives x
// = 10 + 100 - 30 + 1 = 81 and y = 20 + 50 - 10 + 2 = 62; code 5 centres, with x = 10 + 35 + 1 =
// 46 and y = 20 + 20 + 2 = 42. Codes outside that range ignore the rectangle and return the bare
// offset (1, 2).
TEST(SpritePlacement, AlignmentsPlaceTheBoxInTheRectangle) {
    const mVector4 rect(10.0f, 20.0f, 100.0f, 50.0f);
    const mVector2 box(30.0f, 10.0f), offset(1.0f, 2.0f);
    const struct {
        uint32_t alignment;
        float x, y;
    } cases[] = {
        {0, 1, 2},   {1, 11, 62}, {2, 46, 62}, {3, 81, 62}, {4, 11, 42}, {5, 46, 42},
        {6, 81, 42}, {7, 11, 22}, {8, 46, 22}, {9, 81, 22}, {10, 1, 2},  {0xFFFFFFFF, 1, 2},
    };
    for (const auto& c : cases) {
        mVector2 out;
        eSprite::AlignInRect(nullptr, c.alignment, offset, box, &out, &rect);
        EXPECT_FLOAT_EQ(out.x, c.x) << c.alignment;
        EXPECT_FLOAT_EQ(out.y, c.y) << c.alignment;
    }
}

TEST(SpritePlacement, TransformTurnsAndScalesAboutThePivot) {
    mMatrix4 plain;
    // The position is the lower-left corner, while the matrix places the centre: -10 + 20 / 2 and
    // -20 + 40 / 2 are both 0, so no translation remains. The scale sits on the diagonal and does
    // not move the centre.
    eSprite::BuildTransform(V(-10, -20), V(20, 40), 0.0f, 2.0f, nullptr, &plain);
    EXPECT_EQ(plain.m_rows[0].x, 2.0f);
    EXPECT_EQ(plain.m_rows[0].z, 0.0f);
    EXPECT_EQ(plain.m_rows[2].z, 2.0f);
    EXPECT_EQ(plain.m_pos.x, 0.0f);
    EXPECT_EQ(plain.m_pos.z, 0.0f);

    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(65);
    std::uniform_real_distribution<float> any(-200.0f, 200.0f), size(1.0f, 100.0f), angle(-360.0f, 360.0f),
        scale(0.25f, 4.0f);
    for (int i = 0; i < 200; ++i) {
        const mVector2 position(any(random), any(random)), extent(size(random), size(random));
        const mVector2 pivot(any(random) / 4, any(random) / 4);
        const float a = angle(random), s = scale(random);
        mMatrix4 m;
        eSprite::BuildTransform(position, extent, a, s, &pivot, &m);
        // The pivot is measured from the sprite's centre. It is the fixed point of the turn and
        // the scale, so its image must be the centre plus the pivot, whatever the angle and scale.
        const mVector2 c(position.x + extent.x / 2, position.y + extent.y / 2);
        const mVector2 at = Apply(m, pivot.x, pivot.y);
        EXPECT_NEAR(at.x, c.x + pivot.x, 1e-3f);
        EXPECT_NEAR(at.y, c.y + pivot.y, 1e-3f);
        for (const mVector2& corner : {V(-extent.x / 2, -extent.y / 2), V(extent.x / 2, extent.y / 2)}) {
            const mVector2 p = Apply(m, corner.x, corner.y);
            // A turn keeps lengths, so a corner's distance from the pivot may change only by the
            // scale factor. The tolerance grows with that distance because the float error does
            // too.
            const float local = std::hypot(corner.x - pivot.x, corner.y - pivot.y);
            EXPECT_NEAR(std::hypot(p.x - at.x, p.y - at.y), s * local, 2e-3f * (1 + s * local));
        }
    }
}

// Draws one known sprite without a camera and inspects what reaches the vertex stream and the
// material. A test takes a StreamMark, draws, then reads the new vertices with WrittenSince; the
// test material records colour, alpha and world matrix for each call. The sprite is 20 x 10 units
// and shows 128 x 64 texels of a 256 x 128 texture: u covers 0.5 of 256 and v covers 0.5 of 128.
class SpriteDrawTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        m_pTexture = MakeTexture(256, 128);
        m_pMaterial = MakeMaterial(m_pTexture);
        m_pSprite = Make<eSprite>();
        m_pSprite->m_hMaterial = m_pMaterial;
        m_pSprite->m_vSize = V(20, 10);
        m_pSprite->m_vUVMin = V(0.25f, 0.5f);
        m_pSprite->m_vUVMax = V(0.75f, 1.0f);
    }
    void TearDown() override {
        // The screen transform and the render flags are static and outlive the fixture, so both go
        // back to their defaults here, even after a test that stopped early.
        eSprite::s_mScreenTransform = mMatrix4::Identity();
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        cSpriteTest::TearDown();
    }

    eTextureMap* m_pTexture = nullptr;
    TestSpriteMtl* m_pMaterial = nullptr;
    eSprite* m_pSprite = nullptr;
};

// Without a rectangle the box is aligned in an area centred on the origin, so alignment 7 with no
// offset lands on minus half the width and height. That area is the virtual screen when there is
// no camera, and the frustum's size when an orthographic camera is given.
TEST_F(SpriteDrawTest, TheScreenRectangleIsTheVirtualScreenOrTheOrthographicCamera) {
    mVector2 out;
    eSprite::AlignInRect(nullptr, 7, V(0, 0), V(10, 10), &out, nullptr);
    int w = 0, h = 0;
    eVideo::GetVirtualScreenSize(&w, &h);
    EXPECT_EQ(out.x, -w / 2.0f);
    EXPECT_EQ(out.y, -h / 2.0f);
    eCamera camera;
    camera.SetScreenOrtho(nullptr);
    const eViewport viewport{0, 0, 200, 100};
    camera.SetViewport(&viewport, false);
    camera.SetOrthoSize(200.0f);
    float cw, ch;
    camera.GetFrustum().GetSize(cw, ch);
    eSprite::AlignInRect(&camera, 7, V(0, 0), V(10, 10), &out, nullptr);
    EXPECT_FLOAT_EQ(out.x, -cw / 2.0f);
    EXPECT_FLOAT_EQ(out.y, -ch / 2.0f);
    // The camera's width must differ from the virtual screen's, or the checks above could pass
    // with the wrong source.
    EXPECT_NE(cw, static_cast<float>(w));
}

TEST_F(SpriteDrawTest, QuadsCarryTheHalfPixelShiftAndTheModesCorners) {
    // Lower-left, lower-right, upper-left, upper-right as (u, v).
    const float u0 = 0.25f, v0 = 0.5f, u1 = 0.75f, v1 = 1.0f;
    // In mode 0 the image stands upright, with v growing downward. Mode 1 turns it a quarter
    // clockwise, so its top-left (u0, v0) lands upper-right; mode 2 turns it a quarter
    // counter-clockwise, so the same corner lands lower-left.
    const float corners[4][3][4][2] = {
        {{{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}}},
        {{{u1, v1}, {u1, v0}, {u0, v1}, {u0, v0}}},
        {{{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}}},
    };
    // A 20 x 10 sprite about the origin spans -10 to 10 and -5 to 5. Each corner is then moved
    // half a unit left and half a unit up, the usual Direct3D 9 correction that lines texels up
    // with pixel centres.
    const mVector2 positions[4] = {V(-10.5f, -4.5f), V(9.5f, -4.5f), V(-10.5f, 5.5f), V(9.5f, 5.5f)};
    for (int mode : {0, 1, 2, 7, -1}) {
        m_pSprite->m_nMode = mode;
        const int32_t mark = StreamMark();
        ASSERT_TRUE(m_pSprite->Draw(nullptr, mMatrix4::Identity(), nullptr, 1.0f, 1.0f));
        const std::vector<SpriteVertex> quad = WrittenSince(mark);
        ASSERT_EQ(quad.size(), 4u);
        // Modes outside 0 to 2 are drawn as mode 0.
        const int row = mode >= 0 && mode <= 2 ? mode : 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(quad[i].x, positions[i].x) << mode << " " << i;
            EXPECT_EQ(quad[i].y, 0.0f);
            EXPECT_EQ(quad[i].z, positions[i].y) << mode << " " << i;
            EXPECT_EQ(quad[i].color, 0xFFFFFFFFu);
            EXPECT_EQ(quad[i].u, corners[row][0][i][0]) << mode << " " << i;
            EXPECT_EQ(quad[i].v, corners[row][0][i][1]) << mode << " " << i;
        }
    }
    EXPECT_EQ(m_pMaterial->m_calls.back().color, 0xFFFFFFFFu);
    EXPECT_EQ(m_pMaterial->m_calls.back().alpha, 1.0f);
}

TEST_F(SpriteDrawTest, WhatDrawsNothing) {
    // A width this close to 0 counts as empty, although the height is ordinary.
    const mVector2 thin(0.000005f, 10.0f);
    const UINT before = Calls("DrawIndexedPrimitive");
    const int32_t mark = StreamMark();
    EXPECT_FALSE(m_pSprite->Draw(nullptr, mMatrix4::Identity(), &thin, 1.0f, 1.0f));
    EXPECT_FALSE(m_pSprite->DrawWithShadow(nullptr, mMatrix4::Identity(), nullptr, 0.0f, 1.0f));
    EXPECT_FALSE(m_pSprite->DrawTiled(nullptr, mMatrix4::Identity(), &thin, 1.0f, 1.0f));
    // With the sprite bit cleared, draws that would otherwise succeed are refused.
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS & ~eSprite::RENDER_SPRITES);
    EXPECT_FALSE(m_pSprite->Draw(nullptr, mMatrix4::Identity(), nullptr, 1.0f, 1.0f));
    EXPECT_FALSE(m_pSprite->DrawTiled(nullptr, mMatrix4::Identity(), nullptr, 1.0f, 1.0f));
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    eSprite unresolved;
    EXPECT_FALSE(unresolved.Draw(nullptr, mMatrix4::Identity(), nullptr, 1.0f, 1.0f));
    // Tiled drawing needs a texture, an image span and tiles that are not near 0 or too many.
    m_pMaterial->m_hTextures[0] = nullptr;
    EXPECT_FALSE(m_pSprite->DrawTiled(nullptr, mMatrix4::Identity(), nullptr, 1.0f, 1.0f));
    m_pMaterial->m_hTextures[0] = m_pTexture;
    m_pSprite->m_vSize = V(0.000001f, 10.0f);
    const mVector2 wide(1000.0f, 10.0f);
    EXPECT_FALSE(m_pSprite->DrawTiled(nullptr, mMatrix4::Identity(), &wide, 1.0f, 1.0f));
    // Tiles of 0.01 units would need 100000 columns and 1000 rows to fill 1000 x 10, so the draw
    // is refused as a whole instead of being cut short.
    m_pSprite->m_vSize = V(0.01f, 0.01f);
    EXPECT_FALSE(m_pSprite->DrawTiled(nullptr, mMatrix4::Identity(), &wide, 1.0f, 1.0f));
    // A refusal must come before any side effect: no draw call, no vertices written and no call on
    // the material.
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), before);
    EXPECT_EQ(StreamMark(), mark);
    EXPECT_TRUE(m_pMaterial->m_calls.empty());
}

// Both quads go out in one stream write order, shadow first, so the sprite covers its own shadow.
// Vertices 0 to 3 are the shadow and 4 to 7 the sprite.
TEST_F(SpriteDrawTest, TheShadowQuadComesFirstBlackAndShifted) {
    const int32_t mark = StreamMark();
    ASSERT_TRUE(m_pSprite->DrawWithShadow(nullptr, mMatrix4::Identity(), nullptr, 0.5f, 2.0f));
    const std::vector<SpriteVertex> quads = WrittenSince(mark);
    ASSERT_EQ(quads.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quads[i].color, 0xFF000000u);
        EXPECT_EQ(quads[i + 4].color, 0xFFFFFFFFu);
        // The shadow lies 1.5 units right and 1.5 down. The draw's scale is 2 here, so the offset
        // is not multiplied by it.
        EXPECT_EQ(quads[i].x, quads[i + 4].x + 1.5f);
        EXPECT_EQ(quads[i].z, quads[i + 4].z - 1.5f);
        EXPECT_EQ(quads[i].u, quads[i + 4].u);
    }
    // Half of 20 x 2 is 20, and the half-unit shift is added unscaled, which gives -20.5.
    EXPECT_EQ(quads[4].x, -20.5f);  // scale 2
    EXPECT_EQ(m_pMaterial->m_calls.back().alpha, 0.5f);
}

TEST_F(SpriteDrawTest, TilesCutTheLastColumnAndRow) {
    // The sprite's own size is its image's span: 128 x 64 texels.
    m_pSprite->m_vSize = V(128, 64);
    // Two and a half columns by one and a half rows make 320 x 96 units, which takes 3 x 2 tiles
    // of four vertices each.
    const mVector2 total(2.5f * 128, 1.5f * 64);
    const int32_t mark = StreamMark();
    ASSERT_TRUE(m_pSprite->DrawTiled(nullptr, mMatrix4::Identity(), &total, 1.0f, 1.0f));
    const std::vector<SpriteVertex> v = WrittenSince(mark);
    ASSERT_EQ(v.size(), 3u * 2u * 4u);
    // Tiles start exactly at the lower-left corner, here (-160, -48), without the half-unit shift
    // of the single quad.
    const float left = -total.x / 2, bottom = -total.y / 2;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const SpriteVertex* q = &v[(row * 3 + col) * 4];
            // Rows are laid from the bottom up, so the cut row is the top one and the cut column
            // the rightmost.
            const float width = col == 2 ? 64.0f : 128.0f, height = row == 1 ? 32.0f : 64.0f;
            EXPECT_EQ(q[0].x, left + col * 128.0f);
            EXPECT_EQ(q[0].z, bottom + row * 64.0f);
            EXPECT_EQ(q[1].x - q[0].x, width);
            EXPECT_EQ(q[2].z - q[0].z, height);
            EXPECT_EQ(q[0].u, 0.25f);
            EXPECT_EQ(q[0].v, 1.0f);
            // A cut tile shortens its texture span in proportion instead of squeezing the image.
            // Half of the u span 0.25 to 0.75 ends at 0.5; v starts at 1 at the bottom edge, so
            // half a row ends at 0.75.
            EXPECT_FLOAT_EQ(q[3].u, col == 2 ? 0.5f : 0.75f);
            EXPECT_FLOAT_EQ(q[3].v, row == 1 ? 0.75f : 0.5f);
        }
}

TEST_F(SpriteDrawTest, EveryDrawIsMultipliedByTheScreenTransform) {
    eSprite::s_mScreenTransform.SetIdentity();
    eSprite::s_mScreenTransform.ScaleRows(mVector3(2, 2, 2));
    eSprite::s_mScreenTransform.m_pos = mVector3(5, 0, 7);
    mMatrix4 transform;
    eSprite::BuildTransform(V(0, 0), V(20, 10), 30.0f, 1.0f, nullptr, &transform);
    mMatrix4 expected;
    // Vectors are rows here, so the sprite's own transform applies first and the screen transform
    // last. Swapping the factors would give another matrix, since both carry a scale, turn or
    // translation.
    expected.Multiply(transform, eSprite::s_mScreenTransform);
    m_pSprite->m_vSize = V(128, 64);
    ASSERT_TRUE(m_pSprite->Draw(nullptr, transform, nullptr, 1.0f, 1.0f));
    ASSERT_TRUE(m_pSprite->DrawWithShadow(nullptr, transform, nullptr, 1.0f, 1.0f));
    ASSERT_TRUE(m_pSprite->DrawTiled(nullptr, transform, nullptr, 1.0f, 1.0f));
    ASSERT_EQ(m_pMaterial->m_calls.size(), 3u);
    for (const TestSpriteMtl::Call& call : m_pMaterial->m_calls) EXPECT_TRUE(call.world == expected);
}

// Tests the stored form of sprites, with the material group installed beforehand for the material
// handles that the records carry.
class SpriteRecordTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        InstallMaterialGroup();
    }
    // A sprite record of the version, its corners as given.
    void WriteSprite(const char* name, uint32_t version, eSpriteMtl* material, const mVector2& uvMin) {
        WriteRecord(name, [&](cFile& file) {
            eSprite named;
            named.SetName("Arrow");
            // The fields are written by hand so that any version number can be put on them. Their
            // order is the record's layout: the object base, mode, size, material, the two image
            // corners and the pivot.
            cWriteBlock block(file, version);
            // The qualified call writes only the base part; the sprite's own Write would add its
            // fields as well.
            named.cObject::Write(file);
            block.WriteU32(1);
            block << V(8, 9);
            cHandleT<eSpriteMtl> handle = material;
            block << handle << uvMin << V(128, 64) << V(3, 4);
            block.End();
        });
    }
};

TEST_F(SpriteRecordTest, VersionThreeStoresTexels) {
    TestSpriteMtl* textured = GroupedMaterial(MakeTexture(256, 128));
    WriteSprite("v3.spr", 3, textured, V(64, 32));
    eSprite& sprite = *Make<eSprite>();
    ASSERT_TRUE(ReadRecord("v3.spr", sprite));
    EXPECT_EQ(sprite.m_nMode, 1);
    // Reading divides the stored texels by the texture's size: 64 / 256 and 32 / 128 give 0.25,
    // then 128 / 256 and 64 / 128 give 0.5.
    EXPECT_EQ(sprite.m_vUVMin.x, 0.25f);
    EXPECT_EQ(sprite.m_vUVMin.y, 0.25f);
    EXPECT_EQ(sprite.m_vUVMax.x, 0.5f);
    EXPECT_EQ(sprite.m_vUVMax.y, 0.5f);
    EXPECT_EQ(sprite.m_vPivot.y, 4.0f);

    // Without a texture there is no size to divide by, so the corners keep their texel values even
    // though the material itself resolves.
    WriteSprite("bare.spr", 3, GroupedMaterial(nullptr), V(64, 32));
    eSprite& bare = *Make<eSprite>();
    ASSERT_TRUE(ReadRecord("bare.spr", bare));
    ASSERT_NE(bare.m_hMaterial.Get(), nullptr);
    EXPECT_EQ(bare.m_vUVMin.x, 64.0f);
    EXPECT_EQ(bare.m_vUVMin.y, 32.0f);
}

TEST_F(SpriteRecordTest, VersionFourRoundTripsAndOthersFail) {
    eSprite sprite;
    sprite.SetName("Cursor");
    sprite.m_nMode = 2;
    sprite.m_hMaterial = GroupedMaterial(MakeTexture(64, 64));
    sprite.m_vSize = V(12, 13);
    sprite.m_vUVMin = V(0.125f, 0.25f);
    sprite.m_vUVMax = V(0.5f, 0.75f);
    sprite.m_vPivot = V(4, -4);
    WriteRecord("v4.spr", [&](cFile& file) { sprite.Write(file); });
    eSprite& read = *Make<eSprite>();
    ASSERT_TRUE(ReadRecord("v4.spr", read));
    EXPECT_STREQ(read.GetName(), "Cursor");
    EXPECT_EQ(read.m_nMode, 2);
    EXPECT_EQ(read.m_hMaterial.Get(), sprite.m_hMaterial.Get());
    EXPECT_EQ(read.m_vSize.y, 13.0f);
    EXPECT_EQ(read.m_vUVMin.y, 0.25f);
    EXPECT_EQ(read.m_vUVMax.x, 0.5f);
    EXPECT_EQ(read.m_vPivot.y, -4.0f);
    eSprite copy;
    copy.CopyFrom(&read);
    EXPECT_EQ(copy.m_vPivot.x, 4.0f);
    EXPECT_EQ(copy.m_hMaterial.Get(), sprite.m_hMaterial.Get());

    for (uint32_t version : {2u, 5u}) {
        cLogCapture log;
        WriteSprite("bad.spr", version, nullptr, V(1, 1));
        eSprite bad;
        EXPECT_FALSE(ReadRecord("bad.spr", bad));
        const std::string message =
            "Read failed for object of type: [eSprite]. FileVersion: [" + std::to_string(version) + "/3]";
        EXPECT_TRUE(log.Contains(message)) << message;
        // Both versions fail with a logged message, but only the one above the supported range
        // also raises an assertion.
        EXPECT_EQ(log.Assertions().size(), version > 4 ? 1u : 0u);
    }
}

TEST_F(SpriteRecordTest, TexelCornersRoundHalvesAwayFromZero) {
    eSprite sprite;
    sprite.m_hMaterial = MakeMaterial(MakeTexture(4, 2));
    // On a 4 x 2 texture, 0.125 x 4 and 0.25 x 2 are both 0.5 and round to 1, while -0.5 rounds to
    // -1 and -1.5 to -2. These fractions are exact in binary, so the halves are true ties.
    sprite.m_vUVMin = V(0.125f, 0.25f);    // 0.5, 0.5 texels
    sprite.m_vUVMax = V(-0.125f, -0.75f);  // -0.5, -1.5
    mVector2 t;
    sprite.GetUVMinTexels(&t);
    EXPECT_EQ(t.x, 1.0f);
    EXPECT_EQ(t.y, 1.0f);
    sprite.GetUVMaxTexels(&t);
    EXPECT_EQ(t.x, -1.0f);
    EXPECT_EQ(t.y, -2.0f);
    sprite.SetUVMinFromTexels(2, 1);
    EXPECT_EQ(sprite.m_vUVMin.x, 0.5f);
    EXPECT_EQ(sprite.m_vUVMin.y, 0.5f);
    mVector2 size;
    EXPECT_TRUE(sprite.GetTextureSize(&size));
    eSprite bare;
    EXPECT_FALSE(bare.GetTextureSize(&size));
    // On failure the size is still written, as zero.
    EXPECT_EQ(size.x, 0.0f);
    // With no texture the texel value 5 does not come back; the corner reads as 1.
    bare.SetUVMaxFromTexels(5, 5);
    bare.GetUVMaxTexels(&t);
    EXPECT_EQ(t.x, 1.0f);
}

TEST_F(SpriteDrawTest, TheMouseCursorDrawsAtThePointLessItsPivot) {
    m_pSprite->m_vPivot = V(4, -4);
    // The mouse state is shared by the whole process, so the test clears it before use and again
    // at its end, which also drops the stale cursor handle.
    eInputMouse::ClearState();
    eInputMouse::GetState().m_bPresent = true;
    eInputMouse::GetState().m_nX = 100;
    eInputMouse::GetState().m_nY = 50;
    eInputMouse::SetCursorSprite(HandleOf(m_pSprite));
    const int32_t mark = StreamMark();
    EXPECT_EQ(eInputMouse::Draw(), 1);
    ASSERT_EQ(m_pMaterial->m_calls.size(), 1u);
    const mMatrix4& world = m_pMaterial->m_calls[0].world;
    // The pivot is subtracted from the mouse point: 100 - 4 = 96 and 50 - (-4) = 54.
    EXPECT_EQ(world.m_pos.x, 96.0f);
    EXPECT_EQ(world.m_pos.z, 54.0f);
    EXPECT_EQ(world.m_rows[0].x, 1.0f);
    const std::vector<SpriteVertex> quad = WrittenSince(mark);
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[3].x - quad[0].x, 20.0f);  // its own size
    EXPECT_TRUE(eInputCursor::Resolves(HandleOf(m_pSprite)));
    // A live object is not enough; the handle must lead to a sprite.
    EXPECT_FALSE(eInputCursor::Resolves(HandleOf(m_pMaterial)));
    const cHandle stale = HandleOf(Make<eSprite>());
    // Destroying the object leaves its handle stale. The list entry has to go too, or the fixture
    // would keep a dangling pointer.
    delete m_objects.back();
    m_objects.pop_back();
    EXPECT_FALSE(eInputCursor::Resolves(stale));
    eInputMouse::SetCursorSprite(stale);
    EXPECT_EQ(eInputMouse::Draw(), 0);
    eInputMouse::ClearState();
}

}  // namespace
