// Lens flares: the flare and flare-sprite records (embedded images, old versions, strangers in the
// array, a count beyond the block), the deep copy, and the images drawn along the line from the
// screen centre through the source, with their intensity and turn.
#include "eengine/emodels/elensflare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/logcapture.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/spritetestkit.h"
#include "worldquerykit.h"

namespace {

// A class a flare's array does not take.
class FlareStranger : public cBase {
public:
    // The function-local static registers the class on the first call and gives back the same
    // pointer afterwards, so GetType and Type always agree.
    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<FlareStranger, cBase>("FlareStranger", "Flare Stranger", TESTTYPE_FLARESTRANGER);
        return s_pType;
    }
    explicit FlareStranger(cBase* owner = nullptr) : cBase(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    // An empty block, as every object record is one.
    void Write(cFile& file) const override {
        cWriteBlock block(file, 1);
        block.End();
    }
};

class LensFlareTest : public cSpriteTest {
protected:
    // The base set-up runs first because the material and cameras here build on it. A fatal
    // assertion in it merely returns from that function, so HasFatalFailure has to be asked before
    // going on.
    void SetUp() override {
        cSpriteTest::SetUp();
        if (HasFatalFailure()) return;
        m_material = MakeMaterial(nullptr);
        m_screen.SetScreenOrtho(nullptr);
        // The size is read back after SetScreenOrtho, and the tests derive their expected places
        // from it, so they hold for whatever screen size the kit uses.
        m_screen.GetFrustum().GetSize(m_fWidth, m_fHeight);
        m_camera.SetPerspective(90.0f, 1.0f, 5000.0f);
    }
    // Every sprite made here shares m_material, so the draws of a whole flare land in one m_calls
    // list, in drawing order.
    eSprite* Sprite(const char* name, float size = 8.0f) {
        eSprite* sprite = Make<eSprite>();
        sprite->SetName(name);
        sprite->m_hMaterial = m_material;
        sprite->m_vSize = mVector2(size, size);
        return sprite;
    }
    // Sets only the sprite, offset and flags; scale and alpha keep their defaults of 1, as the
    // name check in the first test shows. The sprite may be null, which gives an image that does
    // not resolve.
    eLensFlareSprite* Image(eLensFlare* flare, eSprite* sprite, float offset, int32_t flags = 0) {
        auto* image = new (m_pool.GetAllocator()->Alloc(sizeof(eLensFlareSprite), 16, "test", __LINE__))
            eLensFlareSprite();
        image->m_hSprite = sprite;
        image->m_fOffset = offset;
        image->m_nFlags = flags;
        flare->m_sprites.Add(image);
        return image;
    }
    // The source seen at the screen place: the world point 1000 ahead along the place's ray.
    mVector3 SourceAt(float x, float y) {
        // The camera sits at the origin and looks along +Y. Steps of one unit in x and z at depth
        // 1000 give the screen distance per world unit there, signs included. At a fixed depth
        // projection is linear, so dividing by that distance inverts it: if one unit moves the
        // projection by 0.5, a place at x = 100 needs a source at x = 200.
        mVector3 ahead(0, 1000, 0), projected;
        m_camera.ProjectToScreen(ahead, &projected, -1.0f, -1.0f);
        mVector3 right(1, 1000, 0), up(0, 1000, 1), px, pz;
        m_camera.ProjectToScreen(right, &px, -1.0f, -1.0f);
        m_camera.ProjectToScreen(up, &pz, -1.0f, -1.0f);
        return mVector3(x / (px.x - projected.x), 1000.0f, y / (pz.y - projected.y));
    }
    // The direction is the unit vector from the source back to the origin, where the camera
    // stands. The source must therefore not be the origin itself, as a zero vector has no
    // direction.
    void Draw(eLensFlare* flare, const mVector3& source) {
        mVector3 direction;
        direction.Negate(source);
        direction.Normalize();
        flare->Draw(m_pWorld, &m_camera, &m_screen, source, direction);
    }
    // The screen plane is X-Z in the drawn matrix, so the y of the result is the world z.
    static mVector2 Centre(const TestSpriteMtl::Call& call) {
        return mVector2(call.world.m_pos.x, call.world.m_pos.z);
    }

