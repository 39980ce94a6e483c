// The shape kinds beyond the sphere: multisphere, box, capsule, cylinder, triangle, convex hull and
// compound, with the hull's mass properties and the polyhedron clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/prismhull.h"
#include "common/scratchdir.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"
#include "eengine/ephysics/eembedmultispherecollisionhandler.h"
#include "eengine/ephysics/emassproperties.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "eengine/ephysics/etriangleshape.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix3.h"
#include "mmath/mplane.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

namespace {

constexpr float PI = 3.14159265f;
// The largest float, which a ray test leaves in its distance when nothing is hit.
constexpr float MISS = 3.4028235e38f;

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

void ExpectNear(const mVector3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Seeded uniform floats in [0, 1).
struct Rng {
    // A fixed seed makes the draws repeat from run to run. They may still differ between standard
    // libraries, as the standard fixes the engine's output but not how the distribution turns it
    // into floats.
    explicit Rng(unsigned seed) : engine(seed) {}
    float GetFloat() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine); }
    std::mt19937 engine;
};

// A unit-random direction.
mVector3 RandomDirection(Rng& random) {
    // Draws points in the cube from -1 to 1 and keeps those inside the unit ball, since the cube's
    // corners would favour the diagonals. Points nearer the centre than 0.1 are dropped too,
    // because normalising a very short vector is inexact and fails at zero.
    mVector3 d;
    do {
        d.Set(random.GetFloat() * 2.0f - 1.0f, random.GetFloat() * 2.0f - 1.0f,
              random.GetFloat() * 2.0f - 1.0f);
    } while (d.LengthSq() < 0.01f || d.LengthSq() > 1.0f);
    d.Normalize();
    return d;
}

mMatrix4 RandomPose(Rng& random) {
    mMatrix4 m = mMatrix4::Identity();
    m.SetAxisAngle(RandomDirection(random), random.GetFloat() * 6.0f);
    m.m_pos.Set(random.GetFloat() * 4.0f - 2.0f, random.GetFloat() * 4.0f - 2.0f,
                random.GetFloat() * 4.0f - 2.0f);
    return m;
}

// The box corners in the math library's order and its six faces counter-clockwise from outside.
const uint8_t BOX_INDICES[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
const uint8_t BOX_SIZES[6] = {4, 4, 4, 4, 4, 4};
const uint8_t BOX_EDGES[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};

// Shapes made with New live in m_pool and nothing here keeps track of them, so a test deletes its
// own at its end, while the pool still exists.
class eShapeKinds : public ::testing::Test {
protected:
    template <class T>
    T* New() {
        return static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
    }
    // A cube of the half extent about centre, built with SetData.
    eConvexHullShape* NewBoxHull(const mVector3& half, const mVector3& centre) {
        mVector3 corners[8];
        mBox(mVector3(centre.x - half.x, centre.y - half.y, centre.z - half.z),
             mVector3(centre.x + half.x, centre.y + half.y, centre.z + half.z))
            .GetCorners(corners);
        eConvexHullShape* hull = New<eConvexHullShape>();
        // The index tables count the corners in the order GetCorners writes them; with another
        // order the edges and faces would join the wrong corners.
        hull->SetData(8, 12, 24, 6, corners, BOX_EDGES, BOX_INDICES, BOX_SIZES);
        return hull;
    }
    // A prism of n sides has 2n vertices, 3n edges and n + 2 faces, and the counts that the tests
    // expect follow from that, such as 80 vertices for 40 sides.
    eConvexHullShape* NewPrismHull(int n) {
        eConvexHullShape* hull = New<eConvexHullShape>();
        Prism(n).SetOn(*hull);
        return hull;
    }
    std::string Path() const { return m_dir / "shape.obj"; }
    void WriteShape(const eShape& shape) {
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        shape.Write(file);
        file.Close();
    }
    // Memory that a read needs comes from m_pool, so a test can compare the pool's used size
    // before and after. False also stands for a file that does not open.
    bool ReadShape(eShape& shape) {
        cFile file;
        if (!file.Open(Path().c_str())) return false;
        const bool ok = shape.Read(file, &m_pool);
        file.Close();
        return ok;
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen(Path().c_str(), "rb")) {
            // An int holds the result of fgetc, so that the byte 0xFF is not taken for EOF.
            for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
        return bytes;
    }
    void SetBytes(const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(Path().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    cStaticMemPool m_pool{"ShapeKindsTest", 0x200000, 0};
    cScratchDir m_dir;
    eCollisionInfo m_info{};
};

// ---- multisphere ----------------------------------------------------------------------------

TEST_F(eShapeKinds, MultiSphereChainsFollowTheCountRule) {
    struct Case {
        float r, h;
        int count;
        std::vector<float> z;
    };
    // The centres are spread evenly from -h to h. For h = 2 and four spheres the step is 4/3,
    // which gives -2, -2/3, 2/3 and 2. Even h = 0, where one sphere would cover the shape, has
    // two, both at 0.
    const Case cases[] = {{0.5f, 0.5f, 3, {-0.5f, 0.0f, 0.5f}},
                          {1.0f, 0.0f, 2, {0.0f, 0.0f}},
                          {0.1f, 2.0f, 4, {-2.0f, -2.0f / 3.0f, 2.0f / 3.0f, 2.0f}},
                          {0.0f, 1.0f, 2, {-1.0f, 1.0f}}};
    for (const Case& c : cases) {
        eMultiSphereShape shape;
        shape.Set(c.r, c.h);
        WriteShape(shape);
        eMultiSphereShape read;
        ASSERT_TRUE(ReadShape(read));
        ASSERT_EQ(read.GetSphereCount(), c.count) << c.r << " " << c.h;
        for (int i = 0; i < c.count; ++i) EXPECT_NEAR(read.GetSphere(i).GetCenter().z, c.z[i], 1e-5f);
        EXPECT_FLOAT_EQ(read.GetBoundingRadius(), c.r + c.h);
    }
    eMultiSphereShape shape;
    shape.Set(0.5f, 0.5f);
    EXPECT_NEAR(shape.GetStepLimit(), 0.49f, 1e-6f);
}

TEST_F(eShapeKinds, MultiSphereRaysHitTheNearestSphereAndMissesKeepTheLargestFloat) {
    eMultiSphereShape shape;
    shape.Set(0.5f, 0.5f);
    mVector3 point, normal;
    float distance = 0.0f;
    // The line runs at x = 5, far outside the radius of 0.5. The distance is still overwritten,
    // from 0 to the largest float, so the return value has to be looked at first.
    EXPECT_FALSE(
        shape.RayTest(mSegment(mVector3(5, 0, 0), mVector3(5, 0, 10)), m_info, point, normal, distance));
    EXPECT_EQ(distance, MISS);
    // The ray runs down the axis through all three spheres. The top one is centred at 0.5 and ends
    // at z = 1, 4 away from the start, and must win whatever the order of testing.
    ASSERT_TRUE(
        shape.RayTest(mSegment(mVector3(0, 0, 5), mVector3(0, 0, -5)), m_info, point, normal, distance));
    EXPECT_NEAR(distance, 4.0f, 1e-5f);
    ExpectNear(point, 0, 0, 1);
}

TEST_F(eShapeKinds, MultiSphereFloatsAsItsBoxAndHandsOutItsOwnHandlers) {
    eMultiSphereShape shape;
    shape.Set(0.5f, 0.5f);
    eSubmergedSurface surface;
    float volume;
    mVector3 centre;
    shape.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), mMatrix4::Identity(), volume, centre);
    // The plane goes through the middle, so half the volume is under. The centre at -0.5 is that
    // of the lower half of a box reaching from z = -1 to 1; a rounded end would pull it nearer to
    // 0.
    EXPECT_NEAR(volume, shape.GetVolume() * 0.5f, 1e-4f);
    ExpectNear(centre, 0, 0, -0.5f);

    eCapsuleShape capsule;
    capsule.Set(0.5f, 0.5f);
    // A chain and a capsule must not share a handler object, or one would re-aim the other's. The
    // repeated request finds the chain moved to the centre asked for: the first sphere, at -0.5 in
    // the shape, comes to z = 3 - 0.5 = 2.5.
    auto* own = static_cast<eEmbedMultiSphereCollisionHandler*>(shape.GetEmbedHandler(mVector3(1, 2, 3)));
    EXPECT_NE(static_cast<void*>(own), static_cast<void*>(capsule.GetEmbedHandler(mVector3::Zero())));
    own = static_cast<eEmbedMultiSphereCollisionHandler*>(shape.GetEmbedHandler(mVector3(1, 2, 3)));
    EXPECT_EQ(own->GetSphereCount(), 3);
    ExpectNear(own->GetSphere(0).GetCenter(), 1, 2, 2.5f);
}

// ---- box ------------------------------------------------------------------------------------

TEST_F(eShapeKinds, BoxSupportFeaturesAreTheFaceEdgeOrCornerAgainstTheDirection) {
    eBoxShape box;
    box.SetHalfExtents(mVector3(1, 2, 3));
    const mMatrix4 identity = mMatrix4::Identity();
    // The feature is the side lying against the direction: asking with +z gives the face at z =
    // -3. The support point goes the other way, to z = 3, and where the direction has a zero
    // component it takes the positive half extent, hence (1, 2, 3).
    eCollisionSupport face;
    box.GetSupportFeature(mVector3(0, 0, 1), identity, face);
    EXPECT_EQ(face.nType, eCollisionSupport::TYPE_FACE);
    EXPECT_EQ(face.nFeatureId, 5);
    const int corners[4] = {6, 7, 3, 2};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face.GetIndex(k), corners[k]);
    ExpectNear(face.GetPoint(0), -1, -2, -3);
    ExpectNear(face.GetPoint(2), 1, 2, -3);
    mVector3 point;
    box.GetSupportPoint(mVector3(0, 0, 1), identity, point);
    ExpectNear(point, 1, 2, 3);

    eCollisionSupport edge;
    // With no z component both ends of the vertical edge at x = -1, y = -2 are equally far, so the
    // answer is an edge. With three components well away from zero, as below, it shrinks to the
    // corner (-1, -2, -3).
    box.GetSupportFeature(mVector3(0.6f, 0.8f, 0), identity, edge);
    EXPECT_EQ(edge.nType, eCollisionSupport::TYPE_EDGE);
    EXPECT_EQ(edge.GetIndex(0), 6);
    EXPECT_EQ(edge.GetIndex(1), 5);
    ExpectNear(edge.GetPoint(1), -1, -2, 3);

    eCollisionSupport corner;
    box.GetSupportFeature(mVector3(0.48f, 0.6f, 0.64f), identity, corner);
    EXPECT_EQ(corner.nType, eCollisionSupport::TYPE_POINT);
    EXPECT_EQ(corner.GetIndex(0), 6);
}

