// Geom wakes: the template record with its old version and bounds, the tracks a wake is given,
// and the update, cull and draw gates.
#include "eengine/emodels/egeomwake.h"

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "eengine/emodels/egeomwaketemplate.h"
#include "ribbontestkit.h"
#include "worldquerykit.h"

namespace {

using namespace cRibbonTestKit;
using Tmpl = eGeomWakeTemplate;

class WakeTest : public cRibbonTest {
protected:
    // Each call makes a fresh record with three tracks of six points, so a test can change one
    // without affecting another. Fields not set here keep what construction gives them, which is
    // why later expectations read the spread rate and texture length from the template.
    Tmpl* Template() {
        Tmpl* t = Make<Tmpl>();
        t->m_hMaterial = m_material;
        t->m_nTrackCount = 3;
        t->m_nPointsPerTrack = 6;
        return t;
    }
};

TEST_F(WakeTest, TemplateRecordRoundTripsAndVersionOneKeepsTheSpreadRate) {
    Tmpl* source = Template();
    source->m_nPointsPerStep = 3;
    source->m_fStartWidth = 0.4f;
    source->m_fSolidFraction = 0.25f;
    source->m_fTextureLength = 0.75f;
    source->m_fSpreadRate = 3.0f;
    source->m_fRayLift = 0.3f;
    source->m_fRayLength = 0.6f;
    source->m_collisionMask = eCollisionMask(0x12);
    WriteRecord("wake.obj", [&](cFile& f) { source->Write(f); });
    Tmpl* read = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("wake.obj", *read));
    Tmpl* copy = Make<Tmpl>();
    // Copied from the record just read, not from source, so the loop below checks the file round
    // trip and the copy against the same literals.
    copy->CopyFrom(read);
    for (const Tmpl* t : {read, copy}) {
        EXPECT_EQ(t->m_nTrackCount, 3u);
        EXPECT_EQ(t->m_nPointsPerTrack, 6u);
        EXPECT_EQ(t->m_nPointsPerStep, 3u);
        EXPECT_EQ(t->m_fStartWidth, 0.4f);
        EXPECT_EQ(t->m_fSolidFraction, 0.25f);
        EXPECT_EQ(t->m_fTextureLength, 0.75f);
        EXPECT_EQ(t->m_fSpreadRate, 3.0f);
        EXPECT_EQ(t->m_fRayLift, 0.3f);
        EXPECT_EQ(t->m_fRayLength, 0.6f);
        EXPECT_EQ(t->m_collisionMask.Get(), 0x12u);
    }
    EXPECT_EQ(read->GetInstanceType(), eGeomWake::Type());

    // A version 1 record built by hand: the base class part first, then the fields in stream
    // order. 0.75 (texture length) is followed directly by 0.3 (ray lift), with no spread rate
    // between them.
    WriteRecord("old.obj", [&](cFile& f) {
        cWriteBlock block(f, 1);
        source->eDynamicGeomTemplate::Write(f);
        block << uint32_t(3) << source->m_hMaterial << uint32_t(6) << uint32_t(3) << 0.4f << 0.25f << 0.75f
              << 0.3f << 0.6f << source->m_collisionMask;
        block.End();
    });
    Tmpl* old = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("old.obj", *old));
    // source holds 3, so 12 can't have come from it; it is the rate a version 1 record ends up
    // with. The ray length and mask lie after the gap, so a reader that expected a rate there
    // would get them wrong.
    EXPECT_EQ(old->m_fSpreadRate, 12.0f);
    EXPECT_EQ(old->m_fRayLength, 0.6f);
    EXPECT_EQ(old->m_collisionMask.Get(), 0x12u);
}

