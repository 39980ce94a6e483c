// The demo's frames as the program runs them: GameMain on the demo's data.pak (the one the build
// writes beside the program), its first map at the camera's starting pose, which is the demo's
// one view and so its heaviest. The figures are the engine's own profiler scopes: the frame loop's
// "Frame" (update, post-update, draw and present of one tick) and, inside it, the map's "Update",
// "Cull_Viewports" (the world's cull into the draw list) and "Draw" (the list's sort and
// submission), each in ms per frame, averaged over MEASURED_FRAMES ticks after LEAD_FRAMES ticks of
// the running map (its regions long loaded by then). Beside them the primary thread's CPU time per
// frame over the same ticks (the loop's waits included) and the whole process's (every thread:
// the mixer, the loader and, on "gl", llvmpipe's rasterising threads).
//
// - BM_DemoFrameNull: the "null" backend, which checks and records every call and rasterises
//   nothing, so "Frame" is the game side: update, cull, draw-list build and submission.
// - BM_DemoFrameGl: the same frames on the "gl" backend, headless on llvmpipe.
// - BM_DemoFramePlainGl: the baseline of the "gl" frame, a plain OpenGL program replaying one
//   frame's recorded calls (gltrace.h). A run of its own records every OpenGL call the backend makes
//   from start-up, with the data each reads; the set-up ends at a wait of the frame loop after the
//   lead (just after a read-back of the back buffer, which shows the recorder what to read), and
//   the frame is the calls from there through the next flush, the headless present: one tick's draw
//   and present. The recorder then reads the back buffer. Another child replays the set-up once in a
//   context of its own, then the frame and the read-back, whose pixels must be the backend's; then it
//   replays the frame MEASURED_FRAMES times, a tick apart as the frame loop runs them, timing each
//   from its first call through its flush (the span the "Frame" scope times on the backend), and
//   the read-back again. `finished_ms` is the same frame from an idle rasteriser through a
//   glFinish, all of its rasterising.
//
// Each run is a child process of its own (GameMain's start-up and shutdown are the whole process's),
// whose log goes to a file that is checked for warnings, errors and assertions: a run that logs one
// fails the benchmark. The capture is driven from the frame loop's wait (gcFrameLoop::SetWait), the
// one per-frame call the landed interfaces let a program put its own code into; it runs between
// ticks, outside every scope. Once the map runs, the present's minimum interval is made short
// (eVideoPlatform::SetMinPresentInterval): the present otherwise waits for its 29.97 Hz cadence
// inside the "Frame" scope, which on "gl" would make the frame's figure the tick's length.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchchildlog.h"
#include "ccore/ccore.h"
#include "ccore/clog.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cstartup.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gamemain.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "gltrace.h"
#include "nwnetwork/nwnetwork.h"
#include "win32/windows.h"
#include "win32/winmodule.h"