TEST_F(eShapeKinds, BoxMassVolumeAndHalfSubmergedCentre) {
    eBoxShape box;
    box.SetHalfExtents(mVector3(1, 2, 3));
    mVector3 inertia;
    // A third of the mass times the squares of the two other half extents: 4 + 9 = 13, 1 + 9 = 10
    // and 1 + 4 = 5.
    box.ComputeInertia(3.0f, inertia);
    ExpectNear(inertia, 13, 10, 5);
    WriteShape(box);
    eBoxShape read;
    ASSERT_TRUE(ReadShape(read));
    // The step limit follows the smallest half extent, 0.98 * 1; the bounding radius is the
    // distance to a corner, the root of 1 + 4 + 9.
    EXPECT_NEAR(read.GetStepLimit(), 0.98f, 1e-6f);
    EXPECT_NEAR(read.GetBoundingRadius(), std::sqrt(14.0f), 1e-5f);

    eBoxShape unit;
    unit.SetHalfExtents(mVector3(1, 1, 1));
    eSubmergedSurface surface;
    float volume;
    mVector3 centre;
    unit.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), mMatrix4::Identity(), volume, centre);
    EXPECT_NEAR(volume, 4.0f, 1e-5f);
    ExpectNear(centre, 0, 0, -0.5f);
}

TEST_F(eShapeKinds, BoxSphereTestsStopAtTheFirstHit) {
    eBoxShape box;
    box.SetHalfExtents(mVector3(1, 1, 1));
    // Both spheres reach 0.3 into the box, from opposite sides, yet one contact comes out. The
    // number of embedded contacts therefore does not tell how many spheres overlap.
    const mSphere spheres[2] = {mSphere(mVector3(1.2f, 0, 0), 0.5f), mSphere(mVector3(-1.2f, 0, 0), 0.5f)};
    eContactCollector collector;
    EXPECT_TRUE(box.EmbedSpheres(2, spheres, m_info, collector));
    EXPECT_EQ(collector.GetNumContacts(eContactCollector::CT_EMBEDDED), 1);
}

// ---- capsule --------------------------------------------------------------------------------

