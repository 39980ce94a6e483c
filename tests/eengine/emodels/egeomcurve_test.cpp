// Geom curves: the template record with its old versions and bounds, the collision settings, the
// culling gate of target and update, and the strip along the spline (its samples, texture and
// taper).
#include "eengine/emodels/egeomcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/logcapture.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "ribbontestkit.h"
#include "support/testasserts.h"
#include "worldquerykit.h"

namespace {

using namespace cRibbonTestKit;
using Tmpl = eGeomCurveTemplate;

// Fixture for curves that are built from a template, aimed at a target, updated and then drawn.
// The tests read the drawn strip back as vertex pairs: sample k is vertices 2k and 2k+1, so a
// pair's midpoint lies on the centre line and half its span is the half-width there.
class CurveTest : public cRibbonTest {
protected:
    // The width of 0.5 gives the half-width of 0.25 that the taper test counts on. The two
    // tangents differ so that a mix-up of start and end shows. Fields not set here stay at the
    // template's defaults.
    Tmpl* Template(uint32_t subdivisions = 4) {
        Tmpl* t = Make<Tmpl>();
        t->m_hMaterial = m_material;
        t->m_nSubdivisions = subdivisions;
        t->m_fWidth = 0.5f;
        t->m_fStartTangent = 2.0f;
        t->m_fEndTangent = 3.0f;
        return t;
    }
    // A curve from (0, 10, 0) forward to a target at (6, 12, 2) arriving along +x, updated once.
    eGeomCurve* Curve(Tmpl* t) {
        eGeomCurve* curve = Geom<eGeomCurve>(t, At(0, 10, 0));
        mMatrix4 target = mMatrix4::Identity();
        // The second row points back from the target, so an end tangent of 3 puts the third
        // control point at (6 - 3, 12, 2).
        target.m_rows[1].Set(-1, 0, 0);
        target.m_pos.Set(6, 12, 2);
        curve->SetTarget(target);
        // The update has to follow SetTarget, since a curve with a new target is not visible
        // before it.
        curve->Update(cTime(20));
        return curve;
    }
    // The plain spline's samples over the drawn control points.
    static std::vector<mVector3> PlainSamples(const eGeomCurve& curve, int d) {
        mVector3 points[eGeomCurve::CONTROL_POINTS];
        curve.GetDrawnControlPoints(points);
        const std::vector<mVector3> row(points, points + eGeomCurve::CONTROL_POINTS);
        // The first sample stands alone and each of the five spans then adds d samples from j = 1,
        // so the joint between two spans is counted once. That makes 5d + 1 samples, 21 for d = 4.
        std::vector<mVector3> out = {Spline(row, 0, 0.0)};
        for (int s = 0; s < 5; ++s)
            for (int j = 1; j <= d; ++j) out.push_back(Spline(row, s, double(j) / d));
        return out;
    }
    static mVector3 Mid(const std::vector<SpriteVertex>& v, size_t pair) {
        mVector3 mid;
        mid.Lerp(Position(v[2 * pair]), Position(v[2 * pair + 1]), 0.5f);
        return mid;
    }
    static float HalfWidth(const std::vector<SpriteVertex>& v, size_t pair) {
        return mVector3::Distance(Position(v[2 * pair]), Position(v[2 * pair + 1])) * 0.5f;
    }
};

// Writes a record in the current layout and checks both the object read back and a copy of it,
// then builds version 1 and 2 records by hand to see what the missing fields become.
TEST_F(CurveTest, TemplateRecordRoundTripsAndOldVersionsKeepTheirDefaults) {
    Tmpl* source = Template(7);
    source->m_bTextureByLength = false;
    source->m_fNoise = 0.1f;
    source->m_fJiggleAmplitude = 0.2f;
    source->m_jiggleInterval = cTime(45);
    source->m_fTextureLength = 2.5f;
    source->m_bTaper = true;
    source->m_fTaperPercent = 40.0f;
    // Old records yield 1 here, so a stored 0 shows that the field really went through the file.
    source->m_nTaperEnd = 0;
    WriteRecord("curve.obj", [&](cFile& f) { source->Write(f); });
    Tmpl* read = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("curve.obj", *read));
    Tmpl* copy = Make<Tmpl>();
    copy->CopyFrom(read);
    // Both objects face the same checks: a field lost in writing or reading fails for both, one
    // lost in CopyFrom for the copy alone.
    for (const Tmpl* t : {read, copy}) {
        EXPECT_EQ(t->m_nSubdivisions, 7u);
        EXPECT_FALSE(t->m_bTextureByLength);
        EXPECT_EQ(t->m_fStartTangent, 2.0f);
        EXPECT_EQ(t->m_fEndTangent, 3.0f);
        EXPECT_EQ(t->m_fNoise, 0.1f);
        EXPECT_EQ(t->m_fJiggleAmplitude, 0.2f);
        EXPECT_EQ(t->m_jiggleInterval.GetTicks(), 45);
        EXPECT_EQ(t->m_fTextureLength, 2.5f);
        EXPECT_TRUE(t->m_bTaper);
        EXPECT_EQ(t->m_fTaperPercent, 40.0f);
        EXPECT_EQ(t->m_nTaperEnd, 0);
    }
    // Version 1 holds no texture length, so the reader has to supply one, and which one depends on
    // byLength: 7 with it, 1 without. Version 2 stores 2.5, which must come back unchanged.
    const struct {
        uint32_t version;
        bool byLength;
        float textureLength;
    } cases[] = {{1, true, 7.0f}, {1, false, 1.0f}, {2, true, 2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        WriteRecord("old.obj", [&](cFile& f) {
            cWriteBlock block(f, c.version);
            // The qualified call writes just the base part into the hand-made block; the
            // template's own Write would put down the current layout. The fields after it must
            // keep this order, because the reader takes them by position.
            source->eDynamicGeomTemplate::Write(f);
            block << source->m_hMaterial << uint32_t(7) << 0.5f << c.byLength << 2.0f << 3.0f << 0.1f << 0.2f
                  << source->m_jiggleInterval;
            if (c.version == 2) block << 2.5f;
            block.End();
        });
        Tmpl* old = Make<Tmpl>();
        ASSERT_TRUE(ReadRecord("old.obj", *old));
        EXPECT_EQ(old->m_fTextureLength, c.textureLength);
        EXPECT_FALSE(old->m_bTaper);
        EXPECT_EQ(old->m_fTaperPercent, 0.0f);
        EXPECT_EQ(old->m_nTaperEnd, 1);
    }
}

// An unknown version makes the read fail with a message, while a subdivision count out of range is
// pulled into range and the read still succeeds.
TEST_F(CurveTest, BadVersionsAndSubdivisionsBeyondTheSampleBuffer) {
    WriteRecord("bad.obj", [&](cFile& f) {
        cWriteBlock block(f, 4);
        block.WriteU32(1);
        block.End();
    });
    // Opened before the first read and kept to the end of the test, so the messages of both failed
    // reads and of the clamp can be looked up in it.
    cLogCapture log;
    Tmpl* t = Make<Tmpl>();
    EXPECT_FALSE(ReadRecord("bad.obj", *t));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomCurveTemplate]. FileVersion: [4/1]"));
    WriteRecord("badcurve.obj", [&](cFile& f) {
        cWriteBlock block(f, 2);
        block.WriteU32(1);
        block.End();
    });
    eGeomCurve curve;
    EXPECT_FALSE(ReadRecord("badcurve.obj", curve));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomCurve]. FileVersion: [2/1]"));

    for (uint32_t subdivisions : {0u, 500u}) {
        Tmpl* big = Template(subdivisions);
        WriteRecord("big.obj", [&](cFile& f) { big->Write(f); });
        Tmpl* read = Make<Tmpl>();
        ASSERT_TRUE(ReadRecord("big.obj", *read));
        // Zero is raised to 1, so a span has at least one step, and 500 is lowered to the limit,
        // 409 in the message below.
        EXPECT_EQ(read->m_nSubdivisions, subdivisions == 0 ? 1u : Tmpl::MAX_SUBDIVISIONS);
    }
    EXPECT_TRUE(log.Contains("subdivisions 500 clamped to 409"));
    // Even when set past the read, the samples fit the buffer.
    Tmpl* set = Template(5000);
    eGeomCurve* wide = Curve(set);
    // At the limit the strip has 5 * 409 + 1 = 2046 samples, two vertices each, so 4092, although
    // the template still asks for 5000.
    EXPECT_EQ(Drawn(wide, m_camera).size(), size_t(2 * (5 * 409 + 1)));
}