namespace {

constexpr int LEAD_FRAMES = 90;
constexpr int MEASURED_FRAMES = 150;
// The run's bound: it ends once the figures are taken, long before.
constexpr int RUN_FRAMES = 3000;
// The present's interval while measuring (s): not 0, since it is also the video clock's step.
constexpr double PRESENT_INTERVAL = 0.001;

// What the child hands back, in ms per frame.
struct cFigures {
    double fFrame = 0, fUpdate = 0, fCull = 0, fDraw = 0, fFramePeak = 0;
    double fThreadCpu = 0, fProcessCpu = 0;
    // Device calls per frame, and the share of the last frame's pixels that are not black.
    double fDraws = 0, fStates = 0, fCovered = 0;
    int nFrames = 0;
    // The frame loop's tick (s).
    double fTick = 0;
};

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const cProfileBlock* FindOwnBlock(const char* name) {
    for (cProfileGroup* group = cProfileGroup::GetFirst(); group; group = group->GetNext())
        if (std::strcmp(group->GetName(), name) == 0) return group->FindBlock(nullptr);
    return nullptr;
}

int FrameCalls() {
    const cProfileBlock* frame = FindOwnBlock("Frame");
    return frame ? static_cast<int>(frame->GetRun().m_nCalls) : 0;
}

// The capture's progress, on the primary thread.
enum ePhase { PHASE_WAIT_MAP, PHASE_LEAD, PHASE_MEASURE, PHASE_RECORD, PHASE_DONE };
ePhase s_phase = PHASE_WAIT_MAP;
// Where a recording run writes its trace; empty when the run measures.
std::string s_tracePath;
double s_fThreadStart = 0, s_fProcessStart = 0;
uint32_t s_nDrawsStart = 0, s_nStatesStart = 0;
cFigures s_figures;

// A capture that never completes by itself: the wait reads its blocks and resets it.
void NoReport(uint32_t) {}
constexpr int OPEN_CAPTURE = 1 << 30;

uint32_t CountDraws() {
    eVideoLockScope lock;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    return PlatD3D9CountCalls(device, "DrawIndexedPrimitive") + PlatD3D9CountCalls(device, "DrawPrimitive");
}

uint32_t CountStates() {
    eVideoLockScope lock;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    uint32_t n = 0;
    for (const char* method : {"SetRenderState", "SetSamplerState", "SetTextureStageState", "SetTexture",
                               "SetVertexShaderConstantF", "SetPixelShaderConstantF", "SetStreamSource"})
        n += PlatD3D9CountCalls(device, method);
    return n;
}

// The back buffer holds the frame just presented.
double Covered() {
    eVideoLockScope lock;
    IDirect3DSurface9* back = nullptr;
    if (eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return -1;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    std::vector<DWORD> pixels(size_t(desc.Width) * desc.Height);
    const bool read = PlatD3D9ReadSurface(back, pixels.data(), INT(desc.Width * 4));
    back->Release();
    if (!read) return -1;
    size_t n = 0;
    for (DWORD p : pixels) n += (p & 0xFFFFFFu) != 0;
    return double(n) / double(pixels.size());
}

void TakeFigures(int frames) {
    auto ms = [frames](const char* name) {
        const cProfileBlock* block = FindOwnBlock(name);
        return block ? cCore::TicksToSeconds(block->GetRun().m_nInclusive) * 1e3 / frames : 0.0;
    };
    s_figures.fFrame = ms("Frame");
    s_figures.fUpdate = ms("Update");
    s_figures.fCull = ms("Cull_Viewports");
    s_figures.fDraw = ms("Draw");
    if (const cProfileBlock* frame = FindOwnBlock("Frame"))
        s_figures.fFramePeak = cCore::TicksToSeconds(frame->GetFramePeak().m_nInclusive) * 1e3;
    s_figures.fThreadCpu = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - s_fThreadStart) * 1e3 / frames;
    s_figures.fProcessCpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - s_fProcessStart) * 1e3 / frames;
    s_figures.fDraws = double(CountDraws() - s_nDrawsStart) / frames;
    s_figures.fStates = double(CountStates() - s_nStatesStart) / frames;
    s_figures.fCovered = Covered();
    s_figures.nFrames = frames;
}

