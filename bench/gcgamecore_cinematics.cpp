// Cinematics: one step of 100 playing instances, each of a cinematic of 50 events 20 ticks apart
// (empty scripts, no voice-overs), by gcCinematicInstance::UpdateAll with a step of 20 ticks,
// beside Boost.Asio: 100 waitable timers on a virtual clock, each re-armed at its next event time,
// with io_context::poll dispatching the timers due at each step. When the time lines have run out
// both start all 100 again, at the same cadence.
//
// And the movie: gcGame::PlayMovie of a 640 x 480 clip (50 frames at 25 fps) with a cinematic of
// 100 events alongside, in CPU time of the whole process per presented frame, beside the same
// movie with no cinematic (floor).

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <atomic>
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/throw_exception.hpp>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchwatch.h"
#include "ccore/ccore.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/movieclip.h"
#include "d3d9/d3d9plat.h"
#include "eengine/emovie/emovieplatform.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "win32/windows.h"
#include "win32/winframe.h"

// The engine builds without exceptions: what Boost would throw ends the run.
namespace boost {
void throw_exception(const std::exception&) { std::abort(); }
void throw_exception(const std::exception&, const boost::source_location&) { std::abort(); }
}  // namespace boost

namespace {

constexpr int INSTANCES = 100;
constexpr int EVENTS = 50;
constexpr int SPACING = 20;
constexpr int STEP = 20;

// The game and one cinematic of 50 silent events.
struct Scene {
    Scene() {
        cLogSetOutput(&BenchQuietLog, 0);
        gcConfiguration::Create(cMemPool::GetGlobal());
        gcConfig* config = gcConfig::Get();
        config->m_nGameAudioSeconds = 1;
        config->m_nLoadingAudioSeconds = 1;
        config->m_nDynamicInstancesSize = 0x40000;
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        group = static_cast<gcCinematicGroup*>(cNewObject<gcCinematicGroup>(&pool, nullptr));
        cinematic = static_cast<gcCinematic*>(
            group->CreateObject(gcCinematic::Type(), cGUID(0xC1, 1), &pool, false, false));
        for (int i = 0; i < EVENTS; ++i) {
            auto* event = static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&pool, cinematic));
            event->SetTime(cTime(i * SPACING));
            cinematic->m_Events.Add(event);
        }
    }
    ~Scene() {
        while (gcCinematicInstance* instance = gcCinematicInstance::GetFirst()) delete instance;
        delete group;
        delete game;
        gcConfig::Unload();
    }
    bool StartAll() const {
        for (int i = 0; i < INSTANCES; ++i) {
            gcCinematicInstance* instance = cinematic->CreateInstance();
            if (!instance || !instance->Start(nullptr, 0.0f, false)) return false;
        }
        return true;
    }

    cStaticMemPool pool{"Game", cHostBudget(0x400000), 0};
    gcGame* game = nullptr;
    gcCinematicGroup* group = nullptr;
    gcCinematic* cinematic = nullptr;
};

Scene& GetScene() {
    static Scene s_scene;
    return s_scene;
}

void BM_Step100Instances_gcCinematicInstance(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.StartAll()) {
        state.SkipWithError("cannot start the instances");
        return;
    }
    for (auto _ : state) {
        gcCinematicInstance::UpdateAll(cTime(STEP));
        if (!gcCinematicInstance::GetFirst() && !scene.StartAll()) {
            state.SkipWithError("cannot start the instances");
            break;
        }
    }
    while (gcCinematicInstance* instance = gcCinematicInstance::GetFirst()) delete instance;
}
// Both sides warm up first: the first benchmark of a run otherwise meets cold caches and clocks.
BENCHMARK(BM_Step100Instances_gcCinematicInstance)->MinWarmUpTime(0.3);

// A clock whose now the benchmark sets: one tick is one game tick.
struct VirtualClock {
    using rep = int64_t;
    using period = std::ratio<1, 600>;
    using duration = std::chrono::duration<rep, period>;
    using time_point = std::chrono::time_point<VirtualClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept { return s_now; }
    static inline time_point s_now{};
};
using VirtualTimer = boost::asio::basic_waitable_timer<VirtualClock>;

// Each timer stands for one instance: its handler counts the event and re-arms at the next one.
struct TimeLine {
    explicit TimeLine(boost::asio::io_context& io) : timer(io) {}
    void Start(VirtualClock::time_point at) {
        start = at;
        next = 0;
        Arm();
    }
    void Arm() {
        timer.expires_at(start + VirtualClock::duration(next * SPACING));
        timer.async_wait([this](const boost::system::error_code& error) {
            if (error) return;
            ++fired;
            if (++next < EVENTS) Arm();
        });
    }
    bool Done() const { return next >= EVENTS; }

