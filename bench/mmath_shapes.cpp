// Culling and ray casts: ClipBox and ClipSphere over a million boxes in a three-level
// hierarchy and flat, beside a plain centre-extent plane loop; RayMesh over 10,000
// triangles beside a plain Moller-Trumbore loop and, when it is installed, Bullet's
// per-triangle ray test (and its BVH ray cast, for scale).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/mraytest.h"

#if defined(KG_BENCH_BULLET)
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

namespace {

// ---- culling scene -------------------------------------------------------------------

constexpr int FAN = 100;  // children per node: 100 roots, 10,000 groups, 1,000,000 leaves

// A 1000 x 1000 field: each root a 100-unit square of 10 x 10 groups, each group a 10-unit
// square of 10 x 10 leaf boxes with random heights.
struct Scene {
    // Level 0 holds 100 roots, level 1 10,000 groups and level 2 1,000,000 leaves. The tree has no
    // pointers: the children of node i are entries i * FAN to i * FAN + FAN - 1 of the next level,
    // and WalkHierarchy depends on it.
    std::vector<mBox> boxes[3];
    std::vector<mSphere> spheres[3];
    mFrustum frustum;

    Scene() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> height(0.2f, 3.0f), jitter(0.0f, 0.2f);
        for (int r = 0; r < FAN; ++r)
            for (int g = 0; g < FAN; ++g)
                for (int l = 0; l < FAN; ++l) {
                    // Remainders give the column and quotients the row at each scale. Root 23,
                    // group 45, leaf 7 lies at x = 300 + 50 + 7 = 357 and y = 200 + 40 + 0 = 240,
                    // and the loop order stores it at index 234,507.
                    const float x = float((r % 10) * 100 + (g % 10) * 10 + l % 10);
                    const float y = float((r / 10) * 100 + (g / 10) * 10 + l / 10);
                    const float j = jitter(rng);
                    // The jitter stays at or below 0.2 and the far side is at 0.8, so a box has a
                    // positive size on each axis and leaves a gap to its neighbours.
                    boxes[2].push_back(
                        mBox(mVector3(x + j, y + j, 0), mVector3(x + 0.8f, y + 0.8f, height(rng))));
                }
        // Groups are merged from leaves before roots are merged from groups, so the level below is
        // complete when it is read.
        for (int level = 1; level >= 0; --level)
            for (size_t parent = 0; parent * FAN < boxes[level + 1].size(); ++parent) {
                mBox box;
                for (int c = 0; c < FAN; ++c) box.Merge(boxes[level + 1][parent * FAN + c]);
                boxes[level].push_back(box);
            }
        for (int level = 0; level < 3; ++level)
            for (const mBox& b : boxes[level]) {
                mSphere s;
                // Sphere i of a level is made from box i, so both shapes share one index layout
                // and one walk.
                s.SetFromBox(b);
                spheres[level].push_back(s);
            }
        mFrustum local;
        local.SetPerspective(60, 40, 1, 600);
        mMatrix4 camera;
        camera.SetHeadingPitch(-20, -5);
        camera.m_pos = mVector3(400, -40, 30);
        // The frustum is set up in the camera's own space and moved into the field's space here,
        // once, so the tests need no transform for each box.
        frustum.Transform(local, camera);
    }
};

const Scene& GetScene() {
    static const Scene s_scene;
    return s_scene;
}