void Wait(double seconds) {
    gcFrameLoop::WaitOnRealClock(seconds);
    switch (s_phase) {
        case PHASE_WAIT_MAP:
            if (gcMap::Get() && gcMap::Get()->IsStarted()) {
                // The present keeps its cadence by waiting inside the "Frame" scope; with the
                // frame loop's own wait pacing the ticks, a short interval leaves the scope the
                // frame's work alone.
                eVideoPlatform::SetMinPresentInterval(PRESENT_INTERVAL);
                cProfiler::StartCapture(OPEN_CAPTURE, NoReport, 0);
                s_phase = PHASE_LEAD;
            }
            break;
        case PHASE_LEAD:
            if (FrameCalls() >= LEAD_FRAMES && !s_tracePath.empty()) {
                // The back buffer read now shows the recorder what to read after the frame.
                Covered();
                s_phase = GlTraceRecordFrame() ? PHASE_RECORD : PHASE_DONE;
                if (s_phase == PHASE_DONE) cCore::RequestQuit();
            } else if (FrameCalls() >= LEAD_FRAMES) {
                cProfiler::ResetCapture();
                cProfiler::StartCapture(OPEN_CAPTURE, NoReport, 0);
                s_fThreadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                s_fProcessStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
                s_nDrawsStart = CountDraws();
                s_nStatesStart = CountStates();
                s_phase = PHASE_MEASURE;
            }
            break;
        case PHASE_MEASURE:
            if (FrameCalls() >= MEASURED_FRAMES) {
                TakeFigures(FrameCalls());
                cProfiler::ResetCapture();
                s_phase = PHASE_DONE;
                cCore::RequestQuit();
            }
            break;
        case PHASE_RECORD:
            if (!GlTraceFrameDone()) break;
            s_figures.nFrames = GlTraceTake().Save(s_tracePath) ? 1 : 0;
            s_figures.fTick = gcFrameLoop::GetTick();
            cProfiler::ResetCapture();
            s_phase = PHASE_DONE;
            cCore::RequestQuit();
            break;
        case PHASE_DONE:
            break;
    }
}

// The child: the program's start-up lists and GameMain, as kelgrin runs them, with its data.pak
// beside a module path in the scratch folder. Exit code 0 when the figures were taken. With a trace
// path, the run records the "gl" backend's OpenGL calls instead of measuring.
[[noreturn]] void RunChild(const std::string& scratch, const char* backend, const std::string& trace, int pipe) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("KG_FRAMEDUMP");
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("KG_REGISTRY_FILE", (scratch + "/registry.txt").c_str(), 1);
    PlatD3D9SetBackend(backend);
    s_tracePath = trace;
    if (!trace.empty()) PlatD3D9SetGLWrap(GlTraceWrap);
    PlatSetModuleFileName((scratch + "/game/kelgrin").c_str());
    const cStartupList modules[] = {cStartup::GetCoreList(), eStartup::GetEngineList(),
                                    gcStartup::GetGameCoreList(), nwNetwork::GetNetworkList()};
    cStartup::Run(modules, static_cast<int>(sizeof(modules) / sizeof(modules[0])));
    gcFrameLoop::SetWait(Wait);
    std::string line = "/frames " + std::to_string(RUN_FRAMES);
    const bool ran = GameMain(GetModuleHandleA(nullptr), line.data(), nullptr);
    cLogInfo("Exit code %d", ran ? 0 : 1);
    const bool ok = ran && s_phase == PHASE_DONE && s_figures.nFrames > 0;
    if (write(pipe, &s_figures, sizeof(s_figures)) != static_cast<ssize_t>(sizeof(s_figures))) _exit(3);
    std::fflush(stderr);
    _exit(ok ? 0 : 2);
}

