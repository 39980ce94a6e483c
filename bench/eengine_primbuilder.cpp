// The primitive builder's quads (begin, four vertices, end, draw) on the null backend beside a
// memcpy of the same 96 bytes per quad into a preallocated buffer, and the dynamic vertex cache's
// lock/unlock cycles.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchvideo.h"
#include "ccore/ccore.h"
#include "ccore/cstartup.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/edynamicvertcache_pc.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "mmath/mcolor.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

namespace {

constexpr int QUADS = 2048;
constexpr size_t QUAD_BYTES = 96;

// The video layer on the null backend, started once.
// The fixed-function path: stream 0 carries its vertex format, so a draw needs no shader bound.
void StartVideo() { StartBenchVideo("/windowed /width 64 /height 48 /ffp"); }

// A scene held for a benchmark's run, as a frame holds one: the device lock taken, draws accepted.
// NextFrame ends the frame, which discards the dynamic buffers, and begins the next scene.
class cFrames {
public:
    cFrames() {
        StartVideo();
        eVideo::EndFrame(cTime());
        eVideoPlatform::BeginScene();
    }
    ~cFrames() { eVideoPlatform::EndScene(); }
    void NextFrame() {
        eVideoPlatform::EndScene();
        eVideo::EndFrame(cTime());
        eVideoPlatform::BeginScene();
    }
};

UINT CountDraws() { return PlatD3D9CountCalls(eVideoPlatform::GetDevice(), "DrawIndexedPrimitive"); }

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

// Batches of 2,048 quads (begin, four vertices a quad, end, draw) inside a scene until the stream is
// full; every batch must reach the device as its draw calls.
void BM_BuilderQuads(benchmark::State& state) {
    cFrames frames;
    std::vector<Corner> corners = Corners();
    const mColor white(0xFFFFFFFFu);
    const UINT drawsBefore = CountDraws();
    int64_t batches = 0;
    for (auto _ : state) {
        ePrimBuilder builder;
        if (!builder.BeginQuads(QUADS)) {
            state.SkipWithError("no room in the stream");
            break;
        }
        for (const Corner* c = corners.data(); c != corners.data() + 4 * QUADS; c += 4) {
            builder.AddQuadVertex0(c[0].position, white, c[0].uv);
            builder.AddQuadVertex1(c[1].position, white, c[1].uv);
            builder.AddQuadVertex2(c[2].position, white, c[2].uv);
            builder.AddQuadVertex3(c[3].position, white, c[3].uv);
        }
        builder.End();
        builder.Draw();
        ++batches;
        // A frame ends when the stream is full: its discard hands the next frame fresh memory.
        if (eVertexBuffer::GetStream(0).nPosition + 4 * QUADS >= eVertexBuffer::GetStream(0).nCapacity) {
            state.PauseTiming();
            frames.NextFrame();
            state.ResumeTiming();
        }
    }
    const int64_t perBatch = (QUADS + eVertexBuffer::MAX_QUADS - 1) / eVertexBuffer::MAX_QUADS;
    if (int64_t(CountDraws() - drawsBefore) != batches * perBatch)
        state.SkipWithError("the device did not receive every batch's draws");
    state.SetBytesProcessed(int64_t(state.iterations()) * QUADS * QUAD_BYTES);
}
BENCHMARK(BM_BuilderQuads)->Unit(benchmark::kMicrosecond);

// The baseline: the same 96 bytes per quad copied quad by quad into a preallocated buffer, either
// the same 196 KB each time (hot in the cache) or batch after batch through a buffer of stream 0's
// size, as the builder walks the stream.
void BM_MemcpyQuads(benchmark::State& state) {
    const size_t batch = QUADS * QUAD_BYTES;
    const size_t batches = state.range(0) ? size_t(eVertexBuffer::DEFAULT_VERTICES) * 24 / batch : 1;
    std::vector<uint8_t> source(batch, 0x5A), target(batch * batches);
    size_t at = 0;
    for (auto _ : state) {
        uint8_t* out = &target[at * batch];
        for (int q = 0; q < QUADS; ++q)
            std::memcpy(out + q * QUAD_BYTES, &source[q * QUAD_BYTES], QUAD_BYTES);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        at = at + 1 == batches ? 0 : at + 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QUADS * QUAD_BYTES);
}
BENCHMARK(BM_MemcpyQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Lock and unlock of 4 vertices, the frame ended (emptying the cache) whenever the next lock
// would not fit: every lock must succeed.
void BM_CacheLockUnlock(benchmark::State& state) {
    cFrames frames;
    const int perFrame = eDynamicVertCache::GetCapacity() / 4;
    int n = 0;
    for (auto _ : state) {
        int32_t handle = 0;
        void* vertices = eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, 4, &handle);
        if (!vertices) {
            state.SkipWithError("the cache refused a lock");
            break;
        }
        benchmark::DoNotOptimize(vertices);
        eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
        if (++n == perFrame) {
            state.PauseTiming();
            frames.NextFrame();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.counters["cycles_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CacheLockUnlock);

}  // namespace
