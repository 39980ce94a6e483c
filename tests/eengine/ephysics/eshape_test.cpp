// Collision shapes: the common record, the sphere, the submerged surface and the double dispatch.
#include "eengine/ephysics/eshape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"
#include "eengine/ephysics/eembedspherecollisionhandler.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esweptspherecollisionhandler.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

namespace {

constexpr float PI = 3.14159265f;

// A pure translation: the rotation rows stay those of the identity, and the position gets 1 as its
// fourth component.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

class TestSurface : public eSurface {
public:
    explicit TestSurface(uint32_t flags) { SetFlags(flags); }
    void CopyFrom(const cBase*) override {}
};

// A geom owned by an entity stand-in, answering surface index 3 with its surface.
class TestGeom : public eGeom {
public:
    TestGeom(cBase* owner, eSurface* surface) : eGeom(owner), m_pSurface(surface) {}
    // Null for other indices makes the lookup testable: a hit carries the surface just when the
    // info's surface index 3, and not its sub-index 5, was handed to the geom.
    eSurface* GetSurface(uint32_t index) const override { return index == 3 ? m_pSurface : nullptr; }
    void CopyFrom(const cBase*) override {}
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}

private:
    eSurface* m_pSurface;
};

class TestOwner : public cBase {
public:
    void CopyFrom(const cBase*) override {}
};

// A generic kind with eShape's typed operations, recording the Collide it receives as B.
class RecordingShape : public eShape {
public:
    bool RayTest(const mSegment&, const eCollisionInfo&, mVector3&, mVector3&, float&) const override {
        return false;
    }
    bool SweepTest(const mSphere&, const mSegment&, const eCollisionInfo&, mVector3&, mVector3&,
                   float&) const override {
        return false;
    }
    bool SweepSpheres(int, const mSphere*, const mSegment*, const eCollisionInfo&,
                      eContactCollector&) const override {
        return false;
    }
    bool EmbedSpheres(int, const mSphere*, const eCollisionInfo&, eContactCollector&) const override {
        return false;
    }
    // A fixed box of sides 2, 4 and 1 that ignores the transform, so the step limit derived from
    // it can be worked out by hand from the shortest side.
    void ComputeAABB(mBox& out, const mMatrix4&) const override {
        out.m_min.Set(-1.0f, -2.0f, -0.5f);
        out.m_max.Set(1.0f, 2.0f, 0.5f);
    }
    // Takes down the arguments as the receiver sees them, then goes on to the base's routine. The
    // other shape is kept by address and must outlive the checks; the matrices are copies.
    bool CollideWithSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                           const mMatrix4& otherTransform, eCollisionResult& result) const override {
        m_pOther = &other;
        m_nOwnSub = ownSub;
        m_nOtherSub = otherSub;
        m_own = own;
        m_otherTransform = otherTransform;
        return eShape::CollideWithSphere(other, ownSub, otherSub, own, otherTransform, result);
    }
    // The turn in the double dispatch: this shape becomes the argument and the other one the
    // receiver, so sub-indices and transforms change places with them. Unswapped, each shape would
    // be paired with the other one's pose.
    bool Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                 const mMatrix4& otherTransform, eCollisionResult& result) const override {
        return other.CollideWithShape(*this, otherSub, ownSub, otherTransform, own, result);
    }
    void ComputeInertia(float, mVector3& diagonal) const override { diagonal = mVector3::Zero(); }
    float GetVolume() const override { return 0.0f; }
    // The cast is unchecked, so the source has to be an eShape; null leaves this shape as it is.
    void CopyFrom(const cBase* source) override {
        if (source) CopyCommon(*static_cast<const eShape*>(source));
    }

    // Mutable because the collide operations are const yet leave their record here. m_pOther stays
    // null until the first call.
    mutable const eShape* m_pOther = nullptr;
    mutable uint32_t m_nOwnSub = 0, m_nOtherSub = 0;
    mutable mMatrix4 m_own, m_otherTransform;
};

