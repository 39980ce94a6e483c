// Debug shapes: the global list and its two passes, the shading rule, the tessellations checked on
// the vertices the helpers write, and the mesh helper's passes.
#include "eengine/emodels/egeomhelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "eengine/emodels/eboxhelper.h"
#include "eengine/emodels/ecapsulehelper.h"
#include "eengine/emodels/ecylinderhelper.h"
#include "eengine/emodels/egeomhelpermtl_pc.h"
#include "eengine/emodels/emeshshapehelper.h"
#include "eengine/emodels/espherehelper.h"
#include "eengine/emodels/etrianglehelper.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esurface.h"
#include "effecttestkit.h"

namespace {

// Gives the mesh test a surface to put in its list; what it contains plays no part there.
class HelperTestSurface : public eSurface {
public:
    void CopyFrom(const cBase*) override {}
};

// Fixture for debug shapes. The submitted list, the debug light and the draw log are global, so
// each test starts with a fresh log and leaves the list empty and the light as it was. Shapes are
// judged by the vertices they write to the stream.
class GeomHelperTest : public cEffectTest {
protected:
    void SetUp() override {
        cEffectTest::SetUp();
        ResetGeomHelperDrawLog();
        m_light = eGeomHelper::GetDebugLight();
    }
    void TearDown() override {
        // Drawing is what empties the list, so this clears helpers left by a test that stopped
        // between Submit and DrawAll. It also adds to the draw log, which is why SetUp resets
        // that.
        eGeomHelper::DrawAll(nullptr);
        eGeomHelper::SetDebugLight(m_light);
        cEffectTest::TearDown();
    }
    // The vertices one helper writes.
    std::vector<SpriteVertex> Drawn(const eGeomHelper& helper) {
        // The mark is taken before the draw, so just this helper's vertices come back. Calling
        // Draw directly goes around the global list.
        const int32_t mark = StreamMark();
        helper.Draw();
        return WrittenSince(mark);
    }
    static mVector3 P(const SpriteVertex& v) { return mVector3(v.x, v.y, v.z); }
    // Distance from p to the segment a-b.
    static float SegmentDistance(const mVector3& p, const mVector3& a, const mVector3& b) {
        mVector3 ab, ap;
        ab.Sub(b, a);
        ap.Sub(p, a);
        const float len = ab.LengthSq();
        // Projects p on the line and clamps to the segment, so points beyond an end are measured
        // to that end. For a = (0, 0, -1), b = (0, 0, 2) and p = (0, 0, 2.5), t = 10.5 / 9 is cut
        // to 1 and the distance is 0.5. Coinciding ends give t = 0 and the distance to a.
        float t = len > 0.0f ? ap.Dot(ab) / len : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        mVector3 q;
        q.SetAddScaled(a, ab, t);
        return mVector3::Distance(p, q);
    }

    mVector3 m_light;
};

TEST_F(GeomHelperTest, TheListDrawsOpaqueFirstThenTranslucentThenEmpties) {
    eGeomHelper::DrawAll(nullptr);
    EXPECT_EQ(GetGeomHelperDrawLog().nBegins, 0) << "an empty list begins nothing";

    // The colour has full alpha like the opaque one: the flag, not the alpha, puts a helper in the
    // second pass. It is submitted first so that plain submission order would fail the test.
    const eTriangleHelper translucent(mMatrix4::Identity(), 0xFF0000FFu, eGeomHelper::HF_NODEPTHWRITE,
                                      mVector3(0, 0, 0), mVector3(0, 1, 0), mVector3(1, 0, 0));
    eTriangleHelper opaque(mMatrix4::Identity(), 0xFF00FF00u, 0, mVector3(0, 0, 0), mVector3(0, 1, 0),
                           mVector3(1, 0, 0));
    translucent.Submit();
    opaque.Submit();
    // Submitting the same object again adds a second entry.
    opaque.Submit();
    // Changed after submitting: the copies keep what they were.
    opaque.m_nColour = 0xFFFF0000u;
    opaque.m_vCorners[0].Set(5, 5, 5);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 3);

    const int32_t mark = StreamMark();
    eGeomHelper::DrawAll(nullptr);
    const auto v = WrittenSince(mark);
    // Three triangles of three vertices: 0 to 5 are the opaque pair and 6 to 8 the translucent
    // one.
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].color, 0xFF00FF00u);
    EXPECT_EQ(v[3].color, 0xFF00FF00u);
    EXPECT_EQ(v[6].color, 0xFF0000FFu);
    EXPECT_EQ(v[0].x, 0.0f);
    // A reference to the live log, so the count checked after the last DrawAll includes that call.
    // One begin and one end enclose both passes.
    const eGeomHelperDrawLog& log = GetGeomHelperDrawLog();
    EXPECT_EQ(log.nBegins, 1);
    EXPECT_EQ(log.nRenders, 3);
    EXPECT_EQ(log.nEnds, 1);
    EXPECT_EQ(log.nLastFlags, eGeomHelper::HF_NODEPTHWRITE);
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 0);
    eGeomHelper::DrawAll(nullptr);
    EXPECT_EQ(log.nBegins, 1);
}

