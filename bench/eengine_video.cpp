// The video layer's present pacing on the real clock beside a std::this_thread::sleep_until loop
// (cadence) and a clock_nanosleep loop (processor time), and its cached state settings beside the
// uncached device calls they save.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>

#include <chrono>
#include <cmath>
#include <thread>

#include "ccore/ccore.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/evideo_pc.h"

namespace {

// Four pacing benchmarks run a fixed number of frames within one iteration and hand the first and
// last frame times to Report. Two of them also carry a CpuMeter across the loop to show what the
// waiting costs the thread. The last two benchmarks set the same viewport, blend and texture over
// and over, through the video layer or straight on its device, inside a Lock pair. Whatever uses
// the video layer calls StartVideo first, which does its work once.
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
    // 300 frames have 299 intervals between them, about 9.977 s in all. Just the end points count,
    // so jitter in between cancels out. A span of 9.980 s gives a drift of about 3.4 ms and a mean
    // error of about 0.034 percent; the absolute values hide whether it ran early or late.
    double mean = (last - first) / (FRAMES - 1);
    state.counters["mean_error_pct"] = std::fabs(mean - INTERVAL) / INTERVAL * 100.0;
    state.counters["drift_ms"] = std::fabs((last - first) - (FRAMES - 1) * INTERVAL) * 1000.0;
}

void BM_PresentPacing(benchmark::State& state) {
    StartVideo();
    for (auto _ : state) {
        // Restarts the pacing so that time spent before the loop does not count against the first
        // deadline.
        eVideoPlatform::RestartCadence();
        double first = 0, last = 0;
        for (int i = 0; i < FRAMES; ++i) {
            eVideoPlatform::Present();
            last = cCore::TicksToSeconds(cCore::GetTicks());
            // The clock starts after the first present, so that frame's own wait stays out of the
            // span.
            if (i == 0) first = last;
        }
        Report(state, first, last);
    }
}
// One iteration already holds the whole run of some ten seconds. Real time is reported because a
// thread that sleeps uses little processor time.
BENCHMARK(BM_PresentPacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SleepUntilPacing(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto next = clock::now();
        double first = 0, last = 0;
        for (int i = 0; i < FRAMES; ++i) {
            // The deadline advances from the previous deadline and not from the time of waking, so
            // a late wake-up does not push back the frames after it.
            next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(INTERVAL));
            std::this_thread::sleep_until(next);
            last = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
            if (i == 0) first = last;
        }
        Report(state, first, last);
    }
}
BENCHMARK(BM_SleepUntilPacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Processor time (user and system, this thread) per second of wall time.
struct CpuMeter {
    rusage start{};
    timespec wall{};
    CpuMeter() {
        getrusage(RUSAGE_THREAD, &start);
        clock_gettime(CLOCK_MONOTONIC, &wall);
    }
    double PerSecond() const {
        rusage now{};
        timespec end{};
        getrusage(RUSAGE_THREAD, &now);
        clock_gettime(CLOCK_MONOTONIC, &end);
        auto Seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        const double cpu =
            Seconds(now.ru_utime) - Seconds(start.ru_utime) + Seconds(now.ru_stime) - Seconds(start.ru_stime);
        // The nanosecond difference may be negative and still adds up right: from 3.9 s to 5.1 s
        // is 2 - 0.8 = 1.2.
        const double seconds =
            static_cast<double>(end.tv_sec - wall.tv_sec) + (end.tv_nsec - wall.tv_nsec) / 1e9;
        return cpu / seconds;
    }
};

// Paced presents at 30 Hz: the processor time they take beside a clock_nanosleep loop hitting the
// same deadlines.
void BM_PresentPacingCpu(benchmark::State& state) {
    StartVideo();
    for (auto _ : state) {
        eVideoPlatform::RestartCadence();
        // One present before the meter starts keeps the cost of the first frame out of the figure.
        eVideoPlatform::Present();
        CpuMeter meter;
        double first = 0, last = 0;
        for (int i = 0; i < FRAMES; ++i) {
            eVideoPlatform::Present();
            last = cCore::TicksToSeconds(cCore::GetTicks());
            if (i == 0) first = last;
        }
        state.counters["cpu_per_s"] = meter.PerSecond();
        Report(state, first, last);
    }
}
BENCHMARK(BM_PresentPacingCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClockNanosleepPacingCpu(benchmark::State& state) {
    const long interval = static_cast<long>(INTERVAL * 1e9);
    for (auto _ : state) {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        CpuMeter meter;
        double first = 0, last = 0;
        for (int i = 0; i < FRAMES; ++i) {
            next.tv_nsec += interval;
            // Carries into the seconds, as tv_nsec must stay below one billion: 980,000,000 +
            // 33,366,700 becomes 13,366,700 and one second more. One subtraction is enough because
            // the interval is shorter than a second.
            if (next.tv_nsec >= 1000000000L) next.tv_nsec -= 1000000000L, ++next.tv_sec;
            // clock_nanosleep returns its error rather than setting errno. The deadline is
            // absolute, so a sleep broken by a signal can be repeated with the same value without
            // growing longer.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
            last = cCore::TicksToSeconds(cCore::GetTicks());
            if (i == 0) first = last;
        }
        state.counters["cpu_per_s"] = meter.PerSecond();
        Report(state, first, last);
    }
}
BENCHMARK(BM_ClockNanosleepPacingCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    // The video layer is made to let go of the texture before it is released, so no binding to it
    // remains for later calls.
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
    // The texture was bound on the device directly, so it is unbound there too before its release.
    device->SetTexture(0, nullptr);
    texture->Release();
    eVideoPlatform::Lock(false);
}
BENCHMARK(BM_UncachedDeviceCalls);

}  // namespace
