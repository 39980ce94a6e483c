// The contact collector: filing by type, the blocking-hit merge and reduction, merging lists,
// pitched copies and resolving a movement with the contact solver.
#include "eengine/ephysics/econtactcollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/logcapture.h"
#include "eengine/ephysics/econtactsolver.h"
#include "eengine/ephysics/esurface.h"

namespace {

using CC = eContactCollector;

class TestSurface : public eSurface {
public:
    explicit TestSurface(uint32_t flags) { SetFlags(flags); }
    void CopyFrom(const cBase*) override {}
};

const mVector3 UP(0, 0, 1);

mTriangle Floor(const mVector3& a, const mVector3& b, const mVector3& c) {
    mTriangle t(a, b, c, mTriangle::MASK_ALL);
    t.SetPlane();
    return t;
}

// A collector sweeping straight down 10 units.
struct Collector : CC {
    Collector() { SetSweep(mVector3(0, 0, -1), 10.0f); }
    void Hit(int type, float distance, const mVector3& normal = UP, cBase* owner = nullptr,
             eSurface* surface = nullptr, bool keepAll = false) {
        AddContact(type, mVector3(0, 0, 0), normal, distance, nullptr, 0, owner, surface, keepAll);
    }
};

// Two floor triangles sharing the edge (1, 0, 0)-(0, 1, 0).
const mTriangle LEFT = Floor(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0));
const mTriangle RIGHT = Floor(mVector3(1, 0, 0), mVector3(1, 1, 0), mVector3(0, 1, 0));

TEST(eContactCollector, SharedEdgeCountsOnceAndNotBesideItsFace) {
    Collector c;
    // The edge 1-2 of the left triangle and the edge 2-0 of the right one: the same two points.
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(0.5f, 0.5f, 0), UP, 2.0f, nullptr, 0, nullptr, nullptr,
                         mTriangle::TP_EDGE12, LEFT, false);
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(0.5f, 0.5f, 0), UP, 2.0f, nullptr, 0, nullptr, nullptr,
                         mTriangle::TP_EDGE20, RIGHT, false);
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 1);
    EXPECT_EQ(c.GetContacts(CC::CT_NORMAL)[0].trianglePos, mTriangle::TP_EDGE12);

    // A face hit of a triangle that has the edge makes the edge redundant; a vertex of it too.
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(0.6f, 0.6f, 0), UP, 2.0f, nullptr, 0, nullptr, nullptr,
                         mTriangle::TP_ONTRI, RIGHT, false);
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(1, 0, 0), UP, 2.0f, nullptr, 0, nullptr, nullptr,
                         mTriangle::TP_POINT0, RIGHT, false);
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 1);
    EXPECT_EQ(c.GetContacts(CC::CT_NORMAL)[0].trianglePos, mTriangle::TP_ONTRI);
    // The same face again counts once; a hit without triangle information always stays.
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(0.7f, 0.7f, 0), UP, 2.0f, nullptr, 0, nullptr, nullptr,
                         mTriangle::TP_ONTRI, RIGHT, false);
    c.Hit(CC::CT_NORMAL, 2.0f);
    EXPECT_EQ(c.GetNumContacts(CC::CT_NORMAL), 2);
}

TEST(eContactCollector, KeepsOnlyTheEarliestBlockingHits) {
    Collector c;
    c.Hit(CC::CT_NORMAL, 0.5f);
    c.Hit(CC::CT_NORMAL, 0.3f);
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 1);
    EXPECT_EQ(c.GetContacts(CC::CT_NORMAL)[0].fDistance, 0.3f);
    c.Hit(CC::CT_NORMAL, 0.3f);
    c.Hit(CC::CT_NORMAL, 0.4f);
    EXPECT_EQ(c.GetNumContacts(CC::CT_NORMAL), 2);

    // Keep-all keeps the later ones, in distance order.
    Collector all;
    for (float d : {0.5f, 0.3f, 0.4f}) all.Hit(CC::CT_NORMAL, d, UP, nullptr, nullptr, true);
    ASSERT_EQ(all.GetNumContacts(CC::CT_NORMAL), 3);
    EXPECT_EQ(all.GetContacts(CC::CT_NORMAL)[1].fDistance, 0.4f);
    // A full list keeps the 32 nearest.
    for (int i = 0; i < 40; ++i)
        all.Hit(CC::CT_NORMAL, 1.0f + float((i * 7) % 40), UP, nullptr, nullptr, true);
    ASSERT_EQ(all.GetNumContacts(CC::CT_NORMAL), 32);
    EXPECT_EQ(all.GetContacts(CC::CT_NORMAL)[0].fDistance, 0.3f);
    EXPECT_EQ(all.GetContacts(CC::CT_NORMAL)[31].fDistance, 29.0f);
}

