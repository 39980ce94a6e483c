// Sphere and capsule sweeps against a 10,000-triangle height field, every triangle tested and
// the nearest contact kept, beside Bullet's convex casts (btTriangleConvexcastCallback) on the
// same triangles when the library is installed; Bullet's tree-culled cast is timed as well.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "mmath/msweeptest.h"

#if defined(KG_BENCH_BULLET)
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

namespace {

// Builds one shared triangle field and a fixed set of downward sweeps, then times several ways of
// finding each sweep's first contact. Every benchmark hands RunSweeps a cast from a sweep to a
// distance: the project's own tests go through Nearest, the Bullet ones through BulletCast, which
// scales its result to a distance too, so the hits and mean_t counters can be compared. GetField
// and GetBulletField build their data on first use, and the Bullet side points into Field's
// buffers, so those must stay put afterwards.
constexpr int GRID_X = 100, GRID_Y = 50;  // 100 x 50 quads: 10,000 triangles
constexpr int SWEEPS = 16;
constexpr float SPHERE_RADIUS = 0.5f, CAPSULE_RADIUS = 0.3f, CAPSULE_LENGTH = 1.0f;

struct Field {
    std::vector<mVector3> vertices;
    // 101 x 51 vertices make 5,151, so the highest index, 5,150, fits 16 bits; a grid of more than
    // 65,536 vertices would not.
    std::vector<uint16_t> indices;
    std::vector<mTriangle> triangles;
    std::vector<mSegment> sweeps;

    Field() {
        // The fixed seed repeats the same field and sweeps in every run of one build. Heights are
        // drawn first, so a new grid size changes the sweeps as well.
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> height(0.0f, 1.0f), unit(0.0f, 1.0f);
        for (int y = 0; y <= GRID_Y; ++y)
            for (int x = 0; x <= GRID_X; ++x) vertices.push_back(mVector3(float(x), float(y), height(rng)));
        for (int y = 0; y < GRID_Y; ++y)
            for (int x = 0; x < GRID_X; ++x) {
                const int i = y * (GRID_X + 1) + x, row = GRID_X + 1;
                // Two triangles sharing the diagonal from i to i + row + 1. For x = 2, y = 1: i =
                // 103 and row = 101, giving 103, 104, 205 and 103, 205, 204.
                const int quad[6] = {i, i + 1, i + row + 1, i, i + row + 1, i + row};
                for (int k : quad) indices.push_back(uint16_t(k));
            }
        for (size_t t = 0; t < indices.size(); t += 3) {
            mTriangle tri(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]],
                          mTriangle::MASK_ALL);
            // Has to come before push_back, which stores a copy of tri.
            tri.SetPlane();
            triangles.push_back(tri);
        }
        for (int s = 0; s < SWEEPS; ++s) {
            // Both ends stay 2 units inside the grid, so even the capsule, reaching 1.3 beyond its
            // start in x, never passes the edge. Going from z = 20 to z = -5 through heights of 0
            // to 1, each path must cross the surface.
            const mVector3 from(2 + unit(rng) * (GRID_X - 4), 2 + unit(rng) * (GRID_Y - 4), 20.0f);
            const mVector3 to(2 + unit(rng) * (GRID_X - 4), 2 + unit(rng) * (GRID_Y - 4), -5.0f);
            sweeps.push_back(mSegment(from, to));
        }
    }
};

const Field& GetField() {
    static const Field s_field;
    return s_field;
}

// Runs cast over every sweep; cast returns the contact distance, or a negative value for none.
template <class Cast>
void RunSweeps(benchmark::State& state, Cast cast) {
    // Fetched ahead of the timed loop, so building the field is not measured.
    const Field& field = GetField();
    int hits = 0;
    double tSum = 0.0;
    for (auto _ : state) {
        // Reset on each pass, so the counters describe one pass over the sweeps, however many
        // iterations run.
        hits = 0;
        tSum = 0.0;
        for (const mSegment& sweep : field.sweeps) {
            const float t = cast(field, sweep);
            // Zero counts as a hit: it is a contact at the very start of the sweep.
            if (t >= 0.0f) {
                ++hits;
                tSum += t;
            }
        }
        benchmark::DoNotOptimize(tSum);
    }
    // One item is one triangle for one sweep, 16 x 10,000 = 160,000 a pass. The tree casts are
    // credited with the same number, though culling spares them most of the work.
    state.SetItemsProcessed(int64_t(state.iterations()) * SWEEPS * int64_t(field.triangles.size()));
    state.counters["hits"] = hits;
    state.counters["mean_t"] = hits ? tSum / hits : 0.0;
}