    TestSpriteMtl* m_material = nullptr;
    // Stays null except in the wall test, so the other tests draw with no world that could hide
    // the source.
    eWorld* m_pWorld = nullptr;
    eCamera m_camera, m_screen;
    float m_fWidth = 0.0f, m_fHeight = 0.0f;
};

TEST_F(LensFlareTest, AFlareWithTwoImagesRoundTripsAndCopiesDeeply) {
    eLensFlare* source = Make<eLensFlare>();
    eLensFlareSprite* first = Image(source, Sprite("sun"), 0.5f, eLensFlareSprite::FLAG_ROTATE);
    eLensFlareSprite* second = Image(source, Sprite("ring"), -1.25f);
    second->m_fScale = 2.0f;
    second->m_fAlpha = 0.25f;
    second->m_fRotation = 90.0f;
    source->m_collisionMask = eCollisionMask(0x30);
    char name[64];
    first->GetName(name, sizeof(name));
    // The name shows offset, scale and alpha; the last two were not set by this test and print as
    // 1.
    EXPECT_STREQ(name, "sun: O= 0.50 S= 1.00 A=1.000");

    WriteRecord("flare.lfl", [&](cFile& f) { source->Write(f); });
    eLensFlare* read = Make<eLensFlare>();
    ASSERT_TRUE(ReadRecord("flare.lfl", *read));
    eLensFlare* copy = Make<eLensFlare>();
    copy->CopyFrom(source);
    // The object read from the file and the one made by CopyFrom must pass the same checks: new
    // image records, in the source's order, owned by the flare that holds them.
    for (eLensFlare* flare : {read, copy}) {
        ASSERT_EQ(flare->m_sprites.GetSize(), 2);
        EXPECT_EQ(flare->m_collisionMask.Get(), 0x30u);
        const eLensFlareSprite* a = flare->m_sprites[0];
        const eLensFlareSprite* b = flare->m_sprites[1];
        EXPECT_NE(a, first);
        EXPECT_EQ(a->GetOwner(), flare);
        EXPECT_EQ(a->m_nFlags, eLensFlareSprite::FLAG_ROTATE);
        EXPECT_EQ(a->m_fOffset, 0.5f);
        EXPECT_EQ(b->m_fOffset, -1.25f);
        EXPECT_EQ(b->m_fScale, 2.0f);
        EXPECT_EQ(b->m_fAlpha, 0.25f);
        EXPECT_EQ(b->m_fRotation, 90.0f);
    }
    // The copy is deep for the image records but shares their sprites: the records differ while
    // the sprite pointer is the same.
    EXPECT_EQ(copy->m_sprites[1]->GetSprite(), second->GetSprite());
}

TEST_F(LensFlareTest, BadVersionsStrangersAndCountsBeyondTheBlock) {
    cLogCapture log;
    WriteRecord("old.lfl", [&](cFile& f) {
        // Version 2 is one below the oldest accepted, 3. The message gives the version found
        // before the oldest one taken.
        cWriteBlock block(f, 2);
        block.WriteU32(0);
        block.End();
    });
    EXPECT_FALSE(ReadRecord("old.lfl", *Make<eLensFlare>()));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eLensFlare]. FileVersion: [2/3]"));
    WriteRecord("old.spr", [&](cFile& f) {
        cWriteBlock block(f, 1);
        block.WriteU32(0);
        block.End();
    });
    eLensFlareSprite image;
    EXPECT_FALSE(ReadRecord("old.spr", image));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eLensFlareSprite]. FileVersion: [1/2]"));

    // An element of another class is dropped; the images around it stay.
    eLensFlare* source = Make<eLensFlare>();
    Image(source, Sprite("a"), 0.25f);
    Image(source, Sprite("b"), 0.75f);
    FlareStranger stranger;
    WriteRecord("stranger.lfl", [&](cFile& f) {
        cWriteBlock block(f, eLensFlare::VERSION);
        source->cObject::Write(f);
        // The count includes the stranger, so the reader has to get past its record to find the
        // third element, the image with offset 0.75.
        block.WriteU32(3);
        block.WriteObjectRef(source->m_sprites[0]);
        block.WriteObjectRef(&stranger);
        block.WriteObjectRef(source->m_sprites[1]);
        block.WriteInt(-1);
        block.End();
    });
    eLensFlare* read = Make<eLensFlare>();
    ReadRecord("stranger.lfl", *read);
    ASSERT_EQ(read->m_sprites.GetSize(), 2);
    EXPECT_EQ(read->m_sprites[0]->m_fOffset, 0.25f);
    EXPECT_EQ(read->m_sprites[1]->m_fOffset, 0.75f);

    // A count the block's bytes cannot hold is refused before anything is made.
    WriteRecord("count.lfl", [&](cFile& f) {
        cWriteBlock block(f, eLensFlare::VERSION);
        source->cObject::Write(f);
        // Claims 268,435,456 elements while a single int follows in the block, so the read must
        // fail on the count with the array still empty.
        block.WriteU32(0x10000000u);
        block.WriteInt(-1);
        block.End();
    });
    eLensFlare* counted = Make<eLensFlare>();
    EXPECT_FALSE(ReadRecord("count.lfl", *counted));
    EXPECT_EQ(counted->m_sprites.GetSize(), 0);
}