// Walks the hierarchy with the engine's clip test: children skip the planes their parent
// passed, and a node wholly inside needs no test below it.
template <class Shape, class Clip>
void WalkHierarchy(benchmark::State& state, const std::vector<Shape>* levels, Clip clip) {
    // tests adds up over all iterations, while visible keeps the count of the last one; the scene
    // does not change, so every iteration sees the same number.
    int64_t tests = 0, visible = 0;
    for (auto _ : state) {
        int64_t seen = 0;
        for (int r = 0; r < FAN; ++r) {
            // The result is either one of the two final answers or the flags of the planes still
            // to be tested, which are passed down to the children.
            const int rf = clip(levels[0][r], mFrustum::CLIP_START);
            ++tests;
            // A root wholly inside counts its 10,000 leaves without visiting them; a group below
            // counts its 100 the same way.
            if (rf == mFrustum::CLIP_INSIDE) seen += FAN * FAN;
            if (rf == mFrustum::CLIP_OUTSIDE || rf == mFrustum::CLIP_INSIDE) continue;
            for (int g = r * FAN; g < (r + 1) * FAN; ++g) {
                const int gf = clip(levels[1][g], rf);
                ++tests;
                if (gf == mFrustum::CLIP_INSIDE) seen += FAN;
                if (gf == mFrustum::CLIP_OUTSIDE || gf == mFrustum::CLIP_INSIDE) continue;
                for (int l = g * FAN; l < (g + 1) * FAN; ++l)
                    seen += clip(levels[2][l], gf) != mFrustum::CLIP_OUTSIDE;
                tests += FAN;
            }
        }
        visible = seen;
        benchmark::DoNotOptimize(seen);
    }
    // Items are the clip tests really made, which the walk keeps far below the number of leaves
    // when it can reject or accept whole nodes. The boxes/s counter divides the full million by
    // the time instead, and is the figure to set against the flat loops.
    state.SetItemsProcessed(tests);
    state.counters["visible"] = double(visible);
    state.counters["boxes/s"] =
        benchmark::Counter(double(state.iterations()) * FAN * FAN * FAN, benchmark::Counter::kIsRate);
}

template <class Shape, class Clip>
void FlatLoop(benchmark::State& state, const std::vector<Shape>& leaves, Clip clip) {
    int64_t visible = 0;
    for (auto _ : state) {
        int64_t seen = 0;
        for (const Shape& s : leaves) seen += clip(s) != mFrustum::CLIP_OUTSIDE;
        visible = seen;
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(leaves.size()));
    state.counters["visible"] = double(visible);
}

void BM_ClipBox_Hierarchy(benchmark::State& state) {
    const Scene& scene = GetScene();
    WalkHierarchy(state, scene.boxes, [&](const mBox& b, int f) { return scene.frustum.ClipBox(b, f); });
}

void BM_ClipBox_Flat(benchmark::State& state) {
    const Scene& scene = GetScene();
    // Starting each box from CLIP_START asks for the full test, which is what the plain loop is
    // compared with.
    FlatLoop(state, scene.boxes[2],
             [&](const mBox& b) { return scene.frustum.ClipBox(b, mFrustum::CLIP_START); });
}

void BM_ClipSphere_Hierarchy(benchmark::State& state) {
    const Scene& scene = GetScene();
    WalkHierarchy(state, scene.spheres,
                  [&](const mSphere& s, int f) { return scene.frustum.ClipSphere(s, f); });
}

void BM_ClipSphere_Flat(benchmark::State& state) {
    const Scene& scene = GetScene();
    FlatLoop(state, scene.spheres[2],
             [&](const mSphere& s) { return scene.frustum.ClipSphere(s, mFrustum::CLIP_START); });
}

// Baseline: the textbook test of a box against six planes by its centre and extent, no flags.
struct PlainPlane {
    // A point is on the inner side where nx * x + ny * y + nz * z - d is not negative.
    float nx, ny, nz, d;
};

// Copies the planes out of the frustum once, before timing, so the baselines loop over packed
// floats and make no accessor calls.
std::vector<PlainPlane> PlainPlanes(const mFrustum& f) {
    std::vector<PlainPlane> planes;
    for (int i = 0; i < mFrustum::NUM_PLANES; ++i) {
        const mPlane& p = f.GetPlane(i);
        planes.push_back({p.GetNormal().x, p.GetNormal().y, p.GetNormal().z, p.GetD()});
    }
    return planes;
}