    VirtualTimer timer;
    VirtualClock::time_point start{};
    int next = 0;
    int64_t fired = 0;
};

void BM_Step100Instances_Baseline_BoostAsioTimers(benchmark::State& state) {
    boost::asio::io_context io;
    std::vector<std::unique_ptr<TimeLine>> lines;
    for (int i = 0; i < INSTANCES; ++i) lines.push_back(std::make_unique<TimeLine>(io));
    VirtualClock::s_now = VirtualClock::time_point{};
    auto startAll = [&] {
        for (auto& line : lines) line->Start(VirtualClock::s_now);
    };
    startAll();
    for (auto _ : state) {
        VirtualClock::s_now += VirtualClock::duration(STEP);
        io.poll();
        io.restart();
        if (lines.back()->Done()) startAll();
    }
    int64_t fired = 0;
    for (auto& line : lines) fired += line->fired;
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_Step100Instances_Baseline_BoostAsioTimers)->MinWarmUpTime(0.3);

// -- The movie -------------------------------------------------------------------------------------

const MovieClip MOVIE = {"asf", AV_CODEC_ID_WMV2, 640, 480, 50, 25};
constexpr int MOVIE_EVENTS = 100;

// The clip in a scratch data root, video up on the null backend, and the cinematic whose 100
// events spread over the clip's 2 s.
struct MovieScene {
    MovieScene() {
        char folder[] = "/tmp/kg_bench_cinematic_movie_XXXXXX";
        root = mkdtemp(folder) ? folder : "/tmp";
        mkdir((root + "/Movies").c_str(), 0755);
        ready = WriteMovieClip(root + "/Movies/bench.wmv", MOVIE);
        cFileSystem::SetDataRoot(root.c_str());
        static char line[] = "/windowed /width 640 /height 480";
        cCore::SetCommandLine(line);
        PlatD3D9SetBackend("null");
        ready = ready && eMoviePlatform::InitCOM();
        ready = ready && eVideoPlatform::Init(nullptr, DefWindowProcA);
        Scene& scene = GetScene();
        cinematic = static_cast<gcCinematic*>(
            scene.group->CreateObject(gcCinematic::Type(), cGUID(0xC1, 2), &scene.pool, false, false));
        const int spacing = MOVIE.frames * 600 / MOVIE.fps / MOVIE_EVENTS;
        for (int i = 0; i < MOVIE_EVENTS; ++i) {
            auto* event =
                static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&scene.pool, cinematic));
            event->SetTime(cTime(i * spacing));
            cinematic->m_Events.Add(event);
        }
        PlatAddFrameListener(&CountFrame, this);
    }
    ~MovieScene() {
        PlatRemoveFrameListener(&CountFrame, this);
        eVideoPlatform::Shutdown();
        eMoviePlatform::ShutdownCOM();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    static void CountFrame(void* user) { ++static_cast<MovieScene*>(user)->frames; }

    std::string root;
    bool ready = false;
    gcCinematic* cinematic = nullptr;
    std::atomic<int64_t> frames{0};
};

MovieScene& GetMovieScene() {
    static MovieScene s_scene;
    return s_scene;
}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One whole movie an iteration; its time is the process's CPU time (every thread's: the movie's
// renderer decodes and draws on its own) per presented frame.
void PlayMovieFrames(benchmark::State& state, gcCinematic* cinematic) {
    MovieScene& scene = GetMovieScene();
    if (!scene.ready) {
        state.SkipWithError("cannot start the movie");
        return;
    }
    gcGame::MovieRequest request;
    request.pName = "bench";
    request.pCinematic = cinematic;
    for (auto _ : state) {
        const int64_t frames = scene.frames.load();
        const double start = ProcessSeconds();
        const int result = gcGame::PlayMovie(request);
        const double spent = ProcessSeconds() - start;
        const int64_t shown = scene.frames.load() - frames;
        if (result != gcGame::MOVIE_ENDED || shown <= 0) {
            state.SkipWithError("the movie did not play to its end");
            break;
        }
        state.SetIterationTime(spent / static_cast<double>(shown));
    }
}

void BM_PlayMovie_WithCinematic(benchmark::State& state) {
    PlayMovieFrames(state, GetMovieScene().cinematic);
}
BENCHMARK(BM_PlayMovie_WithCinematic)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_PlayMovie_Baseline_NoCinematic(benchmark::State& state) { PlayMovieFrames(state, nullptr); }
BENCHMARK(BM_PlayMovie_Baseline_NoCinematic)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace
