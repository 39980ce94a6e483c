/*
 * Builds and runs the playback of one movie file. AddFilter collects the filters, RenderFile finds
 * among them a renderer that can take the file and remembers it with the path, and Run then starts
 * pictures and sound, so the calls must come in that order. m_lock guards the state these calls
 * share. The end of the movie is polled through WaitForCompletion, which combines the renderer's
 * completion flag with the sound's.
 */
#include "dshowobjects.h"

namespace {

// UTF-16 to UTF-8, backslashes as '/'; false for a broken surrogate pair.
bool NarrowPath(LPCWSTR wide, std::string* out) {
    out->clear();
    for (size_t i = 0; wide[i]; ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00) {
            // At the end of the string this reads the terminating 0, which fails the range test,
            // so the loop does not run past it.
            uint32_t low = wide[i + 1];
            if (low < 0xDC00 || low >= 0xE000) return false;
            // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        if (c == '\\') c = '/';
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (c >> 6)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (c >> 12)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (c >> 18)));
            out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

}  // namespace

IUnknown* PlatFilterGraph::Create() { return static_cast<IGraphBuilder*>(new PlatFilterGraph); }

PlatFilterGraph::~PlatFilterGraph() {
    m_sound.Stop();
    for (int i = 0; i < m_nFilters; ++i) {
        PlatVmr9* renderer = nullptr;
        // This query adds a reference, given back below; the later Release returns the one
        // AddFilter took.
        if (SUCCEEDED(m_pFilters[i]->QueryInterface(IID_PlatVmr9, reinterpret_cast<void**>(&renderer)))) {
            // Leaving the graph breaks the renderer's hold on its allocator, which holds the renderer.
            renderer->LeaveGraph();
            static_cast<IBaseFilter*>(renderer)->Release();
        }
        m_pFilters[i]->Release();
    }
    if (m_pClock) m_pClock->Release();
}

HRESULT PlatFilterGraph::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Both ids get the same pointer, since COM compares objects by their IUnknown.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder)
        return PlatComHand(static_cast<IGraphBuilder*>(this), object);
    if (riid == IID_IMediaControl && !PlatComTakeFailure("IMediaControl"))
        return PlatComHand(static_cast<IMediaControl*>(this), object);
    if (riid == IID_IMediaEventEx && !PlatComTakeFailure("IMediaEventEx"))
        return PlatComHand(static_cast<IMediaEventEx*>(this), object);
    // Sound is offered only for a file that has some.
    std::lock_guard<std::mutex> guard(m_lock);
    // m_bAudio is set by RenderFile, so this interface can be had after that call, not before.
    if (riid == IID_IBasicAudio && m_bAudio && !PlatComTakeFailure("IBasicAudio"))
        return PlatComHand(static_cast<IBasicAudio*>(this), object);
    return E_NOINTERFACE;
}

ULONG PlatFilterGraph::Release() {
    // Kept in a local because the member is gone after the delete.
    ULONG left = --m_nRefs;
    if (left == 0) delete this;
    return left;
}

HRESULT PlatFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR) {
    if (PlatComTakeFailure("AddFilter")) return E_FAIL;
    if (!filter) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nFilters == MAX_FILTERS) return E_OUTOFMEMORY;
    filter->AddRef();
    m_pFilters[m_nFilters++] = filter;
    return S_OK;
}

HRESULT PlatFilterGraph::RenderFile(LPCWSTR file, LPCWSTR playList) {
    if (PlatComTakeFailure("RenderFile")) return E_FAIL;
    if (!file) return E_POINTER;
    if (playList) return E_INVALIDARG;
    std::string path;
    if (!NarrowPath(file, &path)) return VFW_E_NOT_FOUND;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_eState != State_Stopped) return VFW_E_WRONG_STATE;
    PlatVmr9* renderer = nullptr;
    for (int i = 0; i < m_nFilters && !renderer; ++i) {
        PlatVmr9* candidate = nullptr;
        if (FAILED(m_pFilters[i]->QueryInterface(IID_PlatVmr9, reinterpret_cast<void**>(&candidate))))
            continue;
        if (candidate->CanRender()) renderer = candidate;
        static_cast<IBaseFilter*>(candidate)->Release();  // the graph's own reference keeps it
    }
    if (!renderer) {
        PlatUnsupported("IGraphBuilder::RenderFile", "graphs without a renderless VMR9 with an allocator");
        return VFW_E_CANNOT_RENDER;
    }
    // Opened here to test the file and learn whether it has sound; it closes on return, and
    // playback gets the path. Nothing in the graph has changed yet, so a failed open leaves an
    // earlier file in place.
    PlatMovieFile movie;
    if (HRESULT hr = movie.Open(path)) return hr;
    if (!m_pClock) m_pClock = new PlatReferenceClock;
    renderer->SetClock(m_pClock);
    // No reference is taken: the one in m_pFilters keeps the renderer alive until the graph is
    // destroyed.
    m_pRenderer = renderer;
    m_path = path;
    m_bAudio = movie.HasAudio();
    return S_OK;
}

HRESULT PlatFilterGraph::Run() {
    if (PlatComTakeFailure("Run")) return E_FAIL;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pRenderer) return VFW_E_WRONG_STATE;
    if (m_eState == State_Running) return S_OK;
    // Cleared before the renderer gets the flag's address, so that the end of a very short movie
    // is not wiped out.
    m_bComplete = false;
    // Pictures and sound run from one moment of the clock.
    const REFERENCE_TIME base = PlatReferenceClock::Now();
    m_pRenderer->StartStreaming(m_path, base, &m_bComplete);
    if (m_bAudio) m_sound.Start(m_path, base, m_nVolume);
    m_eState = State_Running;
    return S_OK;
}

HRESULT PlatFilterGraph::Stop() {
    std::lock_guard<std::mutex> guard(m_lock);
    // The renderer and path are kept, so Run can follow without another RenderFile.
    if (m_pRenderer) m_pRenderer->StopStreaming();
    m_sound.Stop();
    m_eState = State_Stopped;
    return S_OK;
}

// The timeout is unused, as Run and Stop set the state before they return.
HRESULT PlatFilterGraph::GetState(LONG, OAFilterState* state) {
    if (!state) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *state = m_eState;
    return S_OK;
}

HRESULT PlatFilterGraph::WaitForCompletion(LONG timeoutMs, LONG* eventCode) {
    if (!eventCode) return E_POINTER;
    *eventCode = 0;
    // Callers poll with 0 and get E_ABORT until the movie has ended.
    if (timeoutMs != 0) {
        PlatUnsupported("IMediaEventEx::WaitForCompletion", "waiting (a timeout other than 0)");
        return E_INVALIDARG;
    }
    // The movie ends when its pictures and its sound have.
    if (!m_bComplete.load() || !m_sound.IsDone()) return E_ABORT;
    *eventCode = EC_COMPLETE;
    return S_OK;
}

HRESULT PlatFilterGraph::put_Volume(LONG volume) {
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    // The value is also kept for the next Run, which passes it to Start.
    m_nVolume = volume;
    m_sound.SetVolume(volume);
    return S_OK;
}

HRESULT PlatFilterGraph::get_Volume(LONG* volume) {
    if (!volume) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *volume = m_nVolume;
    return S_OK;
}
