// Contact generation and the contact collector. CollisionGenerateContact for a face against a face
// (a quad against a quad and against a 10-gon: the clip by the quad's four side planes, projection
// and keys) beside Bullet's btPolyhedralContactClipping::clipFace clipping the same polygons by the
// same side planes, when the library is installed; a face against a circle alone, for scale. The
// collector adding and reducing 32 blocking hits beside std::stable_sort by distance plus a linear
// de-duplication of the same hits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "mmath/mmatrix4.h"

#if defined(KG_BENCH_BULLET)
#include <BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h>
#endif

namespace {

constexpr int CALLS = 1000000;
constexpr float PI = 3.14159265f;

// A regular n-gon of circumradius r about the origin at height z, turned by phase, counter-clockwise.
std::vector<mVector3> Polygon(int n, float r, float z, float phase) {
    std::vector<mVector3> verts;
    for (int i = 0; i < n; ++i) {
        const float a = phase + 2.0f * PI * i / n;
        verts.push_back(mVector3(r * std::cos(a), r * std::sin(a), z));
    }
    return verts;
}

eCollisionSupport Face(const std::vector<mVector3>& verts) {
    uint8_t indices[eCollisionSupport::MAX_VERTS];
    for (size_t i = 0; i < verts.size(); ++i) indices[i] = uint8_t(i);
    eCollisionSupport f;
    f.SetFace(int(verts.size()), verts.data(), int(verts.size()), indices, 0);
    return f;
}

// The clipping quad (A) and the clipped polygons (B): a turned quad and a 10-gon, both crossing A.
const std::vector<mVector3>& QuadA() {
    static const std::vector<mVector3> s_quad = Polygon(4, 1.0f, 0.0f, PI / 4.0f);
    return s_quad;
}
std::vector<mVector3> Clipped(int n) { return Polygon(n, n == 4 ? 0.9f : 0.85f, -0.01f, PI / 7.0f); }

void FaceFace(benchmark::State& state, int n) {
    eCollision::InitContactTable();
    const eCollisionSupport a = Face(QuadA()), b = Face(Clipped(n));
    const mVector3 normal(0, 0, -1);
    const mMatrix4 identity = mMatrix4::Identity();
    int contacts = 0;
    for (auto _ : state) {
        eCollisionResult result;
        CollisionGenerateContact(a, b, result, normal, 0.01f, false, identity);
        contacts = result.GetNumContacts();
        benchmark::DoNotOptimize(result.contacts[0]);
    }
    state.counters["contacts"] = contacts;
}

void BM_FaceFace_QuadQuad(benchmark::State& state) { FaceFace(state, 4); }
void BM_FaceFace_QuadTenGon(benchmark::State& state) { FaceFace(state, 10); }
BENCHMARK(BM_FaceFace_QuadQuad)->Iterations(CALLS);
BENCHMARK(BM_FaceFace_QuadTenGon)->Iterations(CALLS);

void BM_FaceCircle(benchmark::State& state) {
    eCollision::InitContactTable();
    const eCollisionSupport a = Face(QuadA());
    mMatrix4 frame = mMatrix4::Identity();
    frame.m_pos.Set(0.2f, 0.1f, -0.01f);
    eCollisionSupport circle;
    circle.SetCircle(frame, 0.8f, 0);
    const mMatrix4 identity = mMatrix4::Identity();
    int contacts = 0;
    for (auto _ : state) {
        eCollisionResult result;
        CollisionGenerateContact(a, circle, result, mVector3(0, 0, -1), 0.01f, false, identity);
        contacts = result.GetNumContacts();
        benchmark::DoNotOptimize(result.contacts[0]);
    }
    state.counters["contacts"] = contacts;
}
BENCHMARK(BM_FaceCircle)->Iterations(CALLS);

#if defined(KG_BENCH_BULLET)
// The side planes of quad A in Bullet's form: outward normal n and eq, inside where n . p + eq < 0.
void BulletClip(benchmark::State& state, int n) {
    const std::vector<mVector3>& quad = QuadA();
    btVector3 normals[4];
    btScalar eqs[4];
    for (int j = 0; j < 4; ++j) {
        const mVector3 &p = quad[j], &q = quad[(j + 1) % 4];
        const btVector3 edge(q.x - p.x, q.y - p.y, q.z - p.z);
        normals[j] = edge.cross(btVector3(0, 0, 1)).normalized();
        eqs[j] = -normals[j].dot(btVector3(p.x, p.y, p.z));
    }
    btVertexArray polygon, first, second;
    for (const mVector3& v : Clipped(n)) polygon.push_back(btVector3(v.x, v.y, v.z));
    first.reserve(64);
    second.reserve(64);
    int contacts = 0;
    for (auto _ : state) {
        btVertexArray* in = &first;
        btVertexArray* out = &second;
        in->copyFromArray(polygon);
        for (int j = 0; j < 4; ++j) {
            out->resize(0);
            btPolyhedralContactClipping::clipFace(*in, *out, normals[j], eqs[j]);
            std::swap(in, out);
        }
        contacts = in->size();
        benchmark::DoNotOptimize((*in)[0]);
    }
    state.counters["contacts"] = contacts;
}

void BM_BulletClipFace_QuadQuad(benchmark::State& state) { BulletClip(state, 4); }
void BM_BulletClipFace_QuadTenGon(benchmark::State& state) { BulletClip(state, 10); }
BENCHMARK(BM_BulletClipFace_QuadQuad)->Iterations(CALLS);
BENCHMARK(BM_BulletClipFace_QuadTenGon)->Iterations(CALLS);
#endif

// 32 blocking hits of a downward sweep at shuffled distances, no triangle information.
std::vector<eTriangleContact> Hits() {
    std::mt19937 rng(5);
    std::vector<eTriangleContact> hits(32);
    for (int i = 0; i < 32; ++i) {
        eTriangleContact& c = hits[i];
        c = eTriangleContact{};
        c.vNormal.Set(0, 0, 1, 0);
        c.vPoint.Set(float(i % 8), float(i / 8), 0, 0);
        c.fDistance = 0.1f * float(i);
        c.trianglePos = 0;
    }
    std::shuffle(hits.begin(), hits.end(), rng);
    return hits;
}

void BM_CollectorAdd32(benchmark::State& state) {
    const std::vector<eTriangleContact> hits = Hits();
    eContactCollector collector;
    collector.SetSweep(mVector3(0, 0, -1), 10.0f);
    for (auto _ : state) {
        collector.ClearType(eContactCollector::CT_NORMAL);
        for (const eTriangleContact& c : hits)
            collector.AddContact(eContactCollector::CT_NORMAL, c.vPoint, c.vNormal, c.fDistance, nullptr, 0,
                                 nullptr, nullptr, true);
        benchmark::DoNotOptimize(collector.GetContacts(eContactCollector::CT_NORMAL));
    }
    state.counters["kept"] = collector.GetNumContacts(eContactCollector::CT_NORMAL);
}
BENCHMARK(BM_CollectorAdd32);

void BM_StableSortDedup32(benchmark::State& state) {
    const std::vector<eTriangleContact> hits = Hits();
    std::vector<eTriangleContact> list;
    list.reserve(32);
    size_t kept = 0;
    for (auto _ : state) {
        list.assign(hits.begin(), hits.end());
        std::stable_sort(list.begin(), list.end(), [](const eTriangleContact& a, const eTriangleContact& b) {
            return a.fDistance < b.fDistance;
        });
        auto end =
            std::unique(list.begin(), list.end(), [](const eTriangleContact& a, const eTriangleContact& b) {
                return a.vPoint.ApproxEqual(b.vPoint, 0.00001f);
            });
        kept = size_t(end - list.begin());
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_StableSortDedup32);

}  // namespace