TEST_F(LensFlareTest, ImagesLieAlongTheSourceLineAndFadeTowardsTheEdge) {
    // The radius of the circle in which a flare shows is half the shorter screen side. A 640 x 480
    // screen gives 240.
    const float h = std::fmin(m_fWidth, m_fHeight) * 0.5f;
    const struct {
        const char* name;
        float x, y;  // the source on the screen
        bool drawn;
    } cases[] = {{"centre", 0, 0, true},
                 {"off centre", 0.3f * h, -0.4f * h, true},
                 {"at the edge of the circle", 0, h, false},
                 {"beyond it", h * 1.01f, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eLensFlare* flare = Make<eLensFlare>();
        // Offset 1 puts an image on the source, 0.5 halfway to the screen centre, and -1 on the
        // opposite side at the same distance.
        const float offsets[] = {1.0f, 0.5f, -1.0f};
        for (float offset : offsets) Image(flare, Sprite("i"), offset);
        m_material->m_calls.clear();
        Draw(flare, SourceAt(c.x, c.y));
        if (!c.drawn) {
            EXPECT_TRUE(m_material->m_calls.empty());
            continue;
        }
        // Fatal, because the loop below indexes three calls.
        ASSERT_EQ(m_material->m_calls.size(), 3u);
        const float r = std::sqrt(c.x * c.x + c.y * c.y);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(Centre(m_material->m_calls[i]).x, c.x * offsets[i], 0.05f) << i;
            EXPECT_NEAR(Centre(m_material->m_calls[i]).y, c.y * offsets[i], 0.05f) << i;
            EXPECT_NEAR(m_material->m_calls[i].alpha, 1.0f - r / h, 1e-3f);
        }
    }
}

