// The narrow phase. CollisionGJK and CollisionEPA on 100,000 cylinder-hull and hull-hull pairs at
// random poses (about half overlapping) beside libccd's ccdGJKIntersect and ccdGJKPenetration and
// Bullet's btGjkEpaSolver2::Penetration; every library reads our shapes' support points through its
// support callback, so only the algorithms differ. The agreement of depth and normal with ours is
// reported as counters (mean depth difference, mean |normal . ours|). Collision_BoxBox on 100,000 resting box
// pairs beside Bullet's btBoxBoxDetector, with the share of pairs whose contact counts match and the
// share where ours has fewer: /0 equal boxes turned about the vertical (overlap 0.001-0.1), /1 a unit
// box tilted 0-10 degrees on a wider one, its highest bottom corner 0.001-0.01 below the top.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/prismhull.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/ecollisionepa.h"
#include "eengine/ephysics/ecollisiongjk.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"

#if defined(KG_BENCH_CCD)
#include "common/ccdsupport.h"
#endif
#if defined(KG_BENCH_BULLET)
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexInternalShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#endif

namespace {

// Builds three fixed sets of shape pairs once and runs each library over them in a loop, one pair
// per iteration. Scene owns the shapes and the pairs only point at them. OurAnswers solves the
// general pairs ahead of the timed loops, and the libccd and Bullet penetration runs compare
// themselves with it by index, so the order of the pairs must not change after the scene is built.
// The box runs take a set number, 0 for resting and 1 for tilted, which selects the same pairs for
// both libraries.
constexpr int PAIRS = 100000;

// The shapes are borrowed from Scene; ta and tb place a and b in the world.
struct Pair {
    const eShape* a;
    const eShape* b;
    mMatrix4 ta, tb;
};

struct Scene {
    cStaticMemPool pool{"NarrowPhaseBench", 0x100000, 0};
    eCylinderShape* cylinder;
    eConvexHullShape* hull;
    eBoxShape* box;
    eBoxShape* wide;
    std::vector<Pair> pairs, resting, tilted;

    // One seeded generator feeds all three sets in a single loop, so the pairs repeat from run to
    // run, and an extra draw anywhere shifts every pair after it.
    Scene() {
        eCollision::InitContactTable();
        cylinder = static_cast<eCylinderShape*>(cNewObject<eCylinderShape>(&pool, nullptr));
        cylinder->Set(0.5f, 0.6f);
        hull = static_cast<eConvexHullShape*>(cNewObject<eConvexHullShape>(&pool, nullptr));
        Prism(8, 0.6f, 0.5f).SetOn(*hull);
        box = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&pool, nullptr));
        box->SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
        wide = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&pool, nullptr));
        wide->SetHalfExtents(mVector3(2.0f, 2.0f, 0.5f));
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), angle(0.0f, 360.0f), distance(0.0f, 2.1f),
            overlap(0.001f, 0.1f);
        for (int i = 0; i < PAIRS; ++i) {
            // Odd pairs are cylinder against hull, even ones hull against hull. The second shape
            // is the hull in both cases, which BulletPenetration relies on.
            Pair p{i % 2 ? static_cast<const eShape*>(cylinder) : hull, hull, Pose(rng), Pose(rng)};
            mVector3 d(u(rng), u(rng), u(rng));
            d.Normalize();
            // Moves b away from a along a random direction by up to 2.1, which is what mixes
            // overlapping and separate pairs.
            p.tb.m_pos.SetAddScaled(p.ta.m_pos, d, distance(rng));
            pairs.push_back(p);
            Pair r{box, box, mMatrix4::Identity(), mMatrix4::Identity()};
            r.tb.SetAxisAngle(mVector3::UnitZ(), angle(rng));
            // Two half heights of 0.5 put touching boxes 1.0 apart, so an overlap of 0.1 places
            // the upper centre at 0.9. The sideways shift stays within 0.3 on each axis, so the
            // upper centre remains over the lower box.
            r.tb.m_pos.Set(0.3f * u(rng), 0.3f * u(rng), 1.0f - overlap(rng));
            resting.push_back(r);
            tilted.push_back(Tilted(rng));
        }
    }
    // Rests a tilted unit box on the wide one by finding its highest bottom corner first and then
    // choosing the height that sinks this corner by the drawn depth.
    Pair Tilted(std::mt19937& rng) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), heading(0.0f, 6.2831853f), tilt(0.0f, 10.0f),
            depth(0.001f, 0.01f);
        Pair p{wide, box, mMatrix4::Identity(), mMatrix4::Identity()};
        // The heading is in radians for cos and sin, while the tilt goes to SetAxisAngle in
        // degrees. A horizontal axis makes the turn a pure tilt.
        const float h = heading(rng);
        p.tb.SetAxisAngle(mVector3(std::cos(h), std::sin(h), 0.0f), tilt(rng));
        // A corner of the unit box lies at most 0.866 from its centre, so -1 is below every
        // candidate.
        float highest = -1.0f;
        // The two low bits of k pick the signs of x and y, giving the four corners with local z =
        // -0.5. The sum is the corner's world height, as the matrix rows hold the turned local
        // axes.
        for (int k = 0; k < 4; ++k) {
            const float x = (k & 1) ? 0.5f : -0.5f, y = (k & 2) ? 0.5f : -0.5f;
            highest =
                std::max(highest, x * p.tb.m_rows[0].z + y * p.tb.m_rows[1].z - 0.5f * p.tb.m_rows[2].z);
        }
        // The wide box's top is at z = 0.5. Without tilt highest is -0.5, so a depth of 0.01 gives
        // a centre at 0.99 and a bottom at 0.49. With x and y within 1 and a reach of at most
        // 0.866, the box stays inside the wide one's edge at 2.
        p.tb.m_pos.Set(u(rng), u(rng), 0.5f - highest - depth(rng));
        return p;
    }
    const std::vector<Pair>& BoxPairs(int set) const { return set ? tilted : resting; }
    // The body runs before the members are destroyed, so the shapes go while their pool still
    // exists.
    ~Scene() {
        delete cylinder;
        delete hull;
        delete box;
        delete wide;
    }
    // Gives the orientation only; the constructor sets b's position afterwards.
    static mMatrix4 Pose(std::mt19937& rng) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), angle(0.0f, 360.0f);
        mVector3 axis(u(rng), u(rng), u(rng) + 0.01f);
        axis.Normalize();
        mMatrix4 m = mMatrix4::Identity();
        m.SetAxisAngle(axis, angle(rng));
        return m;
    }
};