// The nearest contact over all triangles; each hit shortens the sweep, so the rest look only
// as far as the best so far.
template <class Test>
float Nearest(const Field& field, mSegment sweep, Test test) {
    // Stays negative when nothing is hit, which RunSweeps reads as no contact.
    float best = -1.0f;
    for (const mTriangle& tri : field.triangles) {
        mSweepHit hit;
        int32_t code;
        if (test(sweep, tri, hit, code)) {
            // Overwritten without a comparison, so the result is the nearest only if test rejects
            // contacts beyond m_fLength. After a hit at 22, one at 24 must fail and one at 21
            // replaces it. The sweep is a by-value parameter, so the shared one keeps its length.
            best = hit.m_fT;
            sweep.m_fLength = hit.m_fT;
        }
    }
    return best;
}

void BM_SweepSphereTriangles(benchmark::State& state) {
    RunSweeps(state, [](const Field& field, const mSegment& sweep) {
        // One sphere serves all the triangles, since Nearest changes the sweep's length but not
        // its start.
        const mSphere sphere(sweep.m_start, SPHERE_RADIUS);
        return Nearest(field, sweep,
                       [&](const mSegment& s, const mTriangle& tri, mSweepHit& hit, int32_t& code) {
                           return SweepSphereTriangle(sphere, s, tri, hit, code);
                       });
    });
}

// The point given is one end of the capsule's inner segment, not its middle; the other end lies
// CAPSULE_LENGTH further along x.
mCapsule CapsuleAt(const mVector3& a) {
    mVector3 b = a;
    b.x += CAPSULE_LENGTH;
    return mCapsule(a, b, CAPSULE_RADIUS);
}

void BM_SweepCapsuleTriangles(benchmark::State& state) {
    RunSweeps(state, [](const Field& field, const mSegment& sweep) {
        const mCapsule capsule = CapsuleAt(sweep.m_start);
        return Nearest(field, sweep,
                       [&](const mSegment& s, const mTriangle& tri, mSweepHit& hit, int32_t& code) {
                           return SweepCapsuleTriangle(capsule, s, tri, hit, code);
                       });
    });
}

BENCHMARK(BM_SweepSphereTriangles);
BENCHMARK(BM_SweepCapsuleTriangles);

#if defined(KG_BENCH_BULLET)
// Bullet over the same vertex and index buffers (16-byte vertices, 16-bit indices).
struct BulletField {
    btTriangleIndexVertexArray array;
    btBvhTriangleMeshShape* bvh = nullptr;
    btSphereShape sphere{SPHERE_RADIUS};
    btCapsuleShapeX capsule{CAPSULE_RADIUS, CAPSULE_LENGTH};