TEST_F(CurveTest, CollisionSettingsKeepAtLeastOneSampleAndFourIgnoredGeoms) {
    eGeomCurve curve;
    eGeomCurve others[5];
    eGeom* list[5] = {&others[0], &others[1], &others[2], &others[3], &others[4]};
    // Zero samples are raised to 1. The list has five entries, but the count of 2 decides how many
    // are taken.
    curve.SetCollision(true, 0, 2, list, 0x4);
    EXPECT_EQ(curve.GetCollisionSamples(), 1);
    EXPECT_EQ(curve.GetIgnoreCount(), 2);
    {
        cLogCapture log;
        // A count beyond four is cut and reported, not refused: the other settings of the same
        // call still apply, as the 3 samples show.
        curve.SetCollision(true, 3, 5, list, 0x4);
        EXPECT_EQ(curve.GetCollisionSamples(), 3);
        EXPECT_EQ(curve.GetIgnoreCount(), 4);
        EXPECT_TRUE(log.Contains("5 ignored geoms cut to 4"));
    }
    EXPECT_ASSERTS(curve.SetCollision(true, 1, 2, nullptr, 0x4), "pIgnoreList != NULL");
}

// Walks one curve through the states that decide whether it is culled in: no target, a target
// without an update, both, faded out, and target cleared.
TEST_F(CurveTest, TheCurveIsCulledOnlyOnceItHasATargetAndAnUpdate) {
    Tmpl* t = Template();
    eGeomCurve* curve = Geom<eGeomCurve>(t, At(0, 10, 0));
    curve->Update(cTime(20));
    EXPECT_EQ(Cull(curve, m_camera), 0);  // no target
    curve->SetTarget(At(3, 10, 0));
    // The update made before SetTarget does not count for the new target.
    EXPECT_FALSE(curve->IsVisible());
    EXPECT_EQ(Cull(curve, m_camera), 0);  // not updated since
    curve->Update(cTime(20));
    EXPECT_EQ(Cull(curve, m_camera), 1);
    curve->SetFade(0.0f);
    EXPECT_EQ(Cull(curve, m_camera), 0);
    // Fade is restored before the target goes, so the last 0 cannot come from the fade.
    curve->SetFade(1.0f);
    curve->ClearTarget();
    EXPECT_EQ(Cull(curve, m_camera), 0);
}