// Built on the first call. The benchmarks make that call before their loops, so building the scene
// isn't timed.
Scene& GetScene() {
    static Scene s_scene;
    return s_scene;
}

// Ours, kept for the agreement counters.
struct Answer {
    bool overlap;
    mVector3 normal;
    float depth;
};

// Entry i belongs to pairs[i]. A pair that doesn't overlap keeps a zero normal and depth, so
// readers must test overlap before using either.
const std::vector<Answer>& OurAnswers() {
    static std::vector<Answer> s_answers = [] {
        std::vector<Answer> out;
        for (const Pair& p : GetScene().pairs) {
            Answer a{false, mVector3::Zero(), 0.0f};
            mVector3 simplex[4];
            int count, iterations;
            a.overlap = CollisionGJK(*p.a, *p.b, p.ta, p.tb, 100, simplex, nullptr, count, iterations);
            // EPA starts from the simplex GJK leaves behind, so it runs only when GJK reports an
            // overlap.
            if (a.overlap) CollisionEPA(*p.a, *p.b, p.ta, p.tb, simplex, a.normal, a.depth, 100, iterations);
            out.push_back(a);
        }
        return out;
    }();
    return s_answers;
}

void Gjk(benchmark::State& state) {
    const std::vector<Pair>& pairs = GetScene().pairs;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        int count, iterations;
        // No simplex is asked for here: this times the yes or no answer alone, and the bool adds 0
        // or 1 to hits.
        hits += CollisionGJK(*p.a, *p.b, p.ta, p.tb, 100, nullptr, nullptr, count, iterations);
        // Wraps from 99,999 back to 0 with a compare, which keeps a division out of the timed
        // loop.
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.counters["overlapping"] = double(hits) / double(state.iterations());
}
BENCHMARK(Gjk);

