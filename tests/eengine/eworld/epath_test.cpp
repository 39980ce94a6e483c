// Paths, path followers and points: the parameter queries, the records and the follower's bit form.
#include "eengine/eworld/epath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "ccore/cbitstream.h"
#include "common/logcapture.h"
#include "eengine/eworld/epathfollower.h"
#include "eengine/eworld/epoint.h"
#include "mmath/mmatrix4.h"
#include "navtestworld.h"

namespace {

// Leaves z at 0 unless it is given, so most paths here lie flat and their lengths can be checked
// by hand.
mVector3 V(float x, float y, float z = 0.0f) { return mVector3(x, y, z); }

// Adds the points with a roll of 0 and then runs RecomputeLengths once, because the distance
// queries below read the accumulated lengths. An empty list is allowed and gives a path without
// points.
ePath* MakePath(cNavTestWorld& world, std::initializer_list<mVector3> points, const char* name = "path") {
    ePath* path = world.Make<ePath>(name);
    for (const mVector3& p : points) path->AddPoint(p, 0.0f);
    path->RecomputeLengths();
    return path;
}

// A parameter is a point index plus the fraction along the segment that starts there. The segments
// are 5 long (3-4-5) and 6 long, so the length is 11 and parameter 1.5 lies at 5 + 0.5 x 6 = 8.
TEST(ePathQuery, ParametersDistancesAndPositions) {
    cLogCapture log;
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(0, 0), V(3, 4), V(3, 10)});
    EXPECT_FLOAT_EQ(path->GetLength(), 11.0f);
    EXPECT_FLOAT_EQ(path->GetLastParam(), 2.0f);
    EXPECT_FLOAT_EQ(path->GetDistanceAt(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(path->GetDistanceAt(1.5f), 8.0f);
    mVector3 p;
    path->GetPositionAt(2.0f, p);
    EXPECT_EQ(p, V(3, 10));  // exactly the last point
    path->GetPositionAt(0.5f, p);
    EXPECT_EQ(p, V(1.5f, 2));
    // The inverse of GetDistanceAt: 8 is 3 units into the 6-unit second segment, hence 1.5. The
    // second argument is where the search starts and the flag is its direction. Both directions
    // must agree, and distances off either end stop at that end.
    EXPECT_FLOAT_EQ(path->GetParamAtDistance(8.0f, 0.0f, true), 1.5f);
    EXPECT_FLOAT_EQ(path->GetParamAtDistance(8.0f, 2.0f, false), 1.5f);
    EXPECT_FLOAT_EQ(path->GetParamAtDistance(50.0f, 0.0f, true), 2.0f);  // beyond the length
    EXPECT_FLOAT_EQ(path->GetParamAtDistance(-5.0f, 2.0f, false), 0.0f);
    EXPECT_FLOAT_EQ(path->GetParamAtDistance(0.0f, 2.0f, false), 0.0f);

    // Parameters from outside (a peer's cursor) are clamped before indexing.
    path->GetPositionAt(1000.0f, p);
    EXPECT_EQ(p, V(3, 10));
    // NaN fails every ordinary comparison, so a plain range check could let it through to the
    // index. It has to come out as the first point.
    path->GetPositionAt(std::numeric_limits<float>::quiet_NaN(), p);
    EXPECT_EQ(p, V(0, 0));
    EXPECT_FLOAT_EQ(path->GetDistanceAt(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(path->GetRollAt(700.0f), 0.0f);

    // Stepping: by at most ticks x speed, and not at all without a step.
    ePathStep step;
    // The step is a distance along the path, not a parameter: 2 ticks x 1.5 = 3 units. From 0 that
    // is 3/5 of the first segment, 0.6. Backwards from 1.5, at distance 8, it ends at distance 5,
    // which is the middle point, 1.0.
    step.m_step = cTime(2);
    step.m_fFrom = 0.0f;
    step.m_fTo = 2.0f;
    step.m_fSpeed = 1.5f;
    EXPECT_FLOAT_EQ(path->StepParam(step), 0.6f);
    step.m_fFrom = 1.5f;
    step.m_fTo = 0.0f;
    EXPECT_FLOAT_EQ(path->StepParam(step), 1.0f);
    step.m_step = cTime(0);
    EXPECT_FLOAT_EQ(path->StepParam(step), 1.5f);
    EXPECT_TRUE(log.Assertions().empty());
}

// ExtendPath returns the new point's index. With a single point there is no last segment to
// continue, so the direction falls back to +y. The length is right afterwards without a call to
// RecomputeLengths: 2 + 1 = 3.
TEST(ePathQuery, OnePointPathsAndExtending) {
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(1, 2, 3)});
    EXPECT_FLOAT_EQ(path->GetLastParam(), 0.0f);
    mVector3 p;
    path->GetPositionAt(0.0f, p);
    EXPECT_EQ(p, V(1, 2, 3));
    EXPECT_FLOAT_EQ(path->GetClosestParam(V(9, 9, 9)), 0.0f);
    EXPECT_EQ(path->ExtendPath(2.0f), 1);
    path->GetPositionAt(1.0f, p);
    EXPECT_EQ(p, V(1, 4, 3));  // along y
    EXPECT_EQ(path->ExtendPath(1.0f), 2);
    path->GetPositionAt(2.0f, p);
    EXPECT_EQ(p, V(1, 5, 3));  // along the last segment
    EXPECT_FLOAT_EQ(path->GetLength(), 3.0f);
}

// Points 1 and 2 coincide, so the accumulated distances are 0, 2, 2, 5. Building the path reports
// the bad segment once, and asking for that segment's direction reports it again.
TEST(ePathQuery, ZeroLengthSegmentsAreReportedAndTakeTheirStart) {
    cLogCapture log;
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(0, 0), V(2, 0), V(2, 0), V(2, 3)});
    EXPECT_EQ(log.Count("Cannot have zero-length path segments"), 1);
    // Filled with nines so that the check sees GetSegmentDirection overwrite the output with zeros
    // instead of leaving it alone.
    mVector3 dir(9, 9, 9);
    EXPECT_FLOAT_EQ(path->GetSegmentDirection(1, 2, &dir), 0.0f);
    EXPECT_EQ(dir, V(0, 0, 0));
    EXPECT_EQ(log.Count("Cannot have zero-length path segments"), 2);
    EXPECT_FLOAT_EQ(path->GetSegmentDirection(2, 3, &dir), 3.0f);
    EXPECT_EQ(dir, V(0, 1, 0));
    // Distances on the zero-length segment, and the closest point there, give no NaN.
    const float t = path->GetParamAtDistance(2.0f, 1.5f, true);
    EXPECT_FALSE(std::isnan(t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    // A path that is nothing but a zero-length segment: the closest point is its start, while a
    // distance search ends at the far end going forwards and at the near end going backwards.
    ePath* stuck = MakePath(world, {V(5, 5), V(5, 5)}, "stuck");
    EXPECT_FLOAT_EQ(stuck->GetClosestParam(V(1, 1)), 0.0f);
    EXPECT_FLOAT_EQ(stuck->GetClosestParam2D(V(1, 1)), 0.0f);
    EXPECT_FLOAT_EQ(stuck->GetParamAtDistance(0.0f, 0.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(stuck->GetParamAtDistance(0.0f, 1.0f, false), 0.0f);
}

// The closest parameter by a double-precision brute force: every segment's projection.
double BruteClosest(const ePath& path, const mVector3& q, bool flat) {
    double best = 1e300, bestT = 0;
    for (int i = 0; i + 1 < path.GetNumPoints(); ++i) {
        const mVector3 &a = path.GetPoint(i).m_position, &b = path.GetPoint(i + 1).m_position;
        const double dx = b.x - a.x, dy = b.y - a.y, dz = flat ? 0.0 : b.z - a.z;
        const double len2 = dx * dx + dy * dy + dz * dz;
        double s =
            len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy + (flat ? 0.0 : (q.z - a.z) * dz)) / len2 : 0;
        s = std::clamp(s, 0.0, 1.0);
        const double ex = a.x + s * dx - q.x, ey = a.y + s * dy - q.y, ez = flat ? 0.0 : a.z + s * dz - q.z;
        const double d = ex * ex + ey * ey + ez * ez;
        if (d < best) {
            best = d;
            bestT = i + s;
        }
    }
    return bestT;
}

// Compares how far the two answers are from the query instead of the parameters themselves, since
// two segments may be equally near and either one is right. Path heights span only -5 to 5 while
// queries span -20 to 20, so height matters in the 3D search.
TEST(ePathQuery, ClosestParamsAgreeWithABruteForce) {
    cNavTestWorld world;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    for (int n = 0; n < 20; ++n) {
        ePath* path = world.Make<ePath>("random");
        for (int i = 0; i < 30; ++i) path->AddPoint(V(u(rng), u(rng), 0.25f * u(rng)), 0.0f);
        path->RecomputeLengths();
        for (int k = 0; k < 50; ++k) {
            const mVector3 q = V(u(rng), u(rng), u(rng));
            for (bool flat : {false, true}) {
                const double want = BruteClosest(*path, q, flat);
                const float got = flat ? path->GetClosestParam2D(q) : path->GetClosestParam(q);
                mVector3 a, b;
                path->GetPositionAt(got, a);
                path->GetPositionAt(static_cast<float>(want), b);
                // Both points take the query's height, so Distance measures only in the plane, as
                // the 2D search does.
                if (flat) a.z = b.z = q.z;
                // The same point, or one as near (a tie between segments).
                EXPECT_NEAR(mVector3::Distance(a, q), mVector3::Distance(b, q), 1e-3f) << n << " " << k;
            }
        }
        // Deleted at the end of each round, so the random paths don't pile up in the world.
        delete path;
    }
}

// FindParamInRange walks from the first parameter towards the second and gives the place where it
// leaves the sphere again, not where it enters. Backwards from 2.0 around (10, 5) with radius 1,
// the path leaves at y = 4, which is parameter 1.4.
TEST(ePathQuery, RollsTransformsAndRanges) {
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(0, 0), V(10, 0), V(10, 10)});
    EXPECT_FLOAT_EQ(path->FindParamInRange(0.0f, 2.0f, 1.0f, V(5, 0)), 0.6f);  // leaves the sphere at x = 6
    EXPECT_FLOAT_EQ(path->FindParamInRange(0.0f, 2.0f, 1.0f, V(5, 5)), 0.0f);  // never near
    EXPECT_FLOAT_EQ(path->FindParamInRange(2.0f, 0.0f, 1.0f, V(10, 5)), 1.4f);

    mMatrix4 m;
    m.SetIdentity();
    // The position is set beforehand to show that GetTransformAt changes only the orientation; row
    // 1 is the forward direction.
    m.m_pos.Set(1, 2, 3);
    path->GetTransformAt(0.5f, m, false);
    EXPECT_TRUE(m[1].ApproxEqual(V(1, 0, 0), 1e-5f));  // forward along +x
    EXPECT_EQ(m.m_pos, V(1, 2, 3));
    path->GetTransformAt(1.0f, m, true);  // reverse at a whole parameter: the segment before it
    EXPECT_TRUE(m[1].ApproxEqual(V(-1, 0, 0), 1e-5f));
    // No segment starts at the last point, so the direction comes from the one that ends there.
    path->GetTransformAt(2.0f, m, false);
    EXPECT_TRUE(m[1].ApproxEqual(V(0, 1, 0), 1e-5f));
}