// Needs six planes at the pointer. Leaves at the first plane that has the whole box behind it.
int PlainBoxPlanes(const PlainPlane* planes, const mBox& b) {
    const float cx = (b.m_min.x + b.m_max.x) * 0.5f, cy = (b.m_min.y + b.m_max.y) * 0.5f,
                cz = (b.m_min.z + b.m_max.z) * 0.5f;
    const float hx = (b.m_max.x - b.m_min.x) * 0.5f, hy = (b.m_max.y - b.m_min.y) * 0.5f,
                hz = (b.m_max.z - b.m_min.z) * 0.5f;
    for (int i = 0; i < 6; ++i) {
        const PlainPlane& p = planes[i];
        const float s = p.nx * cx + p.ny * cy + p.nz * cz - p.d;
        // Half the width of the box measured along the normal. For the normal (0.6, 0.8, 0) and
        // half sizes 0.4, 0.4, 1 it is 0.24 + 0.32 = 0.56, so a centre at -0.5 still reaches over
        // the plane and one at -0.6 does not.
        const float r = std::fabs(p.nx) * hx + std::fabs(p.ny) * hy + std::fabs(p.nz) * hz;
        if (s < -r) return mFrustum::CLIP_OUTSIDE;
    }
    // Means no more than "not outside": a box wholly inside gets the same answer, which is enough
    // for FlatLoop.
    return mFrustum::CLIP_START;
}

int PlainSpherePlanes(const PlainPlane* planes, const mSphere& sphere) {
    const mVector3& c = sphere.GetCenter();
    const float r = sphere.GetRadius();
    for (int i = 0; i < 6; ++i) {
        const PlainPlane& p = planes[i];
        // Comparing with the radius takes the normals to be of unit length, as the left side is a
        // distance only then.
        if (p.nx * c.x + p.ny * c.y + p.nz * c.z - p.d < -r) return mFrustum::CLIP_OUTSIDE;
    }
    return mFrustum::CLIP_START;
}

void BM_PlainBoxPlanes_Flat(benchmark::State& state) {
    const Scene& scene = GetScene();
    const std::vector<PlainPlane> planes = PlainPlanes(scene.frustum);
    FlatLoop(state, scene.boxes[2], [&](const mBox& b) { return PlainBoxPlanes(planes.data(), b); });
}

void BM_PlainSpherePlanes_Flat(benchmark::State& state) {
    const Scene& scene = GetScene();
    const std::vector<PlainPlane> planes = PlainPlanes(scene.frustum);
    FlatLoop(state, scene.spheres[2], [&](const mSphere& s) { return PlainSpherePlanes(planes.data(), s); });
}

BENCHMARK(BM_ClipBox_Hierarchy);
BENCHMARK(BM_ClipBox_Flat);
BENCHMARK(BM_PlainBoxPlanes_Flat);
BENCHMARK(BM_ClipSphere_Hierarchy);
BENCHMARK(BM_ClipSphere_Flat);
BENCHMARK(BM_PlainSpherePlanes_Flat);

// ---- ray against a mesh -------------------------------------------------------------

constexpr int GRID_X = 100, GRID_Y = 50;  // 100 x 50 quads: 10,000 triangles
constexpr int RAYS = 64;

struct Mesh {
    std::vector<mVector3> vertices;
    std::vector<uint16_t> indices;
    std::vector<mRay> rays;
    int triangles = 0;

    Mesh() {
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> height(0.0f, 1.0f), unit(0.0f, 1.0f);
        // One more vertex than quads along each side: 101 x 51 = 5,151 vertices, stored row by
        // row.
        for (int y = 0; y <= GRID_Y; ++y)
            for (int x = 0; x <= GRID_X; ++x) vertices.push_back(mVector3(float(x), float(y), height(rng)));
        for (int y = 0; y < GRID_Y; ++y)
            for (int x = 0; x < GRID_X; ++x) {
                const int i = y * (GRID_X + 1) + x, row = GRID_X + 1;
                // Two triangles that share the diagonal from i to i + row + 1. At x = 2, y = 1, i
                // is 103 and they are 103, 104, 205 and 103, 205, 204.
                const int quad[6] = {i, i + 1, i + row + 1, i, i + row + 1, i + row};
                // The highest index is 5,150. A grid of more than 65,536 vertices would wrap in 16
                // bits, and Bullet is also told to read 16-bit indices.
                for (int k : quad) indices.push_back(uint16_t(k));
            }
        triangles = int(indices.size() / 3);
        for (int r = 0; r < RAYS; ++r) {
            // Rays start at height 20 and end at -5 over the same rectangle, while the surface
            // lies between 0 and 1, so each one passes through the sheet somewhere.
            const mVector3 from(unit(rng) * GRID_X, unit(rng) * GRID_Y, 20.0f);
            const mVector3 to(unit(rng) * GRID_X, unit(rng) * GRID_Y, -5.0f);
            rays.push_back(mRay(from, to));
        }
    }
};