TEST_F(LensFlareTest, TurningImagesTurnWithTheirHorizontalPlace) {
    eLensFlare* flare = Make<eLensFlare>();
    Image(flare, Sprite("edge"), 2.0f, eLensFlareSprite::FLAG_ROTATE);  // at half-width
    Image(flare, Sprite("centre"), 0.0f, eLensFlareSprite::FLAG_ROTATE);
    Image(flare, Sprite("plain"), 2.0f);
    // The source at a quarter of the width puts an image with offset 2 at half the width. It must
    // also lie inside the fading circle, which holds while the screen is less than twice as wide
    // as it is high.
    Draw(flare, SourceAt(m_fWidth * 0.25f, 0));
    ASSERT_EQ(m_material->m_calls.size(), 3u);
    EXPECT_NEAR(Centre(m_material->m_calls[0]).x, m_fWidth * 0.5f, 0.05f);
    // The first element of the matrix is the cosine of the turn: -1 at the screen's side, 1 for
    // the image at the centre, and 1 for the image without the flag although it stands at the side
    // too.
    EXPECT_NEAR(m_material->m_calls[0].world.m_rows[0].x, -1.0f, 1e-3f);  // 180 degrees
    EXPECT_NEAR(m_material->m_calls[1].world.m_rows[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(m_material->m_calls[2].world.m_rows[0].x, 1.0f, 1e-6f);
}

TEST_F(LensFlareTest, NothingIsDrawnWithoutImagesOrForASourceBehindTheCamera) {
    eLensFlare* empty = Make<eLensFlare>();
    Draw(empty, SourceAt(0, 0));
    eLensFlare* flare = Make<eLensFlare>();
    Image(flare, Sprite("i"), 0.5f);
    Image(flare, nullptr, 0.5f);  // does not resolve: skipped
    // The camera looks along +Y, so this source is behind it. The calls are not cleared in
    // between, so the check that follows covers the empty flare as well.
    Draw(flare, mVector3(0, -1000, 0));
    EXPECT_TRUE(m_material->m_calls.empty());
    Draw(flare, SourceAt(0, 0));
    EXPECT_EQ(m_material->m_calls.size(), 1u);
}

TEST_F(LensFlareTest, AWallBetweenTheCameraAndTheSourceHidesTheFlareIfTheMaskTakesIt) {
    WorldQueryKit world;
    // A 60 x 60 wall across the view, 100 ahead of the camera, outside both rooms.
    eMeshShapeBuilder builder;
    // The corners go round the wall in its own X-Z plane at y = 0; the position given to
    // StaticModel moves it to y = 100.
    const int a = builder.AddVertex(mVector3(-30, 0, -30)), b = builder.AddVertex(mVector3(30, 0, -30)),
              c = builder.AddVertex(mVector3(30, 0, 30)), d = builder.AddVertex(mVector3(-30, 0, 30));
    builder.AddQuad(a, b, c, d, 0);
    world.StaticModel(builder.Build(world.Kit().Pool()), mVector3(0, 100, 0), 50.0f);
    eGeom::UpdateAll();
    world.Surface(0)->SetCollisionMask(eCollisionMask(0x1));
    m_pWorld = &world.World();

    eLensFlare* flare = Make<eLensFlare>();
    for (float offset : {1.0f, 0.5f, -1.0f}) Image(flare, Sprite("i"), offset);
    const struct {
        const char* name;
        int32_t mask;
        // The wall hides the flare when the two masks share a bit: -1 and 0x1 both meet the wall's
        // 0x1, while 0x2 does not, so its three images are drawn.
        size_t drawn;
    } cases[] = {{"every category", -1, 0}, {"the wall's", 0x1, 0}, {"another", 0x2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flare->m_collisionMask = eCollisionMask(c.mask);
        m_material->m_calls.clear();
        Draw(flare, SourceAt(0, 0));
        EXPECT_EQ(m_material->m_calls.size(), c.drawn);
    }
    // A source nearer than the wall is not hidden by it.
    flare->m_collisionMask = eCollisionMask(-1);
    m_material->m_calls.clear();
    // The line from the camera ends at 50, before it reaches the wall at 100, even though the mask
    // takes every category.
    Draw(flare, mVector3(0, 50, 0));
    EXPECT_EQ(m_material->m_calls.size(), 3u);
    // The kit is a local of this test, so the fixture must not keep a pointer to its world after
    // it is gone.
    m_pWorld = nullptr;
}

}  // namespace
