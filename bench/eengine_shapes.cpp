// Convex hull work. eConvexHullShape::ComputeInertia of a 64-vertex hull (a 32-sided prism: 34 faces, 124
// triangles) beside ODE's dMassSetTrimesh on the same closed, outward-wound triangles (results compared
// within 1e-4 relative before timing); GetSupportPoint of the same hull over 10^6 random directions beside
// Bullet's btConvexHullShape::localGetSupportingVertexWithoutMargin; ClipPolyhedronByPlane of a
// box by 10^6 random planes beside a plain clip loop (each face clipped, the volume and centroid
// summed from tetrahedra on a point of the plane).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/emassproperties.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"

#if defined(KG_BENCH_ODE)
#include <ode/ode.h>
#endif
#if defined(KG_BENCH_BULLET)
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#endif

namespace {

constexpr float PI = 3.14159265f;
constexpr int DIRECTIONS = 1000000;
constexpr int RING = 32;

// A 32-sided prism: 64 vertices, 34 faces (their index runs must start within a byte), which
// fan into 124 triangles for ODE.
struct Prism64 {
    std::vector<mVector3> vertices;
    std::vector<uint8_t> indices, sizes;  // faces counter-clockwise from outside
    std::vector<uint8_t> triangles;       // the faces' fans
    std::vector<uint8_t> edges;

    Prism64() {
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < RING; ++i) {
                const float a = -2.0f * PI * float(i) / RING;
                vertices.emplace_back(std::cos(a), std::sin(a), z == 0 ? 1.0f : -1.0f);
            }
        for (int i = 0; i < RING; ++i) {
            const int next = (i + 1) % RING;
            for (int v : {i, next, next + RING, i + RING}) indices.push_back(uint8_t(v));
            sizes.push_back(4);
            for (int v : {i, next, i + RING, next + RING, i, i + RING}) edges.push_back(uint8_t(v));
        }
        for (int i = RING - 1; i >= 0; --i) indices.push_back(uint8_t(i));
        for (int i = 0; i < RING; ++i) indices.push_back(uint8_t(RING + i));
        sizes.push_back(RING);
        sizes.push_back(RING);
        for (size_t f = 0, run = 0; f < sizes.size(); run += sizes[f], ++f)
            for (int i = 0; i + 2 < sizes[f]; ++i)
                for (int k : {0, i + 1, i + 2}) triangles.push_back(indices[run + k]);
    }
};

const Prism64& Mesh() {
    static const Prism64 s_mesh;
    return s_mesh;
}

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchShapes", 0x100000, 0);
    return s_pool;
}

eConvexHullShape& Hull() {
    static eConvexHullShape* s_hull = [] {
        const Prism64& mesh = Mesh();
        auto* hull = static_cast<eConvexHullShape*>(cNewObject<eConvexHullShape>(&Pool(), nullptr));
        hull->SetData(int(mesh.vertices.size()), int(mesh.edges.size() / 2), int(mesh.indices.size()),
                      int(mesh.sizes.size()), mesh.vertices.data(), mesh.edges.data(), mesh.indices.data(),
                      mesh.sizes.data());
        return hull;
    }();
    return *s_hull;
}

const std::vector<mVector3>& Directions() {
    static const std::vector<mVector3> s_dirs = [] {
        std::mt19937 engine(3);
        std::normal_distribution<float> normal;
        std::vector<mVector3> dirs(DIRECTIONS);
        for (mVector3& d : dirs) {
            d.Set(normal(engine), normal(engine), normal(engine));
            d.Normalize();
        }
        return dirs;
    }();
    return s_dirs;
}

void HullInertia(benchmark::State& state) {
    eConvexHullShape& hull = Hull();
    mVector3 inertia;
    for (auto _ : state) {
        hull.ComputeInertia(2.0f, inertia);
        benchmark::DoNotOptimize(inertia);
    }
}
BENCHMARK(HullInertia);

