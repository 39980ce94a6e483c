// Geom trails: the template record with its old version and bounds, the history an update keeps,
// the strip that drawing builds along the spline (positions, widths, texture and alphas), culling,
// and a re-initialisation to fewer segments.
#include "eengine/emodels/egeomtrail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logcapture.h"
#include "eengine/emodels/egeomribbon.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "ribbontestkit.h"

namespace {

using namespace cRibbonTestKit;
using Tmpl = eGeomTrailTemplate;

// Builds trails on known paths and holds the reference results they are compared with: the edge
// points kept in the history, the spline samples in drawing order, and one alpha for each pair of
// vertices.
class TrailTest : public cRibbonTest {
protected:
    // The width of 0.5 puts each edge 0.25 from the centre line, the number that the history
    // checks below rely on.
    Tmpl* Template(uint32_t mode = Tmpl::MODE_EDGES, uint32_t segments = 8, uint32_t subdivisions = 1) {
        Tmpl* t = Make<Tmpl>();
        t->m_hMaterial = m_material;
        t->m_nMode = mode;
        t->m_nSegments = segments;
        t->m_nSubdivisions = subdivisions;
        t->m_fWidth = 0.5f;
        return t;
    }
    // A trail at x = 0, 10 ahead of the camera, moved one unit along x per update.
    eGeomTrail* Moved(Tmpl* t, int updates, int ticks = 30) {
        eGeomTrail* trail = Geom<eGeomTrail>(t, At(0, 10, 0));
        // The first update happens at x = 0, so three updates end at x = 2.
        for (int i = 0; i < updates; ++i) {
            trail->SetLocalToWorld(At(float(i), 10, 0));
            trail->Update(cTime(ticks));
        }
        return trail;
    }
    // Takes just the points in use. The history itself is longer, and its entries past the count
    // are not part of the trail.
    static std::vector<mVector3> EdgeRow(const eGeomTrail& trail, bool edgeB) {
        std::vector<mVector3> row;
        for (int k = 0; k < trail.GetPointCount(); ++k)
            row.push_back(edgeB ? trail.GetHistory()[k].m_edgeB : trail.GetHistory()[k].m_edgeA);
        return row;
    }
    // The (segment, t) of each pair in drawing order.
    static std::vector<std::pair<int, double>> Samples(int count, int d) {
        // One starting pair, then d pairs for each of count + 1 segments. For 2 points and 3
        // subdivisions that is 1 + 3 * 3 = 10 pairs, or 20 vertices, the same as
        // GetStripVertexCount(2, 3).
        std::vector<std::pair<int, double>> out = {{0, 0.0}};
        for (int s = 0; s <= count; ++s)
            for (int j = 1; j <= d; ++j) out.push_back({s, double(j) / d});
        return out;
    }
    // Reads the first vertex of each pair, so the result has one alpha for each pair.
    static std::vector<int> Alphas(const std::vector<SpriteVertex>& v) {
        std::vector<int> out;
        for (size_t i = 0; i < v.size(); i += 2) out.push_back(Alpha(v[i]));
        return out;
    }
};

TEST_F(TrailTest, TemplateRecordRoundTripsAndOldVersionsFadeInOverTheSegments) {
    Tmpl* source = Template(Tmpl::MODE_EDGES, 12, 5);
    source->m_fFadeLength = 0.3f;
    source->m_bTileTexture = false;
    source->m_fadeInTime = cTime(90);
    WriteRecord("trail.obj", [&](cFile& f) { source->Write(f); });
    Tmpl* read = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("trail.obj", *read));
    EXPECT_EQ(read->m_nMode, 1u);
    EXPECT_EQ(read->m_nSegments, 12u);
    EXPECT_EQ(read->m_nSubdivisions, 5u);
    EXPECT_EQ(read->m_fWidth, 0.5f);
    EXPECT_EQ(read->m_fFadeLength, 0.3f);
    EXPECT_FALSE(read->m_bTileTexture);
    EXPECT_EQ(read->m_fadeInTime.GetTicks(), 90);
    Tmpl* copy = Make<Tmpl>();
    // The copy is taken from the template that was read, so its values have been through the file
    // as well.
    copy->CopyFrom(read);
    EXPECT_EQ(copy->m_nSegments, 12u);
    EXPECT_EQ(copy->m_fadeInTime.GetTicks(), 90);
    EXPECT_EQ(read->GetInstanceType(), eGeomTrail::Type());