void GjkEpa(benchmark::State& state) {
    const std::vector<Pair>& pairs = GetScene().pairs;
    size_t i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        mVector3 simplex[4], normal;
        int count, iterations;
        // Stays 0 for separate pairs, so the sum can take it either way. The sum is there to keep
        // the results in use, or the compiler could drop the work.
        float depth = 0.0f;
        if (CollisionGJK(*p.a, *p.b, p.ta, p.tb, 100, simplex, nullptr, count, iterations))
            CollisionEPA(*p.a, *p.b, p.ta, p.tb, simplex, normal, depth, 100, iterations);
        sum += depth;
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(GjkEpa);

void BoxBox(benchmark::State& state) {
    const std::vector<Pair>& pairs = GetScene().BoxPairs(int(state.range(0)));
    size_t i = 0, contacts = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        // A fresh result for each pair, so contacts don't pile up; its construction is part of the
        // measured time.
        eCollisionResult result;
        Collision_BoxBox(*p.a, *p.b, p.ta, p.tb, result);
        contacts += size_t(result.GetNumContacts());
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.counters["contacts"] = double(contacts) / double(state.iterations());
}
BENCHMARK(BoxBox)->Arg(0)->Arg(1);

#if defined(KG_BENCH_CCD)
void CcdGjk(benchmark::State& state) {
    const std::vector<Pair>& pairs = GetScene().pairs;
    // Fetched before the loop, because the first call solves all 100,000 pairs.
    const std::vector<Answer>& ours = OurAnswers();
    const ccd_t ccd = MakeCcd();
    size_t i = 0, agree = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        const CcdObject a{p.a, &p.ta}, b{p.b, &p.tb};
        // Adds 1 when both libraries give the same verdict, whether that is overlap or separation.
        agree += bool(ccdGJKIntersect(&a, &b, &ccd)) == ours[i].overlap;
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.counters["agreement"] = double(agree) / double(state.iterations());
}
BENCHMARK(CcdGjk);

void CcdPenetration(benchmark::State& state) {
    const std::vector<Pair>& pairs = GetScene().pairs;
    const std::vector<Answer>& ours = OurAnswers();
    const ccd_t ccd = MakeCcd();
    size_t i = 0, both = 0;
    double depthDiff = 0.0, normalDot = 0.0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        const CcdObject a{p.a, &p.ta}, b{p.b, &p.tb};
        ccd_real_t depth;
        ccd_vec3_t dir, pos;
        // libccd returns 0 when it finds a penetration. Only pairs that both sides call
        // overlapping enter the means; a pair judged differently has no two depths to compare.
        if (ccdGJKPenetration(&a, &b, &ccd, &depth, &dir, &pos) == 0 && ours[i].overlap) {
            ++both;
            depthDiff += std::fabs(double(ours[i].depth) - depth);
            // The absolute value ignores which way each library points its normal: 1 means
            // parallel, 0 means at right angles.
            normalDot += std::fabs(ours[i].normal.x * dir.v[0] + ours[i].normal.y * dir.v[1] +
                                   ours[i].normal.z * dir.v[2]);
        }
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    // With no shared overlap the mean is reported as 0 instead of dividing by zero.
    state.counters["mean_depth_diff"] = both ? depthDiff / double(both) : 0.0;
    state.counters["mean_normal_dot"] = both ? normalDot / double(both) : 0.0;
}
BENCHMARK(CcdPenetration);
#endif

#if defined(KG_BENCH_BULLET)
btTransform ToBullet(const mMatrix4& m) {
    // Transposes the rotation. Our rows hold the turned axes, while Bullet takes its elements row
    // by row and keeps the axes in columns, so m_rows[0] becomes the first column.
    const btMatrix3x3 basis(m.m_rows[0].x, m.m_rows[1].x, m.m_rows[2].x, m.m_rows[0].y, m.m_rows[1].y,
                            m.m_rows[2].y, m.m_rows[0].z, m.m_rows[1].z, m.m_rows[2].z);
    return btTransform(basis, btVector3(m.m_pos.x, m.m_pos.y, m.m_pos.z));
}

// One of our shapes as a Bullet convex shape: its support points in its own frame, no margin.
class OurShape : public btConvexInternalShape {
public:
    explicit OurShape(const eShape* shape) : m_pShape(shape) {
        // Marks the shape as none of Bullet's built-in ones, so its switches on the type fall
        // through to the virtual functions below.
        m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
        // Bullet's default margin would inflate the shape and add to every depth.
        setMargin(0.0f);
    }
    btVector3 localGetSupportingVertexWithoutMargin(const btVector3& v) const override {
        mVector3 d(v.x(), v.y(), v.z()), p;
        // Bullet may pass a direction that isn't unit length. The identity matrix keeps the point
        // in the shape's own frame, as Bullet applies the transform itself.
        d.Normalize();
        m_pShape->GetSupportPoint(d, mMatrix4::Identity(), p);
        return btVector3(p.x, p.y, p.z);
    }
    // With a margin of zero both support queries have the same answer.
    btVector3 localGetSupportingVertex(const btVector3& v) const override {
        return localGetSupportingVertexWithoutMargin(v);
    }
    void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* v, btVector3* out,
                                                           int n) const override {
        for (int i = 0; i < n; ++i) out[i] = localGetSupportingVertexWithoutMargin(v[i]);
    }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setZero(); }
    const char* getName() const override { return "OurShape"; }
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        // Finds the box by asking for support points along the axes, so it needs no knowledge of
        // the shape.
        getAabbSlow(t, lo, hi);
    }
    int getNumPreferredPenetrationDirections() const override { return 0; }
    void getPreferredPenetrationDirection(int, btVector3&) const override {}