TEST(eContactCollector, DropsBlockingHitsThatDoNotFaceTheSweep) {
    Collector c;
    c.Hit(CC::CT_NORMAL, 1.0f, mVector3(0, 0, -1));  // along the sweep
    c.Hit(CC::CT_NORMAL, 1.0f, mVector3(1, 0, 0));   // across it
    EXPECT_EQ(c.GetNumContacts(CC::CT_NORMAL), 0);
    c.Hit(CC::CT_NORMAL, 1.0f, mVector3(0.6f, 0, 0.8f));
    EXPECT_EQ(c.GetNumContacts(CC::CT_NORMAL), 1);
}

TEST(eContactCollector, TriggerSurfacesTouchOncePerOwnerAndSurface) {
    TestSurface trigger(eSurface::SF_TRIGGER), other(eSurface::SF_TRIGGER);
    class Owner : public cBase {
        void CopyFrom(const cBase*) override {}
    } owner, owner2;
    Collector c;
    c.Hit(CC::CT_NORMAL, 1.0f, UP, &owner, &trigger);
    c.Hit(CC::CT_EMBEDDED, 0.1f, UP, &owner, &trigger);
    c.Hit(CC::CT_NORMAL, 2.0f, UP, &owner, &other);
    c.Hit(CC::CT_NORMAL, 2.0f, UP, &owner2, &trigger);
    EXPECT_EQ(c.GetNumContacts(CC::CT_NORMAL), 0);
    EXPECT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 0);
    ASSERT_EQ(c.GetNumContacts(CC::CT_TOUCH), 3);

    // Touches beyond the first blocking hit go.
    c.Hit(CC::CT_NORMAL, 1.5f);
    c.DropTouchesBeyondHit();
    ASSERT_EQ(c.GetNumContacts(CC::CT_TOUCH), 1);
    EXPECT_EQ(c.GetContacts(CC::CT_TOUCH)[0].fDistance, 1.0f);
}

TEST(eContactCollector, EmbeddedHitsKeepOnePerNormalAndStopAt32) {
    Collector c;
    c.Hit(CC::CT_EMBEDDED, 0.1f, UP);
    c.Hit(CC::CT_EMBEDDED, 0.2f, UP);
    EXPECT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 1);
    for (int i = 1; i < 32; ++i)
        c.Hit(CC::CT_EMBEDDED, 0.1f, mVector3(std::cos(i * 0.1f), std::sin(i * 0.1f), 0));
    ASSERT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 32);
    cLogCapture log;
    c.Hit(CC::CT_EMBEDDED, 0.1f, mVector3(0, 0, -1));
    EXPECT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 32);
    EXPECT_TRUE(log.Asserted("m_nContacts[type] < MAX_CONTACTS"));
}

TEST(eContactCollector, AddedHitsMoveIntoTheWorldByTheTransform) {
    Collector c;
    mMatrix4 m = mMatrix4::Identity();
    m.m_rows[1].Set(0, 0, 1);  // local +y is world +z
    m.m_rows[2].Set(0, -1, 0);
    m.m_pos.Set(5, 0, 0);
    c.SetTransform(m);
    mMatrix4 back;
    c.GetTransform(back);
    EXPECT_EQ(back, m);
    // A face hit takes the triangle's normal (local +z, world -y) whatever normal is given; it faces
    // away from this sweep, so sweep along +y.
    c.SetSweep(mVector3(0, 1, 0), 4.0f);
    const mTriangle tri = Floor(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0));
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(0.2f, 0.2f, 0), mVector3(1, 0, 0), 1.0f, nullptr, 0, nullptr,
                         nullptr, mTriangle::TP_ONTRI, tri, false);
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 1);
    const eTriangleContact& hit = c.GetContacts(CC::CT_NORMAL)[0];
    EXPECT_TRUE(hit.vNormal.ApproxEqual(mVector3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(hit.vPoint.ApproxEqual(mVector3(5.2f, 0, 0.2f), 1e-6f));
    EXPECT_EQ(hit.triangle.m_verts[1], mVector3(1, 0, 0));  // kept in the geom's frame
}

TEST(eContactCollector, MergingIntoAFullListWarnsPerDroppedContact) {
    Collector c;
    for (int i = 0; i < 30; ++i) c.Hit(CC::CT_PREVIOUS, float(i));
    for (int i = 0; i < 5; ++i)
        c.Hit(CC::CT_EMBEDDED, 0.1f, mVector3(std::cos(i * 0.3f), 0, std::sin(i * 0.3f)));
    cLogCapture log;
    c.MergeContacts(CC::CT_PREVIOUS, CC::CT_EMBEDDED);
    EXPECT_EQ(c.GetNumContacts(CC::CT_PREVIOUS), 32);
    EXPECT_EQ(log.Count("contact list full"), 3);
    c.ClearType(CC::CT_PREVIOUS);
    EXPECT_EQ(c.GetNumContacts(CC::CT_PREVIOUS), 0);
    EXPECT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 5);
    c.ClearAll();
    EXPECT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 0);
}