TEST_F(eShapeKinds, CapsuleInertiaFeaturesAndBoxBuoyancy) {
    eCapsuleShape capsule;
    capsule.Set(1.0f, 1.0f);
    mVector3 inertia;
    // By volume the cylinder part holds 0.6 of the mass and the two half balls 0.4. About z that
    // makes 0.6 * 1/2 + 0.4 * 2/5 = 0.46; across it 0.6 * 7/12 + 0.4 * 2/5 = 0.51, with the half
    // balls counted as one ball at the centre.
    capsule.ComputeInertia(1.0f, inertia);
    ExpectNear(inertia, 0.51f, 0.51f, 0.46f, 1e-4f);
    const mMatrix4 identity = mMatrix4::Identity();
    eCollisionSupport edge, point;
    // Across the axis the feature is the straight line on the side away from the direction. The
    // two ends tie for the support point, and the lower one is taken. Along the axis the feature
    // is the tip, at r + h = 2.
    capsule.GetSupportFeature(mVector3(1, 0, 0), identity, edge);
    ASSERT_EQ(edge.nType, eCollisionSupport::TYPE_EDGE);
    ExpectNear(edge.GetPoint(0), -1, 0, 1);
    ExpectNear(edge.GetPoint(1), -1, 0, -1);
    mVector3 support;
    capsule.GetSupportPoint(mVector3(1, 0, 0), identity, support);
    ExpectNear(support, 1, 0, -1);
    capsule.GetSupportFeature(mVector3(0, 0, 1), identity, point);
    ASSERT_EQ(point.nType, eCollisionSupport::TYPE_POINT);
    ExpectNear(point.GetPoint(0), 0, 0, -2);
    capsule.GetSupportPoint(mVector3(0, 0, 1), identity, support);
    ExpectNear(support, 0, 0, 2);

    eSubmergedSurface surface;
    float volume;
    mVector3 centre;
    capsule.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), identity, volume, centre);
    // Half of the surrounding box, 2 * 2 * 4 / 2, and not half of the capsule's own volume of 10/3
    // pi, which would be about 5.2.
    EXPECT_NEAR(volume, 8.0f, 1e-4f);

    // With no volume there is nothing to share the mass by; the answer must be 0 and not the NaN
    // that dividing by the volume would give.
    eCapsuleShape empty;
    empty.Set(0.0f, 0.0f);
    empty.ComputeInertia(1.0f, inertia);
    ExpectNear(inertia, 0, 0, 0);
}

// ---- cylinder -------------------------------------------------------------------------------

TEST_F(eShapeKinds, CylinderCapsAreCirclesAndItsProjectionIsExact) {
    eCylinderShape cylinder;
    cylinder.Set(1.0f, 2.0f);
    const mMatrix4 identity = mMatrix4::Identity();
    eCollisionSupport below, above, edge;
    // Asking with +z gives the lower cap, feature 1, because the feature lies against the
    // direction; -z gives the upper one, feature 0. A cap is handed over as a centre and radius,
    // not as a list of points.
    cylinder.GetSupportFeature(mVector3(0, 0, 1), identity, below);
    ASSERT_EQ(below.nType, eCollisionSupport::TYPE_CIRCLE);
    EXPECT_EQ(below.nFeatureId, 1);
    ExpectNear(below.mCircle.m_pos, 0, 0, -2);
    EXPECT_FLOAT_EQ(below.fRadius, 1.0f);
    cylinder.GetSupportFeature(mVector3(0, 0, -1), identity, above);
    EXPECT_EQ(above.nFeatureId, 0);
    ExpectNear(above.mCircle.m_pos, 0, 0, 2);
    cylinder.GetSupportFeature(mVector3(1, 0, 0), identity, edge);
    ASSERT_EQ(edge.nType, eCollisionSupport::TYPE_EDGE);
    ExpectNear(edge.GetPoint(0), -1, 0, 2);
    ExpectNear(edge.GetPoint(1), -1, 0, -2);
    mVector3 point;
    // Ties have a fixed answer: with no z part the upper rim is taken, and straight along the
    // axis, where the whole cap is equally far, the point is still on the rim at x = 1 and not in
    // the middle.
    cylinder.GetSupportPoint(mVector3(1, 0, 0), identity, point);
    ExpectNear(point, 1, 0, 2);
    cylinder.GetSupportPoint(mVector3(0, 0, 1), identity, point);
    ExpectNear(point, 1, 0, 2);
    float lo, hi;
    cylinder.GetProjectionInterval(mVector3(1, 0, 0), identity, lo, hi);
    EXPECT_NEAR(lo, -1.0f, 1e-6f);
    EXPECT_NEAR(hi, 1.0f, 1e-6f);
    cylinder.GetProjectionInterval(mVector3(0, 0, 1), identity, lo, hi);
    EXPECT_NEAR(lo, -2.0f, 1e-6f);
    EXPECT_NEAR(hi, 2.0f, 1e-6f);
}

// Near the axis the support point still follows the direction's sideways part: it reaches as far as
// the farthest of the surface's points (a rim point: a linear function peaks on a rim), however
// small the angle, at random poses.
TEST_F(eShapeKinds, CylinderSupportMatchesTheSurfaceNearTheAxis) {
    eCylinderShape cylinder;
    cylinder.Set(0.4f, 0.6f);
    std::mt19937 rng(76);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), turn(0.0f, 6.2831853f);
    for (int trial = 0; trial < 20; ++trial) {
        mMatrix4 pose = mMatrix4::Identity();
        mVector3 axis(unit(rng), unit(rng), unit(rng) + 0.01f);
        axis.Normalize();
        pose.SetAxisAngle(axis, 360.0f * turn(rng) / 6.2831853f);
        pose.m_pos.Set(unit(rng), unit(rng), unit(rng), 1.0f);
        const mVector3 &r0 = pose.m_rows[0], &r1 = pose.m_rows[1], &up = pose.m_rows[2];
        for (double angle : {0.0, 1e-6, 1e-4, 1e-3, 0.005, 0.0099, 0.05, 1.0}) {
            for (float end : {1.0f, -1.0f}) {
                const double phi = turn(rng);
                // A unit vector: cos(angle) along the axis, towards either cap, and sin(angle)
                // across it in the random direction phi.
                mVector3 d;
                d.SetScaled(up, end * float(std::cos(angle)));
                d.AddScaled(r0, float(std::sin(angle) * std::cos(phi)));
                d.AddScaled(r1, float(std::sin(angle) * std::sin(phi)));
                double brute = -1e9;
                // The 7200 points on each rim miss the true peak by at most half a step, 0.00044
                // radians, which costs about 4e-8 of reach. That lies far below the tolerance of
                // 2e-5, so the sampled maximum can stand for the exact one.
                for (int k = 0; k < 7200; ++k) {
                    const double a = k * 6.283185307179586 / 7200;
                    for (float cap : {0.6f, -0.6f}) {
                        mVector3 p = pose.m_pos;
                        p.AddScaled(up, cap);
                        p.AddScaled(r0, 0.4f * float(std::cos(a)));
                        p.AddScaled(r1, 0.4f * float(std::sin(a)));
                        brute = std::max(brute, double(p.Dot(d)));
                    }
                }
                mVector3 support;
                cylinder.GetSupportPoint(d, pose, support);
                // Reach is compared and not position, because at angle 0 the points of a rim all
                // reach equally far. The two checks after it place the point on a rim: 0.6 along
                // the axis and 0.4 away from it.
                EXPECT_NEAR(support.Dot(d), brute, 2e-5) << trial << " " << angle;
                mVector3 rel;
                rel.Sub(support, pose.m_pos);
                EXPECT_NEAR(std::fabs(rel.Dot(up)), 0.6f, 1e-5f) << trial << " " << angle;
                EXPECT_NEAR(std::hypot(rel.Dot(r0), rel.Dot(r1)), 0.4f, 1e-5f) << trial << " " << angle;
            }
        }
    }
}

TEST_F(eShapeKinds, CylinderPrismIsBuiltOnEveryReadAndCopy) {
    eCylinderShape* cylinder = New<eCylinderShape>();
    mVector3 inertia;
    cylinder->Set(1.0f, 1.0f);
    // Across the axis m (3 r^2 + l^2) / 12 with the full length l = 2 gives 12 * 7 / 12 = 7; along
    // it m r^2 / 2 gives 6.
    cylinder->ComputeInertia(12.0f, inertia);
    ExpectNear(inertia, 7, 7, 6);
    cylinder->Set(3.0f, 4.0f);
    WriteShape(*cylinder);
    // The cylinder already has a prism when it is read, twice in a row. The used size can stay the
    // same only if a read gives back the prism it replaces.
    const uint32_t before = m_pool.GetAllocator()->GetUsedSize();
    ASSERT_TRUE(ReadShape(*cylinder));
    ASSERT_TRUE(ReadShape(*cylinder));
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), before);
    EXPECT_NEAR(cylinder->GetBoundingRadius(), 5.0f, 1e-3f);
    const eConvexHullShape* hull = cylinder->GetHull();
    ASSERT_NE(hull, nullptr);
    // Ten sides give 2 * 10 vertices, 3 * 10 edges and 10 + 2 faces. Opposite faces share a
    // normal, which leaves 5 for the sides and 1 for the caps; parallel edges share a direction in
    // the same way, 5 around the rims and 1 along the axis.
    EXPECT_EQ(hull->GetVertexCount(), 20);
    EXPECT_EQ(hull->GetEdgeCount(), 30);
    EXPECT_EQ(hull->GetFaceCount(), 12);
    EXPECT_EQ(hull->GetNormalCount(), 6);
    EXPECT_EQ(hull->GetEdgeDirectionCount(), 6);
    eCylinderShape* copy = New<eCylinderShape>();
    copy->CopyFrom(cylinder);
    ASSERT_NE(copy->GetHull(), nullptr);
    // The copy has a prism of its own, so the two cylinders can be deleted one after the other.
    EXPECT_NE(copy->GetHull(), cylinder->GetHull());
    delete copy;
    delete cylinder;
}

TEST_F(eShapeKinds, CylinderNeverReadAnswersNothing) {
    eCylinderShape cylinder;
    mVector3 point, normal, centre;
    // Neither Set nor a read has been called on this cylinder. The queries must then answer no hit
    // and no volume; the volume starts at 1 to show that it is written.
    float distance, volume = 1.0f;
    EXPECT_FALSE(
        cylinder.RayTest(mSegment(mVector3(0, 0, 5), mVector3(0, 0, -5)), m_info, point, normal, distance));
    eContactCollector collector;
    const mSphere sphere(mVector3::Zero(), 0.5f);
    EXPECT_FALSE(cylinder.EmbedSpheres(1, &sphere, m_info, collector));
    eSubmergedSurface surface;
    cylinder.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), mMatrix4::Identity(), volume,
                                centre);
    EXPECT_EQ(volume, 0.0f);
}

// ---- triangle -------------------------------------------------------------------------------

TEST_F(eShapeKinds, TriangleFeaturesProjectionAndTwoSidedRay) {
    eTriangleShape triangle;
    triangle.SetVertices(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0));
    triangle.SetEdgeFlags(6);
    const mMatrix4 identity = mMatrix4::Identity();
    eCollisionSupport face, edge, corner;
    triangle.GetSupportFeature(mVector3(0, 0, -1), identity, face);
    EXPECT_EQ(face.nType, eCollisionSupport::TYPE_TRI);
    EXPECT_EQ(face.nEdgeMask, 6);
    // The direction lies in the plane, so the feature is the edge on y = 0, from vertex 1 to
    // vertex 0. Turned towards both x and y, it leaves vertex 0 as the sole point farthest against
    // it.
    triangle.GetSupportFeature(mVector3(0, 1, 0), identity, edge);
    ASSERT_EQ(edge.nType, eCollisionSupport::TYPE_EDGE);
    EXPECT_EQ(edge.GetIndex(0), 1);
    EXPECT_EQ(edge.GetIndex(1), 0);
    EXPECT_EQ(edge.nEdgeMask, 0);
    triangle.GetSupportFeature(mVector3(0.6f, 0.8f, 0), identity, corner);
    EXPECT_EQ(corner.nType, eCollisionSupport::TYPE_POINT);
    EXPECT_EQ(corner.GetIndex(0), 0);
    mVector3 point, normal;
    triangle.GetSupportPoint(mVector3(0.6f, 0.8f, 0), identity, point);
    ExpectNear(point, 0, 1, 0);
    float lo, hi;
    // The direction is not normalised, and the bounds are plain dot products with it: 0 for the
    // first vertex and 1 for the two others.
    triangle.GetProjectionInterval(mVector3(1, 1, 0), identity, lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
    for (float z : {1.0f, -1.0f}) {
        float distance = 0.0f;
        ASSERT_TRUE(triangle.RayTest(mSegment(mVector3(0.2f, 0.2f, z), mVector3(0.2f, 0.2f, -z)), m_info,
                                     point, normal, distance));
        EXPECT_NEAR(distance, 1.0f, 1e-5f);
    }
    cLogCapture log;
    // The call asserts that it is not meant to be reached for a triangle, and still returns 0.
    EXPECT_EQ(triangle.GetVolume(), 0.0f);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "never called"));
}

// ---- convex hull ----------------------------------------------------------------------------

TEST_F(eShapeKinds, HullCubeFindsItsAxesVolumeAndInertia) {
    eConvexHullShape* cube = NewBoxHull(mVector3(0.5f, 0.5f, 0.5f), mVector3::Zero());
    EXPECT_EQ(cube->GetNormalCount(), 3);
    EXPECT_EQ(cube->GetEdgeDirectionCount(), 3);
    // Opposite faces follow each other in the table and share one normal; the second of each pair
    // has nFlip set to use it turned round.
    for (int f = 0; f < 6; ++f) EXPECT_EQ(cube->GetFace(f).nFlip, f % 2) << f;
    EXPECT_NEAR(cube->GetVolume(), 1.0f, 1e-5f);
    mVector3 inertia;
    cube->ComputeInertia(6.0f, inertia);
    ExpectNear(inertia, 1, 1, 1);

    eConvexHullShape* corner = NewBoxHull(mVector3(0.5f, 0.5f, 0.5f), mVector3(0.5f, 0.5f, 0.5f));
    // The inertia is taken about the shape's origin, not its centre of mass. For the cube in the
    // corner that is 1/6 for the cube itself plus 0.5^2 + 0.5^2 for the shift, 2/3 in all.
    corner->ComputeInertia(1.0f, inertia);
    ExpectNear(inertia, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
    EXPECT_NEAR(corner->GetVolume(), 1.0f, 1e-5f);
    delete corner;

    // The volume is computed once: a later read of other data keeps it.
    eConvexHullShape* big = NewBoxHull(mVector3(1, 1, 1), mVector3::Zero());
    WriteShape(*big);
    ASSERT_TRUE(ReadShape(*cube));
    EXPECT_NEAR(cube->GetVolume(), 1.0f, 1e-5f);
    EXPECT_NEAR(big->GetVolume(), 8.0f, 1e-4f);
    delete big;
    delete cube;
}

TEST_F(eShapeKinds, HullClipGivesTheWettedFacesWithoutTheCap) {
    eConvexHullShape* cube = NewBoxHull(mVector3(0.5f, 0.5f, 0.5f), mVector3::Zero());
    eSubmergedSurface surface;
    float volume;
    mVector3 centre;
    cube->GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), mMatrix4::Identity(), volume, centre);
    EXPECT_NEAR(volume, 0.5f, 1e-5f);
    ExpectNear(centre, 0, 0, -0.25f);
    // Two triangles for the bottom and two for the lower half of each of the four sides. The cut
    // at z = 0 adds none, since the surface lists just the faces the water touches.
    EXPECT_EQ(surface.GetNumTriangles(), 10);
    for (int t = 0; t < surface.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) EXPECT_LE(surface.GetTriangle(t)[k].z, 1e-6f);
    delete cube;
}