    // Version 1: the settings without the fade-in, which becomes segments / 30 s.
    WriteRecord("old.obj", [&](cFile& f) {
        // Writes the old layout by hand: the base part first, then the settings in the order the
        // reader takes them. Changing the order or a type here would shift the values after it.
        cWriteBlock block(f, 1);
        source->eDynamicGeomTemplate::Write(f);
        block << source->m_hMaterial << uint32_t(0) << uint32_t(8) << uint32_t(3) << 0.25f << 0.8f << true;
        block.End();
    });
    Tmpl* old = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("old.obj", *old));
    EXPECT_EQ(old->m_nSegments, 8u);
    // Eight segments at a thirtieth of a second are 8/30 s, which is 160 ticks at 600 a second.
    EXPECT_EQ(old->m_fadeInTime.GetTicks(), 160);
}

TEST_F(TrailTest, UnknownVersionsFailWithTheirMessage) {
    WriteRecord("bad.obj", [&](cFile& f) {
        // Version 3 is unknown to the template. The block still holds a value and is properly
        // ended, so it is the version that makes the read fail.
        cWriteBlock block(f, 3);
        block.WriteU32(1);
        block.End();
    });
    Tmpl* t = Make<Tmpl>();
    cLogCapture log;
    EXPECT_FALSE(ReadRecord("bad.obj", *t));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomTrailTemplate]. FileVersion: [3/1]"));
    // The failed read leaves the template with 8 segments and does not take the 1 stored in the
    // block.
    EXPECT_EQ(t->m_nSegments, 8u);

    WriteRecord("badtrail.obj", [&](cFile& f) {
        // The trail counts its versions separately from the template, and for it 2 is already
        // unknown.
        cWriteBlock block(f, 2);
        block.WriteU32(1);
        block.End();
    });
    eGeomTrail trail;
    EXPECT_FALSE(ReadRecord("badtrail.obj", trail));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomTrail]. FileVersion: [2/1]"));
}

TEST_F(TrailTest, FileCountsAreHeldInBoundsAndZeroReadsAsOne) {
    const struct {
        uint32_t segments, subdivisions, wantSegments, wantSubdivisions;
        const char* report;
    } cases[] = {{0, 0, 1, 1, nullptr},
                 {5000, 3, 1024, 3, "segments 5000 clamped to 1024"},
                 {8, 4000000000u, 8, 64, "subdivisions 4000000000 clamped to 64"}};
    // Zero becomes 1 without a report being checked, while counts that are too large are cut down
    // and reported. 4000000000 does not fit in a signed 32-bit integer, so it also shows that the
    // count is compared as unsigned and not taken for a negative number.
    for (const auto& c : cases) {
        Tmpl* source = Template(0, c.segments, c.subdivisions);
        WriteRecord("counts.obj", [&](cFile& f) { source->Write(f); });
        Tmpl* read = Make<Tmpl>();
        // The capture starts after the file is written, so a report found in it comes from
        // reading.
        cLogCapture log;
        ASSERT_TRUE(ReadRecord("counts.obj", *read));
        EXPECT_EQ(read->m_nSegments, c.wantSegments);
        EXPECT_EQ(read->m_nSubdivisions, c.wantSubdivisions);
        if (c.report) {
            EXPECT_TRUE(log.Contains(c.report)) << c.report;
        }
    }
}

