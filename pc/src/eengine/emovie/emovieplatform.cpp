/*
 * Plays a movie through a DirectShow filter graph whose video renderer draws on the game's device
 * by way of eMovieAllocator. Start builds the graph, adds the file and runs it; Update is then
 * polled, reports the time that passed and returns false once the movie has ended or been stopped;
 * Stop halts the graph and releases it. A failed build or file in Start ends in Release, which
 * clears whatever had been made. s_pActive names the movie that is stopped when the program is
 * deactivated.
 */
#include "eengine/emovie/emovieplatform.h"

#include <cmath>

#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/clog.h"
#include "com/objbase.h"
#include "dshow/vmr9.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/emovie/emovie.h"
#include "eengine/emovie/emovieallocator.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/esave/ememcardplatform.h"
#include "win32/wintime.h"

namespace {

constexpr DWORD RENDERLESS = 4;
constexpr DWORD STREAMS = 2;
constexpr LONG NO_WAIT = 0;
constexpr int MAX_PATH_CHARS = 512;
const WCHAR RENDERER_NAME[] = u"Video Mixing Renderer 9";

float MasterVolume() { return eAudio::GetMasterVolume(); }

template <class T>
bool Query(IUnknown* from, REFIID riid, T** out) {
    return SUCCEEDED(from->QueryInterface(riid, reinterpret_cast<void**>(out)));
}

// The path as 16-bit text (UTF-8 decoded); false when it does not fit.
bool Widen(const char* text, WCHAR* out, int size) {
    int n = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c;) {
        uint32_t code = *c++;
        // The lead byte tells how many bytes follow, and the mask strips its length bits. For C3
        // A9 one byte follows, C3 gives 3, and 3 << 6 | 0x29 makes 0xE9.
        int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (more) code &= 0x3Fu >> more;
        for (; more && (*c & 0xC0) == 0x80; --more) code = (code << 6) | (*c++ & 0x3Fu);
        if (more) return false;
        if (code >= 0x10000) {
            // One place stays free for the terminator. U+1F600 leaves 0xF600 after the subtraction
            // and is written as D83D DE00.
            if (n + 2 >= size) return false;
            code -= 0x10000;
            out[n++] = static_cast<WCHAR>(0xD800 + (code >> 10));
            out[n++] = static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
        } else {
            if (n + 1 >= size) return false;
            out[n++] = static_cast<WCHAR>(code);
        }
    }
    out[n] = 0;
    return true;
}

}  // namespace

eMoviePlatform::~eMoviePlatform() {
    StopAndWait();
    Release();
    // Without this, OnActivate would call into a destroyed object.
    if (s_pActive == this) {
        cCore::SetActivateCallback(nullptr, 0);
        s_pActive = nullptr;
    }
}

bool eMoviePlatform::InitCOM() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return true;
}

void eMoviePlatform::ShutdownCOM() { CoUninitialize(); }

int32_t eMoviePlatform::GetAudioLevel() { return AudioLevel(s_fVolume, MasterVolume()); }

// Maps the product of the volumes onto DirectShow's scale in hundredths of a decibel by its tenth
// root: 1.0 gives VOLUME_SILENT + 10000 and 0.5 about VOLUME_SILENT + 9330. Zero, negative and NaN
// products give silence.
int32_t eMoviePlatform::AudioLevel(float movieVolume, float masterVolume) {
    float volume = movieVolume * masterVolume;
    // Out-of-range or NaN products would give no level at all.
    if (!(volume > 0.0f)) return VOLUME_SILENT;
    if (volume > 1.0f) volume = 1.0f;
    double level = VOLUME_SILENT + 10000.0 * std::pow(static_cast<double>(volume), 0.1);
    return static_cast<int32_t>(level);
}

bool eMoviePlatform::Start(const char* name) {
    if (m_pGraph) Stop(nullptr);
    const char* shown = name ? name : "";
    if (!BuildGraph(shown) || !RenderMovie(shown)) {
        Release();
        return false;
    }
    m_pControl->Run();
    ApplyVolume();
    // A missing clock isn't a failure: Update then goes by the movie's frame time.
    if (FAILED(m_pVMR9->GetSyncSource(&m_pClock))) {
        m_pClock = nullptr;
        cLogWarning("eMovie: Failed to get Reference Clock when playing movie [%s]", shown);
    }
    s_pActive = this;
    cCore::SetActivateCallback(OnActivate, 0);
    return true;
}

