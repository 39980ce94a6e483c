// One input update with four attached pads, the keyboard and the mouse (4 x 91 + 107 + 5 button
// records, each read from its device and updated against the previous frame), beside a memcpy of
// the same records: the copy every frame makes of its previous state is the floor. The headline
// pair runs a frame (1/30 s) apart, as a game calls them, so the device pump runs on every update
// and neither side finds its data in a cache that back-to-back calls keep warm; the back-to-back
// pair is kept as a second figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "benchscratch.h"
#include "dinput/dinput.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputbutton.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"

namespace {

constexpr size_t RECORDS = 4 * JOYBTN_COUNT + MAX_KEYS + MAX_BTN;

bool StartInput() {
    static bool s_bStarted = [] {
        static const cBenchScratch s_scratch("input");
        setenv("KG_REGISTRY_FILE", s_scratch.File("registry.txt").c_str(), 1);
        for (int i = 0; i < 4; ++i) {
            int id = PlatAttachJoystick(0x1000 + i, 0x2000, "Bench Pad", true);
            DIJOYSTATE2 s = {};
            s.lX = s.lY = s.lZ = s.lRz = 32768 + 9000 * i;
            s.rgdwPOV[0] = 4500;
            s.rgbButtons[i] = 0x80;
            PlatSetJoystickState(id, s);
        }
        PlatSetKeyState(DIK_A, true);
        return eInput::Init() && eInputJoystickPlatform::GetPadCount() == 4;
    }();
    return s_bStarted;
}

constexpr int64_t FRAME_NS = 1000000000 / 30;

int64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Sleeps to the next frame's start, then times one call of the work.
template <typename Work>
void RunFrameApart(benchmark::State& state, Work work) {
    int64_t next = NowNs();
    for (auto _ : state) {
        next += FRAME_NS;
        const timespec wake = {static_cast<time_t>(next / 1000000000), static_cast<long>(next % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        const int64_t start = NowNs();
        work();
        state.SetIterationTime(static_cast<double>(NowNs() - start) * 1e-9);
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}

void UpdateOnce() {
    eInput::Update(cTime(33), true, true);
    benchmark::DoNotOptimize(eInputJoystick::GetButton(3, 4));
}

void InputUpdateFrameApart(benchmark::State& state) {
    if (!StartInput()) {
        state.SkipWithError("input did not start");
        return;
    }
    RunFrameApart(state, UpdateOnce);
}
BENCHMARK(InputUpdateFrameApart)->UseManualTime()->Iterations(300);

void RecordsMemcpyFrameApart(benchmark::State& state) {
    std::vector<eInputButton> from(RECORDS), to(RECORDS);
    RunFrameApart(state, [&] {
        std::memcpy(to.data(), from.data(), RECORDS * sizeof(eInputButton));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(RecordsMemcpyFrameApart)->UseManualTime()->Iterations(300);

void InputUpdate(benchmark::State& state) {
    if (!StartInput()) {
        state.SkipWithError("input did not start");
        return;
    }
    for (auto _ : state) {
        eInput::Update(cTime(20), true, true);
        benchmark::DoNotOptimize(eInputJoystick::GetButton(3, 4));
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(InputUpdate);

void RecordsMemcpy(benchmark::State& state) {
    std::vector<eInputButton> from(RECORDS), to(RECORDS);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), RECORDS * sizeof(eInputButton));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(RecordsMemcpy);

}  // namespace