// A sphere of the radius, as code that builds a temporary sphere sets it.
struct Sphere : eSphereShape {
    explicit Sphere(float radius) { SetRadius(radius); }
};

// A sphere record written to a scratch file and read into a fresh sphere.
class eSphereShapeRecord : public ::testing::Test {
protected:
    std::string Path() const { return m_dir / "sphere.obj"; }
    // ASSERT_TRUE returns from this helper alone, which is why the helper must be void; the
    // calling test carries on.
    void WriteSphere(const eSphereShape& sphere) {
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        sphere.Write(file);
        file.Close();
    }
    bool ReadSphere(eSphereShape& sphere) {
        cFile file;
        if (!file.Open(Path().c_str())) return false;
        const bool ok = sphere.Read(file, nullptr);
        file.Close();
        return ok;
    }
    cScratchDir m_dir;
};

TEST_F(eSphereShapeRecord, RoundTripsTheCommonPartAndComputesTheStepLimit) {
    for (float radius : {2.0f, 0.5f}) {
        Sphere sphere(radius);
        sphere.SetShapeName("Head");
        sphere.SetSurfaceIndex(4);
        sphere.SetNodeIndex(7);
        // A quarter turn about z with an offset. The matrix is not symmetric and its offsets
        // differ, so rows taken for columns or a component left out would show in the comparison
        // after the read.
        mMatrix4 local = At(1.0f, 2.0f, 3.0f);
        local.m_rows[0].Set(0.0f, 1.0f, 0.0f);
        local.m_rows[1].Set(-1.0f, 0.0f, 0.0f);
        sphere.SetLocalTransform(local);
        WriteSphere(sphere);

        eSphereShape read;
        ASSERT_TRUE(ReadSphere(read)) << radius;
        EXPECT_STREQ(read.GetShapeName().c_str(), "Head");
        EXPECT_EQ(read.GetSurfaceIndex(), 4u);
        EXPECT_EQ(read.GetNodeIndex(), 7u);
        EXPECT_EQ(read.GetLocalTransform(), local);
        EXPECT_FLOAT_EQ(read.GetBoundingRadius(), radius);
        EXPECT_FLOAT_EQ(read.GetStepLimit(), 0.98f * radius) << radius;  // 1.96 and 0.49

        eSphereShape copy;
        copy.CopyFrom(&read);
        EXPECT_STREQ(copy.GetShapeName().c_str(), "Head");
        EXPECT_EQ(copy.GetLocalTransform(), local);
        EXPECT_FLOAT_EQ(copy.GetStepLimit(), read.GetStepLimit());
    }
}

TEST_F(eSphereShapeRecord, AnotherVersionIsReportedSkippedAndLeavesTheDefaults) {
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        // A block marked version 2 where the sphere's reader knows version 1, printed as [2/1]
        // below. The floats are plausible sizes, so a reader that took them anyway would upset the
        // defaults checked at the end.
        cWriteBlock block(file, 2);
        block << 5.0f << 6.0f;
        block.End();
        file.Close();
    }
    cLogCapture log;
    eSphereShape sphere;
    EXPECT_FALSE(ReadSphere(sphere));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSphereShape]. FileVersion: [2/1]"));
    EXPECT_FLOAT_EQ(sphere.GetBoundingRadius(), -1.0f);
    EXPECT_FLOAT_EQ(sphere.GetStepLimit(), 0.0f);
}