TEST(ePathRecord, RoundTripsAndRollsOutOfRangeReadAsZero) {
    cLogCapture log;
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(0, 0), V(1, 0)});
    cNavScratchFile file;
    // The record is built by hand because it needs a roll that is out of range. After the base
    // object's part come the point count, five floats per point (position, roll, distance) and the
    // total length. A roll of 190 reads back as 0, and -45 is kept.
    file.Write([&](cFile& f) {
        cWriteBlock block(f, 1);
        path->cObject::Write(f);
        block.WriteU32(2);
        const float rows[2][5] = {{0, 0, 0, 190, 0}, {1, 0, 0, -45, 1}};
        for (const auto& row : rows)
            for (float v : row) block.WriteFloat(v);
        block.WriteFloat(1.0f);
        block.End();
    });
    ePath* read = world.Make<ePath>("read");
    ASSERT_TRUE(file.Read(*read, world.Pool()));
    ASSERT_EQ(read->GetNumPoints(), 2);
    EXPECT_FLOAT_EQ(read->GetPoint(0).m_fRoll, 0.0f);
    EXPECT_FLOAT_EQ(read->GetPoint(1).m_fRoll, -45.0f);
    EXPECT_FLOAT_EQ(read->GetPoint(1).m_fDistance, 1.0f);
    EXPECT_FLOAT_EQ(read->GetLength(), 1.0f);
    cNavScratchFile again;
    again.Write([&](cFile& f) { read->Write(f); });
    ePath* copy = world.Make<ePath>("copy");
    ASSERT_TRUE(again.Read(*copy, world.Pool()));
    EXPECT_EQ(copy->GetPoint(1).m_position, V(1, 0));
    EXPECT_FLOAT_EQ(copy->GetRollAt(1.0f), -45.0f);
    ePath* clone = world.Make<ePath>("clone");
    clone->CopyFrom(copy);
    EXPECT_EQ(clone->GetNumPoints(), 2);

    // A block of version 2 must be refused; the message gives the version found, then the one
    // supported.
    file.Write([&](cFile& f) {
        cWriteBlock block(f, 2);
        block.End();
    });
    EXPECT_FALSE(file.Read(*read, world.Pool()));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [ePath]. FileVersion: [2/1]"));
}

