// The program's own run: the built kelgrin started as a child process on its embedded default (the
// demo's data.pak beside it), headless on the null backend, for a number of frames. The figures are
// the child's CPU time (user and system, all its threads) and wall time per frame.
//
// Beside it (floor), the same program and pack started on the demo's empty second map ("/map 1"):
// the same start-up, loader, frame loop, present cadence, audio mixer and shutdown, with nothing in
// the map to update, cull or draw. It is the one run that does everything but the map's own work on
// the same build, backend and machine, so the ratio is what the demo's content costs a frame over
// the bare loop, and a loop that spins or a cadence that slips shows in both absolute figures.
//
// Start-up (pool set-up, the pack, the map's load behind the loading screen's frames) costs more
// than a second of CPU time, which is no frame's. The figures per frame are therefore the
// difference between a run of FRAMES frames and one of LEAD_FRAMES frames (by then the map has
// long been running), divided by the frames between them. The wall time of the whole run is kept
// too: the start-up's wall time swings with the machine's load, which the difference only
// partly takes out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchchildlog.h"

extern char** environ;

namespace {

constexpr int FRAMES = 1000;
constexpr int LEAD_FRAMES = 300;

struct cChildRun {
    double fCpuSeconds = 0.0;
    double fWallSeconds = 0.0;
    std::string error;  // empty when the run ended well
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The environment of a headless run that writes nothing of ours outside the scratch folder.
std::vector<std::string> ChildEnvironment(const std::string& scratch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* dropped[] = {"DISPLAY=",         "WAYLAND_DISPLAY=",  "HOME=",
                                 "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",    "KG_D3D9_BACKEND=",
                                 "KG_TEST_RUN=",     "KG_STEPPED_CLOCK=", "KG_FRAMEDUMP="};
        bool keep = true;
        for (const char* name : dropped) keep = keep && std::strncmp(*e, name, std::strlen(name)) != 0;
        if (keep) env.emplace_back(*e);
    }
    env.push_back("KG_D3D9_BACKEND=null");
    env.push_back("HOME=" + scratch);
    env.push_back("XDG_CONFIG_HOME=" + scratch + "/config");
    env.push_back("XDG_DATA_HOME=" + scratch + "/data");
    return env;
}

cChildRun RunProgram(const std::vector<std::string>& options, int frames, const std::string& map) {
    cChildRun result;
    char folder[] = "/tmp/kg_bench_program_XXXXXX";
    if (!mkdtemp(folder)) {
        result.error = "no scratch folder";
        return result;
    }
    const std::string scratch = folder, log = scratch + "/log.txt";
    std::vector<std::string> args{KG_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("/frames");
    args.push_back(std::to_string(frames));
    std::vector<std::string> env = ChildEnvironment(scratch);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid) {
        result.error = std::string("cannot run ") + KG_PROGRAM;
    } else {
        result.fWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.fCpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result.error = "the program ended with status " + std::to_string(status);
        else
            result.error = ChildLogProblem(text.str(), map);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}

// One iteration: the lead run and the full run, and the frames between them as counters.
void RunFrames(benchmark::State& state, const std::vector<std::string>& options, const char* map) {
    for (auto _ : state) {
        const cChildRun lead = RunProgram(options, LEAD_FRAMES, map);
        const cChildRun full = lead.error.empty() ? RunProgram(options, FRAMES, map) : lead;
        if (!full.error.empty()) {
            state.SkipWithError(full.error.c_str());
            return;
        }
        const double frames = FRAMES - LEAD_FRAMES;
        state.counters["cpu_ms_per_frame"] = (full.fCpuSeconds - lead.fCpuSeconds) * 1e3 / frames;
        state.counters["wall_ms_per_frame"] = (full.fWallSeconds - lead.fWallSeconds) * 1e3 / frames;
        state.counters["run_cpu_s"] = full.fCpuSeconds;
        state.counters["run_wall_s"] = full.fWallSeconds;
    }
}

void BM_ProgramDemoMap(benchmark::State& state) { RunFrames(state, {}, "Map1"); }
BENCHMARK(BM_ProgramDemoMap)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ProgramEmptyMap(benchmark::State& state) { RunFrames(state, {"/map", "1"}, "Map2"); }
BENCHMARK(BM_ProgramEmptyMap)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
