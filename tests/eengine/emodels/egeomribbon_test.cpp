// Trails, curves and wakes run together from fixed seeds: the histories, the drawn samples of a
// jiggling, noisy curve and the wake's points hash the same in two runs and differ for another seed.
#include "eengine/emodels/egeomribbon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ccore/crandom.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/emodels/egeomwake.h"
#include "eengine/emodels/egeomwaketemplate.h"
#include "mmath/mbox.h"
#include "ribbontestkit.h"
#include "worldquerykit.h"

namespace {

using namespace cRibbonTestKit;

// Runs a trail, a curve and a wake side by side and folds their results into one hash, so that a
// change in any of the hashed points shows up as a different number.
class RibbonSceneTest : public cRibbonTest {
protected:
    // The seed is set before anything is built, and the scene draws its random numbers from that
    // one generator. Adding, removing or reordering calls that use it changes the hash, though two
    // runs of the same code still agree.
    uint64_t Scene(uint32_t seed) {
        cRandSetState(seed, 0);
        auto* trailSettings = Make<eGeomTrailTemplate>();
        trailSettings->m_hMaterial = m_material;
        trailSettings->m_nSubdivisions = 2;
        auto* curveSettings = Make<eGeomCurveTemplate>();
        curveSettings->m_hMaterial = m_material;
        curveSettings->m_nSubdivisions = 3;
        curveSettings->m_fNoise = 0.05f;
        curveSettings->m_fJiggleAmplitude = 0.5f;
        curveSettings->m_jiggleInterval = cTime(50);
        auto* wakeSettings = Make<eGeomWakeTemplate>();
        wakeSettings->m_hMaterial = m_material;
        eGeomTrail* trail = Geom<eGeomTrail>(trailSettings);
        eGeomCurve* curve = Geom<eGeomCurve>(curveSettings, At(0, 10, 0));
        curve->SetTarget(At(4, 12, 1));
        // The wake runs over the floor of the query world's room B.
        WorldQueryKit world;
        eGeomWake* wake = Geom<eGeomWake>(wakeSettings, At(8, -6, 0.05f));
        wake->SetWorld(&world.World());
        eGeom::UpdateAll();
        uint64_t h = FNV_BASIS;
        int laid = 0;
        for (int frame = 0; frame < 200; ++frame) {
            // The trail circles (0, 10) at radius 3 by 0.05 radians a frame, plus a small random
            // jitter. Over 200 frames that is about 10 radians, more than one and a half turns.
            const float angle = float(frame) * 0.05f + cRandSigned() * 0.01f;
            const mMatrix4 place = At(3.0f * std::cos(angle), 10.0f + 3.0f * std::sin(angle), 0.0f);
            trail->SetLocalToWorld(place);
            // The same circle shifted to the centre (5, -6). At angle 0 it gives (8, -6), the
            // place where the wake was created.
            wake->SetLocalToWorld(At(5.0f + place.m_pos.x, place.m_pos.y - 16.0f, 0.05f));
            trail->Update(cTime(20));
            curve->Update(cTime(20));
            wake->Update(cTime(20));
            laid += wake->GetActiveTrack() >= 0 ? 1 : 0;
            // Draws and hashes the curve at frames 19, 39 and so on up to 199, ten times in all.
            if (frame % 20 == 19) {
                for (const SpriteVertex& v : Drawn(curve, m_camera)) h = HashVector(h, Position(v));
            }
        }
        for (int k = 0; k < trail->GetPointCount(); ++k) {
            h = HashVector(h, trail->GetHistory()[k].m_edgeA);
            h = HashVector(h, trail->GetHistory()[k].m_edgeB);
        }
        for (int t = 0; t < wake->GetTrackCount(); ++t)
            for (int k = 0; k < wake->GetPointCount(t); ++k)
                h = HashVector(h, wake->GetPoint(t, k).m_frame.m_pos);
        // GetActiveTrack is negative while no track is being laid. Needing more than 150 of the
        // 200 frames keeps the test from passing on a wake that hardly touched the floor.
        EXPECT_GT(laid, 150);
        // The world is a local of this function, so the wake lets go of it before it is destroyed.
        wake->ClearWorld();
        return h;
    }
};

TEST_F(RibbonSceneTest, ASceneHashesTheSameFromTheSameSeeds) {
    const uint64_t first = Scene(1234);
    EXPECT_EQ(Scene(1234), first);
    // Without a second seed, a hash that ignored the random parts would pass too.
    EXPECT_NE(Scene(4321), first);
}

TEST(GeomRibbon, StepsRadiiAndClocksStayInRange) {
    // A thirtieth of a second is 20 ticks, so a second has 600. Negative steps become 0, and huge
    // ones stop at 2100000000, which still fits in an int32_t.
    EXPECT_EQ(eGeomRibbon::StepTicks(1.0f / 30.0f).GetTicks(), 20);
    EXPECT_EQ(eGeomRibbon::StepTicks(-1.0f).GetTicks(), 0);
    EXPECT_EQ(eGeomRibbon::StepTicks(1e30f).GetTicks(), 2100000000);
    // Adding 20 would pass INT32_MAX by 15, so the clock stays at the maximum instead of wrapping
    // to a negative time.
    EXPECT_EQ(eGeomRibbon::Advance(cTime(INT32_MAX - 5), cTime(20)).GetTicks(), INT32_MAX);
    mBox box;
    box.SetEmpty();
    // A radius of -1 stands for no extent. An empty box gives it, and so does a box of a single
    // point measured from that point, where the distance would be 0.
    EXPECT_EQ(eGeomRibbon::BoxRadius(box, mVector3::Zero()), -1.0f);
    box.AddPoint(mVector3(1, 2, 3));
    EXPECT_EQ(eGeomRibbon::BoxRadius(box, mVector3(1, 2, 3)), -1.0f);
    box.AddPoint(mVector3(-1, 2, 3));
    EXPECT_FLOAT_EQ(eGeomRibbon::BoxRadius(box, mVector3(0, 2, 3)), 1.0f);
}

}  // namespace