const Mesh& GetMesh() {
    static const Mesh s_mesh;
    return s_mesh;
}

template <class Cast>
void CastRays(benchmark::State& state, Cast cast) {
    const Mesh& mesh = GetMesh();
    int hits = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports one pass over the rays and not a sum
        // that grows with the iteration count.
        hits = 0;
        for (const mRay& ray : mesh.rays) hits += cast(mesh, ray);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * RAYS * mesh.triangles);  // triangles tested
    state.counters["hits"] = hits;
}

void BM_RayMesh(benchmark::State& state) {
    CastRays(state, [](const Mesh& mesh, const mRay& ray) {
        mRayHit hit;
        return RayMesh(ray, mesh.vertices.data(), mesh.indices.data(), mesh.triangles, true, hit);
    });
}

void BM_RayMesh_PlainKernel(benchmark::State& state) {
    CastRays(state, [](const Mesh& mesh, const mRay& ray) {
        mRayHit hit;
        // Takes the same arguments as BM_RayMesh, so the difference between the two is the kernel
        // alone.
        return mScalar::RayMesh(ray, mesh.vertices.data(), mesh.indices.data(), mesh.triangles, true, hit);
    });
}

// Baseline: the textbook Moller-Trumbore test, one triangle at a time, nearest hit kept.
struct V3 {
    float x, y, z;
};
inline V3 Sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool PlainMollerTrumbore(const Mesh& mesh, const mRay& ray) {
    const V3 dir = {ray.m_direction.x, ray.m_direction.y, ray.m_direction.z};
    // Begins at the ray's length, so anything beyond its end is rejected, and shrinks with each
    // hit.
    float best = ray.m_fLength;
    bool found = false;
    for (int tri = 0; tri < mesh.triangles; ++tri) {
        // The helpers read three consecutive floats from x, so x, y and z must stay adjacent in
        // mVector3.
        const float* v0 = &mesh.vertices[mesh.indices[3 * tri]].x;
        const float* v1 = &mesh.vertices[mesh.indices[3 * tri + 1]].x;
        const float* v2 = &mesh.vertices[mesh.indices[3 * tri + 2]].x;
        const V3 e1 = Sub(v1, v0), e2 = Sub(v2, v0), p = Cross(dir, e2);
        const float det = Dot(e1, p);
        // Close to zero when the ray runs parallel to the triangle or the triangle has no area,
        // and dividing by it would blow up. Taking the absolute value lets triangles be hit from
        // both sides.
        if (std::fabs(det) < 0.00001f) continue;
        const float inv = 1.0f / det;
        const V3 s = Sub(&ray.m_origin.x, v0);
        const float u = Dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const V3 q = Cross(s, e1);
        const float v = Dot(dir, q) * inv;
        // u and v weigh the two edges from v0. Each may be in range and the point still lie past
        // the third edge: 0.7 and 0.5 add up to 1.2 and are rejected.
        if (v < 0.0f || u + v > 1.0f) continue;
        const float t = Dot(e2, q) * inv;
        // t is measured in lengths of the direction, so comparing it with m_fLength expects a unit
        // direction. The loop does not stop at a hit, because a later triangle may be nearer.
        if (t >= 0.0f && t <= best) {
            best = t;
            found = true;
        }
    }
    return found;
}

void BM_PlainMollerTrumbore(benchmark::State& state) { CastRays(state, PlainMollerTrumbore); }

