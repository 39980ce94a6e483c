// The movie player stand-in: graph building and its errors, and a clip played through a test
// allocator-presenter on the frozen performance counter, with its sound on the loopback device.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "com/complat.h"
#include "common/movieclip.h"
#include "common/scratchdir.h"
#include "d3d9fixture.h"
#include "dshow/dshowplat.h"
#include "dshow/vmr9.h"
#include "dsound/dsoundplat.h"
#include "win32/windebug.h"
#include "win32/wintime.h"

namespace {

// Copies each char into one UTF-16 unit without decoding, so the path must be plain ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Makes texture surfaces through the helper and keeps what each presented frame showed.
class TestAllocator final : public IVMRSurfaceAllocator9, public IVMRImagePresenter9 {
public:
    // Both bases derive from IUnknown, so each answer needs its own cast. IUnknown goes through
    // the allocator base every time, which gives the object a single identity as COM demands.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IVMRImagePresenter9)
            *object = static_cast<IVMRImagePresenter9*>(this);
        else if (riid == IID_IVMRSurfaceAllocator9 || riid == IID_IUnknown)
            *object = static_cast<IVMRSurfaceAllocator9*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return --m_nRefs; }  // lives on the test's stack
    // Asks for texture surfaces and lets the renderer's helper create them into m_pSurfaces. The
    // count kept here bounds GetSurface and tells TerminateDevice how many references to drop, so
    // AdviseNotify must have come first.
    HRESULT InitializeDevice(DWORD_PTR, VMR9AllocationInfo* info, DWORD* buffers) override {
        info->dwFlags |= VMR9AllocFlag_TextureSurface;
        m_nBuffers = *buffers;
        return m_pNotify->AllocateSurfaceHelper(info, buffers, m_pSurfaces);
    }
    // Zeroing the count makes a repeated call do nothing and makes GetSurface refuse each index
    // from then on.
    HRESULT TerminateDevice(DWORD_PTR) override {
        for (DWORD i = 0; i < m_nBuffers; ++i) m_pSurfaces[i]->Release();
        m_nBuffers = 0;
        return S_OK;
    }
    // Hands out a counted reference which the caller has to release; the allocator keeps its own
    // until TerminateDevice.
    HRESULT GetSurface(DWORD_PTR, DWORD index, DWORD, IDirect3DSurface9** surface) override {
        if (index >= m_nBuffers) return E_FAIL;
        *surface = m_pSurfaces[index];
        (*surface)->AddRef();
        return S_OK;
    }
    HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) override { return m_pNotify = notify, S_OK; }
    HRESULT StartPresenting(DWORD_PTR) override { return S_OK; }
    HRESULT StopPresenting(DWORD_PTR) override { return S_OK; }
    // Samples two pixels of column 32, one in row 6 and one in row 40, and stores them with the
    // frame's start time. The mask drops the top byte, which carries no colour, so the samples can
    // be compared with plain RGB values.
    HRESULT PresentImage(DWORD_PTR, VMR9PresentationInfo* info) override {
        D3DLOCKED_RECT locked;
        if (info->lpSurf->LockRect(&locked, nullptr, D3DLOCK_READONLY)) return E_FAIL;
        const DWORD* pixels = static_cast<const DWORD*>(locked.pBits);
        // Pitch is in bytes and may be wider than the picture, so rows are stepped by pitch / 4
        // whole 32-bit pixels.
        DWORD pitch = static_cast<DWORD>(locked.Pitch) / 4;
        m_frames.push_back(
            {info->rtStart, pixels[6 * pitch + 32] & 0xFFFFFF, pixels[40 * pitch + 32] & 0xFFFFFF});
        info->lpSurf->UnlockRect();
        return S_OK;
    }

    struct Frame {
        REFERENCE_TIME start;
        DWORD top, bottom;
    };
    std::vector<Frame> m_frames;  // written by the renderer's thread, read after it stopped

private:
    // Starts at 1 for the test that owns the object. Release just counts, so reaching 0 deletes
    // nothing.
    std::atomic<ULONG> m_nRefs{1};
    // Borrowed without AddRef: the fixture holds the counted pointer and releases it in TearDown,
    // before this member is destroyed.
    IVMRSurfaceAllocatorNotify9* m_pNotify = nullptr;
    IDirect3DSurface9* m_pSurfaces[16] = {};
    DWORD m_nBuffers = 0;
};