TEST_F(TrailTest, FirstUpdateFillsTheHistoryAndTheSecondDrawsTheFirstStrip) {
    Tmpl* t = Template(Tmpl::MODE_EDGES, 8, 3);
    eGeomTrail* trail = Moved(t, 1);
    // Eight segments need nine points. One update fills the nine entries with the same place,
    // though the count is just 1, so the entries past the count hold usable values from the start.
    ASSERT_EQ(trail->GetHistory().GetSize(), 9);
    EXPECT_EQ(trail->GetPointCount(), 1);
    for (int k = 0; k < 9; ++k) {
        EXPECT_TRUE(trail->GetHistory()[k].m_edgeA.ApproxEqual(mVector3(0, 10, 0.25f), 1e-6f));
        EXPECT_TRUE(trail->GetHistory()[k].m_edgeB.ApproxEqual(mVector3(0, 10, -0.25f), 1e-6f));
    }
    // Culling accepts a trail of one point; it is drawing that writes no vertices and does not
    // begin the material.
    EXPECT_EQ(Cull(trail, m_camera), 1);
    EXPECT_TRUE(Drawn(trail, m_camera).empty());  // one point: nothing
    EXPECT_TRUE(m_material->m_calls.empty());

    trail->SetLocalToWorld(At(1, 10, 0));
    trail->Update(cTime(30));
    EXPECT_EQ(trail->GetPointCount(), 2);
    EXPECT_EQ(Drawn(trail, m_camera).size(), size_t(eGeomTrail::GetStripVertexCount(2, 3)));
    // (2 * 2 + 2) * 3 + 2 = 20 vertices for two points with three subdivisions.
    EXPECT_EQ(eGeomTrail::GetStripVertexCount(2, 3), (2 * 2 + 2) * 3 + 2);
    EXPECT_GT(trail->GetRadius(), 0.0f);
}

TEST_F(TrailTest, ATrailAtRestShrinksOncePerUpdateAfterSegmentsUpdates) {
    Tmpl* t = Template(Tmpl::MODE_CAMERA_FACING, 4);
    eGeomTrail* trail = Moved(t, 3);
    // Each moving update added one point. From the fourth update on, a trail of four segments that
    // stands still loses one point each time, going 3, 2, 1, and the last point draws nothing.
    EXPECT_EQ(trail->GetPointCount(), 3);
    trail->Update(cTime(30));  // fourth update, at rest: not yet segments updates before it
    EXPECT_EQ(trail->GetPointCount(), 2);
    trail->Update(cTime(30));
    EXPECT_EQ(trail->GetPointCount(), 1);
    EXPECT_TRUE(Drawn(trail, m_camera).empty());

    Tmpl* slow = Template(Tmpl::MODE_CAMERA_FACING, 8);
    eGeomTrail* early = Moved(slow, 2);
    early->Update(cTime(30));  // three updates of eight: the trail holds
    EXPECT_EQ(early->GetPointCount(), 2);
}

TEST_F(TrailTest, AZeroTickUpdateChangesNothing) {
    eGeomTrail* trail = Moved(Template(), 3);
    const int count = trail->GetPointCount(), updates = trail->GetUpdateCount();
    const cTime age = trail->GetAge();
    // The trail is moved before the update with no time, so a history that took the new place
    // would show it.
    trail->SetLocalToWorld(At(9, 10, 0));
    trail->Update(cTime(0));
    EXPECT_EQ(trail->GetPointCount(), count);
    EXPECT_EQ(trail->GetUpdateCount(), updates);
    EXPECT_EQ(trail->GetAge().GetTicks(), age.GetTicks());
    // Entry 0 is the newest point. It is still at x = 2, where the third update put it, and not at
    // 9.
    EXPECT_TRUE(trail->GetHistory()[0].m_edgeA.ApproxEqual(mVector3(2, 10, 0.25f), 1e-6f));
}

TEST_F(TrailTest, EdgeModeFollowsTheSplinesOfBothEdges) {
    Tmpl* t = Template(Tmpl::MODE_EDGES, 6, 3);
    eGeomTrail* trail = Geom<eGeomTrail>(t);
    // An uneven path, so the spline really bends and a straight line between the points would not
    // match.
    const float ys[] = {0.0f, 1.0f, 3.0f, 2.0f, 5.0f};
    for (int i = 0; i < 5; ++i) {
        trail->SetLocalToWorld(At(float(i) * 2.0f, 10 + ys[i], float(i)));
        trail->Update(cTime(20));
    }
    ASSERT_EQ(trail->GetPointCount(), 5);
    const auto v = Drawn(trail, m_camera);
    const auto samples = Samples(5, 3);
    ASSERT_EQ(v.size(), 2 * samples.size());
    const auto a = EdgeRow(*trail, false), b = EdgeRow(*trail, true);
    // Vertices come in pairs: the even one lies on the spline through edge A, the odd one on the
    // spline through edge B.
    for (size_t k = 0; k < samples.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Position(v[2 * k]).ApproxEqual(Spline(a, samples[k].first, samples[k].second), 1e-5f));
        EXPECT_TRUE(
            Position(v[2 * k + 1]).ApproxEqual(Spline(b, samples[k].first, samples[k].second), 1e-5f));
    }
    // Tiling: u runs 1 / D per pair from 0; v is 0 then 1.
    EXPECT_FLOAT_EQ(v[2].u, 1.0f / 3.0f);
    EXPECT_EQ(v[1].v, 1.0f);
    ASSERT_EQ(m_material->m_calls.size(), 1u);
    // The vertices are already in world space, so the material is begun with the identity. Passing
    // the trail's own matrix would move them twice.
    EXPECT_TRUE(m_material->m_calls[0].localToWorld == mMatrix4::Identity());
    EXPECT_EQ(m_material->m_calls[0].alpha, 1.0f);
}

