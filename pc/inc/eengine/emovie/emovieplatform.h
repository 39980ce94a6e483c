#pragma once
// The movie player's platform side: a filter graph whose renderless renderer hands every frame to
// the program's allocator-presenter (eMovieAllocator), COM for the main thread (a start-up and a
// shutdown step) and the movie volume that profiles store. Start, Update and Stop run on the main
// thread.

#include <cstdint>

#include "ccore/ctime.h"

class eMovie;
struct IGraphBuilder;
struct IBaseFilter;
struct IVMRFilterConfig9;
struct IVMRSurfaceAllocatorNotify9;
struct IMediaControl;
struct IMediaEventEx;
struct IReferenceClock;

class eMoviePlatform {
public:
    // The quietest level a player's sound takes, in hundredths of a decibel.
    static constexpr int32_t VOLUME_SILENT = -10000;
    // The renderer knows the allocator by this.
    static constexpr uint32_t USER_ID = 0xACDCACDC;
    // Update waits this long for the next frame.
    static constexpr uint32_t UPDATE_SLEEP_MS = 29;

    eMoviePlatform() = default;
    // Releases the graph as Stop does, without presenting.
    ~eMoviePlatform();
    eMoviePlatform(const eMoviePlatform&) = delete;
    eMoviePlatform& operator=(const eMoviePlatform&) = delete;

    // Enters the main thread into a single-threaded COM apartment; true.
    static bool InitCOM();
    // Leaves it again.
    static void ShutdownCOM();

    // Builds the graph for "Movies/<name>.wmv" (the voice-file look-up) and plays it; false, with the
    // failing step logged and nothing left, when it cannot. A name that is not one plain path
    // component fails as a file that cannot be rendered (E_INVALIDARG).
    bool Start(const char* name);
    // False when no movie runs or it has ended; otherwise true after a 29 ms wait, with the time to
    // advance: the reference clock's, or without one the movie's own clock (GetFrameTime).
    bool Update(eMovie* movie, cTime* elapsed);
    // StopAndWait, releases the graph, presents once, restarts the present cadence and removes
    // the activation callback.
    void Stop(eMovie* movie);
    // Stops the graph and waits until it reports stopped.
    void StopAndWait();
    bool IsPlaying() const { return m_pGraph != nullptr; }

    // The movie volume, 0..1; 1.0 at start.
    static float GetVolume() { return s_fVolume; }
    static void SetVolume(float volume) { s_fVolume = volume; }
    // The level a movie's sound plays at: -10000 + 10000 x (movie volume x master volume)^0.1 in
    // hundredths of a decibel, truncated (1.0 gives 0, 0 gives -10000).
    static int32_t GetAudioLevel();
    // The same for given volumes (negative ones count as 0, products above 1 as 1).
    static int32_t AudioLevel(float movieVolume, float masterVolume);

private:
    // Steps 1 to 9 and 10 of Start; false at the first that fails (logged).
    bool BuildGraph(const char* name);
    bool RenderMovie(const char* name);
    void ApplyVolume();
    void Release();
    static void OnActivate(bool active, uint32_t userValue);

    IGraphBuilder* m_pGraph = nullptr;
    IBaseFilter* m_pVMR9 = nullptr;
    IVMRFilterConfig9* m_pConfig = nullptr;
    IVMRSurfaceAllocatorNotify9* m_pNotify = nullptr;
    IMediaControl* m_pControl = nullptr;
    IMediaEventEx* m_pEvent = nullptr;
    IReferenceClock* m_pClock = nullptr;
    int64_t m_nClockStart = 0;
    cTime m_played;

    static inline float s_fVolume = 1.0f;
    // The player the activation callback stops (main thread).
    static inline eMoviePlatform* s_pActive = nullptr;
};