TEST(eShapeTypes, AreRegisteredAndOnlyTheSphereIsMadeById) {
    EXPECT_EQ(cType::Get(551), eShape::Type());
    ASSERT_EQ(cType::Get(552), eSphereShape::Type());
    EXPECT_TRUE(eSphereShape::Type()->IsDerivedFrom(eShape::Type()));
    EXPECT_STREQ(eSphereShape::Type()->GetDisplayName(), "SphereShape");
    cLogCapture log;
    // Making the base by its type asserts, as it has no creating function, and then returns null
    // instead of calling through it.
    EXPECT_EQ(eShape::Type()->New(nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Asserted("m_pNewFunc != NULL"));
}

TEST(eSphereShape, AnswersItsGeometricQueries) {
    const Sphere sphere(2.0f);
    const mMatrix4 origin = mMatrix4::Identity();

    // Two opposite conventions meet here. GetSupportFeature answers with the part lying against
    // the direction, so +x gives (-2, 0, 0); GetSupportPoint answers with the farthest part along
    // it, so +x gives (2, 0, 0).
    eCollisionSupport feature;
    sphere.GetSupportFeature(mVector3::UnitX(), origin, feature);
    EXPECT_EQ(feature.nType, eCollisionSupport::TYPE_POINT);
    EXPECT_EQ(feature.nCount, 1);
    EXPECT_EQ(feature.GetPoint(0), mVector3(-2.0f, 0.0f, 0.0f));
    mVector3 point;
    sphere.GetSupportPoint(mVector3::UnitX(), origin, point);
    EXPECT_EQ(point, mVector3(2.0f, 0.0f, 0.0f));

    mBox box;
    sphere.ComputeAABB(box, At(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box.m_min, mVector3(-1.0f, 0.0f, 1.0f));
    EXPECT_EQ(box.m_max, mVector3(3.0f, 4.0f, 5.0f));

    mVector3 inertia;
    // A solid ball has 2/5 m r^2 about every axis: 0.4 * 2 * 9 = 7.2.
    Sphere(3.0f).ComputeInertia(2.0f, inertia);
    EXPECT_TRUE(inertia.ApproxEqual(mVector3(7.2f, 7.2f, 7.2f), 1e-5f));
    EXPECT_FLOAT_EQ(sphere.GetVolume(), 4.1887903f * 8.0f);
    float radius = 0.0f;
    EXPECT_TRUE(sphere.GetRadius(radius));
    EXPECT_FLOAT_EQ(radius, 2.0f);
    EXPECT_TRUE(sphere.IsSphereBased());
}

TEST(eSphereShape, SubmergedCapVolumeCentreAndSilhouette) {
    // The plane holds points with n . x = d, and the part with n . x <= d is under. At d = 0 the
    // lower half ball has a volume of 2/3 pi, its centre 3/8 of the radius down and half the disc
    // as silhouette; at d = -1 the plane merely touches the bottom.
    const struct {
        float d, volume, centreZ, extraArea;
    } cases[] = {
        {0.0f, 2.0f * PI / 3.0f, -0.375f, PI / 2.0f},  // half under
        {1.5f, 4.1887903f, 0.0f, PI},                  // wholly under
        {-1.0f, 0.0f, 0.0f, 0.0f},                     // just above
    };
    const Sphere sphere(1.0f);
    for (const auto& c : cases) {
        eSubmergedSurface surface;
        // Volume and centre start from values that no case expects, so an early return that leaves
        // them unwritten fails, the dry case included.
        float volume = -1.0f;
        mVector3 centre(9.0f, 9.0f, 9.0f);
        sphere.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), c.d), mMatrix4::Identity(), volume,
                                  centre);
        EXPECT_NEAR(volume, c.volume, 1e-5f) << c.d;
        EXPECT_TRUE(centre.ApproxEqual(mVector3(0.0f, 0.0f, c.centreZ), 1e-5f)) << c.d;
        EXPECT_NEAR(surface.m_fExtraArea, c.extraArea, 1e-5f) << c.d;
        EXPECT_EQ(surface.GetNumTriangles(), 0);
    }
}