// Compares the three low bytes one by one and lets each differ by up to 8, since lossy video does
// not return exact colours. 0x102030 is near 0x182030 (a difference of 8) but not 0x192030 (9).
bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

class DShow : public D3D9Test {
protected:
    // An ASSERT that fails here leaves the later pointers null, which TearDown allows for.
    void SetUp() override {
        D3D9Test::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&m_pGraph)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&m_pRenderer)),
                  S_OK);
        m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pControl));
        m_pRenderer->QueryInterface(IID_IVMRSurfaceAllocatorNotify9, reinterpret_cast<void**>(&m_pNotify));
        m_pRenderer->QueryInterface(IID_IVMRFilterConfig9, reinterpret_cast<void**>(&m_pConfig));
    }
    // Drops the interfaces before the graph they came from and skips the null ones of an
    // unfinished SetUp. The live-object count is checked after that, so whatever a test obtained
    // itself, such as events or a clock, must be released before it ends.
    void TearDown() override {
        for (IUnknown* object :
             std::initializer_list<IUnknown*>{m_pConfig, m_pNotify, m_pControl, m_pRenderer, m_pGraph})
            if (object) object->Release();
        EXPECT_EQ(PlatComLiveObjectCount(), 0u);
        CoUninitialize();
        // The frozen counter and the sound hooks are shared by the tests, so they are put back for
        // the next one.
        PlatFreezePerformanceCounter(FALSE);
        PlatResetSoundHooks();
        D3D9Test::TearDown();
    }
    // A renderless renderer with the test allocator, in the graph.
    void Connect() {
        // An ASSERT that fails in this helper returns from the helper alone; the calling test goes
        // on.
        ASSERT_EQ(m_pConfig->SetRenderingMode(VMR9Mode_Renderless), S_OK);
        // The 7 is an id for the caller's use; the test allocator ignores it in each of its
        // methods.
        ASSERT_EQ(m_pNotify->AdviseSurfaceAllocator(7, &m_allocator), S_OK);
        ASSERT_EQ(m_pNotify->SetD3DDevice(m_pDevice, nullptr), S_OK);
        // Gives the allocator the pointer through which InitializeDevice calls the helper. It must
        // be set before a clip is rendered.
        m_allocator.AdviseNotify(m_pNotify);
        ASSERT_EQ(m_pGraph->AddFilter(m_pRenderer, u"renderer"), S_OK);
    }
    HRESULT Render(const std::string& path) { return m_pGraph->RenderFile(Wide(path).c_str(), nullptr); }

    cScratchDir m_dir;
    TestAllocator m_allocator;
    IGraphBuilder* m_pGraph = nullptr;
    IBaseFilter* m_pRenderer = nullptr;
    IMediaControl* m_pControl = nullptr;
    IVMRSurfaceAllocatorNotify9* m_pNotify = nullptr;
    IVMRFilterConfig9* m_pConfig = nullptr;
};

// Goes through the refusals in order, first without a renderer in the graph and then with one, and
// ends with the same graph rendering a good clip, so no refusal may leave it unusable.
TEST_F(DShow, GraphBuildingRefusesWhatItCannotPlay) {
    ASSERT_TRUE(WriteMovieClip(m_dir / "clip.wmv", WMV2_CLIP));
    // The name promises a movie but the bytes match no known type, so the refusal has to come from
    // the content.
    m_dir.Write("junk.wmv", std::vector<uint8_t>(300, 0x5A));
    EXPECT_EQ(Render(m_dir / "clip.wmv"), VFW_E_CANNOT_RENDER);  // no renderer yet
    EXPECT_EQ(m_pControl->Run(), VFW_E_WRONG_STATE);
    EXPECT_EQ(m_pConfig->SetRenderingMode(VMR9Mode_Windowed), E_INVALIDARG);
    Connect();
    EXPECT_EQ(Render(m_dir / "missing.wmv"), VFW_E_NOT_FOUND);
    // A directory exists but is no file, and it is reported like a missing one.
    EXPECT_EQ(Render(m_dir.Path()), VFW_E_NOT_FOUND);
    EXPECT_EQ(Render(m_dir / "junk.wmv"), VFW_E_UNKNOWN_FILE_TYPE);
    EXPECT_EQ(m_pGraph->RenderFile(Wide(m_dir / "clip.wmv").c_str(), u"list"), E_INVALIDARG);
    EXPECT_EQ(Render(m_dir / "clip.wmv"), S_OK);
    void* audio = nullptr;
    EXPECT_EQ(m_pGraph->QueryInterface(IID_IBasicAudio, &audio), E_NOINTERFACE);  // a silent clip
    IMediaEventEx* events = nullptr;
    ASSERT_EQ(m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)), S_OK);
    LONG code = 0;
    // Here a wait with a real timeout is refused, while a timeout of 0 polls and gives E_ABORT as
    // long as the movie has not completed.
    EXPECT_EQ(events->WaitForCompletion(100, &code), E_INVALIDARG);
    EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
    events->Release();
    IReferenceClock* clock = nullptr;
    ASSERT_EQ(m_pRenderer->GetSyncSource(&clock), S_OK);
    // With the counter frozen, Sleep moves it by exactly the time asked for: 3 ms are 3 * 10,000 =
    // 30,000 units, with no tolerance needed.
    PlatFreezePerformanceCounter(TRUE);
    REFERENCE_TIME before = 0, after = 0;
    clock->GetTime(&before);
    Sleep(3);
    clock->GetTime(&after);
    EXPECT_EQ(after - before, 30000);  // 100-ns units of the performance counter
    clock->Release();
}