TEST_F(CurveTest, WithoutWobbleOrNoiseTheSamplesLieOnThePlainSpline) {
    Tmpl* t = Template(4);
    eGeomCurve* curve = Curve(t);
    // Several updates are run so that a wobble, if one were applied, would have had time to move
    // the offsets.
    for (int i = 0; i < 5; ++i) curve->Update(cTime(20));  // interval 0: no wobble
    EXPECT_TRUE(curve->GetJiggleOffsets()[0] == mVector3::Zero());
    const auto v = Drawn(curve, m_camera);
    // The 4 must match the template's subdivisions, or the samples compared pair by pair would lie
    // at different parameters.
    const auto plain = PlainSamples(*curve, 4);
    ASSERT_EQ(v.size(), 2 * plain.size());
    for (size_t k = 0; k < plain.size(); ++k) EXPECT_TRUE(Mid(v, k).ApproxEqual(plain[k], 1e-5f)) << k;
    EXPECT_TRUE(plain.front().ApproxEqual(mVector3(0, 10, 0), 1e-6f));
    EXPECT_TRUE(plain.back().ApproxEqual(mVector3(6, 12, 2), 1e-6f));
    EXPECT_TRUE(Mid(v, 0).ApproxEqual(curve->GetControlPoints()[0], 1e-6f));
    EXPECT_TRUE(Mid(v, plain.size() - 1).ApproxEqual(curve->GetControlPoints()[3], 1e-5f));
    // The control points: forward from the geom, and back from the target along its second row.
    EXPECT_TRUE(curve->GetControlPoints()[1].ApproxEqual(mVector3(0, 12, 0), 1e-6f));
    // Forward is the geom's second row: (0, 10, 0) plus 2 along +y gives (0, 12, 0). From the
    // target, (6, 12, 2) plus 3 along -x gives (3, 12, 2).
    EXPECT_TRUE(curve->GetControlPoints()[2].ApproxEqual(mVector3(3, 12, 2), 1e-6f));
    ASSERT_EQ(m_material->m_calls.size(), 1u);
    // The vertices are already in world space, so the draw must pass the identity; the geom's own
    // frame would move the strip a second time.
    EXPECT_TRUE(m_material->m_calls[0].localToWorld == mMatrix4::Identity());
}