TEST(eSphereShape, RayAndSweepTestsHitTheBallInItsFrame) {
    const Sphere sphere(1.0f);
    const eCollisionInfo info = {};
    mVector3 point, normal;
    float distance = 0.0f;
    // The distance is a length from the start and not a fraction of the segment: from x = -3 to
    // the surface at -1 is 2, where the fraction would be 1/3.
    ASSERT_TRUE(
        sphere.RayTest(mSegment(mVector3(-3, 0, 0), mVector3(3, 0, 0)), info, point, normal, distance));
    EXPECT_TRUE(point.ApproxEqual(mVector3(-1, 0, 0), 1e-5f));
    EXPECT_TRUE(normal.ApproxEqual(mVector3(-1, 0, 0), 1e-5f));
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
    EXPECT_FALSE(
        sphere.RayTest(mSegment(mVector3(-3, 2, 0), mVector3(3, 2, 0)), info, point, normal, distance));

    // Two unit balls touch when their centres are 2 apart, so the moving one stops at z = 2 after
    // travelling 3. The point reported lies on the resting ball's surface, at z = 1.
    ASSERT_TRUE(sphere.SweepTest(mSphere(mVector3(0, 0, 5), 1.0f),
                                 mSegment(mVector3(0, 0, 5), mVector3(0, 0, 0)), info, point, normal,
                                 distance));
    EXPECT_TRUE(point.ApproxEqual(mVector3(0, 0, 1), 1e-5f));
    EXPECT_TRUE(normal.ApproxEqual(mVector3(0, 0, 1), 1e-5f));
    EXPECT_NEAR(distance, 3.0f, 1e-5f);
}

// The sphere tests label each hit with the info's geom and sub-index, the geom's owner and the
// surface the geom answers for the info's surface index.
TEST(eSphereShape, SphereTestsLabelTheirHitsAndTriggerSurfacesTouch) {
    TestOwner owner;
    TestSurface plain(0), trigger(eSurface::SF_TRIGGER);
    TestGeom geom(&owner, &plain), triggerGeom(&owner, &trigger);
    const Sphere sphere(1.0f);
    // The last two fields are the sub-index 5 and the surface index 3; they differ so that one
    // taken for the other is noticed.
    eCollisionInfo info = {&geom, nullptr, 0, 5, 3};

    eContactCollector collector;
    collector.SetSweep(mVector3(0, 0, -1), 5.0f);
    // The first ball runs into the sphere and the second passes 10 units away, so one hit among
    // several is enough for true. The first stops with its centre at z = 1 + 0.5, having gone 5 -
    // 1.5 = 3.5.
    const mSphere moving[2] = {mSphere(mVector3(0, 0, 5), 0.5f), mSphere(mVector3(10, 0, 5), 0.5f)};
    const mSegment sweeps[2] = {mSegment(mVector3(0, 0, 5), mVector3(0, 0, 0)),
                                mSegment(mVector3(10, 0, 5), mVector3(10, 0, 0))};
    ASSERT_TRUE(sphere.SweepSpheres(2, moving, sweeps, info, collector));
    ASSERT_EQ(collector.GetNumContacts(eContactCollector::CT_NORMAL), 1);
    const eTriangleContact& hit = collector.GetContacts(eContactCollector::CT_NORMAL)[0];
    EXPECT_EQ(hit.pGeom, &geom);
    EXPECT_EQ(hit.pOwner, &owner);
    EXPECT_EQ(hit.pSurface, &plain);
    EXPECT_EQ(hit.nSubIndex, 5);
    EXPECT_NEAR(hit.fDistance, 3.5f, 1e-5f);
    EXPECT_TRUE(hit.vPoint.ApproxEqual(mVector3(0, 0, 1), 1e-5f));

    // The radii add up to 1.5. A centre at 1.25 is embedded by 0.25, and one at 3 is clear.
    const mSphere resting[2] = {mSphere(mVector3(0, 0, 1.25f), 0.5f), mSphere(mVector3(0, 0, 3), 0.5f)};
    EXPECT_TRUE(sphere.EmbedSpheres(2, resting, info, collector));
    ASSERT_EQ(collector.GetNumContacts(eContactCollector::CT_EMBEDDED), 1);
    EXPECT_NEAR(collector.GetContacts(eContactCollector::CT_EMBEDDED)[0].fDistance, 0.25f, 1e-5f);

    // The same overlap once more, now with a geom that answers a trigger surface. The collector
    // was not cleared, so the embedded count staying at 1 shows that this hit went to the touch
    // list instead.
    info.pGeom = &triggerGeom;
    EXPECT_TRUE(sphere.EmbedSpheres(1, resting, info, collector));
    EXPECT_EQ(collector.GetNumContacts(eContactCollector::CT_EMBEDDED), 1);
    EXPECT_EQ(collector.GetNumContacts(eContactCollector::CT_TOUCH), 1);
}

