// Trails and curves. The strips of 200 trails of 8 segments and 3 subdivisions (camera-facing and
// two-edged), each sample a cubic B-spline point of the trail's history, beside Eigen's
// Spline<float, 3, 3> over the same control points (the end points repeated twice, as the clamped
// indices give them, on uniform knots) with the same strip arithmetic, and beside a direct loop of
// the four weights (floor). And, for the record, the strips of 400 curves of 10 subdivisions
// without collision.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "benchvideo.h"
#include "ccore/ccore.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mbspline.h"

#if defined(KG_BENCH_EIGEN)
#include <Eigen/Core>
#include <unsupported/Eigen/Splines>
#endif

namespace {

// Strip building is timed over scenes that are made once and kept until exit. Trails and curves
// are created in a static pool, moved into place by a few updates and then only read by the loops.
// The engine benchmarks call BuildStrip with a draw entry whose material does nothing, while the
// baselines pass a sampler to the shared Strip template, which writes vertices to a plain array.
// The video layer has to be started before objects are made, and the pool has to outlive them.
constexpr int TRAILS = 200;
constexpr int SEGMENTS = 8;
constexpr int SUBDIVISIONS = 3;
constexpr int CURVES = 400;
constexpr float HALF_WIDTH = 0.125f;

void StartVideo() { StartBenchVideo("/windowed /width 64 /height 48", true); }

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchTrails", 0x1000000, 0);
    return s_pool;
}

// With Begin, End and SetupDraw empty, no material work enters the strip figures. Only CopyFrom
// passes on to the base class.
class BenchTrailMtl : public eGeomTrailMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void SetupDraw(eCamera*, const mMatrix4&, float, float) override {}
    void CopyFrom(const cBase* source) override { eGeomTrailMtl::CopyFrom(source); }
};

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z);
    return m;
}

// What the benchmarks draw, released before the pool at exit.
struct Owned {
    std::vector<cBase*> objects;
    // Calling Pool here completes the pool's static before this object's. Statics are destroyed in
    // reverse order of completion, so the objects are deleted while their pool still stands.
    Owned() { Pool(); }
    ~Owned() {
        // Backwards, so that instances go before the settings object they were created from, which
        // was added ahead of them.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
    }
};

Owned& Objects() {
    static Owned s_owned;
    return s_owned;
}

// Trails of the mode, each moved along its own wavy path until its history is full.
std::vector<eGeomTrail*> MakeTrails(uint32_t mode) {
    StartVideo();
    auto* settings = new (Pool().GetAllocator()->Alloc(sizeof(eGeomTrailTemplate), 16, "bench", __LINE__))
        eGeomTrailTemplate();
    Objects().objects.push_back(settings);
    settings->m_nMode = mode;
    settings->m_nSegments = SEGMENTS;
    settings->m_nSubdivisions = SUBDIVISIONS;
    std::vector<eGeomTrail*> trails;
    for (int i = 0; i < TRAILS; ++i) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&Pool(), nullptr, settings, &slot);
        auto* trail = static_cast<eGeomTrail*>(slot);
        Objects().objects.push_back(trail);
        // Ten updates, k = 0 to 9, with t rising by 0.4 a step; trail 0 runs from t = 0 to 3.6.
        // The i * 0.1 term shifts each trail's phase so the paths differ.
        for (int k = 0; k <= SEGMENTS + 1; ++k) {
            const float t = float(k) * 0.4f + float(i) * 0.1f;
            // The remainder gives the column and the integer division the row of a grid 20 wide:
            // trail 45 starts from column 5, row 2.
            trail->SetLocalToWorld(
                At(float(i % 20) + t, 10.0f + std::sin(t) * 2.0f, float(i / 20) + std::cos(t)));
            trail->Update(cTime(20));
        }
        trails.push_back(trail);
    }
    return trails;
}

const std::vector<eGeomTrail*>& Trails(uint32_t mode) {
    // The first call builds the trails of both modes, whichever one was asked for. The mode is
    // used as an index, so it must be 0 or 1, the two values the benchmarks register.
    static const std::vector<eGeomTrail*> s_trails[2] = {MakeTrails(0), MakeTrails(1)};
    return s_trails[mode];
}

// The entry keeps a bare pointer to the camera, which must therefore outlive it. The material is
// static and shared by all entries.
eDrawInfo Entry(eCamera& camera) {
    static BenchTrailMtl s_material;
    eDrawInfo entry{};
    entry.m_pCamera = &camera;
    entry.m_pMaterial = &s_material;
    entry.m_nFade = 255;
    return entry;
}

int64_t TrailVertices() { return int64_t(TRAILS) * eGeomTrail::GetStripVertexCount(SEGMENTS, SUBDIVISIONS); }