private:
    // Borrowed from Scene, which has to outlive this wrapper.
    const eShape* m_pShape;
};

void BulletPenetration(benchmark::State& state) {
    Scene& scene = GetScene();
    const std::vector<Answer>& ours = OurAnswers();
    OurShape cylinder(scene.cylinder), hull(scene.hull);
    std::vector<btTransform> ta, tb;
    // Converted ahead of the loop so that only the solver is timed.
    for (const Pair& p : scene.pairs) ta.push_back(ToBullet(p.ta)), tb.push_back(ToBullet(p.tb));
    size_t i = 0, both = 0;
    double depthDiff = 0.0, normalDot = 0.0;
    for (auto _ : state) {
        const Pair& p = scene.pairs[i];
        btGjkEpaSolver2::sResults results;
        // The pair stores our shape, so its pointer tells which wrapper stands for it.
        const btConvexShape* a = p.a == scene.cylinder ? static_cast<btConvexShape*>(&cylinder) : &hull;
        if (btGjkEpaSolver2::Penetration(a, ta[i], &hull, tb[i], btVector3(1, 0, 0), results) &&
            ours[i].overlap) {
            ++both;
            // The vector between the two witness points has the penetration depth as its length
            // and the normal as its direction.
            const btVector3 w = results.witnesses[0] - results.witnesses[1];
            const double length = w.length();
            depthDiff += std::fabs(double(ours[i].depth) - length);
            // The solver's normal is in the first shape's frame: the witnesses give it in the world.
            if (length > 0.0)
                normalDot += std::fabs(ours[i].normal.x * w.x() + ours[i].normal.y * w.y() +
                                       ours[i].normal.z * w.z()) /
                             length;
        }
        i = i + 1 == scene.pairs.size() ? 0 : i + 1;
    }
    state.counters["mean_depth_diff"] = both ? depthDiff / double(both) : 0.0;
    state.counters["mean_normal_dot"] = both ? normalDot / double(both) : 0.0;
}
BENCHMARK(BulletPenetration);

// Stands in for a contact store: it counts the points the detector reports and drops their data.
struct CountingResult : btDiscreteCollisionDetectorInterface::Result {
    int count = 0;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar) override { ++count; }
};

void BulletBoxBox(benchmark::State& state) {
    Scene& scene = GetScene();
    const int set = int(state.range(0));
    // These half extents must match those Scene gives its boxes, or the contact counts would
    // compare different pairs.
    btBoxShape a(set ? btVector3(2.0f, 2.0f, 0.5f) : btVector3(0.5f, 0.5f, 0.5f)),
        b(btVector3(0.5f, 0.5f, 0.5f));
    a.setMargin(0.0f);
    b.setMargin(0.0f);
    std::vector<btTransform> tb;
    std::vector<int> ours;
    for (const Pair& p : scene.BoxPairs(set)) {
        tb.push_back(ToBullet(p.tb));
        eCollisionResult result;
        Collision_BoxBox(*p.a, *p.b, p.ta, p.tb, result);
        ours.push_back(result.GetNumContacts());
    }
    const btTransform identity = btTransform::getIdentity();
    size_t i = 0, same = 0, fewer = 0, contacts = 0;
    for (auto _ : state) {
        btBoxBoxDetector detector(&a, &b);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        // Both box sets leave the first box at the identity, so only the second transform varies.
        input.m_transformA = identity;
        input.m_transformB = tb[i];
        CountingResult result;
        detector.getClosestPoints(input, result, nullptr);
        contacts += size_t(result.count);
        same += result.count == ours[i];
        // With 4 contacts from us and 8 from Bullet this adds 1; with 8 against 4 neither counter
        // moves.
        fewer += ours[i] < result.count;
        i = i + 1 == tb.size() ? 0 : i + 1;
    }
    state.counters["contacts"] = double(contacts) / double(state.iterations());
    state.counters["same_count"] = double(same) / double(state.iterations());
    state.counters["ours_fewer"] = double(fewer) / double(state.iterations());
}
// The arguments match those of BoxBox, so equal numbers name the same pairs.
BENCHMARK(BulletBoxBox)->Arg(0)->Arg(1);
#endif

}  // namespace