// The transform is stored as four rows of three floats, position first, followed by the packed
// colour. From the start of the position, row 0 is therefore at byte 12 and the colour at 48.
TEST(ePointRecord, PositionRowFirstAndOnlyVersionTwo) {
    cLogCapture log;
    cNavTestWorld world;
    ePoint* point = world.Make<ePoint>("spot");
    EXPECT_EQ(point->m_color.GetPacked(), 0x00FF4000u);
    point->m_transform.SetHeadingPitchRoll(90, 0, 0);
    point->m_transform.m_pos.Set(7, 8, 9);
    point->m_color = mColor(0x80112233u);
    cNavScratchFile file;
    file.Write([&](cFile& f) { point->Write(f); });
    // The position is searched for by its bytes, so the test doesn't depend on the size of what
    // the base object writes before it.
    const std::string bytes = file.Bytes();
    const float pos[3] = {7, 8, 9};
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(pos), 12)), std::string::npos);
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(pos), 12));
    float row0[3];
    std::memcpy(row0, bytes.data() + at + 12, 12);
    EXPECT_NEAR(row0[0], point->m_transform[0].x, 1e-6f);
    uint32_t color = 0;
    std::memcpy(&color, bytes.data() + at + 48, 4);
    EXPECT_EQ(color, 0x80112233u);

    ePoint* read = world.Make<ePoint>("read");
    ASSERT_TRUE(file.Read(*read, world.Pool()));
    EXPECT_EQ(read->m_transform.m_pos, V(7, 8, 9));
    EXPECT_TRUE(read->m_transform[1].ApproxEqual(point->m_transform[1], 0));
    EXPECT_EQ(read->m_color.GetPacked(), 0x80112233u);
    ePoint* copy = world.Make<ePoint>("copy");
    copy->CopyFrom(read);
    EXPECT_EQ(copy->m_color.GetPacked(), 0x80112233u);

    // Older blocks are refused too: version 1 isn't converted.
    file.Write([&](cFile& f) {
        cWriteBlock block(f, 1);
        block.End();
    });
    EXPECT_FALSE(file.Read(*read, world.Pool()));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [ePoint]. FileVersion: [1/2]"));
}