TEST_F(WakeTest, BadVersionsFailAndFileCountsAreHeldInBounds) {
    WriteRecord("bad.obj", [&](cFile& f) {
        cWriteBlock block(f, 3);
        block.WriteU32(1);
        block.End();
    });
    // The capture has to exist before the first failing read, and it stays open to the end of the
    // test for the clamp message too.
    cLogCapture log;
    EXPECT_FALSE(ReadRecord("bad.obj", *Make<Tmpl>()));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomWakeTemplate]. FileVersion: [3/1]"));
    WriteRecord("badwake.obj", [&](cFile& f) {
        cWriteBlock block(f, 2);
        block.WriteU32(1);
        block.End();
    });
    eGeomWake wake;
    EXPECT_FALSE(ReadRecord("badwake.obj", wake));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eGeomWake]. FileVersion: [2/1]"));

    const struct {
        uint32_t tracks, points, step, wantTracks, wantPoints, wantStep;
    } cases[] = {{0, 0, 0, 1, 1, 1}, {100, 5000, 2, 64, 1024, 2}, {2, 6, 9, 2, 6, 6}, {2, 6, 0, 2, 6, 1}};
    // Zeros rise to 1, and 100 tracks of 5000 points drop to 64 of 1024. The step is also bounded
    // by the points per track: 9 with 6 points becomes 6.
    for (const auto& c : cases) {
        Tmpl* source = Template();
        source->m_nTrackCount = c.tracks;
        source->m_nPointsPerTrack = c.points;
        source->m_nPointsPerStep = c.step;
        WriteRecord("counts.obj", [&](cFile& f) { source->Write(f); });
        Tmpl* read = Make<Tmpl>();
        ASSERT_TRUE(ReadRecord("counts.obj", *read));
        EXPECT_EQ(read->m_nTrackCount, c.wantTracks);
        EXPECT_EQ(read->m_nPointsPerTrack, c.wantPoints);
        EXPECT_EQ(read->m_nPointsPerStep, c.wantStep);
        eGeomWake* geom = Geom<eGeomWake>(read);
        EXPECT_EQ(geom->GetTrackCount(), int32_t(c.wantTracks));
    }
    // The message carries its numbers, so this matches only the second case.
    EXPECT_TRUE(log.Contains("tracks 100, points per track 5000 and per step 2 clamped to 64, 1024 and 2"));
}

TEST_F(WakeTest, AWakeOutsideAWorldLaysNothingAndDrawsOnlyInTheBasePass) {
    eGeomWake* wake = Geom<eGeomWake>(Template(), At(0, 10, 0));
    EXPECT_EQ(wake->GetTrackCount(), 3);
    EXPECT_EQ(wake->GetActiveTrack(), -1);
    wake->Update(cTime(20));
    EXPECT_EQ(wake->GetActiveTrack(), -1);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(wake->GetPointCount(t), 0);

    // Having no points doesn't keep a wake out of the bins: it still gets its one entry, and Draw
    // has to decide what to do with it.
    ASSERT_EQ(Cull(wake, m_camera), 1);
    eDrawInfo entry = m_bins->GetEntry(0);
    entry.m_nKey = static_cast<uint16_t>(entry.m_nKey | 1);  // an extra pass
    wake->Draw(entry);
    EXPECT_TRUE(m_material->m_calls.empty());
    EXPECT_TRUE(Drawn(wake, m_camera).empty());  // no track with points
    // The single call belongs to the base pass: the material is used even though no vertices come
    // out, while the extra pass above left no call.
    EXPECT_EQ(m_material->m_calls.size(), 1u);

    Tmpl* sprites = Template();
    sprites->m_hMaterial = MakeMaterial(nullptr);
    // Here the refusal comes earlier, at the cull, because of the material.
    EXPECT_EQ(Cull(Geom<eGeomWake>(sprites), m_camera), 0);
}

// Takes the geom out of the world before the world goes.
struct InWorld {
    InWorld(eGeom* geom, WorldQueryKit& kit) : m_pGeom(geom) {
        geom->SetWorld(&kit.World());
        eGeom::UpdateAll();
    }
    ~InWorld() { m_pGeom->ClearWorld(); }
    // Not owned: the geom must outlive this guard, whose destructor still calls it.
    eGeom* m_pGeom;
};