void BM_TrailStrips(benchmark::State& state) {
    const std::vector<eGeomTrail*>& trails = Trails(uint32_t(state.range(0)));
    eCamera camera;
    const eDrawInfo entry = Entry(camera);
    for (auto _ : state) {
        // The stream reset is kept out of the measured time, leaving the builder and BuildStrip.
        state.PauseTiming();
        eVideo::EndFrame(cTime());  // a fresh stream for each batch
        state.ResumeTiming();
        for (eGeomTrail* trail : trails) {
            ePrimBuilder builder;
            if (!trail->BuildStrip(builder, entry)) state.SkipWithError("no strip");
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TrailVertices());
}
BENCHMARK(BM_TrailStrips)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMicrosecond);

// The 24-byte vertex the baselines write, as the builder does.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The strip arithmetic of both baselines over a sampler of (segment, t): the same pairs, colours,
// texture coordinates and camera-facing sides as the trail's.
template <class Sampler>
void Strip(const eGeomTrail& trail, bool edges, const mVector3& eye, Sampler&& sample, Vertex*& out) {
    const int count = trail.GetPointCount();
    float u = 0.0f, alpha = 1.0f;
    const float uStep = 1.0f / SUBDIVISIONS, alphaStep = -1.0f / (SEGMENTS * 0.8f) / SUBDIVISIONS;
    // w is the share of the strip one pair covers and r the remaining share at which fading
    // begins. With 8 points w = 1/21 and r = 6.4 / 8 = 0.8.
    const float w = 1.0f / float((count - 1) * SUBDIVISIONS), r = (SEGMENTS - SEGMENTS * 0.2f) / float(count);
    int i = 0;
    auto emit = [&](const mVector3& a, const mVector3& b, bool clear) {
        // Alpha is clamped because the falling value passes below zero near the tail, and a
        // negative number must not reach the unsigned conversion. The colour stays white.
        const uint32_t c =
            clear ? 0x00FFFFFFu
                  : (uint32_t(int(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * 255.0f)) << 24) | 0xFFFFFFu;
        // Runs after the colour is taken, so a step shows from the next pair on. With 8 points the
        // test first holds at i = 5 (1 - 5/21 = 0.76), and pair 6 is the first fainter one: 0.948
        // * 255 gives 241.
        if (1.0f - float(i) * w <= r) alpha += alphaStep;
        *out++ = {a.x, a.y, a.z, c, u, 0.0f};
        *out++ = {b.x, b.y, b.z, c, u, 1.0f};
        ++i;
        u += uStep;
    };
    mVector3 cur = trail.GetHistory()[0].m_edgeA, next, a, b;
    // Reads cur and next by reference, so both must be set before the call. The side is the cross
    // product of two unit vectors, the view and the trail's direction. It is not normalized, so
    // the strip is 0.25 wide when seen square on and narrows as the trail turns along the line of
    // sight.
    auto facing = [&](const mVector3& at, bool clear) {
        mVector3 dir, view, side;
        dir.Sub(next, cur);
        dir.Normalize();
        view.Sub(next, eye);
        view.Normalize();
        side.Cross(view, dir);
        a.SetAddScaled(at, side, -HALF_WIDTH);
        b.SetAddScaled(at, side, HALF_WIDTH);
        emit(a, b, clear);
    };
    if (edges) {
        emit(trail.GetHistory()[0].m_edgeA, trail.GetHistory()[0].m_edgeB, false);
    } else {
        // The first pair needs a direction before the loop has sampled anything, so the first
        // sample is taken early; the loop takes it again for its own pair. This opening pair is
        // fully transparent.
        sample(0, 1, false, next);
        facing(cur, true);
    }
    // One segment more than there are points: with the clamped indices the curve then runs from
    // the first point right to the last.
    for (int s = 0; s <= count; ++s)
        for (int j = 1; j <= SUBDIVISIONS; ++j) {
            if (edges) {
                sample(s, j, false, a);
                sample(s, j, true, b);
                emit(a, b, false);
                continue;
            }
            sample(s, j, false, next);
            facing(next, false);
            // Must follow facing, which needs the previous point for its direction.
            cur = next;
        }
}

void BM_TrailStripsFloor(benchmark::State& state) {
    const bool edges = state.range(0) == 1;
    const std::vector<eGeomTrail*>& trails = Trails(uint32_t(state.range(0)));
    std::vector<Vertex> vertices(static_cast<size_t>(TrailVertices()));
    float weights[SUBDIVISIONS + 1][4];
    // The weights depend on j alone, so they are worked out once, before timing. Row 0 stays unset
    // and is not read, because Strip samples from j = 1.
    for (int j = 1; j <= SUBDIVISIONS; ++j) mBSpline::GetWeights(float(j) / SUBDIVISIONS, weights[j]);
    const mVector3 eye = mVector3::Zero();
    for (auto _ : state) {
        Vertex* out = vertices.data();
        for (const eGeomTrail* trail : trails) {
            const int n = trail->GetPointCount();
            const eGeomTrail::Point* points = &trail->GetHistory()[0];
            auto sample = [&](int s, int j, bool edgeB, mVector3& p) {
                p = mVector3::Zero();
                for (int k = 0; k < 4; ++k) {
                    // Segment s takes the points s - 2 to s + 1, clamped to the history. Segment 0
                    // uses 0, 0, 0, 1, and with n = 8 segment 8 uses 6, 7, 7, 7.
                    int index = s - 2 + k;
                    index = index < 0 ? 0 : index > n - 1 ? n - 1 : index;
                    p.AddScaled(edgeB ? points[index].m_edgeB : points[index].m_edgeA, weights[j][k]);
                }
            };
            Strip(*trail, edges, eye, sample, out);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TrailVertices());
}
BENCHMARK(BM_TrailStripsFloor)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMicrosecond);