TEST_F(eShapeKinds, HullSupportFeaturesAndOneSidedRay) {
    eConvexHullShape* cube = NewBoxHull(mVector3(0.5f, 0.5f, 0.5f), mVector3::Zero());
    const mMatrix4 identity = mMatrix4::Identity();
    eCollisionSupport face, edge, corner;
    cube->GetSupportFeature(mVector3(0, 0, 1), identity, face);
    ASSERT_EQ(face.nType, eCollisionSupport::TYPE_FACE);
    for (int k = 0; k < face.GetCount(); ++k) EXPECT_FLOAT_EQ(face.GetPoint(k).z, -0.5f);
    cube->GetSupportFeature(mVector3(0.6f, 0.8f, 0), identity, edge);
    ASSERT_EQ(edge.nType, eCollisionSupport::TYPE_EDGE);
    // Which end comes first is left open: z is compared with itself here, and the next check asks
    // merely that the z values of the two ends cancel out.
    ExpectNear(edge.GetPoint(0), -0.5f, -0.5f, edge.GetPoint(0).z);
    EXPECT_FLOAT_EQ(edge.GetPoint(0).z + edge.GetPoint(1).z, 0.0f);
    cube->GetSupportFeature(mVector3(0.48f, 0.6f, 0.64f), identity, corner);
    ASSERT_EQ(corner.nType, eCollisionSupport::TYPE_POINT);
    ExpectNear(corner.GetPoint(0), -0.5f, -0.5f, -0.5f);

    mVector3 point, normal;
    float distance;
    // From the inside a ray passes out through the faces unnoticed; the same line run from outside
    // is stopped at z = 0.5, 2.5 from its start. The triangle, by contrast, stops rays from both
    // sides.
    EXPECT_FALSE(
        cube->RayTest(mSegment(mVector3::Zero(), mVector3(0, 0, 3)), m_info, point, normal, distance));
    ASSERT_TRUE(
        cube->RayTest(mSegment(mVector3(0, 0, 3), mVector3::Zero()), m_info, point, normal, distance));
    EXPECT_NEAR(distance, 2.5f, 1e-5f);
    delete cube;
}

TEST_F(eShapeKinds, LargeHullFeaturesCarryOnlyTheirOwnVertices) {
    eConvexHullShape* prism = NewPrismHull(40);
    ASSERT_EQ(prism->GetVertexCount(), 80);
    eCollisionSupport cap, side;
    prism->GetSupportFeature(mVector3(0, 0, 1), mMatrix4::Identity(), cap);
    ASSERT_EQ(cap.nType, eCollisionSupport::TYPE_FACE);
    // The cap has 40 of the 80 vertices. nVerts has to match that, so the feature holds a list of
    // its own vertices and not the hull's whole list.
    EXPECT_EQ(cap.GetCount(), 40);
    EXPECT_EQ(cap.nVerts, 40);
    for (int k = 0; k < cap.GetCount(); ++k) EXPECT_FLOAT_EQ(cap.GetPoint(k).z, -1.0f);
    mVector3 n;
    prism->GetFaceNormal(0, n);
    // The feature lies against the direction, so the normal of face 0 is turned round to get face
    // 0 itself and not the one opposite.
    n.NegateSelf();
    prism->GetSupportFeature(n, mMatrix4::Identity(), side);
    ASSERT_EQ(side.nType, eCollisionSupport::TYPE_FACE);
    EXPECT_EQ(side.GetCount(), 4);
    ExpectNear(side.GetPoint(0), prism->GetVertex(0).x, prism->GetVertex(0).y, prism->GetVertex(0).z);
    delete prism;
}

// A hull record written field by field, for corrupt variants.
struct HullRecord {
    std::vector<mVector3> vertices, normals, directions;
    // Flat bytes: four for a face, being its first index, index count, normal and flip, and three
    // for an edge, being its two vertices and its direction. The corrupt variants address single
    // bytes as 4 * face + k and 3 * edge + k.
    std::vector<uint8_t> indices, faces, edges;
    uint32_t vertexCount = 0xFFFFFFFF;  // the true count unless set

    void Write(const char* path) const {
        cFile file;
        ASSERT_TRUE(file.Create(path));
        // The block is opened before the common part is written and ended before the file is
        // closed, so that everything lies inside it. The order of the lists below is the record's
        // format, and a change to it would make even the good record unreadable.
        cWriteBlock block(file, 1);
        // The qualified call writes the common part alone, with a default box lending its values,
        // and leaves the box's own record out.
        eBoxShape().eShape::Write(file);
        auto vectors = [&](const std::vector<mVector3>& list, uint32_t count) {
            block.WriteU32(count);
            for (const mVector3& v : list) block.WriteFloatArray(3, &v.x);
        };
        // A count set by hand goes into the record while the vertices written stay as they are, so
        // the count can promise far more than follows.
        vectors(vertices, vertexCount == 0xFFFFFFFF ? uint32_t(vertices.size()) : vertexCount);
        vectors(normals, uint32_t(normals.size()));
        vectors(directions, uint32_t(directions.size()));
        block.WriteU32(uint32_t(indices.size()));
        block.WriteRaw(int(indices.size()), indices.data());
        block.WriteU32(uint32_t(faces.size() / 4));
        block.WriteRaw(int(faces.size()), faces.data());
        block.WriteU32(uint32_t(edges.size() / 3));
        block.WriteRaw(int(edges.size()), edges.data());
        block.End();
        file.Close();
    }
};