TEST(eContactCollector, ATypeOutsideTheListsAssertsAndDoesNothing) {
    Collector c;
    cLogCapture log;
    for (int type : {-1, 4, 1000}) {
        c.ClearType(type);
        c.Hit(type, 1.0f);
        c.AddTriangleContact(type, mVector3(0, 0, 0), UP, 1.0f, nullptr, 0, nullptr, nullptr,
                             mTriangle::TP_ONTRI, LEFT, false);
        EXPECT_EQ(c.GetNumContacts(type), 0);
        EXPECT_EQ(c.GetContacts(type), nullptr);
    }
    EXPECT_TRUE(log.Asserted("type < CT_MAXTYPES"));
    for (int type = 0; type < CC::CT_MAXTYPES; ++type) EXPECT_EQ(c.GetNumContacts(type), 0);
    // A degenerate position is never stored.
    c.AddTriangleContact(CC::CT_EMBEDDED, mVector3(0, 0, 0), UP, 1.0f, nullptr, 0, nullptr, nullptr,
                         mTriangle::TP_DEGENERATE, LEFT, false);
    EXPECT_EQ(c.GetNumContacts(CC::CT_EMBEDDED), 0);
    EXPECT_TRUE(log.Asserted("triPos != mTriangle::TP_DEGENERATE"));
}

TEST(eContactCollector, PitchedCopiesTurnFloorLikeHitsFlat) {
    TestSurface special(eSurface::SF_NOPITCH);
    Collector c;
    const float s = std::sin(20.0f * 3.14159265f / 180.0f), k = std::cos(20.0f * 3.14159265f / 180.0f);
    c.AddTriangleContact(CC::CT_NORMAL, mVector3(0, 0, 0), mVector3(0, -s, k), 1.0f, nullptr, 0, nullptr,
                         nullptr, mTriangle::TP_EDGE01, LEFT, true);          // pitch 70, on an edge
    c.Hit(CC::CT_NORMAL, 1.0f, mVector3(0, -k, s), nullptr, nullptr, true);   // pitch 20
    c.Hit(CC::CT_NORMAL, 1.0f, mVector3(0, -s, k), nullptr, &special, true);  // keeps its pitch
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 3);
    EXPECT_FALSE(c.AddPitchedCopies(60.0f, 80.0f, 90.0f, true));  // the only one lies on an edge
    EXPECT_TRUE(c.AddPitchedCopies(60.0f, 80.0f, 90.0f, false));
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 4);
    EXPECT_TRUE(c.GetContacts(CC::CT_NORMAL)[3].vNormal.ApproxEqual(UP, 1e-5f));
}

TEST(eContactCollector, ResolveMovementAgainstFloorAndCorner) {
    Collector c;
    mVector3 v(1, 0, -1);
    c.ResolveMovement(v);  // no hits: unchanged
    EXPECT_EQ(v, mVector3(1, 0, -1));
    c.SetSweep(mVector3(0.6f, 0, -0.8f), 1.0f);
    c.Hit(CC::CT_NORMAL, 0.5f, UP);
    c.ResolveMovement(v);
    EXPECT_TRUE(v.ApproxEqual(mVector3(1, 0, 0), 1e-6f));

    c.SetSweep(mVector3(0.577f, 0.577f, -0.577f), 1.0f);
    c.Hit(CC::CT_NORMAL, 0.5f, mVector3(-1, 0, 0));
    ASSERT_EQ(c.GetNumContacts(CC::CT_NORMAL), 2);
    v.Set(1, 1, -1);
    c.ResolveMovement(v);
    EXPECT_TRUE(v.ApproxEqual(mVector3(0, 1, 0), 1e-6f));
}

