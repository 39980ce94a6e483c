// The video layer's present pacing on the real clock beside a std::this_thread::sleep_until loop,
// and its cached state settings beside the uncached device calls they save.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ccore/ccore.h"
#include "d3d9/d3d9.h"
#include "eengine/evideo_pc.h"

namespace {

constexpr int FRAMES = 300;
constexpr double INTERVAL = 1.0 / 29.97;

void StartVideo() {
    static bool s_bStarted = [] {
        cCore::InitTimer();
        static char line[] = "/windowed /width 640 /height 480";
        cCore::SetCommandLine(line);
        return eVideoPlatform::Init(nullptr, DefWindowProcA);
    }();
    (void)s_bStarted;
}

// Mean interval error and end drift, in parts and milliseconds, of frame times since the start.
void Report(benchmark::State& state, double first, double last) {
    double mean = (last - first) / (FRAMES - 1);
    state.counters["mean_error_pct"] = std::fabs(mean - INTERVAL) / INTERVAL * 100.0;
    state.counters["drift_ms"] = std::fabs((last - first) - (FRAMES - 1) * INTERVAL) * 1000.0;
}

void BM_PresentPacing(benchmark::State& state) {
    StartVideo();
    for (auto _ : state) {
        eVideoPlatform::RestartCadence();
        double first = 0, last = 0;
        for (int i = 0; i < FRAMES; ++i) {
            eVideoPlatform::Present();
            last = cCore::TicksToSeconds(cCore::GetTicks());
            if (i == 0) first = last;
        }
        Report(state, first, last);
    }
}
BENCHMARK(BM_PresentPacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SleepUntilPacing(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto next = clock::now();
        double first = 0, last = 0;
        for (int i = 0; i < FRAMES; ++i) {
            next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(INTERVAL));
            std::this_thread::sleep_until(next);
            last = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
            if (i == 0) first = last;
        }
        Report(state, first, last);
    }
}
BENCHMARK(BM_SleepUntilPacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Repeated settings: the caches answer without a device call.
void BM_CachedRepeats(benchmark::State& state) {
    StartVideo();
    eVideoPlatform::Lock(true);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    eViewport v{0, 0, 320, 240};
    for (auto _ : state) {
        eVideoPlatform::SetViewport(&v);
        eVideoPlatform::SetAlphaBlend(true);
        eVideoPlatform::SetDeviceTexture(texture, 0);
    }
    eVideoPlatform::UnbindTexture(texture);
    texture->Release();
    eVideoPlatform::Lock(false);
}
BENCHMARK(BM_CachedRepeats);

void BM_UncachedDeviceCalls(benchmark::State& state) {
    StartVideo();
    eVideoPlatform::Lock(true);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DVIEWPORT9 v{0, 0, 320, 240, 0.0f, 1.0f};
    for (auto _ : state) {
        device->SetViewport(&v);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetTexture(0, texture);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
    eVideoPlatform::Lock(false);
}
BENCHMARK(BM_UncachedDeviceCalls);

}  // namespace

BENCHMARK_MAIN();