TEST_F(eShapeKinds, CorruptHullRecordsFailAndKeepThePreviousHull) {
    eConvexHullShape* good = NewBoxHull(mVector3(0.5f, 0.5f, 0.5f), mVector3::Zero());
    HullRecord base;
    for (int i = 0; i < good->GetVertexCount(); ++i) base.vertices.push_back(good->GetVertex(i));
    for (int i = 0; i < good->GetNormalCount(); ++i) base.normals.push_back(good->GetNormal(i));
    for (int i = 0; i < good->GetEdgeDirectionCount(); ++i)
        base.directions.push_back(good->GetEdgeDirection(i));
    base.indices.assign(good->GetFaceIndices(), good->GetFaceIndices() + 24);
    for (int f = 0; f < good->GetFaceCount(); ++f) {
        const eConvexHullShape::Face& face = good->GetFace(f);
        base.faces.insert(base.faces.end(), {face.nFirst, face.nCount, face.nNormal, face.nFlip});
    }
    for (int e = 0; e < good->GetEdgeCount(); ++e) {
        const eConvexHullShape::Edge& edge = good->GetEdge(e);
        base.edges.insert(base.edges.end(), {edge.nA, edge.nB, edge.nDirection});
    }
    // The untouched record must be accepted first; this shows that a later refusal comes from the
    // one corrupted value.
    base.Write(Path().c_str());
    eConvexHullShape* hull = New<eConvexHullShape>();
    ASSERT_TRUE(ReadShape(*hull));
    ASSERT_EQ(hull->GetFaceCount(), 6);

    struct Case {
        const char* what;
        void (*corrupt)(HullRecord&);
    };
    // Several edits lie just past a limit: with 24 indices the last face starts at 20, so a count
    // of 5 ends at 25; normal 3 and direction 3 follow the last of three, and vertex 8 the last of
    // eight. In the final case the fourth face starts at 0 instead of 12, which breaks the rule
    // that runs follow one another.
    const Case cases[] = {
        {"face run beyond the indices", [](HullRecord& r) { r.faces[4 * 5 + 1] = 5; }},
        {"vertex index 200", [](HullRecord& r) { r.indices[3] = 200; }},
        {"normal index", [](HullRecord& r) { r.faces[4 * 2 + 2] = 3; }},
        {"edge-direction index", [](HullRecord& r) { r.edges[3 * 4 + 2] = 3; }},
        {"edge vertex index", [](HullRecord& r) { r.edges[0] = 8; }},
        {"vertex count beyond the block", [](HullRecord& r) { r.vertexCount = 0x40000000; }},
        {"runs that do not follow", [](HullRecord& r) { r.faces[4 * 3] = 0; }},
    };
    for (const Case& c : cases) {
        HullRecord record = base;
        c.corrupt(record);
        record.Write(Path().c_str());
        cLogCapture log;
        // A refused read must give back whatever it had taken from the pool and leave the hull as
        // it was; the same hull goes through all the cases. [1/1] in the message means that the
        // version matched and the content was refused.
        const uint32_t used = m_pool.GetAllocator()->GetUsedSize();
        EXPECT_FALSE(ReadShape(*hull)) << c.what;
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eConvexHullShape]. FileVersion: [1/1]"))
            << c.what;
        EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), used) << c.what;
        EXPECT_EQ(hull->GetVertexCount(), 8) << c.what;
        EXPECT_EQ(hull->GetFaceCount(), 6) << c.what;
        EXPECT_EQ(hull->GetEdgeCount(), 12) << c.what;
    }
    delete hull;
    delete good;
}

TEST_F(eShapeKinds, SetDataOnABuiltHullDoesNotGoOn) {
    eConvexHullShape* cube = NewBoxHull(mVector3(0.5f, 0.5f, 0.5f), mVector3::Zero());
    cLogCapture log;
    Prism prism(5);
    // A second SetData is refused. The counts are those of a five-sided prism, so 8 vertices
    // afterwards show that the cube was kept.
    cube->SetData(10, 15, 30, 7, prism.vertices.data(), prism.edges.data(), prism.indices.data(),
                  prism.sizes.data());
    EXPECT_TRUE(log.Asserted("pEdges == NULL"));
    EXPECT_EQ(cube->GetVertexCount(), 8);
    delete cube;
}

TEST(eMassProperties, AnEmptySurfaceFinishesToZero) {
    eMassProperties properties;
    // No triangles means a volume of 0, and Finish must not divide by it. The tolerance of 0 asks
    // for exact zeros, which a NaN would fail too.
    properties.Finish(5.0f);
    EXPECT_EQ(properties.GetVolume(), 0.0f);
    ExpectNear(properties.GetCentroid(), 0, 0, 0, 0.0f);
    ExpectNear(properties.GetInertia(), 0, 0, 0, 0.0f);
}

// ---- compound -------------------------------------------------------------------------------

class eCompoundKinds : public eShapeKinds {
protected:
    // Two unit balls centred at x = -2 and 2. The children pass to the compound, and callers
    // delete just that. Update comes after the last AddChild, since the bounding radius is derived
    // from the children.
    eCompoundShape* NewTwoSpheres() {
        eCompoundShape* compound = New<eCompoundShape>();
        for (float x : {-2.0f, 2.0f}) {
            eSphereShape* sphere = New<eSphereShape>();
            sphere->SetRadius(1.0f);
            sphere->SetLocalTransform(At(x, 0, 0));
            compound->AddChild(sphere);
        }
        compound->Update();
        return compound;
    }
};

TEST_F(eCompoundKinds, TwoSpheresGiveTheNamedNumbers) {
    eCompoundShape* compound = NewTwoSpheres();
    WriteShape(*compound);
    eCompoundShape* read = New<eCompoundShape>();
    ASSERT_TRUE(ReadShape(*read));
    ASSERT_EQ(read->GetChildCount(), 2);
    // The far centre at 2 plus the radius 1. The corner of the box lies farther out, at the root
    // of 11, so the radius comes from the children and not from the box.
    EXPECT_FLOAT_EQ(read->GetBoundingRadius(), 3.0f);
    ExpectNear(read->GetBoxCentre(), 0, 0, 0);
    ExpectNear(read->GetBoxHalfExtents(), 3, 1, 1);
    EXPECT_NEAR(read->GetStepLimit(), 0.98f, 1e-6f);
    EXPECT_NEAR(read->GetVolume(), 2.0f * 4.1887903f, 1e-4f);
    mVector3 inertia;
    read->ComputeInertia(2.0f, inertia);
    ExpectNear(inertia, 8.8f, 0.8f, 0.8f);
    mVector3 point, normal;
    float distance;
    ASSERT_TRUE(
        read->RayTest(mSegment(mVector3(-10, 0, 0), mVector3(10, 0, 0)), m_info, point, normal, distance));
    ExpectNear(point, -3, 0, 0);
    ExpectNear(normal, -1, 0, 0);
    EXPECT_NEAR(distance, 7.0f, 1e-5f);
    eSubmergedSurface surface;
    float volume;
    mVector3 centre;
    read->GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), mMatrix4::Identity(), volume, centre);
    // Two half balls of 2/3 pi. The centres are averaged by volume, so the x parts at -2 and 2
    // cancel and the depth is that of a single half ball, 3/8.
    EXPECT_NEAR(volume, 2.0f * 2.0f * PI / 3.0f, 1e-4f);
    ExpectNear(centre, 0, 0, -0.375f);
    float lo, hi;
    read->GetProjectionInterval(mVector3::UnitY(), mMatrix4::Identity(), lo, hi);
    EXPECT_FLOAT_EQ(lo, -1.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
    delete read;
    delete compound;
}