TEST_F(CurveTest, TextureRunsByLengthOrOverTheCurve) {
    // By length, the last u is the measured length divided by the texture length. Stretched, it is
    // the texture length itself, 2. The two cases of zero length would divide by zero and are
    // expected to give 0.
    const struct {
        const char* name;
        bool byLength;
        float textureLength;
        bool collapsed;
        double lastU;  // < 0: the curve's length over the texture length
    } cases[] = {{"by length", true, 2.0f, false, -1},
                 {"stretched", false, 2.0f, false, 2.0},
                 {"texture of no length", true, 0.0f, false, 0.0},
                 {"curve of no length", true, 1.0f, true, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tmpl* t = Template(3);
        t->m_bTextureByLength = c.byLength;
        t->m_fTextureLength = c.textureLength;
        // Putting the target on the geom is not enough: tangents other than zero would still push
        // the inner control points away and give the curve a length.
        if (c.collapsed) t->m_fStartTangent = t->m_fEndTangent = 0.0f;
        eGeomCurve* curve = Geom<eGeomCurve>(t, At(0, 10, 0));
        curve->SetTarget(c.collapsed ? At(0, 10, 0) : At(4, 13, 0));
        curve->Update(cTime(20));
        const auto v = Drawn(curve, m_camera);
        ASSERT_EQ(v.size(), size_t(2 * 16));
        // The length is summed over the chords between drawn samples, not taken from the exact
        // spline, which would be slightly longer.
        double length = 0;
        for (size_t k = 0; k + 1 < v.size() / 2; ++k) length += mVector3::Distance(Mid(v, k), Mid(v, k + 1));
        const double want = c.lastU < 0 ? length / c.textureLength : c.lastU;
        EXPECT_NEAR(v.back().u, want, 1e-4);
        EXPECT_EQ(v[0].u, 0.0f);
        // A zero length shows up as NaN or infinity, perhaps in the middle of the strip, so each
        // vertex is checked and not just the last.
        for (const SpriteVertex& vertex : v) EXPECT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.x));
    }
}

TEST_F(CurveTest, TaperNarrowsTheChosenEnd) {
    // The percentage is the share of the width kept at the chosen end, 0 for the start and 1 for
    // the target: 50 leaves 0.25 * 0.5 = 0.125, and 0 closes the strip to a point. The other end
    // keeps 0.25.
    const struct {
        int end;
        float percent;
        float startHalf, endHalf;  // of the plain half-width 0.25, before the view's foreshortening
    } cases[] = {{0, 50.0f, 0.125f, 0.25f}, {1, 50.0f, 0.25f, 0.125f}, {1, 0.0f, 0.25f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end * 1000 + int(c.percent));
        Tmpl* t = Template(4);
        t->m_bTaper = true;
        t->m_nTaperEnd = c.end;
        t->m_fTaperPercent = c.percent;
        // Straight along x at y = 10: the geom's forward axis is +x and the target arrives along it.
        t->m_fStartTangent = t->m_fEndTangent = 0.5f;
        // The control points fall at x = -1, -0.5, 0.5 and 1 on one line, so the strip's direction
        // is +x throughout and the foreshortening below has a simple form.
        mMatrix4 start = At(-1, 10, 0), target = At(1, 10, 0);
        start.m_rows[0].Set(0, -1, 0);
        start.m_rows[1].Set(1, 0, 0);
        target.m_rows[1].Set(-1, 0, 0);
        eGeomCurve* curve = Geom<eGeomCurve>(t, start);
        curve->SetTarget(target);
        curve->Update(cTime(20));
        const auto v = Drawn(curve, m_camera);
        ASSERT_EQ(v.size(), size_t(2 * 21));
        const mVector3 eye = m_camera.GetCameraToWorld().m_pos;
        // The strip is widened along the cross product of the unit view vector and its direction,
        // without normalising it, so it gets thinner where it is seen more end-on. With view.x =
        // 0.6 the half-width is 0.8 of the plain one.
        auto foreshortened = [&](size_t pair) {
            mVector3 view;
            view.Sub(Mid(v, pair), eye);
            view.Normalize();
            return std::sqrt(1.0f - view.x * view.x);  // |view x dir| for dir = x
        };
        EXPECT_NEAR(HalfWidth(v, 0), c.startHalf * foreshortened(0), 1e-5f);
        EXPECT_NEAR(HalfWidth(v, 20), c.endHalf * foreshortened(20), 1e-5f);
        if (c.percent == 0.0f) {
            EXPECT_TRUE(Position(v[40]).ApproxEqual(Position(v[41]), 1e-6f));
        }
    }
}

// A frame at the point facing along +x.
mMatrix4 FacingX(float x, float y, float z) {
    // Row 1 is the forward axis of a curve. Row 0 is turned along with it, which keeps the frame
    // orthonormal and right-handed with the z row from At.
    mMatrix4 m = At(x, y, z);
    m.m_rows[0].Set(0, -1, 0);
    m.m_rows[1].Set(1, 0, 0);
    return m;
}

