// The primitive builder's quads (begin, four vertices, end, draw) on the null backend beside a
// memcpy of the same 96 bytes per quad into a preallocated buffer, and the dynamic vertex cache's
// lock/unlock cycles.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cstartup.h"
#include "d3d9/d3d9plat.h"
#include "eengine/edynamicvertcache_pc.h"
#include "eengine/eprimbuilder_pc.h"
#include "eengine/estartup.h"
#include "eengine/evideo.h"
#include "eengine/evideo_pc.h"
#include "mmath/mcolor.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

namespace {

constexpr int QUADS = 2048;
constexpr size_t QUAD_BYTES = 96;

// The video layer on the null backend with the device lock held, as a scene holds it.
void StartVideo() {
    static bool s_bStarted = [] {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        PlatD3D9SetBackend("null");
        static char line[] = "/windowed /width 64 /height 48";
        cCore::SetCommandLine(line);
        bool started = eVideoPlatform::Init(nullptr, DefWindowProcA);
        eVideoPlatform::Lock(true);
        return started;
    }();
    (void)s_bStarted;
}

struct Corner {
    mVector3 position;
    mVector2 uv;
};

std::vector<Corner> Corners() {
    std::vector<Corner> corners;
    for (int i = 0; i < 4 * QUADS; ++i)
        corners.push_back(
            {mVector3(float(i), float(i & 7), 0.5f), mVector2(float(i & 1), float((i >> 1) & 1))});
    return corners;
}

// One builder batch per quad, 2,048 quads per frame.
void BM_BuilderQuads(benchmark::State& state) {
    StartVideo();
    std::vector<Corner> corners = Corners();
    const mColor white(0xFFFFFFFFu);
    for (auto _ : state) {
        const Corner* c = corners.data();
        for (int q = 0; q < QUADS; ++q, c += 4) {
            ePrimBuilder builder;
            if (!builder.BeginQuads(1)) continue;
            builder.AddQuadVertex0(c[0].position, white, c[0].uv);
            builder.AddQuadVertex1(c[1].position, white, c[1].uv);
            builder.AddQuadVertex2(c[2].position, white, c[2].uv);
            builder.AddQuadVertex3(c[3].position, white, c[3].uv);
            builder.End();
            builder.Draw();
        }
        state.PauseTiming();
        eVideo::EndFrame(cTime());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QUADS * QUAD_BYTES);
}
BENCHMARK(BM_BuilderQuads)->Unit(benchmark::kMicrosecond);

// The baseline: the same 96 bytes per quad copied into a preallocated buffer.
void BM_MemcpyQuads(benchmark::State& state) {
    std::vector<uint8_t> source(QUADS * QUAD_BYTES, 0x5A), target(QUADS * QUAD_BYTES);
    for (auto _ : state) {
        for (int q = 0; q < QUADS; ++q)
            std::memcpy(&target[q * QUAD_BYTES], &source[q * QUAD_BYTES], QUAD_BYTES);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QUADS * QUAD_BYTES);
}
BENCHMARK(BM_MemcpyQuads)->Unit(benchmark::kMicrosecond);

// Lock and unlock of 4 vertices, the cache emptied at each frame's end.
void BM_CacheLockUnlock(benchmark::State& state) {
    StartVideo();
    int n = 0;
    for (auto _ : state) {
        int32_t handle = 0;
        void* vertices = eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 4, &handle);
        benchmark::DoNotOptimize(vertices);
        eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
        if (++n == 4000) {
            state.PauseTiming();
            eVideo::EndFrame(cTime());
            n = 0;
            state.ResumeTiming();
        }
    }
    state.counters["cycles_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CacheLockUnlock);

}  // namespace

BENCHMARK_MAIN();