TEST_F(eCompoundKinds, SphereTestsRestoreTheCollectorAndUseAtMostFourSpheres) {
    eCompoundShape* compound = NewTwoSpheres();
    eContactCollector collector;
    const mMatrix4 placed = At(5, 0, 0);
    // The caller's transform has to be in place again after the call, or hits added to the
    // collector later would be placed wrongly.
    collector.SetTransform(placed);
    mSphere spheres[6];
    for (mSphere& s : spheres) s = mSphere(mVector3(2.5f, 0, 0), 1.0f);
    cLogCapture log;
    // More spheres than MAX_SWEPT_SPHERES raise an assertion, but the call still goes on and
    // reports the hit.
    EXPECT_TRUE(compound->EmbedSpheres(6, spheres, m_info, collector));
    EXPECT_TRUE(log.Asserted("nSpheres <= MAX_SWEPT_SPHERES"));
    mMatrix4 after;
    collector.GetTransform(after);
    EXPECT_TRUE(after == placed);
    ASSERT_GE(collector.GetNumContacts(eContactCollector::CT_EMBEDDED), 1);
    // In the compound's frame the balls reach no farther than x = 3.5, so a contact beyond 6 shows
    // that the collector's offset of 5 was applied on top of the child's own offset of 2.
    EXPECT_GT(collector.GetContacts(eContactCollector::CT_EMBEDDED)[0].vPoint.x, 6.0f);
    delete compound;
}

TEST_F(eCompoundKinds, RecordsWithAStrangerOrDeepNestingFailAndChangeNothing) {
    eCompoundShape* compound = NewTwoSpheres();
    WriteShape(*compound);
    std::vector<uint8_t> bytes = Bytes();
    // The first child's type id becomes a class that is not a shape.
    const int32_t sphereId = 552, strangerId = 651;
    // Looks for the four bytes at every offset, since the record need not be aligned, and changes
    // just the first match.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &sphereId, 4) == 0) {
            std::memcpy(&bytes[i], &strangerId, 4);
            break;
        }
    SetBytes(bytes);
    // Filled beforehand, so that the failed reads can be seen to leave its two children and its
    // radius alone.
    eCompoundShape* target = NewTwoSpheres();
    {
        cLogCapture log;
        EXPECT_FALSE(ReadShape(*target));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eCompoundShape]. FileVersion: [1/1]"));
    }
    EXPECT_EQ(target->GetChildCount(), 2);
    EXPECT_FLOAT_EQ(target->GetBoundingRadius(), 3.0f);

    // Seventeen compounds inside the outer one.
    eCompoundShape* outer = New<eCompoundShape>();
    eCompoundShape* inner = outer;
    // Each round hangs a new compound into the last one, MAX_NESTING levels below outer. The chain
    // is written without complaint, and it is the read that refuses it, which bounds how deep a
    // record can make the reader go.
    for (int depth = 0; depth < eCompoundShape::MAX_NESTING; ++depth) {
        eCompoundShape* next = New<eCompoundShape>();
        inner->AddChild(next);
        inner = next;
    }
    WriteShape(*outer);
    {
        cLogCapture log;
        EXPECT_FALSE(ReadShape(*target));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eCompoundShape]"));
    }
    EXPECT_EQ(target->GetChildCount(), 2);
    delete outer;
    delete target;
    delete compound;
}

// ---- properties on random poses -------------------------------------------------------------

TEST_F(eShapeKinds, SupportPointsProjectionsAndBoxesAgreeWithTheSampledSurface) {
    eBoxShape box;
    box.SetHalfExtents(mVector3(0.5f, 1.0f, 1.5f));
    eCapsuleShape capsule;
    capsule.Set(0.5f, 1.0f);
    eMultiSphereShape multi;
    multi.Set(0.5f, 1.0f);
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.7f, 1.2f);
    eConvexHullShape* hull = NewPrismHull(7);
    // Surface samples in each shape's frame.
    auto sampleBox = [](std::vector<mVector3>& out, const mVector3& h) {
        // A 21 by 21 grid on each of the six faces: one coordinate is held at plus or minus its
        // half extent while the two others run over the grid, corners included.
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j)
                for (int axis = 0; axis < 3; ++axis)
                    for (float s : {-1.0f, 1.0f}) {
                        float u = -1.0f + i * 0.1f, v = -1.0f + j * 0.1f;
                        mVector3 p;
                        p[axis] = s * h[axis];
                        p[(axis + 1) % 3] = u * h[(axis + 1) % 3];
                        p[(axis + 2) % 3] = v * h[(axis + 2) % 3];
                        out.push_back(p);
                    }
    };
    auto sampleCapsule = [](std::vector<mVector3>& out, float r, float h) {
        for (int i = 0; i <= 60; ++i)
            for (int j = 0; j < 120; ++j) {
                // Points of a ball in steps of 3 degrees, the upper half moved up by h and the
                // lower half down. The straight side between them is left out, because a linear
                // function is largest at one of its ends.
                const float theta = PI * i / 60.0f, phi = 2.0f * PI * j / 120.0f;
                mVector3 p(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                           r * std::cos(theta));
                p.z += p.z >= 0.0f ? h : -h;
                out.push_back(p);
            }
    };
    auto sampleCylinder = [](std::vector<mVector3>& out, float r, float h) {
        for (int i = 0; i < 720; ++i)
            for (float z : {-h, h})
                out.emplace_back(r * std::cos(i * PI / 360.0f), r * std::sin(i * PI / 360.0f), z);
    };
    std::vector<mVector3> boxPoints, capsulePoints, cylinderPoints, hullPoints;
    sampleBox(boxPoints, box.GetHalfExtents());
    sampleCapsule(capsulePoints, 0.5f, 1.0f);
    sampleCylinder(cylinderPoints, 0.7f, 1.2f);
    for (int i = 0; i < hull->GetVertexCount(); ++i) hullPoints.push_back(hull->GetVertex(i));
    struct Kind {
        // The tolerance follows the sampling: 1e-4 where the samples include the corners, 2e-3
        // where a curve is sampled in steps and the true extreme can fall between two samples. The
        // chain of spheres shares the capsule's samples, since its end spheres are the capsule's
        // ends; its support point is left out.
        const eShape* shape;
        const std::vector<mVector3>* points;
        float tolerance;
        bool support;
    };
    const Kind kinds[] = {{&box, &boxPoints, 1e-4f, true},
                          {&capsule, &capsulePoints, 2e-3f, true},
                          {&multi, &capsulePoints, 2e-3f, false},
                          {cylinder, &cylinderPoints, 2e-3f, true},
                          {hull, &hullPoints, 1e-4f, true}};
    Rng random(7);
    for (int trial = 0; trial < 40; ++trial) {
        const mMatrix4 pose = RandomPose(random);
        const mVector3 d = RandomDirection(random);
        for (const Kind& kind : kinds) {
            float best = -1e30f, least = 1e30f;
            mBox bounds;
            kind.shape->ComputeAABB(bounds, pose);
            for (const mVector3& local : *kind.points) {
                mVector3 p;
                p.Transform(local, pose);
                best = std::max(best, p.Dot(d));
                least = std::min(least, p.Dot(d));
                for (int a = 0; a < 3; ++a) {
                    // Shows that the box contains the surface, not that it is tight: a box too
                    // large would pass.
                    EXPECT_GE(p[a], bounds.m_min[a] - 1e-4f);
                    EXPECT_LE(p[a], bounds.m_max[a] + 1e-4f);
                }
            }
            float lo, hi;
            kind.shape->GetProjectionInterval(d, pose, lo, hi);
            EXPECT_NEAR(hi, best, kind.tolerance) << trial;
            EXPECT_NEAR(lo, least, kind.tolerance) << trial;
            if (!kind.support) continue;
            mVector3 up, down;
            kind.shape->GetSupportPoint(d, pose, up);
            kind.shape->GetSupportPoint(-d, pose, down);
            EXPECT_NEAR(up.Dot(d), best, kind.tolerance) << trial;
            EXPECT_NEAR(down.Dot(d), least, kind.tolerance) << trial;
        }
    }
    delete hull;
    delete cylinder;
}