// Writes MPEG-1 data under a .wmv name, so the type has to be found from the content. The frozen
// counter then makes the moment of completion exact to one step.
TEST_F(DShow, AnMpegProgramStreamPlaysWhateverItsNameSaysFrameByFrameOnTheClock) {
    ASSERT_TRUE(WriteMovieClip(m_dir / "mpeg.wmv", MPEG1_CLIP));
    Connect();
    ASSERT_EQ(Render(m_dir / "mpeg.wmv"), S_OK);
    IMediaEventEx* events = nullptr;
    ASSERT_EQ(m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)), S_OK);
    PlatFreezePerformanceCounter(TRUE);
    ASSERT_EQ(m_pControl->Run(), S_OK);
    OAFilterState state;
    m_pControl->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    LONG code = 0;
    int steps = 0;
    // 12 frames at 25 a second end at 480 ms: 24 steps of 20 ms.
    for (; events->WaitForCompletion(0, &code) == E_ABORT && steps < 100; ++steps) {
        // Lets the renderers finish what is due at the present time before the clock moves;
        // otherwise the step count would depend on thread timing. Completion is polled again
        // afterwards, so a movie that ended during the wait adds no step. The limit of 100 ends
        // the loop if completion never comes.
        PlatMovieWaitForRenderers();
        if (events->WaitForCompletion(0, &code) == S_OK) break;
        PlatStepPerformanceCounter(20000000);
    }
    EXPECT_EQ(steps, 24);
    EXPECT_EQ(code, EC_COMPLETE);
    // Stopping ends the renderer's thread, so m_frames can be read below without a lock.
    m_pControl->Stop();
    m_pControl->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    events->Release();
    ASSERT_EQ(m_allocator.m_frames.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        // 400,000 units of 100 ns are 40 ms, one frame at 25 a second; frame 3 starts at
        // 1,200,000.
        EXPECT_EQ(m_allocator.m_frames[i].start, 400000 * i);
        EXPECT_TRUE(Near(m_allocator.m_frames[i].top, MovieClipColour(i, false))) << i;
        EXPECT_TRUE(Near(m_allocator.m_frames[i].bottom, MovieClipColour(i, true))) << i;
    }
}

// The sink receives the text and no context pointer, so what it collects has to live in a global.
std::string s_debugOutput;
void CollectDebugOutput(const char* text) { s_debugOutput += text; }