#if defined(KG_BENCH_ODE)
struct OdeMesh {
    std::vector<dReal> vertices;
    std::vector<dTriIndex> indices;
    dTriMeshDataID data;
    dGeomID geom;
    OdeMesh() {
        dInitODE2(0);
        for (const mVector3& v : Mesh().vertices)
            for (float c : {v.x, v.y, v.z}) vertices.push_back(dReal(c));
        for (uint8_t i : Mesh().triangles) indices.push_back(dTriIndex(i));
        data = dGeomTriMeshDataCreate();
#if defined(dDOUBLE)
        dGeomTriMeshDataBuildDouble(data,
#else
        dGeomTriMeshDataBuildSingle(data,
#endif
                                    vertices.data(), 3 * sizeof(dReal), int(vertices.size() / 3),
                                    indices.data(), int(indices.size()), 3 * sizeof(dTriIndex));
        geom = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
    }
};

OdeMesh& Ode() {
    static OdeMesh s_mesh;
    return s_mesh;
}

// Same volume and inertia (the hull's centroid is at its origin) before either is timed.
void CompareWithOde() {
    mVector3 ours;
    Hull().ComputeInertia(2.0f, ours);
    const float volume = Hull().GetVolume();
    dMass mass;
    dMassSetTrimesh(&mass, dReal(2.0 / volume), Ode().geom);
    const double theirs[3] = {mass.I[0], mass.I[5], mass.I[10]};
    bool same = std::fabs(mass.mass - 2.0) < 2e-4;
    for (int i = 0; i < 3; ++i) same = same && std::fabs(ours[i] - theirs[i]) <= 1e-4 * std::fabs(theirs[i]);
    if (!same) {
        std::fprintf(stderr, "inertia differs: ours %g %g %g, ODE %g %g %g (mass %g)\n", ours.x, ours.y,
                     ours.z, theirs[0], theirs[1], theirs[2], double(mass.mass));
        std::abort();
    }
}

void HullInertiaOde(benchmark::State& state) {
    CompareWithOde();
    dMass mass;
    for (auto _ : state) {
        dMassSetTrimesh(&mass, dReal(1.0), Ode().geom);
        benchmark::DoNotOptimize(mass);
    }
}
BENCHMARK(HullInertiaOde);
#endif

void HullSupportPoint(benchmark::State& state) {
    const eConvexHullShape& hull = Hull();
    const std::vector<mVector3>& dirs = Directions();
    const mMatrix4 identity = mMatrix4::Identity();
    for (auto _ : state) {
        float sum = 0.0f;
        mVector3 point;
        for (const mVector3& d : dirs) {
            hull.GetSupportPoint(d, identity, point);
            sum += point.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(HullSupportPoint)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
void HullSupportPointBullet(benchmark::State& state) {
    btConvexHullShape shape;
    for (const mVector3& v : Mesh().vertices) shape.addPoint(btVector3(v.x, v.y, v.z), false);
    shape.recalcLocalAabb();
    std::vector<btVector3> dirs;
    for (const mVector3& d : Directions()) dirs.emplace_back(d.x, d.y, d.z);
    for (auto _ : state) {
        btScalar sum = 0;
        for (const btVector3& d : dirs) sum += shape.localGetSupportingVertexWithoutMargin(d).x();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(HullSupportPointBullet)->Unit(benchmark::kMillisecond);
#endif

// The box of half extents (1, 1, 1) in the math library's corner order, and random planes through it.
struct BoxClip {
    mVector3 corners[8];
    std::vector<mPlane> planes;
    BoxClip() {
        mBox(mVector3(-1, -1, -1), mVector3(1, 1, 1)).GetCorners(corners);
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> offset(-0.9f, 0.9f);
        for (const mVector3& n : Directions()) planes.emplace_back(n, offset(engine));
    }
};
const uint8_t BOX_INDICES[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
const uint8_t BOX_SIZES[6] = {4, 4, 4, 4, 4, 4};

const BoxClip& Clip() {
    static const BoxClip s_clip;
    return s_clip;
}

void ClipBox(benchmark::State& state) {
    const BoxClip& clip = Clip();
    eMassProperties properties;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const mPlane& plane : clip.planes) {
            ClipPolyhedronByPlane(plane, clip.corners, 8, BOX_INDICES, BOX_SIZES, 6, properties, nullptr);
            sum += properties.GetVolume() + properties.GetCentroid().z;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ClipBox)->Unit(benchmark::kMillisecond);

// The plain loop: every face clipped to the side below the plane, each clipped polygon's fan
// joined to a point of the plane into tetrahedra (the cap adds none).
float PlainClip(const mPlane& plane, const mVector3* v, float& centroidZ) {
    const mVector3& n = plane.GetNormal();
    mVector3 p0;
    p0.SetScaled(n, plane.GetD());
    float volume = 0.0f, moment = 0.0f;
    for (int f = 0; f < 6; ++f) {
        mVector3 poly[8];
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            const mVector3& a = v[BOX_INDICES[4 * f + k]];
            const mVector3& b = v[BOX_INDICES[4 * f + (k + 1) % 4]];
            const float sa = plane.GetDistance(a), sb = plane.GetDistance(b);
            if (sa <= 0.0f) poly[count++] = a;
            if ((sa <= 0.0f) != (sb <= 0.0f)) poly[count++].Lerp(a, b, sa / (sa - sb));
        }
        for (int i = 1; i + 1 < count; ++i) {
            mVector3 a, b, c, bc;
            a.Sub(poly[0], p0);
            b.Sub(poly[i], p0);
            c.Sub(poly[i + 1], p0);
            bc.Cross(b, c);
            const float t = a.Dot(bc) / 6.0f;
            volume += t;
            moment += t * (p0.z + poly[0].z + poly[i].z + poly[i + 1].z) * 0.25f;
        }
    }
    centroidZ = volume != 0.0f ? moment / volume : 0.0f;
    return volume;
}

void ClipBoxPlain(benchmark::State& state) {
    const BoxClip& clip = Clip();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const mPlane& plane : clip.planes) {
            float z;
            sum += PlainClip(plane, clip.corners, z) + z;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ClipBoxPlain)->Unit(benchmark::kMillisecond);

}  // namespace