TEST_F(WakeTest, AWakeMovingOverTheFloorLaysATrackOnIt) {
    WorldQueryKit world;
    Tmpl* t = Template();
    eGeomWake* wake = Geom<eGeomWake>(t, At(4, -8, 0.05f));
    // Declared after the world kit, so it is destroyed first and the wake leaves while the world
    // still exists.
    InWorld placed(wake, world);
    const cTime dt(20);
    const float step = 0.5f;
    wake->Update(dt);
    ASSERT_EQ(wake->GetActiveTrack(), 0);
    ASSERT_EQ(wake->GetPointCount(0), 1);
    EXPECT_FLOAT_EQ(wake->GetPoint(0, 0).m_fU, -4.0f);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<eGeomWake::Point> before;
        // Copies, because the next Update moves the points to new indices and widens them.
        for (int k = 0; k < wake->GetPointCount(0); ++k) before.push_back(wake->GetPoint(0, k));
        wake->SetLocalToWorld(At(4 + step * float(i), -8, 0.05f));
        wake->Update(dt);
        ASSERT_EQ(wake->GetActiveTrack(), 0);
        const eGeomWake::Point& head = wake->GetPoint(0, 0);
        // The head follows the geom in x (4.5, 5, 5.5) but takes its height from the floor: 0.02,
        // not the geom's 0.05.
        EXPECT_TRUE(head.m_frame.m_pos.ApproxEqual(mVector3(4 + step * float(i), -8, 0.02f), 1e-5f));
        EXPECT_TRUE(head.m_frame.m_rows[2].ApproxEqual(mVector3(0, 0, 1), 1e-5f));
        // The point between this head and the last one is laid on the floor too.
        EXPECT_NEAR(wake->GetPoint(0, 1).m_frame.m_pos.z, 0.02f, 1e-5f);
        // Widening scales with both elapsed time and distance moved, so a wake moved half as far
        // in the same time would spread half as much.
        const float spread = t->m_fSpreadRate * dt.GetSeconds() * step;
        const int32_t m = t->GetPointsPerStep();
        // New points go in at the front, m per update, so the old point k is now at k + m. The
        // first bound skips old points pushed off the end of a full track.
        for (size_t k = 0; k + m < size_t(wake->GetPointCount(0)) && k < before.size(); ++k)
            EXPECT_NEAR(wake->GetPoint(0, int32_t(k) + m).m_fWidth, before[k].m_fWidth + spread, 1e-5f) << k;
        // Index m is the previous head, so this spans exactly one update's movement.
        const float travelled = mVector3::Distance(head.m_frame.m_pos, wake->GetPoint(0, m).m_frame.m_pos);
        EXPECT_NEAR(head.m_fU - wake->GetPoint(0, m).m_fU, travelled / t->m_fTextureLength, 1e-4f);
    }
    EXPECT_GT(wake->GetPointCount(0), 1);
    const auto v = Drawn(wake, m_camera);
    EXPECT_FALSE(v.empty());
    for (const SpriteVertex& vertex : v) EXPECT_NEAR(vertex.z, 0.02f, 1e-4f);

    // Off the floor's edge, in the air: contact is lost, the track ends and shrinks away.
    const int32_t count = wake->GetPointCount(0);
    wake->SetLocalToWorld(At(4 + step * 4, -8, 3.0f));
    wake->Update(dt);
    EXPECT_EQ(wake->GetActiveTrack(), -1);
    EXPECT_EQ(wake->GetPointCount(0), count);
    // Ending and shrinking take separate updates: the one that loses contact leaves the count
    // alone, and this next one removes a single point.
    wake->Update(dt);
    EXPECT_EQ(wake->GetPointCount(0), count - 1);
}

}  // namespace