TEST_F(TrailTest, CameraFacingPairsSpanTheWidthAcrossTheView) {
    Tmpl* t = Template(Tmpl::MODE_CAMERA_FACING, 6, 2);
    eGeomTrail* trail = Geom<eGeomTrail>(t);
    for (int i = 0; i < 4; ++i) {
        trail->SetLocalToWorld(At(float(i), 10 + float(i * i) * 0.5f, float(i) * 0.3f));
        trail->Update(cTime(20));
    }
    const auto v = Drawn(trail, m_camera);
    const auto row = EdgeRow(*trail, false);
    const auto samples = Samples(4, 2);
    ASSERT_EQ(v.size(), 2 * samples.size());
    const mVector3 eye = m_camera.GetCameraToWorld().m_pos;
    const float h = 0.25f;
    mVector3 cur = row[0];
    for (size_t k = 0; k < samples.size(); ++k) {
        SCOPED_TRACE(k);
        // The first pair has no sample before it, so it takes its direction from the next one, at
        // t = 0.5 with two subdivisions. Later pairs look back to the previous sample.
        const mVector3 next = Spline(row, k == 0 ? 0 : samples[k].first, k == 0 ? 0.5 : samples[k].second);
        const mVector3 at = k == 0 ? cur : next;
        mVector3 dir, view, side, mid, half;
        dir.Sub(next, cur);
        dir.Normalize();
        view.Sub(next, eye);
        view.Normalize();
        // The cross product is not made unit length, so the strip narrows where the trail runs
        // towards the camera: the half width is 0.25 times the sine of the angle between view and
        // trail.
        side.Cross(view, dir);
        mid.Lerp(Position(v[2 * k]), Position(v[2 * k + 1]), 0.5f);
        half.Sub(Position(v[2 * k + 1]), mid);
        EXPECT_TRUE(mid.ApproxEqual(at, 1e-5f));
        EXPECT_NEAR(half.Length(), h * side.Length(), 1e-5f);
        // After the first pair cur stays at row[0], so pair 1 is measured from there and gets the
        // same direction as pair 0.
        if (k > 0) cur = next;
    }
    // In this mode the first pair is fully transparent, and the next is already opaque.
    EXPECT_EQ(Alpha(v[0]), 0);
    EXPECT_EQ(Alpha(v[1]), 0);
    EXPECT_EQ(Alpha(v[2]), 255);
}

TEST_F(TrailTest, WithoutTilingTheTextureStretchesOverTheHistory) {
    Tmpl* t = Template(Tmpl::MODE_EDGES, 8, 2);
    t->m_bTileTexture = false;
    eGeomTrail* trail = Moved(t, 3);
    const auto v = Drawn(trail, m_camera);
    ASSERT_FALSE(v.empty());
    // Three points of a history of nine start u at 1 - 3/9, about 0.667. Each segment then covers
    // 1/8 of the texture, split over two subdivisions, so a pair adds 0.0625.
    EXPECT_FLOAT_EQ(v[0].u, 1.0f - 3.0f / 9.0f);
    EXPECT_FLOAT_EQ(v[2].u - v[0].u, 1.0f / 8.0f / 2.0f);
}