// FFmpeg is loaded when the first movie is opened. Without one of its libraries, or with a
// function missing from one, no movie plays, and the first try says which.
TEST_F(DShow, WithoutTheDecodingLibrariesNoMoviePlaysAndTheFirstTrySaysWhy) {
    ASSERT_TRUE(WriteMovieClip(m_dir / "clip.wmv", WMV2_CLIP));
    Connect();
    struct Case {
        const char* name;
        const char* replacement;
        std::string said;
    };
    // The first case replaces a whole library and the second a single function. Each message is
    // compared in full, line end included.
    const Case cases[] = {
        {"avcodec", "libkg_missing.so",
         "[dshow] movies cannot be decoded: cannot load libkg_missing.so (libkg_missing.so: cannot open "
         "shared object file: No such file or directory)\n"},
        {"avcodec_open2", "kg_missing_function",
         "[dshow] movies cannot be decoded: " KG_LIBAVCODEC_SONAME " has no function kg_missing_function\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_debugOutput.clear();
        PlatDebugSink previous = PlatSetDebugOutputSink(CollectDebugOutput);
        // Redirects the named library or function when it is loaded, until the call with two nulls
        // below takes it back.
        PlatMovieRenameForLoad(c.name, c.replacement);
        EXPECT_EQ(Render(m_dir / "clip.wmv"), VFW_E_CANNOT_RENDER);
        // The second try fails in the same way but adds no text: the output must equal one
        // message, not two.
        EXPECT_EQ(Render(m_dir / "clip.wmv"), VFW_E_CANNOT_RENDER);
        // A missing file is still reported as missing, even when nothing could be decoded.
        EXPECT_EQ(Render(m_dir / "missing.wmv"), VFW_E_NOT_FOUND);
        PlatMovieRenameForLoad(nullptr, nullptr);
        PlatSetDebugOutputSink(previous);
        EXPECT_EQ(s_debugOutput, c.said);
        // Once the names are restored the clip renders on the same graph, so the failed load must
        // not be remembered. The next case then needs its own rename to cause a fresh attempt.
        EXPECT_EQ(Render(m_dir / "clip.wmv"), S_OK);
    }
}

// The loopback capture's left channel.
std::vector<int16_t> CapturedLeft() {
    // The count is in stereo frames and the samples are interleaved, so the left one of frame i is
    // at 2 * i. The result is a copy, independent of later mixing.
    UINT frames = 0;
    const int16_t* samples = PlatGetSoundCapture(&frames);
    std::vector<int16_t> left(frames);
    for (UINT i = 0; i < frames; ++i) left[i] = samples[2 * i];
    return left;
}

// Covers the half-open range [from, to), which must not be empty because its length is the
// divisor. Squares are summed as doubles, since a few full-scale ones would overflow an int.
double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// Frames in 10 ms windows that hold the tone.
size_t AudibleFrames(const std::vector<int16_t>& samples) {
    // 441 frames are 10 ms at 44,100 Hz. A window counts whole or not at all, and a shorter rest
    // at the end is ignored. A half-scale sine has an RMS of about 11,585, well over the limit of
    // 4000, while silence is far below it.
    constexpr size_t WINDOW = 441;
    size_t audible = 0;
    for (size_t at = 0; at + WINDOW <= samples.size(); at += WINDOW)
        audible += Rms(samples, at, at + WINDOW) > 4000.0 ? WINDOW : 0;
    return audible;
}

// Both clips last 1.2 s, pictures and sound.
class DShowSound : public DShow, public ::testing::WithParamInterface<int> {
protected:
    static constexpr UINT STEP_FRAMES = 882;           // 20 ms
    static constexpr LONGLONG STEP_COUNTS = 20000000;  // 20 ms of the counter
    // The loopback device and the frozen counter are in place before the clip is rendered, so
    // sound and time advance by the steps the tests ask for.
    void SetUp() override {
        DShow::SetUp();
        PlatSetSoundLoopback(TRUE);
        PlatFreezePerformanceCounter(TRUE);
        ASSERT_TRUE(
            WriteMovieClip(m_dir / "sound.wmv", GetParam() == 0 ? WMV2_SOUND_CLIP : MPEG1_SOUND_CLIP));
        Connect();
        ASSERT_EQ(Render(m_dir / "sound.wmv"), S_OK);
        ASSERT_EQ(m_pGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pAudio)), S_OK);
        ASSERT_EQ(m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pEvents)), S_OK);
    }
    // These two references keep objects alive, so they go before the base class expects a live
    // count of 0.
    void TearDown() override {
        if (m_pAudio) m_pAudio->Release();
        if (m_pEvents) m_pEvents->Release();
        DShow::TearDown();
    }
    bool Complete() {
        LONG code = 0;
        return m_pEvents->WaitForCompletion(0, &code) == S_OK;
    }
    // The clock and the device move on together by steps of 20 ms.
    void Play(int steps) {
        for (int i = 0; i < steps; ++i) {
            // The order matters: the renderers first deliver the sound for the present time, then
            // the device mixes 20 ms of it, then the clock moves by the same 20 ms.
            PlatMovieWaitForRenderers();
            PlatRenderSound(STEP_FRAMES);
            PlatStepPerformanceCounter(STEP_COUNTS);
        }
        // Lets the renderers react to the last step, so that callers see a settled state,
        // completion included.
        PlatMovieWaitForRenderers();
    }

    IBasicAudio* m_pAudio = nullptr;
    IMediaEventEx* m_pEvents = nullptr;
};