std::string RunDemo(const char* backend, cFigures* figures, const std::string& trace = {}) {
    char folder[] = "/tmp/kg_bench_demo_frame_XXXXXX";
    if (!mkdtemp(folder)) return "no scratch folder";
    const std::string scratch = folder, log = scratch + "/log.txt";
    std::error_code error;
    std::filesystem::create_directories(scratch + "/game", error);
    std::filesystem::create_symlink(KG_DEMO_PAK, scratch + "/game/data.pak", error);
    int pipes[2];
    if (error || pipe(pipes) != 0) return "cannot set up the run";
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipes[0]);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        RunChild(scratch, backend, trace, pipes[1]);
    }
    close(pipes[1]);
    const bool read = pid > 0 && ::read(pipes[0], figures, sizeof(*figures)) == sizeof(*figures);
    close(pipes[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    std::string problem = ChildLogProblem(text.str(), "Map1");
    if (problem.empty() && (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        problem = "the run ended with status " + std::to_string(status) + " before its figures were taken";
    // KG_BENCH_SHOW_LOG=1 shows the child's log.
    if (std::getenv("KG_BENCH_SHOW_LOG")) std::fputs(text.str().c_str(), stderr);
    std::filesystem::remove_all(scratch, error);
    return problem;
}

void DemoFrames(benchmark::State& state, const char* backend) {
    cFigures figures;
    for (auto _ : state) {
        const std::string problem = RunDemo(backend, &figures);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    state.counters["frame_ms"] = figures.fFrame;
    state.counters["update_ms"] = figures.fUpdate;
    state.counters["cull_ms"] = figures.fCull;
    state.counters["draw_ms"] = figures.fDraw;
    state.counters["frame_peak_ms"] = figures.fFramePeak;
    state.counters["thread_cpu_ms"] = figures.fThreadCpu;
    state.counters["process_cpu_ms"] = figures.fProcessCpu;
    state.counters["draws"] = figures.fDraws;
    state.counters["state_calls"] = figures.fStates;
    state.counters["covered"] = figures.fCovered;
    state.counters["frames"] = figures.nFrames;
}

void BM_DemoFrameNull(benchmark::State& state) { DemoFrames(state, "null"); }
BENCHMARK(BM_DemoFrameNull)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DemoFrameGl(benchmark::State& state) { DemoFrames(state, "gl"); }
BENCHMARK(BM_DemoFrameGl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// What the replay hands back.
struct cReplayFigures {
    // The frame's calls through its flush, paced a tick apart; the process's CPU time per frame over
    // them; the frame's calls through a glFinish, from an idle rasteriser.
    double fFrame = 0, fFinished = 0, fProcessCpu = 0;
    // The frame's calls, draws and bytes of data; the set-up's calls.
    double fCalls = 0, fDraws = 0, fBytes = 0, fSetupCalls = 0;
    // The read-backs against the backend's: the largest difference of a channel and the share of
    // pixels that differ by more than PIXEL_TOLERANCE, after the first frame and after the timed ones.
    int nMaxDifference = 0;
    double fDiffering = 1, fCovered = 0;
    char problem[96] = {};
};

constexpr int PIXEL_TOLERANCE = 2;
constexpr double DIFFERING_SHARE = 0.001;

// The read-back just replayed against the backend's: false when there was none to compare.
bool Compare(const GlTraceReplay& replay, cReplayFigures* figures) {
    const GlTraceCall* recorded = replay.LastRecordedRead();
    if (!recorded || recorded->dataSize != replay.LastRead().size() || recorded->dataSize % 4) return false;
    const uint8_t* want = replay.Trace().Data(*recorded);
    const uint8_t* got = replay.LastRead().data();
    const size_t pixels = replay.LastRead().size() / 4;
    size_t differing = 0, covered = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(want[i * 4 + k]) - int(got[i * 4 + k])));
        figures->nMaxDifference = std::max(figures->nMaxDifference, worst);
        differing += worst > PIXEL_TOLERANCE;
        covered += (got[i * 4] | got[i * 4 + 1] | got[i * 4 + 2]) != 0;
    }
    figures->fDiffering = std::max(double(differing) / double(pixels), figures->fDiffering);
    figures->fCovered = double(covered) / double(pixels);
    return true;
}

// The replay's child: the trace's set-up once, the frame and its read-back, then the timed frames.
[[noreturn]] void ReplayChild(const std::string& path, double tick, int pipe) {
    cReplayFigures figures;
    const auto fail = [&](const char* problem) {
        std::snprintf(figures.problem, sizeof(figures.problem), "%s", problem);
        if (write(pipe, &figures, sizeof(figures)) != static_cast<ssize_t>(sizeof(figures))) _exit(3);
        _exit(2);
    };
    GlTrace trace;
    if (!trace.Load(path) || trace.marks.size() != 2) fail("the trace cannot be read");
    PlainGlContext context;
    if (!context.OpenContext()) fail("no OpenGL 3.3 core context");
    GlTraceReplay replay(trace);
    const auto [setupBegin, setupEnd] = trace.Part(0);
    const auto [frameBegin, frameEnd] = trace.Part(1);
    const auto [readBegin, readEnd] = trace.Part(2);
    for (size_t i = frameBegin; i < frameEnd; ++i) {
        const uint16_t op = trace.calls[i].op;
        figures.fDraws += op == GLTRACE_DrawArrays || op == GLTRACE_DrawElementsBaseVertex;
        figures.fBytes += double(trace.calls[i].dataSize);
    }
    figures.fCalls = double(frameEnd - frameBegin);
    figures.fSetupCalls = double(setupEnd - setupBegin);
    replay.Play(setupBegin, setupEnd);
    replay.Play(frameBegin, frameEnd);
    replay.Play(readBegin, readEnd);
    figures.fDiffering = 0;
    if (!Compare(replay, &figures)) fail("the back buffer's read-back made no OpenGL call");
    // The frames start a tick apart, as the frame loop starts them, so that llvmpipe has the same
    // time to rasterise one frame before the next one's calls; each is timed from its first call
    // through its present's flush, as the "Frame" scope times the backend's.
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tick));
    Clock::duration submit{}, finished{};
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    Clock::time_point next = Clock::now();
    for (int f = 0; f < MEASURED_FRAMES; ++f) {
        std::this_thread::sleep_until(next);
        const Clock::time_point start = Clock::now();
        next = start + step;
        replay.Play(frameBegin, frameEnd);
        submit += Clock::now() - start;
    }
    figures.fProcessCpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) * 1e3 / MEASURED_FRAMES;
    // Then back to back, each through a glFinish: all of a frame's rasterising.
    for (int f = 0; f < MEASURED_FRAMES; ++f) {
        glFinish();
        const Clock::time_point start = Clock::now();
        replay.Play(frameBegin, frameEnd);
        glFinish();
        finished += Clock::now() - start;
    }
    figures.fFrame = std::chrono::duration<double, std::milli>(submit).count() / MEASURED_FRAMES;
    figures.fFinished = std::chrono::duration<double, std::milli>(finished).count() / MEASURED_FRAMES;
    replay.Play(readBegin, readEnd);
    Compare(replay, &figures);
    if (write(pipe, &figures, sizeof(figures)) != static_cast<ssize_t>(sizeof(figures))) _exit(3);
    _exit(0);
}