TEST(eContactSolver, OnePlaneRemovesTheNormalPartWhateverItsSign) {
    for (float z : {-2.0f, 3.0f}) {
        mVector3 v(1, 2, z);
        eContactSolver::Solve(v, &UP, 1);
        EXPECT_EQ(v, mVector3(1, 2, 0)) << z;
    }
}

// The nearest vector to v that no plane blocks, by trying every set of active planes.
mVector3 NearestUnblocked(const mVector3& v, const mVector3* n, int count) {
    mVector3 best = mVector3::Zero();
    float bestDistance = v.LengthSq();
    for (int set = 0; set < (1 << count); ++set) {
        std::vector<mVector3> basis;  // orthonormal basis of the active normals
        for (int i = 0; i < count; ++i) {
            if (!(set & (1 << i))) continue;
            mVector3 e = n[i];
            for (const mVector3& b : basis) e.AddScaled(b, -b.Dot(e));
            if (e.Normalize() > 1e-3f) basis.push_back(e);
        }
        mVector3 u = v;
        for (const mVector3& b : basis) u.AddScaled(b, -b.Dot(u));
        bool unblocked = true;
        for (int i = 0; i < count; ++i) unblocked &= n[i].Dot(u) >= -1e-5f;
        const float distance = mVector3::DistanceSq(u, v);
        if (unblocked && distance < bestDistance) best = u, bestDistance = distance;
    }
    return best;
}

TEST(eContactSolver, ThreeRandomPlanesGiveTheNearestUnblockedVector) {
    std::mt19937 rng(7);
    std::normal_distribution<float> g(0.0f, 1.0f);
    int solved = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        mVector3 planes[3];
        for (mVector3& p : planes) {
            p.Set(g(rng), g(rng), g(rng), 0.0f);
            p.Normalize();
        }
        // Float error grows without bound as the normals near a common plane: keep the set conditioned.
        mVector3 cross;
        cross.Cross(planes[0], planes[1]);
        if (std::fabs(cross.Dot(planes[2])) < 0.1f) continue;
        const mVector3 v0(g(rng), g(rng), g(rng));
        mVector3 v = v0;
        eContactSolver::Solve(v, planes, 3);
        for (const mVector3& p : planes) EXPECT_GE(p.Dot(v), -1e-5f) << trial;
        // As near as the best set of active planes, within float error near singular sets.
        const mVector3 want = NearestUnblocked(v0, planes, 3);
        EXPECT_LE(mVector3::Distance(v, v0), mVector3::Distance(want, v0) + 1e-4f) << trial;
        ++solved;
        EXPECT_TRUE(v.ApproxEqual(want, 1e-3f)) << trial;
    }
    EXPECT_GT(solved, 1000);
}

TEST(eContactSolver, ASingularClampedSetZeroesTheVector) {
    // A floor, a second floor tilted by 0.001 and two walls: once both floors and the first wall are
    // clamped, driving the second wall meets their near-singular system.
    mVector3 planes[4] = {UP, mVector3(0, 1e-3f, 1), mVector3(-1, 0, 0), mVector3(0, -1, 0)};
    planes[1].Normalize();
    mVector3 v(1, -0.015f, -20.5f);
    cLogCapture log;
    eContactSolver::Solve(v, planes, 4);
    EXPECT_TRUE(log.Asserted("!mApproxZero( AB[ ps[ j ] ][ j ] )"));
    EXPECT_EQ(v, mVector3::Zero());

    float m[eContactSolver::MAX_PLANES][eContactSolver::MAX_PLANES] = {{1, 2}, {3, 4}};
    const float rhs[2] = {1, 3};
    float x[2];
    ASSERT_TRUE(eContactSolver::SolveLinear(2, m, rhs, x));
    EXPECT_NEAR(x[0], 1.0f, 1e-6f);
    EXPECT_NEAR(x[1], 0.0f, 1e-6f);
    m[1][0] = m[1][1] = 0.0f;  // a zero row
    EXPECT_FALSE(eContactSolver::SolveLinear(2, m, rhs, x));
}

TEST(eContactSolver, SolvesTheFirst32PlanesOnly) {
    std::vector<mVector3> planes(32, UP);
    planes.resize(40, mVector3(-1, 0, 0));
    mVector3 v(1, 1, -1);
    eContactSolver::Solve(v, planes.data(), 40);
    EXPECT_TRUE(v.ApproxEqual(mVector3(1, 1, 0), 1e-6f));
}

}  // namespace