    // Bullet keeps pointers to these buffers instead of copying them. Calling GetField here
    // completes that static first, so it is also destroyed after this object.
    BulletField() {
        const Field& field = GetField();
        btIndexedMesh part;
        part.m_numTriangles = int(field.triangles.size());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(field.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint16_t);
        part.m_numVertices = int(field.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(field.vertices.data());
        part.m_vertexStride = sizeof(mVector3);
        part.m_indexType = PHY_SHORT;
        part.m_vertexType = PHY_FLOAT;
        // The type is passed again because this argument overrides part.m_indexType and defaults
        // to 32-bit indices.
        array.addIndexedMesh(part, PHY_SHORT);
        // The tree is built from the array at once, so the mesh has to be added before this.
        bvh = new btBvhTriangleMeshShape(&array, true);
    }
    // Runs before the members are destroyed, so the shape goes while the array it refers to still
    // exists.
    ~BulletField() { delete bvh; }
};

BulletField& GetBulletField() {
    static BulletField s_field;
    return s_field;
}

btVector3 ToBullet(const mVector3& v) { return btVector3(v.x, v.y, v.z); }

btTransform At(const mVector3& p) { return btTransform(btQuaternion::getIdentity(), ToBullet(p)); }

struct NearestCast : btTriangleConvexcastCallback {
    NearestCast(const btConvexShape* shape, const btTransform& from, const btTransform& to)
        : btTriangleConvexcastCallback(shape, from, to, btTransform::getIdentity(), 0.0f) {}
    btScalar reportHit(const btVector3&, const btVector3&, btScalar fraction, int, int) override {
        // Bullet's closest-result pattern: later triangles are reported only when nearer.
        m_bHit = true;
        // The base class compares later triangles with this member, which starts at 1, the full
        // sweep.
        m_hitFraction = fraction;
        return fraction;
    }
    // Needed because an untouched fraction of 1 would otherwise look like a contact at the sweep's
    // end.
    bool m_bHit = false;
};

// Feeds every triangle of the mesh to the cast callback: Bullet's per-triangle cast, no tree.
struct EveryTriangle : btInternalTriangleIndexCallback {
    explicit EveryTriangle(btTriangleCallback* target) : m_pTarget(target) {}
    void internalProcessTriangleIndex(btVector3* triangle, int part, int index) override {
        m_pTarget->processTriangle(triangle, part, index);
    }
    btTriangleCallback* m_pTarget;
};

// The shape's centre moves from the sweep's start, offset by centre, to its end.
float BulletCast(const btConvexShape& shape, const mSegment& sweep, const mVector3& centre, bool tree) {
    BulletField& bullet = GetBulletField();
    mVector3 from, to;
    // The same offset goes on both ends, so direction and length are unchanged and the fraction
    // can be scaled by the sweep's own length: 0.5 of a 26-unit sweep gives 13.
    from.Add(sweep.m_start, centre);
    to.Add(sweep.m_end, centre);
    NearestCast cast(&shape, At(from), At(to));
    if (tree) {
        btVector3 lo, hi;
        // Taken at the identity, since performConvexcast wants the box relative to the moving
        // centre.
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        bullet.bvh->performConvexcast(&cast, ToBullet(from), ToBullet(to), lo, hi);
    } else {
        const btVector3 big(1e30f, 1e30f, 1e30f);
        EveryTriangle every(&cast);
        bullet.array.InternalProcessAllTriangles(&every, -big, big);
    }
    return cast.m_bHit ? cast.m_hitFraction * sweep.m_fLength : -1.0f;
}

// btCapsuleShapeX is centred on its origin, while CapsuleAt starts at one end. With a sweep from x
// = 10 the capsule's segment spans 10 to 11, so Bullet's centre must start at 10.5.
const mVector3 CAPSULE_CENTRE(CAPSULE_LENGTH * 0.5f, 0.0f, 0.0f);

void BM_BulletSphereTriangles(benchmark::State& state) {
    RunSweeps(state, [](const Field&, const mSegment& sweep) {
        return BulletCast(GetBulletField().sphere, sweep, mVector3(0, 0, 0), false);
    });
}

void BM_BulletCapsuleTriangles(benchmark::State& state) {
    RunSweeps(state, [](const Field&, const mSegment& sweep) {
        return BulletCast(GetBulletField().capsule, sweep, CAPSULE_CENTRE, false);
    });
}

void BM_BulletSphereBvh(benchmark::State& state) {
    RunSweeps(state, [](const Field&, const mSegment& sweep) {
        return BulletCast(GetBulletField().sphere, sweep, mVector3(0, 0, 0), true);
    });
}

void BM_BulletCapsuleBvh(benchmark::State& state) {
    RunSweeps(state, [](const Field&, const mSegment& sweep) {
        return BulletCast(GetBulletField().capsule, sweep, CAPSULE_CENTRE, true);
    });
}

BENCHMARK(BM_BulletSphereTriangles);
BENCHMARK(BM_BulletCapsuleTriangles);
BENCHMARK(BM_BulletSphereBvh);
BENCHMARK(BM_BulletCapsuleBvh);
#endif

}  // namespace