TEST_F(GeomHelperTest, ShadingFollowsTheDebugLightInTheHelpersFrame) {
    // The setter normalises, so a length of 5 comes back as 1. The vector points towards the
    // light: a triangle whose normal is +z counts as lit.
    eGeomHelper::SetDebugLight(mVector3(0, 0, 5));
    EXPECT_NEAR(eGeomHelper::GetDebugLight().z, 1.0f, 1e-6f);
    mMatrix4 flipped = mMatrix4::Identity();  // half a turn about x
    flipped.m_rows[1].Set(0, -1, 0);
    flipped.m_rows[2].Set(0, 0, -1);
    const uint32_t shaded = eGeomHelper::HF_SHADED;
    // Facing away takes the colour channels to just under half, 80 to 3F, 40 to 1F and 20 to 0F,
    // and leaves the alpha C0 alone. In the flipped frame the local normal is still +z but ends up
    // as -z, so the frame must enter the shading.
    const struct {
        const char* name;
        mMatrix4 frame;
        uint32_t flags;
        bool facingAway;
        uint32_t colour;
    } cases[] = {
        {"facing the light", mMatrix4::Identity(), shaded, false, 0xC0804020u},
        {"facing away", mMatrix4::Identity(), shaded, true, 0xC03F1F0Fu},
        {"facing away in a flipped frame", flipped, shaded, false, 0xC03F1F0Fu},
        {"wireframe ignores shading", mMatrix4::Identity(), shaded | eGeomHelper::HF_WIREFRAME, true,
         0xC0804020u},
        {"unshaded", mMatrix4::Identity(), 0, true, 0xC0804020u},
    };
    for (const auto& c : cases) {
        // (b - a) x (c - a) = x cross y = +z, or -z with b and c swapped.
        const mVector3 b(1, 0, 0), d(0, 1, 0);
        const eTriangleHelper helper(c.frame, 0xC0804020u, c.flags, mVector3(0, 0, 0), c.facingAway ? d : b,
                                     c.facingAway ? b : d);
        const auto v = Drawn(helper);
        ASSERT_EQ(v.size(), 3u) << c.name;
        EXPECT_EQ(v[0].color, c.colour) << c.name;
        EXPECT_EQ(v[2].color, c.colour) << c.name;
    }
}

TEST_F(GeomHelperTest, SpheresLieOnTheScaledSphere) {
    const eSphereHelper helper(mMatrix4::Identity(), 0xFFFFFFFFu, 0, mSphere(mVector3(1, 2, 3), 2.0f),
                               mVector3(1.0f, 0.5f, 2.0f));
    const auto v = Drawn(helper);
    ASSERT_EQ(v.size(), 180u * 3);
    for (const SpriteVertex& p : v) {
        // The scale works about the centre, which stays at (1, 2, 3), and gives semi-axes of 2 *
        // 1, 2 * 0.5 and 2 * 2. Dividing by them maps the shape back to the unit sphere: z = 7
        // becomes (7 - 3) / 4 = 1.
        const float x = (p.x - 1) / 2.0f, y = (p.y - 2) / 1.0f, z = (p.z - 3) / 4.0f;
        ASSERT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f);
    }
}

TEST_F(GeomHelperTest, CapsulesKeepTheirRadiusFromTheSegmentInAnyDirection) {
    // The directions are chosen for the frame built around the segment: a reference axis parallel
    // to it would give a zero cross product, and coinciding ends give no direction at all.
    const struct {
        mVector3 a, b;
    } cases[] = {{mVector3(0, 0, -1), mVector3(0, 0, 2)},
                 {mVector3(-2, 1, 0), mVector3(3, 1, 0)},  // along x: the frame uses y
                 {mVector3(3, 1, 0), mVector3(-2, 1, 0)},
                 {mVector3(1, 2, 3), mVector3(2, 4, 1)},
                 {mVector3(1, 1, 1), mVector3(1, 1, 1)}};  // coinciding ends: a sphere
    for (const auto& c : cases) {
        const eCapsuleHelper helper(mMatrix4::Identity(), 0xFFFFFFFFu, 0, c.a, c.b, 0.5f);
        const auto v = Drawn(helper);
        // The triangle count is the same for each segment, even one of no length.
        ASSERT_EQ(v.size(), 256u * 3);
        for (const SpriteVertex& p : v) {
            const float d = SegmentDistance(P(p), c.a, c.b);
            ASSERT_TRUE(std::isfinite(d));
            ASSERT_NEAR(d, 0.5f, 1e-5f) << c.b.x;
        }
    }
}

TEST_F(GeomHelperTest, CylindersSpanTheSegment) {
    const eCylinderHelper helper(mMatrix4::Identity(), 0xFFFFFFFFu, 0, mVector3(0, 0, 0), mVector3(0, 4, 0),
                                 2.0f);
    const auto v = Drawn(helper);
    ASSERT_EQ(v.size(), 64u * 3);
    for (const SpriteVertex& p : v) {
        // The vertices lie in the two end planes, with no rings between them. The radius is
        // checked as an upper bound, so points inside the caps are allowed as well.
        ASSERT_TRUE(std::fabs(p.y) < 1e-5f || std::fabs(p.y - 4.0f) < 1e-5f);
        ASSERT_LE(p.x * p.x + p.z * p.z, 4.0f + 1e-4f);
    }
}