TEST_F(TrailTest, FadeInShrinkingAndTheTailStepGiveTheAlphas) {
    // Eight points give ten pairs. A fade length of 0.5 spreads the fade over four of the eight
    // segments, so alpha falls by a quarter a pair: 255, 191, 127, 63, 0. Half faded in means an
    // age of 8 * 30 = 240 ticks out of 480; alpha starts at 127 and reaches 0 two pairs sooner.
    const struct {
        const char* name;
        int moves, rests;
        int fadeIn;
        std::vector<int> alphas;
    } cases[] = {
        {"full trail", 8, 0, 0, {255, 255, 255, 255, 255, 191, 127, 63, 0, 0}},
        {"half faded in", 8, 0, 480, {127, 127, 127, 127, 127, 63, 0, 0, 0, 0}},
        {"shrinking", 8, 5, 0, {191, 127, 63, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tmpl* t = Template(Tmpl::MODE_EDGES, 8, 1);
        t->m_fFadeLength = 0.5f;
        t->m_fadeInTime = cTime(c.fadeIn);
        eGeomTrail* trail = Moved(t, c.moves);
        // Five updates at rest after eight moves take five points away. Three points remain, which
        // gives the five alphas of the shrinking case.
        for (int i = 0; i < c.rests; ++i) trail->Update(cTime(30));
        EXPECT_EQ(Alphas(Drawn(trail, m_camera)), c.alphas);
    }
}

TEST_F(TrailTest, CullAddsOneRibbonEntryOnlyWithARibbonMaterial) {
    eGeomTrail* trail = Moved(Template(), 3);
    EXPECT_EQ(Cull(trail, m_camera), 1);
    const eDrawInfo& entry = m_bins->GetEntry(0);
    EXPECT_EQ(entry.m_pMaterial, m_material);
    EXPECT_EQ(entry.m_pGeom, trail);
    // The comparison needs the ribbon bits of the key to be set together, not just one of them.
    EXPECT_EQ(entry.m_nKey & eGeomRibbon::DRAW_FLAGS, eGeomRibbon::DRAW_FLAGS);
    // The same stamp again: nothing.
    trail->Cull(m_nStamp, &m_camera, nullptr, m_bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
    // The bins still hold the entry of the first cull, so 1 means that the repeated cull added
    // nothing.
    EXPECT_EQ(m_bins->GetCount(), 1);

    // The render flags are shared by the whole program, so they are put back right after the
    // check; the culls below need ribbons switched on.
    const uint32_t flags = eCameraBins::GetRenderFlags();
    eCameraBins::SetRenderFlags(flags & ~eGeomRibbon::RENDER_RIBBONS);
    EXPECT_EQ(Cull(trail, m_camera), 0);
    eCameraBins::SetRenderFlags(flags);

    Tmpl* sprites = Template();
    sprites->m_hMaterial = MakeMaterial(nullptr);  // a sprite material draws no ribbons
    EXPECT_EQ(Cull(Moved(sprites, 3), m_camera), 0);
    Tmpl* particles = Template();
    particles->m_hMaterial = ParticleMaterial();
    EXPECT_EQ(Cull(Moved(particles, 3), m_camera), 1);
    // A trail without a template has no material, and culling must pass over it without adding an
    // entry.
    eGeomTrail bare;
    EXPECT_EQ(Cull(&bare, m_camera), 0);
}

TEST_F(TrailTest, FewerSegmentsOnReinitialisingHoldTheCountInTheNewHistory) {
    Tmpl* t = Template(Tmpl::MODE_EDGES, 8);
    eGeomTrail* trail = Moved(t, 8);
    ASSERT_EQ(trail->GetPointCount(), 8);
    t->m_nSegments = 3;
    // Initialising again makes a history of 3 + 1 entries, and the count of 8 is cut to 3. If it
    // stayed at 8, drawing would read past the end of the new history.
    trail->Initialize(&m_effectPool, false);
    EXPECT_EQ(trail->GetHistory().GetSize(), 4);
    EXPECT_EQ(trail->GetPointCount(), 3);
    trail->SetLocalToWorld(At(20, 10, 0));
    trail->Update(cTime(30));
    // The trail is already full, so the new point pushes out the oldest and the count stays at 3.
    // The strip then has (2 * 3 + 2) * 1 + 2 = 10 vertices.
    EXPECT_EQ(trail->GetPointCount(), 3);
    EXPECT_EQ(Drawn(trail, m_camera).size(), size_t(eGeomTrail::GetStripVertexCount(3, 1)));
}

}  // namespace