TEST(ePathFollower, StartAdvanceAndArrive) {
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(0, 0), V(10, 0)});
    ePathFollower cursor;
    ePathStart assign;
    assign.m_hPath = path;
    assign.m_follower = V(2, 0.5f);
    assign.m_fStart = 0.1f;
    cursor.Start(assign);
    // With no end given, the end is the path's last parameter. The closest parameter comes from
    // the follower's position, x = 2 of 10, while the current one takes the given start.
    EXPECT_FLOAT_EQ(cursor.m_fEndParam, 1.0f);
    EXPECT_FLOAT_EQ(cursor.m_fClosestParam, 0.2f);
    EXPECT_FLOAT_EQ(cursor.m_fParam, 0.1f);
    // Starting at the nearest point would give 0.2, but a restart on the path already being
    // followed keeps its progress.
    assign.m_bStartAtNearest = true;
    cursor.Start(assign);  // the same path: the parameter stays
    EXPECT_FLOAT_EQ(cursor.m_fParam, 0.1f);

    ePathAdvance update;
    update.m_step = cTime(1);
    update.m_follower = V(2, 0.5f);
    update.m_fTolerance = 0.5f;
    const ePathFollower before = cursor;
    EXPECT_FALSE(cursor.Advance(update));  // lead 0: nothing
    EXPECT_EQ(cursor.m_fParam, before.m_fParam);
    EXPECT_EQ(cursor.m_fClosestParam, before.m_fClosestParam);
    // The nearest point is at 0.2 and a lead of 1 unit on a 10-unit path adds 0.1, giving 0.3. At
    // x = 9.8 the led point is held at the end, and both it and the nearest point are within 0.5
    // of it, so the advance completes.
    update.m_fLead = 1.0f;
    EXPECT_FALSE(cursor.Advance(update));
    EXPECT_FLOAT_EQ(cursor.m_fParam, 0.3f);
    update.m_follower = V(9.8f, 0);
    EXPECT_TRUE(cursor.Advance(update));
    ePathFollower empty;
    EXPECT_TRUE(empty.Advance(update));
}