bool eMoviePlatform::BuildGraph(const char* name) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_pGraph))))
        return cLogError("eMovie: Failed to load DirectShow FilterGraph when playing movie [%s]", name),
               false;
    if (FAILED(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&m_pVMR9))))
        return cLogError("eMovie: Failed to load VMR9"), false;
    if (!Query(m_pVMR9, IID_IVMRFilterConfig9, &m_pConfig))
        return cLogError("eMovie: Failed to get VMR9 configuration"), false;
    if (FAILED(m_pConfig->SetRenderingMode(RENDERLESS)))
        return cLogError("eMovie: Failed to set Renderless render mode"), false;
    if (FAILED(m_pConfig->SetNumberOfStreams(STREAMS)))
        return cLogError("eMovie: Failed to set number of streams"), false;
    if (!Query(m_pVMR9, IID_IVMRSurfaceAllocatorNotify9, &m_pNotify))
        return cLogError("eMovie: Failed to get SurfaceAllocator when playing movie [%s]", name), false;
    // The renderer takes its reference before the local one is released, or the allocator would be
    // destroyed here. AdviseNotify passes the device on before a file is connected.
    eMovieAllocator* allocator = new eMovieAllocator(this);
    m_pNotify->AdviseSurfaceAllocator(USER_ID, allocator);
    allocator->AdviseNotify(m_pNotify);
    allocator->Release();  // the renderer holds it now
    // The renderer is added before RenderFile runs, so that the graph can connect the video to it
    // instead of choosing a default one.
    if (FAILED(m_pGraph->AddFilter(m_pVMR9, RENDERER_NAME)))
        return cLogError("eMovie: Failed to add VMR9 filter when playing movie [%s]", name), false;
    if (!Query(m_pGraph, IID_IMediaControl, &m_pControl))
        return cLogError("eMovie: Failed to get Media Control when playing movie [%s]", name), false;
    if (!Query(m_pGraph, IID_IMediaEventEx, &m_pEvent))
        return cLogError("eMovie: Failed to get Media Event when playing movie [%s]", name), false;
    return true;
}

bool eMoviePlatform::RenderMovie(const char* name) {
    // A refused name keeps this value and so ends in the same error as a file that can't be
    // rendered.
    HRESULT hr = E_INVALIDARG;
    // The name may come from a network message: only a plain name under "Movies" is looked up.
    if (eMemCardPlatform::IsPlainName(name)) {
        cFixedString file;
        file.Format("%s.wmv", name);
        cFixedString path;
        cLanguage::GetVoicePath("Movies", file.c_str(), &path);
        WCHAR wide[MAX_PATH_CHARS];
        hr = Widen(path.c_str(), wide, MAX_PATH_CHARS) ? m_pGraph->RenderFile(wide, nullptr) : E_INVALIDARG;
    }
    if (FAILED(hr))
        return cLogError("eMovie: Failed to render file when playing movie [%s]. err = %8X", name,
                         static_cast<unsigned>(hr)),
               false;
    return true;
}

void eMoviePlatform::ApplyVolume() {
    IBasicAudio* audio = nullptr;
    if (!Query(m_pGraph, IID_IBasicAudio, &audio)) return;
    audio->put_Volume(GetAudioLevel());
    audio->Release();
}

bool eMoviePlatform::Update(eMovie* movie, cTime* elapsed) {
    *elapsed = cTime();
    OAFilterState state = State_Stopped;
    if (!m_pControl || FAILED(m_pControl->GetState(NO_WAIT, &state)) || state != State_Running) return false;
    LONG code = 0;
    if (m_pEvent->WaitForCompletion(NO_WAIT, &code) == S_OK && code == EC_COMPLETE) return false;
    Sleep(UPDATE_SLEEP_MS);
    if (m_pClock) {
        REFERENCE_TIME now = 0;
        m_pClock->GetTime(&now);
        if (m_nClockStart == 0) m_nClockStart = now;
        // The clock counts in units of 100 ns, so 25,000,000 makes 2.5 seconds. The step is the
        // whole time so far less what was already handed out, so the rounding of single steps
        // doesn't add up.
        double seconds = static_cast<double>(now - m_nClockStart) / 10000.0 / 1000.0;
        int32_t step = static_cast<int32_t>(seconds * cTime::TICKS_PER_SECOND) - m_played.GetTicks();
        m_played += step;
        *elapsed = cTime(step);
    }
    cTime own = movie ? movie->GetFrameTime() : cTime();
    // The first clock reading is the start and gives a step of 0, so that call falls back to the
    // frame time, as do calls without a clock.
    if (elapsed->GetTicks() == 0) *elapsed = own;
    return true;
}

void eMoviePlatform::StopAndWait() {
    if (!m_pControl) return;
    OAFilterState state = State_Running;
    do {
        // Stop may return before the graph has halted, so it is repeated until the state says
        // stopped or can't be read.
        m_pControl->Stop();
    } while (SUCCEEDED(m_pControl->GetState(NO_WAIT, &state)) && state != State_Stopped);
}

void eMoviePlatform::Stop(eMovie* movie) {
    if (!m_pGraph) return;
    StopAndWait();
    Release();
    if (movie) movie->ResetFrameTime();
    eVideoPlatform::Present();
    eVideoPlatform::RestartCadence();
    if (s_pActive == this) {
        cCore::SetActivateCallback(nullptr, 0);
        s_pActive = nullptr;
    }
}

// Start also calls this after a build that failed midway, when the later interfaces were not made
// yet. The time fields are cleared so that the next movie counts from its own start.
void eMoviePlatform::Release() {
    // The renderer holds the allocator, which holds the renderer: leaving breaks the cycle.
    if (m_pNotify) m_pNotify->AdviseSurfaceAllocator(USER_ID, nullptr);
    eMovieRelease(m_pClock);
    eMovieRelease(m_pEvent);
    eMovieRelease(m_pControl);
    eMovieRelease(m_pNotify);
    eMovieRelease(m_pConfig);
    eMovieRelease(m_pVMR9);
    eMovieRelease(m_pGraph);
    m_nClockStart = 0;
    m_played = cTime();
}

// Deactivation stops the graph without releasing it: the next Update finds it not running and
// returns false. Activation doesn't resume it.
void eMoviePlatform::OnActivate(bool active, uint32_t) {
    if (!active && s_pActive) s_pActive->StopAndWait();
}