TEST(eSphereShape, HandsOutOneHandlerOfEachKindAimedAtTheCall) {
    // One embed handler serves both spheres. Each request aims it anew, so a pointer got earlier
    // describes the latest sphere: its radius reads 0.5 first and 2 after the second request. A
    // handler has to be used before the next one is asked for.
    const Sphere small(0.5f), large(2.0f);
    auto* embed = static_cast<eEmbedSphereCollisionHandler*>(small.GetEmbedHandler(mVector3(1, 2, 3)));
    ASSERT_NE(embed, nullptr);
    EXPECT_EQ(embed->GetSphere().GetCenter(), mVector3(1, 2, 3));
    EXPECT_FLOAT_EQ(embed->GetLocalSphere().GetRadius(), 0.5f);
    EXPECT_EQ(large.GetEmbedHandler(mVector3(4, 5, 6)), embed);  // re-aimed, not a second one
    EXPECT_FLOAT_EQ(embed->GetSphere().GetRadius(), 2.0f);
    auto* swept = static_cast<eSweptSphereCollisionHandler*>(large.GetSweptHandler(mVector3(0, 0, 1)));
    ASSERT_NE(swept, nullptr);
    EXPECT_EQ(swept->GetLocalSphere().GetCenter(), mVector3(0, 0, 1));
    EXPECT_FLOAT_EQ(swept->GetSphere().GetRadius(), 2.0f);
}

TEST(eShape, DefaultsOfTheBase) {
    RecordingShape shape;
    EXPECT_FLOAT_EQ(shape.GetBoundingRadius(), -1.0f);
    EXPECT_FALSE(shape.IsSphereBased());
    EXPECT_EQ(shape.GetEmbedHandler(mVector3::Zero()), nullptr);
    EXPECT_EQ(shape.GetSweptHandler(mVector3::Zero()), nullptr);
    // Each output starts away from what is expected of it, which tells a default that writes 0
    // from one that leaves the argument alone.
    float radius = 5.0f, lo = 1.0f, hi = 1.0f, volume = 1.0f;
    EXPECT_FALSE(shape.GetRadius(radius));
    EXPECT_EQ(radius, 0.0f);
    shape.GetProjectionInterval(mVector3::UnitX(), At(3, 0, 0), lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
    eSubmergedSurface surface;
    mVector3 centre(1, 2, 3), point(1, 1, 1);
    // The plane at z = 10 lies well above the shape, yet the base reports no volume. It writes the
    // volume and leaves the centre at (1, 2, 3), so the centre means nothing when the volume is 0.
    shape.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 10.0f), mMatrix4::Identity(), volume, centre);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(centre, mVector3(1, 2, 3));
    shape.GetSupportPoint(mVector3::UnitX(), At(3, 0, 0), point);
    EXPECT_EQ(point, mVector3::Zero());

    cLogCapture log;
    eCollisionSupport feature;
    shape.GetSupportFeature(mVector3::UnitX(), mMatrix4::Identity(), feature);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "never called"));
    EXPECT_EQ(feature.nCount, 0);  // untouched

    // 0.98 times half the shortest side: 0.98 * 0.5 * 1 = 0.49.
    shape.ComputeStepLimit();  // box (2, 4, 1)
    EXPECT_FLOAT_EQ(shape.GetStepLimit(), 0.49f);
}