TEST_F(GeomHelperTest, BoxesDrawTheirEdgesOrTheirFaces) {
    const mBox box(mVector3(0, 0, 0), mVector3(1, 2, 3));
    // The corner number is a bit mask: 4 picks the maximum in x, 2 in y and 1 in z, so corner 5 is
    // (1, 0, 3).
    auto corner = [](int k) {
        return mVector3(k & 4 ? 1.0f : 0.0f, k & 2 ? 2.0f : 0.0f, k & 1 ? 3.0f : 0.0f);
    };
    auto expectAt = [](const SpriteVertex& v, const mVector3& p) {
        EXPECT_EQ(v.x, p.x);
        EXPECT_EQ(v.y, p.y);
        EXPECT_EQ(v.z, p.z);
    };
    // The two corners of an edge differ in one bit. Twelve edges with two vertices each give the
    // 24 line vertices.
    const int edges[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                              {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};
    const auto lines = Drawn(eBoxHelper(mMatrix4::Identity(), 0xFFFFFFFFu, eGeomHelper::HF_WIREFRAME, box));
    ASSERT_EQ(lines.size(), 24u);
    for (int i = 0; i < 12; ++i) {
        expectAt(lines[size_t(i * 2)], corner(edges[i][0]));
        expectAt(lines[size_t(i * 2 + 1)], corner(edges[i][1]));
    }
    // The four corners of a face share one bit and come in strip order, the second and third being
    // diagonal. Faces do not share vertices, since each needs its own shade; that makes 6 * 4 =
    // 24.
    const int faces[6][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {2, 0, 3, 1},
                             {4, 6, 5, 7}, {1, 5, 3, 7}, {4, 0, 6, 2}};
    eGeomHelper::SetDebugLight(mVector3(0, -1, 0));
    const auto quads = Drawn(eBoxHelper(mMatrix4::Identity(), 0xFFFFFFFFu, eGeomHelper::HF_SHADED, box));
    ASSERT_EQ(quads.size(), 24u);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) expectAt(quads[size_t(i * 4 + k)], corner(faces[i][k]));
    // Face (0, 4, 1, 5) is the y = 0 side, facing -y: the light's side; (6, 2, 7, 3) faces away.
    EXPECT_EQ(quads[0].color, 0xFFFFFFFFu);
    // Vertex 4 opens the second face, the y = 2 side, which is turned from the light: FF drops to
    // 7F and the alpha stays.
    EXPECT_EQ(quads[4].color, 0xFF7F7F7Fu);
}

TEST_F(GeomHelperTest, AMeshHelperWithSurfacesDrawsOnlyTheGroupsNamingNoneInBothPasses) {
    // The two triangles lie five units apart in x, so a drawn vertex tells by its x which group it
    // came from.
    const mVector3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
    mPlane planes[1];
    planes[0].SetNormal(0, 0, 1);
    const eMeshShape::Triangle triangles[] = {{{0, 1, 2}, 0, 7}, {{3, 4, 5}, 0, 7}};
    const mBox boxes[] = {mBox(mVector3(0, 0, 0), mVector3(6, 1, 0))};
    const eMeshShape::Node nodes[] = {{0, 0}};
    // Group 0 names surface 0 of the list; group 1 names 3, past it.
    const eMeshShape::Group groups[] = {{1, 0, 0, 0}, {1 | eMeshShape::GROUP_LAST, 3, 1, 0}};
    std::unique_ptr<eMeshShape> owner(static_cast<eMeshShape*>(eMeshShape::Type()->New(&m_pool, nullptr)));
    eMeshShape& mesh = *owner;
    // The arrays are declared before the mesh and therefore outlive it.
    mesh.SetData({vertices, 6, planes, 1, triangles, 2, boxes, 1, nodes, 1, groups, 2, 4, boxes[0]});
    eSurface* surface = Make<HelperTestSurface>();
    const cHandleT<eSurface> surfaces[] = {cHandleT<eSurface>(surface)};

    const auto all = Drawn(eMeshShapeHelper(mMatrix4::Identity(), 0xFF112233u, 0, &mesh));
    ASSERT_EQ(all.size(), 6u);
    // Six vertices again, but for another reason: one triangle drawn in two passes instead of two
    // triangles drawn once. The count alone cannot tell these apart, so the loop checks that x is
    // at least 5, which belongs to the group whose index lies past the list.
    const auto named = Drawn(eMeshShapeHelper(mMatrix4::Identity(), 0xFF112233u, 0, &mesh, surfaces, 1));
    ASSERT_EQ(named.size(), 6u);
    for (const SpriteVertex& v : named) {
        EXPECT_GE(v.x, 5.0f);
        EXPECT_EQ(v.color, 0xFF112233u);
    }
    // A helper made without a mesh must draw nothing.
    EXPECT_TRUE(Drawn(eMeshShapeHelper()).empty());
}

}  // namespace