TEST(ePathFollower, BitFormRoundTripsWithItsBitCount) {
    cNavTestWorld world;
    ePath* path = MakePath(world, {V(0, 0), V(10, 0), V(10, 5)});
    path->AddFlags(cObject::OF_NETWORKED);
    ePathFollower cursor;
    cursor.m_hPath = path;
    cursor.m_fParam = 1.25f;
    cursor.m_fEndParam = 2.0f;
    cursor.m_fClosestParam = 0.5f;
    uint8_t buffer[32] = {};
    int bits = 0;
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        EXPECT_TRUE(cursor.WriteBits(w));
        bits = w.GetOffset();
    }
    // 32 bits for the path reference and 21 for each of the three parameters, 95 in all. Changing
    // any width changes what both ends of a connection must agree on.
    EXPECT_EQ(bits, 32 + 3 * 21);
    ePathFollower read;
    cBitStreamReader r(buffer, sizeof(buffer));
    read.ReadBits(r);
    EXPECT_EQ(read.m_hPath.Get(), path);
    EXPECT_FLOAT_EQ(read.m_fParam, 1.25f);
    EXPECT_FLOAT_EQ(read.m_fEndParam, 2.0f);
    EXPECT_FLOAT_EQ(read.m_fClosestParam, 0.5f);

    // A peer's parameters far beyond the path stay on it.
    cursor.m_fParam = 511.0f;
    cursor.m_fEndParam = -512.0f;
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        cursor.WriteBits(w);
    }
    cBitStreamReader r2(buffer, sizeof(buffer));
    read.ReadBits(r2);
    mVector3 p;
    path->GetPositionAt(read.m_fParam, p);
    EXPECT_EQ(p, V(10, 5));
    path->GetPositionAt(read.m_fEndParam, p);
    EXPECT_EQ(p, V(0, 0));
    ePathAdvance update;
    update.m_step = cTime(1);
    update.m_fLead = 1.0f;
    read.Advance(update);
    EXPECT_GE(read.m_fParam, 0.0f);
    EXPECT_LE(read.m_fParam, 2.0f);
}

// One advance on a 10-unit line whose follower stands at x, from a current parameter of 0.1.
TEST(ePathFollower, AdvanceLeadsTheNearestPointAndCompletesAtTheEnd) {
    struct Case {
        const char* what;
        float x;
        float lead;
        float tolerance;
        bool completed;
        float param;  // the current parameter after the advance
    };
    // On a 10-unit line the nearest parameter is x / 10 and the lead adds lead / 10: 0.5 + 0.2 =
    // 0.7. A lead of 0.001 is raised to 0.01, giving 0.501. At x = 9 the led point is 0.5 from the
    // end but the nearest is 1.0 away, beyond the tolerance of 0.6, so it isn't complete. The
    // first case has a tolerance that covers the whole line, so only the lead test can stop it
    // completing.
    const Case cases[] = {
        {"a lead within 0.00001 of 0 changes nothing", 5.0f, 0.000009f, 100.0f, false, 0.1f},
        {"the current point leads by the lead distance", 5.0f, 2.0f, 0.5f, false, 0.7f},
        {"a tiny lead still leads by 0.01", 5.0f, 0.001f, 0.5f, false, 0.501f},
        {"the current point within the tolerance of the end but the nearest not", 9.0f, 0.5f, 0.6f, false,
         0.95f},
        {"both within the tolerance of the end", 9.8f, 0.5f, 0.45f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cNavTestWorld world;
        ePath* path = MakePath(world, {V(0, 0), V(10, 0)});
        ePathFollower follower;
        ePathStart start;
        start.m_hPath = path;
        start.m_fStart = 0.01f;
        follower.Start(start);
        // Set after Start and different from its 0.01, so a case that should change nothing is
        // recognised by exactly this value.
        follower.m_fParam = 0.1f;
        ePathAdvance update;
        update.m_step = cTime(20);
        // One unit off the line: the tolerance applies to points on the path, not to the follower.
        // In the last case the follower is over 1 unit from the end and still completes with a
        // tolerance of 0.45.
        update.m_follower = V(c.x, 1.0f);
        update.m_fLead = c.lead;
        update.m_fTolerance = c.tolerance;
        EXPECT_EQ(follower.Advance(update), c.completed);
        EXPECT_NEAR(follower.m_fParam, c.param, 1e-5f);
    }

    // Nothing to follow completes at once: no path, or a path of no points.
    ePathAdvance update;
    update.m_step = cTime(20);
    // A lead clearly above 0, since a lead near 0 makes an advance return false on a real path.
    update.m_fLead = 1.0f;
    ePathFollower none;
    EXPECT_TRUE(none.Advance(update));
    cNavTestWorld world;
    ePathFollower empty;
    ePathStart start;
    // Start must accept a path without points as well, before Advance reports it complete.
    start.m_hPath = MakePath(world, {});
    empty.Start(start);
    EXPECT_TRUE(empty.Advance(update));
}

}  // namespace