// Runs one curve into a wall and another into a child model, and checks the hit, the strip that
// ends there, and the two ways to let the ray through: the mask and the ignore list.
TEST_F(CurveTest, ACollidingCurveEndsWhereItsRayHitsTheWorld) {
    WorldQueryKit world;
    // A 6 x 10 wall across x = 7 in room B, facing -x.
    eMeshShapeBuilder builder;
    const int a = builder.AddVertex(mVector3(0, -3, -5)), b = builder.AddVertex(mVector3(0, 3, -5)),
              c = builder.AddVertex(mVector3(0, 3, 5)), d = builder.AddVertex(mVector3(0, -3, 5));
    // Placed at (7, 0, 5) the quad covers y from -3 to 3 and z from 0 to 10, so it blocks the
    // curve at y = 0 and leaves the one at y = 5 alone.
    builder.AddQuad(a, d, c, b, 0);
    eStaticModel* wall = world.StaticModel(builder.Build(world.Kit().Pool()), mVector3(7, 0, 5), 8.0f);
    world.Surface(0)->SetCollisionMask(eCollisionMask(0x1));
    Tmpl* t = Template(4);
    // Straight from (2, 0, 5) to (12, 0, 5) through the wall, and from (6, 5, 5) to (14, 5, 5)
    // through the sphere of the kit's child model.
    eGeomCurve* curve = Geom<eGeomCurve>(t, FacingX(2, 0, 5));
    eGeomCurve* past = Geom<eGeomCurve>(t, FacingX(6, 5, 5));
    curve->SetWorld(&world.World());
    past->SetWorld(&world.World());
    eGeom::UpdateAll();
    const auto target = [](eGeomCurve* geom, float x, float y) {
        mMatrix4 frame = At(x, y, 5);
        frame.m_rows[1].Set(-1, 0, 0);
        geom->SetTarget(frame);
    };
    target(curve, 12, 0);
    target(past, 14, 5);

    // With a count of 0 this entry is not meant to be used; it provides a pointer that is not
    // null.
    eGeom* none[1] = {nullptr};
    curve->SetCollision(true, 3, 0, none, 0x1);
    curve->Update(cTime(20));
    ASSERT_TRUE(curve->HasHit());
    const mMatrix4& hit = curve->GetHitFrame();
    EXPECT_TRUE(hit.m_pos.ApproxEqual(mVector3(7, 0, 5), 1e-4f));
    // The sign is left open, so either direction of the normal along x is accepted.
    EXPECT_NEAR(std::fabs(hit.m_rows[1].x), 1.0f, 1e-5f);  // the wall's normal
    EXPECT_EQ(curve->GetHitGeom(), wall);
    EXPECT_EQ(curve->GetHitSurface(), world.Surface(0));
    mVector3 points[eGeomCurve::CONTROL_POINTS];
    curve->GetDrawnControlPoints(points);
    mVector3 third;
    // On a hit the drawn curve arrives along the hit frame instead of the target's. If row 1 is
    // -x, the third point is (7 - 3, 0, 5), and the strip ends at x = 7 instead of 12.
    third.SetAddScaled(hit.m_pos, hit.m_rows[1], t->m_fEndTangent);
    EXPECT_TRUE(points[2].ApproxEqual(third, 1e-5f));
    EXPECT_TRUE(points[3].ApproxEqual(hit.m_pos, 1e-6f));
    const auto v = Drawn(curve, m_camera);
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(Mid(v, v.size() / 2 - 1).ApproxEqual(hit.m_pos, 1e-4f));

    // A mask the wall's surface does not take passes through it.
    curve->SetCollision(true, 3, 0, none, 0x2);
    // The curve still had a hit from the update before, so this also shows that a miss clears it.
    curve->Update(cTime(20));
    EXPECT_FALSE(curve->HasHit());

    // The child model is hit, unless its parent is ignored.
    eGeom* ignored[1] = {world.m_pModel};
    past->SetCollision(true, 3, 0, none, WorldQueryKit::ALL);
    past->Update(cTime(20));
    ASSERT_TRUE(past->HasHit());
    // This first run, without an ignore list, proves that the child lies in the way; otherwise the
    // miss further down would mean nothing.
    EXPECT_EQ(past->GetHitGeom(), world.m_pChild);
    EXPECT_LT(past->GetHitFrame().m_pos.x, 10.0f);
    // The list names the parent, while the ray meets the child, so the ignore check has to look at
    // a geom's parents too.
    past->SetCollision(true, 3, 1, ignored, WorldQueryKit::ALL);
    past->Update(cTime(20));
    EXPECT_FALSE(past->HasHit());

    // The kit's world is a local of this test, so the curves let go of it before the body ends.
    curve->ClearWorld();
    past->ClearWorld();
}

}  // namespace