TEST_P(DShowSound, TheToneReachesTheDeviceAtTheGraphsVolumeUntilTheGraphStops) {
    ASSERT_EQ(m_pControl->Run(), S_OK);
    Play(30);
    // Sets the volume at 600 ms, after 30 steps. The level is measured from 700 ms on, which
    // leaves the change 100 ms to take effect, and it is divided by the earlier level so that the
    // clip's own loudness cancels out.
    ASSERT_EQ(m_pAudio->put_Volume(-669), S_OK);
    Play(25);
    // 55 steps are 1.1 s, short of the clip's 1.2 s, so it is Stop and not the end of the movie
    // that must free the buffer.
    EXPECT_FALSE(Complete());
    EXPECT_EQ(PlatGetLiveSoundBuffers(), 1u);
    m_pControl->Stop();
    EXPECT_EQ(PlatGetLiveSoundBuffers(), 0u);
    const std::vector<int16_t> left = CapturedLeft();
    ASSERT_EQ(left.size(), 55u * STEP_FRAMES);
    PlatRenderSound(STEP_FRAMES);
    EXPECT_EQ(CapturedLeft().size(), left.size());  // no device is left to mix
    // A sine of half the full scale, 441 Hz: its level and its zero crossings in 100..500 ms.
    const double full = Rms(left, 4410, 22050);
    EXPECT_NEAR(full, MOVIE_CLIP_TONE_LEVEL * 32767.0 / std::sqrt(2.0), 1500.0);
    int crossings = 0;
    // Starts one past the range because it looks back one sample. A sine changes sign twice a
    // period, so 0.4 s at 441 Hz give about 353 crossings.
    for (size_t i = 4411; i < 22050; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
    EXPECT_NEAR(crossings, 2 * MOVIE_CLIP_TONE_HZ * 0.4, 8);
    // -669 hundredths of a decibel: 0.463 of the level, from 700 ms to the stop at 1.1 s.
    EXPECT_NEAR(Rms(left, 30870, 48510) / full, std::pow(10.0, -669.0 / 2000.0), 0.03);
}

// Played in step with the clock, the whole track is heard (the codec trims a few milliseconds at
// its ends); when the clock runs half a second ahead of a device that stalls, what the device
// missed is dropped, so the rest plays at its time. The movie completes when the clock passes
// 1.2 s either way.
TEST_P(DShowSound, TheSoundKeepsToTheClock) {
    double audible[2] = {};
    // The second round runs the same graph again after Stop, and it must start from the beginning
    // with the earlier completion forgotten.
    for (int stallSteps : {0, 25}) {
        SCOPED_TRACE(stallSteps);
        // Each round measures its own capture.
        PlatClearSoundCapture();
        ASSERT_EQ(m_pControl->Run(), S_OK);
        Play(15);
        // Moves the clock without mixing anything: 25 steps put it 500 ms ahead of the device.
        PlatStepPerformanceCounter(STEP_COUNTS * stallSteps);
        int steps = 0;
        for (; !Complete() && steps < 200; ++steps) Play(1);
        // The clip takes 60 steps of 20 ms. 15 are played before the jump, so 45 remain without a
        // stall and 20 with one.
        EXPECT_EQ(steps, 60 - 15 - stallSteps);
        audible[stallSteps != 0] = double(AudibleFrames(CapturedLeft())) / 44100.0;
        m_pControl->Stop();
    }
    EXPECT_NEAR(audible[0], 1.2, 0.1);
    // About 1.2 s are heard without the stall and 0.7 s with it. The difference gets the tighter
    // tolerance because what the codec trims is the same in both rounds.
    EXPECT_NEAR(audible[0] - audible[1], 0.5, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Clips, DShowSound, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Wmv2Wma" : "Mpeg1Mp2"; });

}  // namespace