// The volume of the box [-h, h] below n . x <= d by inclusion-exclusion over its corners.
double ExactBoxVolumeBelow(const mVector3& h, const mVector3& n, double d) {
    // Measured from the corner -h, side i adds a[i] to n . x and the plane lies at base. For a
    // cube of side 1 with n = (1, 1, 1) and d = 0, each a is 1 and base is 1.5: 1.5^3 less three
    // times 0.5^3 is 3, corners with two or three bits fall below 0 and drop out, and 3 / 6 gives
    // half of the volume.
    const double a[3] = {2.0 * h.x * n.x, 2.0 * h.y * n.y, 2.0 * h.z * n.z};
    const double base = d + h.x * n.x + h.y * n.y + h.z * n.z;  // d - n . (-h)
    double sum = 0.0;
    for (int k = 0; k < 8; ++k) {
        double t = base;
        int bits = 0;
        for (int i = 0; i < 3; ++i)
            if (k & (1 << i)) {
                t -= a[i];
                ++bits;
            }
        if (t > 0.0) sum += (bits & 1 ? -1.0 : 1.0) * t * t * t;
    }
    // Divides by each component of n, so none may be zero; this is why the caller moves components
    // near zero to 0.05.
    const double scale = 6.0 * a[0] * a[1] * a[2];
    return sum / scale * (8.0 * h.x * h.y * h.z);
}

TEST_F(eShapeKinds, SubmergedBoxesAndHullsMatchTheExactCutVolume) {
    Rng random(11);
    for (int trial = 0; trial < 30; ++trial) {
        const mVector3 h(0.3f + random.GetFloat(), 0.3f + random.GetFloat(), 0.3f + random.GetFloat());
        mVector3 n = RandomDirection(random);
        for (int a = 0; a < 3; ++a)
            if (std::fabs(n[a]) < 0.05f) n[a] = 0.05f;
        n.Normalize();
        // The bracket is the box's reach along n. Staying within 0.8 of it keeps the plane inside
        // the box, so each trial cuts it into two real parts.
        const float d = (random.GetFloat() * 2.0f - 1.0f) * 0.8f *
                        (std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z);
        const double exact = ExactBoxVolumeBelow(h, n, d);
        eBoxShape box;
        box.SetHalfExtents(h);
        eConvexHullShape* hull = NewBoxHull(h, mVector3::Zero());
        const eShape* shapes[2] = {&box, hull};
        for (const eShape* shape : shapes) {
            eSubmergedSurface surface;
            float volume;
            mVector3 centre;
            shape->GetSubmergedVolume(surface, mPlane(n, d), mMatrix4::Identity(), volume, centre);
            EXPECT_NEAR(volume, exact, 1e-4 * (1.0 + exact)) << trial;
        }
        mVector3 inertia;
        // The same solid as a hull and as a box, centred alike, so the inertia of both has to
        // agree.
        hull->ComputeInertia(2.0f, inertia);
        mVector3 expected;
        box.ComputeInertia(2.0f, expected);
        ExpectNear(inertia, expected.x, expected.y, expected.z, 1e-4f * expected.Length());
        delete hull;
    }
}

}  // namespace

namespace {

// A small box resting on a larger one, turned about the contact normal: the top face of the lower
// box and the bottom face of the upper one meet in the upper face's four corners.
TEST(eBoxFeatures, RestingBoxesMeetInTheCornersOfTheFacesOverlap) {
    eBoxShape lower, upper;
    lower.SetHalfExtents(mVector3(2, 2, 0.5f));
    upper.SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    const mVector3 normal(0, 0, 1);
    for (float depth : {0.001f, 0.01f, 0.05f})
        for (float angle : {0.0f, 0.3f, 1.1f}) {
            mMatrix4 pose = mMatrix4::Identity();
            pose.SetAxisAngle(normal, angle);
            // The lower box ends at z = 0.5 and the upper one starts at 0.5 - depth, so they
            // overlap by depth. The offset plus the half diagonal of 0.71 stays well within 2, so
            // the whole upper face lies over the lower one at any angle.
            pose.m_pos.Set(0.3f, -0.2f, 1.0f - depth);
            eCollisionSupport top, bottom;
            // Features lie against the direction: -normal asks the lower box for its top, and
            // normal asks the upper one for its bottom.
            lower.GetSupportFeature(-normal, mMatrix4::Identity(), top);
            upper.GetSupportFeature(normal, pose, bottom);
            ASSERT_EQ(top.nType, eCollisionSupport::TYPE_FACE);
            ASSERT_EQ(bottom.nType, eCollisionSupport::TYPE_FACE);
            eCollisionResult result;
            CollisionGenerateContact(top, bottom, result, normal, depth, false, mMatrix4::Identity());
            ASSERT_EQ(result.GetNumContacts(), 4) << depth << " " << angle;
            // The order of the contacts is left open, and so is which of the points A and B lies
            // on the upper box, so either may match. Height is not compared, because the two
            // bodies' surfaces differ there by the depth.
            for (int k = 0; k < 4; ++k) {
                const mVector3& corner = bottom.GetPoint(k);
                bool found = false;
                for (int c = 0; c < 4; ++c) {
                    const eCollisionContact& contact = result.GetContact(c);
                    for (const mVector3* p : {&contact.vPointA, &contact.vPointB})
                        found = found ||
                                (std::fabs(p->x - corner.x) < 1e-4f && std::fabs(p->y - corner.y) < 1e-4f);
                }
                EXPECT_TRUE(found) << depth << " " << angle << " corner " << k;
            }
        }
}

}  // namespace