#if defined(KG_BENCH_EIGEN)
using EigenSpline = Eigen::Spline<float, 3, 3>;

// One edge's history as Eigen's spline: the end points twice more at each end, uniform knots.
EigenSpline EigenEdge(const eGeomTrail& trail, bool edgeB) {
    const int n = trail.GetPointCount(), controls = n + 4;
    EigenSpline::ControlPointVectorType points(3, controls);
    // For 8 points this makes 12 controls: 0, 0, 0, 1 and so on up to 7, 7, 7. Control c stands
    // for point c - 2, so segment s uses controls s to s + 3, the same four points as the direct
    // loop.
    for (int c = 0; c < controls; ++c) {
        int index = c - 2;
        index = index < 0 ? 0 : index > n - 1 ? n - 1 : index;
        const eGeomTrail::Point& p = trail.GetHistory()[index];
        const mVector3& v = edgeB ? p.m_edgeB : p.m_edgeA;
        points.col(c) << v.x, v.y, v.z;
    }
    // A cubic spline needs four more knots than controls. For 8 points the knots run from 0 to 15
    // and the curve is defined from 3 to 12, which is where segment 8 at t = 1 lands.
    EigenSpline::KnotVectorType knots(controls + 4);
    for (int k = 0; k < controls + 4; ++k) knots(k) = float(k);
    return EigenSpline(knots, points);
}

void BM_TrailStripsEigen(benchmark::State& state) {
    const bool edges = state.range(0) == 1;
    const std::vector<eGeomTrail*>& trails = Trails(uint32_t(state.range(0)));
    std::vector<std::pair<EigenSpline, EigenSpline>> splines;
    // Both edges are fitted for every trail, even in mode 0 where Strip asks for edge A alone.
    // This happens before the timed loop.
    for (const eGeomTrail* trail : trails)
        splines.emplace_back(EigenEdge(*trail, false), EigenEdge(*trail, true));
    std::vector<Vertex> vertices(static_cast<size_t>(TrailVertices()));
    const mVector3 eye = mVector3::Zero();
    for (auto _ : state) {
        Vertex* out = vertices.data();
        for (size_t i = 0; i < trails.size(); ++i) {
            // Segment s at t is the spline at 3 + s + t: the domain starts at the fourth knot.
            auto sample = [&](int s, int j, bool edgeB, mVector3& p) {
                const auto point =
                    (edgeB ? splines[i].second : splines[i].first)(3.0f + float(s) + float(j) / SUBDIVISIONS);
                p.Set(point(0), point(1), point(2));
            };
            Strip(*trails[i], edges, eye, sample, out);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TrailVertices());
}
BENCHMARK(BM_TrailStripsEigen)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMicrosecond);
#endif

std::vector<eGeomCurve*> MakeCurves() {
    StartVideo();
    auto* settings = new (Pool().GetAllocator()->Alloc(sizeof(eGeomCurveTemplate), 16, "bench", __LINE__))
        eGeomCurveTemplate();
    Objects().objects.push_back(settings);
    settings->m_nSubdivisions = 10;
    std::vector<eGeomCurve*> curves;
    for (int i = 0; i < CURVES; ++i) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&Pool(), nullptr, settings, &slot);
        auto* curve = static_cast<eGeomCurve*>(slot);
        Objects().objects.push_back(curve);
        // Curves stand on a 20 x 20 grid, each with its target at the same offset of (3, 4, 1), so
        // all have the same shape.
        curve->SetLocalToWorld(At(float(i % 20), 10.0f, float(i / 20)));
        curve->SetTarget(At(float(i % 20) + 3.0f, 14.0f, float(i / 20) + 1.0f));
        curve->Update(cTime(20));
        curves.push_back(curve);
    }
    return curves;
}

void BM_CurveStrips(benchmark::State& state) {
    static const std::vector<eGeomCurve*> s_curves = MakeCurves();
    eCamera camera;
    const eDrawInfo entry = Entry(camera);
    for (auto _ : state) {
        state.PauseTiming();
        eVideo::EndFrame(cTime());
        state.ResumeTiming();
        for (eGeomCurve* curve : s_curves) {
            ePrimBuilder builder;
            if (!curve->BuildStrip(builder, entry)) state.SkipWithError("no strip");
        }
    }
    // Counts 102 vertices a curve, 40,800 an iteration. The 51 is a literal and does not follow
    // m_nSubdivisions if that is changed.
    state.SetItemsProcessed(int64_t(state.iterations()) * CURVES * 2 * 51);
}
BENCHMARK(BM_CurveStrips)->Unit(benchmark::kMicrosecond);

}  // namespace