BENCHMARK(BM_RayMesh);
BENCHMARK(BM_RayMesh_PlainKernel);
BENCHMARK(BM_PlainMollerTrumbore);

#if defined(KG_BENCH_BULLET)
// Bullet over the same vertex and index buffers (16-byte vertices, 16-bit indices).
struct BulletMesh {
    btTriangleIndexVertexArray array;
    // Built over array and keeps a pointer to it. The destructor deletes the tree in its body,
    // before the array member is destroyed.
    btBvhTriangleMeshShape* bvh = nullptr;

    BulletMesh() {
        // Bullet keeps pointers to these buffers and does not copy them. Asking for the static
        // mesh inside this constructor completes it first, so it is also destroyed after this
        // object.
        const Mesh& mesh = GetMesh();
        btIndexedMesh part;
        part.m_numTriangles = mesh.triangles;
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint16_t);
        part.m_numVertices = int(mesh.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
        // The stride is the whole mVector3, so Bullet steps over its fourth float and reads three.
        part.m_vertexStride = sizeof(mVector3);
        part.m_indexType = PHY_SHORT;
        part.m_vertexType = PHY_FLOAT;
        // The index type has to be given here as well: the parameter defaults to 32-bit integers
        // and replaces the one set in part.
        array.addIndexedMesh(part, PHY_SHORT);
        bvh = new btBvhTriangleMeshShape(&array, true);
    }
    ~BulletMesh() { delete bvh; }
};

BulletMesh& GetBulletMesh() {
    static BulletMesh s_mesh;
    return s_mesh;
}

struct NearestHit : btTriangleRaycastCallback {
    NearestHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
        m_bHit = true;
        // Bullet keeps the returned value as the new limit on the hit fraction.
        return fraction;  // later triangles must come nearer
    }
    bool m_bHit = false;
};

// Feeds every triangle of the mesh to the ray callback: Bullet's per-triangle test, no tree.
struct EveryTriangle : btInternalTriangleIndexCallback {
    explicit EveryTriangle(btTriangleCallback* target) : m_pTarget(target) {}
    void internalProcessTriangleIndex(btVector3* triangle, int part, int index) override {
        m_pTarget->processTriangle(triangle, part, index);
    }
    // Borrowed: the callback is a local of the cast and outlives this adapter.
    btTriangleCallback* m_pTarget;
};

btVector3 ToBullet(const mVector3& v) { return btVector3(v.x, v.y, v.z); }

void BM_BulletTriangleRaycast(benchmark::State& state) {
    BulletMesh& bullet = GetBulletMesh();
    // Bounds far larger than the 100 x 50 grid, so they exclude no triangle.
    const btVector3 big(1e30f, 1e30f, 1e30f);
    CastRays(state, [&](const Mesh&, const mRay& ray) {
        mVector3 end;
        // Bullet casts between two points, so the end is rebuilt from the origin, direction and
        // length.
        end.SetAddScaled(ray.m_origin, ray.m_direction, ray.m_fLength);
        NearestHit hit(ToBullet(ray.m_origin), ToBullet(end));
        EveryTriangle every(&hit);
        bullet.array.InternalProcessAllTriangles(&every, -big, big);
        return hit.m_bHit;
    });
}

void BM_BulletBvhRaycast(benchmark::State& state) {
    BulletMesh& bullet = GetBulletMesh();
    CastRays(state, [&](const Mesh&, const mRay& ray) {
        mVector3 end;
        end.SetAddScaled(ray.m_origin, ray.m_direction, ray.m_fLength);
        NearestHit hit(ToBullet(ray.m_origin), ToBullet(end));
        // The tree hands the callback just the triangles whose bounds the ray meets, yet CastRays
        // still counts all 10,000 a ray. The item rate is therefore triangles covered, not
        // triangles tested.
        bullet.bvh->performRaycast(&hit, ToBullet(ray.m_origin), ToBullet(end));
        return hit.m_bHit;
    });
}

BENCHMARK(BM_BulletTriangleRaycast);
BENCHMARK(BM_BulletBvhRaycast);
#endif

}  // namespace