std::string RunReplay(const std::string& path, double tick, cReplayFigures* figures) {
    int pipes[2];
    if (pipe(pipes) != 0) return "cannot set up the replay";
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipes[0]);
        ReplayChild(path, tick, pipes[1]);
    }
    close(pipes[1]);
    const bool read = pid > 0 && ::read(pipes[0], figures, sizeof(*figures)) == sizeof(*figures);
    close(pipes[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (read && figures->problem[0]) return figures->problem;
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the replay ended with status " + std::to_string(status);
    return {};
}

void BM_DemoFramePlainGl(benchmark::State& state) {
    cFigures recorded;
    cReplayFigures figures;
    for (auto _ : state) {
        char folder[] = "/tmp/kg_bench_demo_trace_XXXXXX";
        if (!mkdtemp(folder)) return state.SkipWithError("no scratch folder");
        const std::string trace = std::string(folder) + "/frame.trace";
        std::string problem = RunDemo("gl", &recorded, trace);
        if (problem.empty()) problem = RunReplay(trace, recorded.fTick, &figures);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (problem.empty() && figures.fDiffering > DIFFERING_SHARE)
            problem = "the replay's frame differs from the backend's in " +
                      std::to_string(figures.fDiffering * 100) + " % of its pixels";
        if (!problem.empty()) return state.SkipWithError(problem.c_str());
    }
    state.counters["frame_ms"] = figures.fFrame;
    state.counters["finished_ms"] = figures.fFinished;
    state.counters["process_cpu_ms"] = figures.fProcessCpu;
    state.counters["gl_calls"] = figures.fCalls;
    state.counters["draws"] = figures.fDraws;
    state.counters["frame_bytes"] = figures.fBytes;
    state.counters["setup_calls"] = figures.fSetupCalls;
    state.counters["max_difference"] = figures.nMaxDifference;
    state.counters["differing"] = figures.fDiffering;
    state.counters["covered"] = figures.fCovered;
    state.counters["frames"] = MEASURED_FRAMES;
}
BENCHMARK(BM_DemoFramePlainGl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