TEST(eShape, CollideHandsTheOtherShapeBsViewOfTheArguments) {
    const Sphere sphere(1.0f);
    const RecordingShape other{};
    const mMatrix4 tA = At(1, 0, 0), tB = At(0, 2, 0);
    eCollisionResult result;
    {
        // The recording shape answers through the base's routines, which assert that they are not
        // reached for real shapes.
        cLogCapture log;
        sphere.Collide(other, 3, 4, tA, tB, result);
        EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "never called"));
    }
    EXPECT_EQ(other.m_pOther, &sphere);
    EXPECT_EQ(other.m_nOwnSub, 4u);
    EXPECT_EQ(other.m_nOtherSub, 3u);
    EXPECT_EQ(other.m_own, tB);
    EXPECT_EQ(other.m_otherTransform, tA);
}

// Which typed operations reverse what their routine left: those whose routine takes B first. Each
// A is of the operation's kind and far from B, so the routine adds nothing to the result.
TEST(eShape, TypedOperationsReverseWhenBIsTheRoutinesFirstShape) {
    using Op = bool (eShape::*)(const eShape&, uint32_t, uint32_t, const mMatrix4&, const mMatrix4&,
                                eCollisionResult&) const;
    cStaticMemPool pool("TypedOperationsTest", 0x10000, 0);
    auto make = [&pool](cType* type) { return static_cast<eShape*>(type->New(&pool, nullptr)); };
    eShape* box = make(eBoxShape::Type());
    static_cast<eBoxShape*>(box)->SetHalfExtents(mVector3(1, 1, 1));
    eShape* capsule = make(eCapsuleShape::Type());
    static_cast<eCapsuleShape*>(capsule)->Set(0.5f, 0.5f);
    eShape* multi = make(eMultiSphereShape::Type());
    static_cast<eMultiSphereShape*>(multi)->Set(0.5f, 0.5f);
    eShape* hull = make(eCylinderShape::Type());
    static_cast<eCylinderShape*>(hull)->Set(0.5f, 0.5f);
    eShape* compound = make(eCompoundShape::Type());
    eShape* mesh = make(eMeshShape::Type());
    eShape* heightmap = make(eHeightmapShape::Type());
    const Sphere sphere(1.0f);
    // genericReverses holds for the cylinder as B and sphereReverses for the sphere. The two
    // differ for the convex hull and the capsule, so the order depends on the kind of B as well as
    // on the operation.
    const struct {
        const char* name;
        Op op;
        const eShape* a;
        bool genericReverses, sphereReverses;
    } cases[] = {
        {"Heightmap", &eShape::CollideWithHeightmap, heightmap, true, true},
        {"Mesh", &eShape::CollideWithMesh, mesh, true, true},
        {"Compound", &eShape::CollideWithCompound, compound, true, true},
        {"ConvexHull", &eShape::CollideWithConvexHull, static_cast<const eCylinderShape*>(hull)->GetHull(),
         false, true},
        {"Shape", &eShape::CollideWithShape, hull, false, false},
        {"Capsule", &eShape::CollideWithCapsule, capsule, false, true},
        {"MultiSphere", &eShape::CollideWithMultiSphere, multi, true, true},
        {"Sphere", &eShape::CollideWithSphere, &sphere, false, false},
        {"Box", &eShape::CollideWithBox, box, false, false},
    };
    const mMatrix4 id = mMatrix4::Identity(), far = At(10, 0, 0);
    for (const auto& c : cases) {
        ASSERT_NE(c.a, nullptr) << c.name;
        for (const eShape* b : {static_cast<const eShape*>(hull), static_cast<const eShape*>(&sphere)}) {
            eCollisionResult result;
            // A marker contact with normal +z put in beforehand. A reversal shows as this normal
            // turned to -z, and it works on the entire result, contacts from before the call
            // included.
            result.AddContact({mVector3(0, 0, 1), mVector3::Zero(), mVector3::Zero(), 0.0f, {}});
            EXPECT_FALSE((b->*c.op)(*c.a, 0, 0, far, id, result)) << c.name;
            const bool reversed = b == hull ? c.genericReverses : c.sphereReverses;
            ASSERT_EQ(result.GetNumContacts(), 1) << c.name;
            EXPECT_EQ(result.GetContact(0).vNormal.z, reversed ? -1.0f : 1.0f) << c.name;
        }
    }
    // The shapes go before the pool that holds them. The table's convex hull comes from the
    // cylinder and the sphere is a local, so neither is in the list.
    for (eShape* shape : {box, capsule, multi, hull, compound, mesh, heightmap}) delete shape;
}

