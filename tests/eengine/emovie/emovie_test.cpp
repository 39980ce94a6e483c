// Movie playback: the movie facade's clock, every failing start step, playback on the OpenGL
// backend with the frames read back, and the allocator-presenter on the recording device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfilesystem.h"
#include "com/complat.h"
#include "common/logcapture.h"
#include "common/movieclip.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "dshow/dshowplat.h"
#include "dshow/vmr9.h"
#include "eengine/emovie/emovie.h"
#include "eengine/emovie/emovieallocator.h"
#include "eengine/erender/evideo_pc.h"
#include "win32/windows.h"
#include "win32/wintime.h"

namespace {

// The present cadence's clock: every yield steps the held performance counter on.
uint64_t CounterClock() {
    // Returns the raw counter. SetUp freezes it, so this clock advances only when something steps
    // it, and timings come out the same on any machine.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}
// 100000 ns is 0.1 ms, so a wait of 1 ms takes about ten yields. With the counter frozen, a wait
// whose yield did not step it would never end.
void CounterYield() { PlatStepPerformanceCounter(100000); }

// StopVideo unregisters the window class under this name, so the text must match the one the class
// was registered with, trailing space included.
std::string Caption() {
    return std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
}

// Compares the three low bytes one by one and ignores the top byte, alpha. A difference of 8 still
// passes: 0x80 matches 0x88 but not 0x89. The slack absorbs the small colour shifts of lossy
// video.
bool Near(uint32_t argb, uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8) {
        int a = (argb >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
        if (std::abs(a - b) > 8) return false;
    }
    return true;
}

// Gives each test a scratch data root with one clip and a frozen counter. Video is not started
// here: a test that needs a device calls StartVideo, and TearDown closes it. The live object
// counts are checked at the end of every test, so a leaked COM or Direct3D reference fails the
// test that leaked it.
class Movie : public ::testing::Test {
protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        PlatComClearFailures();
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        m_oldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        mkdir((m_dir / "Movies").c_str(), 0755);
        // The clip lies in "Movies" under the scratch data root, which is why the tests start it
        // by the bare name "clip".
        ASSERT_TRUE(WriteMovieClip(m_dir / "Movies/clip.wmv", WMV2_CLIP));
        PlatFreezePerformanceCounter(TRUE);
        eVideoPlatform::SetClock(CounterClock);
        eVideoPlatform::SetYield(CounterYield);
        // Comes after the clock and the yield are set, so that the cadence starts from the frozen
        // counter and not from times read on another clock.
        eVideoPlatform::RestartCadence();
        eMoviePlatform::InitCOM();
    }
    void TearDown() override {
        // The callback is static and would outlive the test, so it is cleared while the device it
        // reads from still exists.
        eMovie::SetFrameCallback(nullptr);
        StopVideo();
        eMoviePlatform::ShutdownCOM();
        eVideoPlatform::SetClock(nullptr);
        eVideoPlatform::SetYield(nullptr);
        PlatFreezePerformanceCounter(FALSE);
        cFileSystem::SetDataRoot(m_oldRoot.c_str());
        unsetenv("KG_REGISTRY_FILE");
        PlatComClearFailures();
        PlatMovieOfferFourCC(FALSE);
        // Counted only after StopVideo and ShutdownCOM have let go of their own objects; whatever
        // is still alive here was left behind by the test.
        EXPECT_EQ(PlatComLiveObjectCount(), 0u);
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
        PlatD3D9ResetHooks();
    }
    // The 64 x 48 size is also written into ReadFrame's buffer and pixel offsets; change them
    // together.
    void StartVideo() {
        cCore::SetCommandLine("/width 64 /height 48");
        // The assignment is intended: if Init fails, m_bVideo stays false and StopVideo has
        // nothing to undo. The assertion leaves only this helper, so the calling test runs on.
        ASSERT_TRUE(m_bVideo = eVideoPlatform::Init(nullptr, DefWindowProcA));
    }
    // Does nothing without a started video, so TearDown can call it for every test. The window
    // handle is read from eVideoPlatform before ResetState, and the window is destroyed before its
    // class is unregistered, because Windows refuses to unregister a class that still has a
    // window.
    void StopVideo() {
        if (!m_bVideo) return;
        m_bVideo = false;
        eVideoPlatform::Shutdown();
        DestroyWindow(eVideoPlatform::GetWindow());
        eVideoPlatform::ResetState();
        UnregisterClassA(Caption().c_str(), nullptr);
        cCore::SetWindow(nullptr);
        cCore::SetCommandLine(nullptr);
    }
    // The lock covers only the reading of the pointer, and no reference is added here, so callers
    // must not release the result.
    IDirect3DDevice9* Device() {
        eVideoPlatform::Lock(true);
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        eVideoPlatform::Lock(false);
        return device;
    }
    // Matches any part of a line, so an expected text may leave out the end of the message.
    bool Logged(const cLogCapture& log, const std::string& text) const {
        for (const auto& line : log.Lines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    cScratchDir m_dir;
    std::string m_oldRoot;
    bool m_bVideo = false;
};

TEST_F(Movie, FrameTimeStartsAtZeroAndCountsTicks) {
    eMovie movie;
    EXPECT_EQ(movie.GetFrameTime().GetTicks(), 0);
    // 1/30 s gives 20 ticks, so a second is 600 ticks. The next read gives 0 because each read
    // returns the time since the one before it and the counter has not moved.
    PlatStepPerformanceCounter(33333334);  // 1/30 s in nanoseconds
    EXPECT_EQ(movie.GetFrameTime().GetTicks(), 20);
    EXPECT_EQ(movie.GetFrameTime().GetTicks(), 0);
    cTime none;
    EXPECT_FALSE(movie.Update(&none));
}

TEST_F(Movie, EveryFailingStartStepLogsItsTextAndLeavesNothing) {
    StartVideo();
    struct Case {
        // The call to make fail, the name passed to Start, and the text the log must hold. An
        // empty step injects no failure: those cases fail on the movie name alone.
        const char* step;
        const char* movie;
        const char* text;
    };
    // The err values are HRESULTs in hex: 80004005 is E_FAIL, 80040216 is VFW_E_NOT_FOUND and
    // 80070057 is E_INVALIDARG.
    const Case cases[] = {
        {"FilterGraph", "clip", "eMovie: Failed to load DirectShow FilterGraph when playing movie [clip]"},
        {"VideoMixingRenderer9", "clip", "eMovie: Failed to load VMR9"},
        {"IVMRFilterConfig9", "clip", "eMovie: Failed to get VMR9 configuration"},
        {"SetRenderingMode", "clip", "eMovie: Failed to set Renderless render mode"},
        {"SetNumberOfStreams", "clip", "eMovie: Failed to set number of streams"},
        {"IVMRSurfaceAllocatorNotify9", "clip",
         "eMovie: Failed to get SurfaceAllocator when playing movie [clip]"},
        {"AddFilter", "clip", "eMovie: Failed to add VMR9 filter when playing movie [clip]"},
        {"IMediaControl", "clip", "eMovie: Failed to get Media Control when playing movie [clip]"},
        {"IMediaEventEx", "clip", "eMovie: Failed to get Media Event when playing movie [clip]"},
        {"RenderFile", "clip", "eMovie: Failed to render file when playing movie [clip]. err = 80004005"},
        {"", "missing", "eMovie: Failed to render file when playing movie [missing]. err = 80040216"},
        // Names from outside never leave "Movies".
        {"", "../clip", "eMovie: Failed to render file when playing movie [../clip]. err = 80070057"},
        {"", "Movies/clip", "eMovie: Failed to render file when playing movie [Movies/clip]. err = 80070057"},
        {"", "c:clip", "eMovie: Failed to render file when playing movie [c:clip]. err = 80070057"},
        {"", "", "eMovie: Failed to render file when playing movie []. err = 80070057"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        cLogCapture log;
        if (c.step[0]) PlatFailNextComCall(c.step);
        eMovie movie;
        EXPECT_FALSE(movie.Start(c.movie)) << c.step;
        EXPECT_TRUE(Logged(log, c.text)) << c.text;
        // Counted while the movie still exists and without a Stop: the failed Start itself must
        // have released what it had built.
        EXPECT_EQ(PlatComLiveObjectCount(), 0u) << c.step;
        cTime elapsed;
        EXPECT_FALSE(movie.Update(&elapsed));
    }
    // A clock-less renderer costs precision only.
    cLogCapture log;
    PlatFailNextComCall("GetSyncSource");
    eMovie movie;
    EXPECT_TRUE(movie.Start("clip"));
    EXPECT_TRUE(Logged(log, "eMovie: Failed to get Reference Clock when playing movie [clip]"));
    cTime elapsed;
    EXPECT_TRUE(movie.Update(&elapsed));
    EXPECT_EQ(elapsed.GetTicks(), 0);  // the movie's own clock starts
    EXPECT_TRUE(movie.Update(&elapsed));
    // 0.029 s at 600 ticks a second is 17.4, read as 17 whole ticks.
    EXPECT_EQ(elapsed.GetTicks(), 17);  // 29 ms
    movie.Stop();
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
}

// The frames the frame callback saw: the two halves' colours of the back buffer.
struct Seen {
    uint32_t top, bottom;
};
// At file scope because the frame callback is a plain function with no argument to carry the list;
// the test must clear it before it plays.
std::vector<Seen> s_seen;
// GetBackBuffer adds a reference, so without the Release the live object count in TearDown would
// not reach zero. The row pitch is 64 pixels of 4 bytes. The samples are column 32 of row 6, in
// the top half, and of row 40, in the bottom half.
void ReadFrame() {
    IDirect3DSurface9* back = nullptr;
    eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    std::vector<DWORD> pixels(64 * 48);
    PlatD3D9ReadSurface(back, pixels.data(), 64 * 4);
    back->Release();
    s_seen.push_back({pixels[6 * 64 + 32], pixels[40 * 64 + 32]});
}

TEST_F(Movie, PlaysEveryFrameUprightOnTheGLBackendUntilCompletion) {
    StartVideo();
    s_seen.clear();
    eMovie::SetFrameCallback(ReadFrame);
    eMovie movie;
    ASSERT_TRUE(movie.Start("clip"));
    // The sum of all update steps: 1.2 s at 600 ticks a second is 720. The tolerance of 18 is
    // about one 29 ms update.
    int32_t total = 0;
    cTime elapsed;
    int updates = 0;
    // 1.2 s in 29 ms steps needs about 42 updates, so the limit of 200 only ends a playback that
    // never completes.
    while (movie.Update(&elapsed) && updates++ < 200) {
        total += elapsed.GetTicks();
        PlatMovieWaitForRenderers();
    }
    // Shows that the loop ended because the movie completed and not because it ran into the limit.
    EXPECT_FALSE(movie.Update(&elapsed));
    EXPECT_EQ(elapsed.GetTicks(), 0);
    ASSERT_EQ(s_seen.size(), 12u);
    // The halves have their own expected colours, so a picture drawn upside down fails as well as
    // a missing or repeated frame.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(Near(s_seen[i].top, MovieClipColour(i, false))) << i << std::hex << " " << s_seen[i].top;
        EXPECT_TRUE(Near(s_seen[i].bottom, MovieClipColour(i, true)))
            << i << std::hex << " " << s_seen[i].bottom;
    }
    // 1.2 s of movie, read in 29 ms steps from the first update on.
    EXPECT_NEAR(total, 720, 18);
    // Read after playback, so the one further Present below can only come from Stop.
    UINT presents = PlatD3D9CountCalls(Device(), "Present");
    movie.Stop();
    EXPECT_EQ(PlatD3D9CountCalls(Device(), "Present"), presents + 1);
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
}

TEST_F(Movie, DeactivatingTheWindowStopsTheGraph) {
    StartVideo();
    eMovie movie;
    ASSERT_TRUE(movie.Start("clip"));
    cTime elapsed;
    EXPECT_TRUE(movie.Update(&elapsed));
    // Handed straight to the window procedure, so it takes effect without a message loop. The
    // renderer must be gone before Stop is called, and Stop must then cope with a graph already
    // taken down.
    cCore::WndProc(eVideoPlatform::GetWindow(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(PlatMovieRendererCount(), 0u);
    EXPECT_FALSE(movie.Update(&elapsed));
    movie.Stop();
    // The callback went with the movie.
    cCore::WndProc(eVideoPlatform::GetWindow(), WM_ACTIVATEAPP, FALSE, 0);
    // The core keeps the program's activation: active again, so a later deactivation is seen.
    cCore::WndProc(eVideoPlatform::GetWindow(), WM_ACTIVATEAPP, TRUE, 0);
}

// The allocator-presenter on the recording device, advised to a renderer of its own.
class MovieAllocator : public Movie {
protected:
    void SetUp() override {
        Movie::SetUp();
        // Follows the base SetUp, which resets the device hooks, and precedes StartVideo, which
        // creates the device.
        PlatD3D9SetBackend("null");
    }
    // Needs StartVideo first. The test then owns one reference to the allocator and one to the
    // renderer's notify interface, and gives both back through Unadvise.
    void Advise() {
        ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IVMRSurfaceAllocatorNotify9, reinterpret_cast<void**>(&m_pNotify)),
                  S_OK);
        m_pAllocator = new eMovieAllocator(nullptr);
        ASSERT_EQ(m_pAllocator->AdviseNotify(m_pNotify), S_OK);
    }
    void Unadvise() {
        // A result of 0 proves that nobody else holds a reference. The allocator goes first, since
        // it was handed the notify interface and must have let go of it before the last release.
        // Surfaces got from the allocator are released before this.
        EXPECT_EQ(m_pAllocator->Release(), 0u);
        EXPECT_EQ(m_pNotify->Release(), 0u);
    }
    eMovieAllocator* m_pAllocator = nullptr;
    IVMRSurfaceAllocatorNotify9* m_pNotify = nullptr;
};

VMR9AllocationInfo Info(DWORD width, DWORD height, D3DFORMAT format) {
    // The braces zero every other field, so a flag found in dwFlags afterwards was set by
    // InitializeDevice.
    VMR9AllocationInfo info{};
    info.dwWidth = width;
    info.dwHeight = height;
    info.Format = format;
    info.Pool = D3DPOOL_DEFAULT;
    return info;
}

TEST_F(MovieAllocator, PowerOfTwoTexturesAndTheCountsItTakes) {
    D3DCAPS9 caps;
    PlatD3D9GetDefaultCaps(&caps);
    // The capabilities must be in place before StartVideo creates the device.
    caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    PlatD3D9SetCaps(&caps);
    StartVideo();
    Advise();
    VMR9AllocationInfo info = Info(640, 480, D3DFMT_X8R8G8B8);
    DWORD buffers = 4;  // the whole array, which fits
    ASSERT_EQ(m_pAllocator->InitializeDevice(0, &info, &buffers), S_OK);
    // InitializeDevice writes the enlarged size back into info: 640 x 480 becomes 1024 x 512, the
    // next powers of two. Both are checked in one number, 10240512. The scales are the part of the
    // texture the picture fills: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    EXPECT_EQ(info.dwWidth * 10000 + info.dwHeight, 1024u * 10000 + 512);
    EXPECT_FLOAT_EQ(m_pAllocator->GetScaleX(), 0.625f);
    EXPECT_FLOAT_EQ(m_pAllocator->GetScaleY(), 0.9375f);
    EXPECT_TRUE(info.dwFlags & VMR9AllocFlag_TextureSurface);

    IDirect3DSurface9* surface = nullptr;
    // With four buffers the indices run from 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(m_pAllocator->GetSurface(0, 4, 0, &surface), E_FAIL);
    EXPECT_EQ(m_pAllocator->GetSurface(0, 0, 0, nullptr), E_POINTER);
    ASSERT_EQ(m_pAllocator->GetSurface(0, 3, 0, &surface), S_OK);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1024u);
    surface->Release();
    // The counts just outside the accepted range of 1 to 4.
    for (DWORD bad : {0u, 5u}) {
        buffers = bad;
        EXPECT_EQ(m_pAllocator->InitializeDevice(0, &info, &buffers), E_INVALIDARG) << bad;
    }
    {
        cLogCapture log;
        EXPECT_EQ(m_pAllocator->InitializeDevice(0, &info, nullptr), E_POINTER);
        ASSERT_EQ(log.Assertions().size(), 1u);
        EXPECT_EQ(log.Assertions()[0].msg, "nBuffers != NULL");
    }
    EXPECT_EQ(m_pAllocator->TerminateDevice(0), S_OK);
    // Index 0 is within range, but TerminateDevice has dropped the surfaces.
    EXPECT_EQ(m_pAllocator->GetSurface(0, 0, 0, &surface), E_FAIL);
    Unadvise();
}

TEST_F(MovieAllocator, AnswersItsTwoFacesAndNothingElse) {
    StartVideo();
    Advise();
    void* face = nullptr;
    EXPECT_EQ(m_pAllocator->QueryInterface(IID_IMediaControl, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(m_pAllocator->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    ASSERT_EQ(m_pAllocator->QueryInterface(IID_IVMRImagePresenter9, &face), S_OK);
    auto* presenter = static_cast<IVMRImagePresenter9*>(face);
    // The allocator has two interface bases at different addresses, so the cast is needed to
    // compare the same face.
    EXPECT_EQ(static_cast<IVMRImagePresenter9*>(m_pAllocator), presenter);
    EXPECT_EQ(presenter->StartPresenting(0), S_OK);
    EXPECT_EQ(presenter->PresentImage(0, nullptr), E_POINTER);
    VMR9PresentationInfo empty{};
    // The structure is there but its lpSurf is null, which is refused like a null structure.
    EXPECT_EQ(presenter->PresentImage(0, &empty), E_POINTER);
    // QueryInterface added a reference to the one from creation; releasing it leaves 1.
    EXPECT_EQ(presenter->Release(), 1u);
    ASSERT_EQ(m_pAllocator->QueryInterface(IID_IUnknown, &face), S_OK);
    // COM identifies an object by its IUnknown pointer, so one face, the surface allocator, has to
    // stand for the whole object.
    EXPECT_EQ(face, static_cast<IVMRSurfaceAllocator9*>(m_pAllocator));
    m_pAllocator->Release();
    Unadvise();
}

TEST_F(MovieAllocator, FourCCFramesGoThroughOffscreenSurfacesAndThePrivateTexture) {
    StartVideo();
    Advise();
    VMR9AllocationInfo info = Info(64, 48, static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'U', 'Y', '2')));
    DWORD buffers = 3;
    UINT offscreen = PlatD3D9CountCalls(Device(), "CreateOffscreenPlainSurface");
    ASSERT_EQ(m_pAllocator->InitializeDevice(0, &info, &buffers), S_OK);
    // One plain surface for each of the three buffers, counted as a difference because the device
    // may have made others earlier.
    EXPECT_EQ(PlatD3D9CountCalls(Device(), "CreateOffscreenPlainSurface"), offscreen + 3);
    EXPECT_TRUE(info.dwFlags & VMR9AllocFlag_OffscreenSurface);
    EXPECT_FALSE(info.dwFlags & VMR9AllocFlag_TextureSurface);
    ASSERT_NE(m_pAllocator->GetPrivateTexture(), nullptr);
    D3DSURFACE_DESC desc;
    m_pAllocator->GetPrivateTexture()->GetLevelDesc(0, &desc);
    // StretchRect, which converts the frame, needs a render target as its destination here.
    EXPECT_TRUE(desc.Usage & D3DUSAGE_RENDERTARGET);

    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(m_pAllocator->GetSurface(0, 0, 0, &surface), S_OK);
    VMR9PresentationInfo present{};
    present.lpSurf = surface;
    UINT stretches = PlatD3D9CountCalls(Device(), "StretchRect");
    EXPECT_EQ(m_pAllocator->PresentImage(0, &present), S_OK);
    EXPECT_EQ(PlatD3D9CountCalls(Device(), "StretchRect"), stretches + 1);

    // A lost device is asked whether it can come back, and the renderer carries on.
    PlatD3D9LoseDevice(Device(), FALSE);
    UINT tests = PlatD3D9CountCalls(Device(), "TestCooperativeLevel");
    EXPECT_EQ(m_pAllocator->PresentImage(0, &present), S_OK);
    EXPECT_EQ(PlatD3D9CountCalls(Device(), "TestCooperativeLevel"), tests + 1);
    surface->Release();
    Unadvise();
}

// The frame callback runs on the renderer's thread while the main thread's movie loop changes what
// it reads under the frame lock. A frame waits for the lock's holder, and a callback being replaced
// finishes before SetFrameCallback returns. The waits only give a wrong order the time to show;
// with the lock in place nothing depends on them.
std::atomic<bool> s_bHeld{false}, s_bSawHeld{false}, s_bEntered{false}, s_bRelease{false};
std::atomic<int> s_nCalls{0};
// Notes the held lock before it counts the call, so whoever sees the count also sees the note.
void NoteHeld() {
    if (s_bHeld) s_bSawHeld = true;
    ++s_nCalls;
}
// Gives what must not happen 200 ms to happen.
template <class F>
void WaitAWhileFor(F happened) {
    // Real time, since the frozen performance counter would never reach a deadline. Returns early
    // once the event happens and reports nothing; the caller checks the outcome.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!happened() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
}
// s_bEntered tells the test that the callback is running, and the call is counted only after
// s_bRelease lets it go on.
void BlockUntilReleased() {
    s_bEntered = true;
    while (!s_bRelease) std::this_thread::yield();
    ++s_nCalls;
}

TEST_F(MovieAllocator, AFrameAndItsCallbackKeepToTheFrameLock) {
    StartVideo();
    Advise();
    VMR9AllocationInfo info = Info(64, 48, D3DFMT_X8R8G8B8);
    DWORD buffers = 1;
    ASSERT_EQ(m_pAllocator->InitializeDevice(0, &info, &buffers), S_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(m_pAllocator->GetSurface(0, 0, 0, &surface), S_OK);
    VMR9PresentationInfo present{};
    present.lpSurf = surface;
    auto draw = [&] { EXPECT_EQ(m_pAllocator->PresentImage(0, &present), S_OK); };
    s_bHeld = s_bSawHeld = s_bEntered = s_bRelease = false;
    s_nCalls = 0;

    eMovie::SetFrameCallback(NoteHeld);
    // Declared outside the lock's block because the join must follow the unlock: joining inside
    // would wait for a frame that is itself waiting for the lock.
    std::thread renderer;
    {
        eMovie::FrameLock lock;
        s_bHeld = true;
        renderer = std::thread(draw);
        WaitAWhileFor([] { return s_nCalls > 0; });
        // The holder may use the device meanwhile: the frame waits before it takes the device.
        eVideoPlatform::Lock(true);
        eVideoPlatform::Lock(false);
        // Cleared while the lock is still held, so a frame that waited properly can only read
        // false.
        s_bHeld = false;
    }
    renderer.join();
    EXPECT_EQ(s_nCalls, 1);
    EXPECT_FALSE(s_bSawHeld);

    eMovie::SetFrameCallback(BlockUntilReleased);
    renderer = std::thread(draw);
    while (!s_bEntered) std::this_thread::yield();
    std::atomic<bool> cleared{false};
    // Runs on a thread of its own because SetFrameCallback must block here until the running
    // callback returns, and the main thread has to be free to release it.
    std::thread clearer([&] {
        eMovie::SetFrameCallback(nullptr);
        cleared = true;
    });
    WaitAWhileFor([&] { return cleared.load(); });
    EXPECT_FALSE(cleared);
    s_bRelease = true;
    clearer.join();
    renderer.join();
    EXPECT_TRUE(cleared);
    // One call of NoteHeld and one of BlockUntilReleased.
    EXPECT_EQ(s_nCalls, 2);
    // The cleared callback is not called again.
    draw();
    EXPECT_EQ(s_nCalls, 2);
    surface->Release();
    Unadvise();
}

}  // namespace
