// Geom wakes: the template record with its old version and bounds, the tracks a wake is given,
// and the update, cull and draw gates.
#include "eengine/egeomwake.h"

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "eengine/egeomwaketemplate.h"
#include "ribbontestkit.h"

namespace {

using namespace cRibbonTestKit;
using Tmpl = eGeomWakeTemplate;

class WakeTest : public cRibbonTest {
protected:
    // Three tracks of six points lie inside the limits that the bounds test expects (64 tracks,
    // 1024 points), so a test that sets nothing else gets these counts back unchanged after a
    // read.
    Tmpl* Template() {
        Tmpl* t = Make<Tmpl>();
        t->m_hMaterial = m_material;
        t->m_nTrackCount = 3;
        t->m_nPointsPerTrack = 6;
        return t;
    }
};

// The six float fields get six different values, so two of them swapped on one side of the round
// trip would show up in the checks.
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
    // The copy is taken from the record just read, not from the source, so one loop holds both
    // Read and CopyFrom to the same numbers.
    Tmpl* copy = Make<Tmpl>();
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

    // The version 1 layout is written by hand: the base class part, then the fields in order, with
    // no spread rate between the texture length 0.75 and the ray lift 0.3.
    WriteRecord("old.obj", [&](cFile& f) {
        cWriteBlock block(f, 1);
        source->eDynamicGeomTemplate::Write(f);
        block << uint32_t(3) << source->m_hMaterial << uint32_t(6) << uint32_t(3) << 0.4f << 0.25f << 0.75f
              << 0.3f << 0.6f << source->m_collisionMask;
        block.End();
    });
    Tmpl* old = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("old.obj", *old));
    // The source holds 3.0, so 12.0 can only be the value kept for old records. The ray length and
    // mask come after the gap and show that the reader did not slip by one field.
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

    // Zero counts rise to 1 and large ones drop to 64 tracks and 1024 points. The points per step
    // are also bounded by the points per track: with 6 points, a step of 9 becomes 6.
    const struct {
        uint32_t tracks, points, step, wantTracks, wantPoints, wantStep;
    } cases[] = {{0, 0, 0, 1, 1, 1}, {100, 5000, 2, 64, 1024, 2}, {2, 6, 9, 2, 6, 6}, {2, 6, 0, 2, 6, 1}};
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
        // The instance is made from the record read back, so its track count follows the bounded
        // number, 64 and not 100.
        eGeomWake* geom = Geom<eGeomWake>(read);
        EXPECT_EQ(geom->GetTrackCount(), int32_t(c.wantTracks));
    }
    // The capture has been open since before the loop, so the message of the second case is still
    // found here.
    EXPECT_TRUE(log.Contains("tracks 100, points per track 5000 and per step 2 clamped to 64, 1024 and 2"));
}

TEST_F(WakeTest, AWakeOutsideAWorldLaysNothingAndDrawsOnlyInTheBasePass) {
    eGeomWake* wake = Geom<eGeomWake>(Template(), At(0, 10, 0));
    EXPECT_EQ(wake->GetTrackCount(), 3);
    EXPECT_EQ(wake->GetActiveTrack(), -1);
    wake->Update(cTime(20));
    EXPECT_EQ(wake->GetActiveTrack(), -1);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(wake->GetPointCount(t), 0);

    // A wake without points still gets its bin entry; emptiness is dealt with when it is drawn,
    // not when it is culled.
    ASSERT_EQ(Cull(wake, m_camera), 1);
    eDrawInfo entry = m_bins->GetEntry(0);
    // Setting the lowest key bit makes Draw return before it touches the material. This has to be
    // checked before the base pass below, which adds a call to the same list.
    entry.m_nKey = static_cast<uint16_t>(entry.m_nKey | 1);  // an extra pass
    wake->Draw(entry);
    EXPECT_TRUE(m_material->m_calls.empty());
    EXPECT_TRUE(Drawn(wake, m_camera).empty());  // no track with points
    EXPECT_EQ(m_material->m_calls.size(), 1u);

    Tmpl* sprites = Template();
    // With a material made from a null argument the wake gets no entry at all, so Draw is not
    // reached.
    sprites->m_hMaterial = MakeMaterial(nullptr);
    EXPECT_EQ(Cull(Geom<eGeomWake>(sprites), m_camera), 0);
}

}  // namespace