TEST(eShapeSeams, GeomSurfaceIsNeutralAndEmptyHeightmapsHaveNoCells) {
    TestOwner owner;
    const TestGeom geom(&owner, nullptr);
    // The qualified name skips the override in TestGeom and reaches the base's own answer.
    EXPECT_EQ(geom.eGeom::GetSurface(0), nullptr);
    // A heightmap shape without a template has no cells.
    cStaticMemPool pool("HeightmapSeamTest", 0x10000, 0);
    eShape* heightmap = static_cast<eShape*>(eHeightmapShape::Type()->New(&pool, nullptr));
    const Sphere a(1.0f);
    const mMatrix4 id = mMatrix4::Identity();
    eCollisionResult result;
    EXPECT_FALSE(Collision_SphereHeightmap(a, *heightmap, 2, id, id, result));
    EXPECT_FALSE(Collision_ShapeHeightmap(a, *heightmap, 2, id, id, result));
    EXPECT_EQ(result.GetNumContacts(), 0);
    delete heightmap;
}

TEST(eSubmergedSurface, HoldsAtMost256TrianglesAndProjectsTheirArea) {
    eSubmergedSurface surface;
    // Counter-clockwise seen from +z, so it faces +z with an area of 0.5. A direction it faces
    // away from counts as 0, not as -0.5.
    surface.AddTriangle(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(1, 1, 0));
    EXPECT_FLOAT_EQ(surface.GetProjectedArea(mVector3(0, 0, 1)), 0.5f);
    EXPECT_FLOAT_EQ(surface.GetProjectedArea(mVector3(0, 0, -1)), 0.0f);
    surface.m_frame.m_rows[1].Set(0, 0, 1);  // the triangle's +z is world -y
    surface.m_frame.m_rows[2].Set(0, -1, 0);
    EXPECT_FLOAT_EQ(surface.GetProjectedArea(mVector3(0, -1, 0)), 0.5f);
    // Seen from +y the triangle faces away and gives nothing; the extra area is added all the
    // same.
    surface.m_fExtraArea = 2.0f;
    EXPECT_FLOAT_EQ(surface.GetProjectedArea(mVector3(0, 1, 0)), 2.0f);

    // One triangle is in the list already, and the surplus over 256 is dropped without a failure.
    for (int i = 0; i < 300; ++i)
        surface.AddTriangle(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0));
    EXPECT_EQ(surface.GetNumTriangles(), 256);
}

TEST(eSubmergedSurface, FansAndPolyhedraBecomeTriangles) {
    const mVector3 quad[4] = {mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(1, 1, 0), mVector3(0, 1, 0)};
    eSubmergedSurface surface;
    // The fan turns about its first point: (0, 1, 2) and (0, 2, 3), n - 2 triangles that keep the
    // order of the outline and with it the facing.
    surface.AddFan(quad, 4);
    ASSERT_EQ(surface.GetNumTriangles(), 2);
    EXPECT_EQ(surface.GetTriangle(1)[0], quad[0]);
    EXPECT_EQ(surface.GetTriangle(1)[2], quad[3]);
    EXPECT_FLOAT_EQ(surface.GetProjectedArea(mVector3(0, 0, 1)), 1.0f);

    // A square and a triangle; a third face naming vertex 9 is left out.
    const int indices[] = {0, 1, 2, 3, 0, 1, 2, 0, 9, 1};
    // These sizes cut the indices into the runs 0 1 2 3, then 0 1 2, then 0 9 1. With four
    // vertices index 9 is out of range, and the 2 + 1 triangles of the other faces remain.
    const int sizes[] = {4, 3, 3};
    eSubmergedSurface poly;
    poly.AddPolyhedron(quad, 4, indices, sizes, 3);
    EXPECT_EQ(poly.GetNumTriangles(), 3);
}

}  // namespace
