/*
 * Plays a movie's pictures: one thread decodes each frame, waits until the performance counter
 * reaches its start, fills a surface that the advised allocator supplies and passes it to the
 * presenter. The mode, allocator and device are set first, then the graph starts and stops the
 * thread; the allocator may call back for surfaces while it is being initialised. The lock guards
 * the advised pointers, but the thread uses them without it, so streaming stops before the
 * allocator or presenter changes. The counter's conversion, the reference clock and the list of
 * renderer threads that tests count and wait for are here too.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <vector>

#include "d3d9/d3d9plat.h"
#include "dshow/dshowplat.h"
#include "dshowobjects.h"
#include "dshowprogress.h"
#include "win32/windebug.h"
#include "win32/wintime.h"

namespace {

constexpr DWORD_PTR NO_USER = 0;
constexpr DWORD RENDERER_BUFFERS = 3;
constexpr D3DFORMAT FOURCC_FORMAT = static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'U', 'Y', '2'));

std::atomic<bool> s_bOfferFourCC{false};

struct Renderers {
    std::mutex lock;
    std::vector<std::shared_ptr<PlatRendererProgress>> list;
};
Renderers& TheRenderers() {
    static Renderers s_renderers;
    return s_renderers;
}

void LogRenderer(const char* text) {
    std::string line = std::string("[dshow] ") + text + "\n";
    OutputDebugStringA(line.c_str());
}

LONGLONG Counter() { return PlatMovieCounter(); }

REFERENCE_TIME CountsToUnits(LONGLONG counts) { return PlatMovieUnits(counts); }

}  // namespace

LONGLONG PlatMovieCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

LONGLONG PlatMovieUnits(LONGLONG counts) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
    // Counts times 10,000,000 would pass 64 bits after about a day at 10 MHz, hence the 128. At
    // 3,000,000 counts a second, 1,500 counts give 5,000 units.
    __int128 units = static_cast<__int128>(counts) * 10000000 / frequency.QuadPart;
    return static_cast<REFERENCE_TIME>(units);
}

void PlatRendererProgress::Idle(std::unique_lock<std::mutex>& held, LONGLONG counter, uint64_t asked) {
    // bWaiting stays true after the wait, so a test cannot rely on it alone; nSeen and nAnswered
    // tell how fresh it is. The wait has a time limit because nothing signals that the clock has
    // moved on.
    nSeen = counter;
    nAnswered = asked;
    bWaiting = true;
    change.notify_all();
    change.wait_for(held, std::chrono::milliseconds(1));
}

void PlatRendererProgress::Finish() {
    std::lock_guard<std::mutex> guard(lock);
    bDone = true;
    change.notify_all();
}

std::shared_ptr<PlatRendererProgress> PlatAddRendererProgress() {
    auto progress = std::make_shared<PlatRendererProgress>();
    std::lock_guard<std::mutex> guard(TheRenderers().lock);
    TheRenderers().list.push_back(progress);
    return progress;
}

void PlatRemoveRendererProgress(const std::shared_ptr<PlatRendererProgress>& progress) {
    std::lock_guard<std::mutex> guard(TheRenderers().lock);
    auto& list = TheRenderers().list;
    list.erase(std::remove(list.begin(), list.end(), progress), list.end());
}

void PlatStopRendererThread(std::thread& thread, std::shared_ptr<PlatRendererProgress>& progress) {
    if (!thread.joinable()) return;
    {
        // Set under the lock, so the thread either sees bStop before it waits or is woken from the
        // wait. The caller must not be that thread, nor hold a lock it may need, since the join
        // would then not succeed.
        std::lock_guard<std::mutex> guard(progress->lock);
        progress->bStop = true;
    }
    progress->change.notify_all();
    thread.join();
    // The thread uses its progress up to its last step, so it leaves the list only after the join.
    PlatRemoveRendererProgress(progress);
    progress.reset();
}

bool PlatMovieOffersFourCC() { return s_bOfferFourCC.load(); }

void PlatMovieOfferFourCC(BOOL offer) { s_bOfferFourCC = offer != FALSE; }

UINT PlatMovieRendererCount() {
    std::lock_guard<std::mutex> guard(TheRenderers().lock);
    UINT running = 0;
    for (const auto& p : TheRenderers().list) {
        std::lock_guard<std::mutex> progress(p->lock);
        running += !p->bDone;
    }
    return running;
}

void PlatMovieWaitForRenderers() {
    LONGLONG now = Counter();
    std::vector<std::shared_ptr<PlatRendererProgress>> list;
    {
        // The list is copied so that its lock is free during the waits; the shared pointers keep
        // each progress alive if its renderer is stopped meanwhile.
        std::lock_guard<std::mutex> guard(TheRenderers().lock);
        list = TheRenderers().list;
    }
    for (const auto& p : list) {
        std::unique_lock<std::mutex> lock(p->lock);
        // If this ask is number 5, a thread that noted 4 before its pass answers 4, and the wait
        // goes on until a pass begun with 5 is done.
        const uint64_t ask = ++p->nAsked;
        p->change.notify_all();
        p->change.wait(lock,
                       [&] { return p->bDone || (p->bWaiting && p->nSeen >= now && p->nAnswered >= ask); });
    }
}

// The reference clock.

HRESULT PlatReferenceClock::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IReferenceClock) return PlatComHand(this, object);
    return E_NOINTERFACE;
}

ULONG PlatReferenceClock::Release() {
    ULONG left = --m_nRefs;
    if (left == 0) delete this;
    return left;
}

REFERENCE_TIME PlatReferenceClock::Now() { return CountsToUnits(Counter()); }

HRESULT PlatReferenceClock::GetTime(REFERENCE_TIME* time) {
    if (!time) return E_POINTER;
    *time = Now();
    return S_OK;
}

// The renderer's interfaces.

IUnknown* PlatVmr9::Create() {
    auto* created = new PlatVmr9;
    created->m_bOfferFourCC = PlatMovieOffersFourCC();
    // The class inherits IUnknown three times; this is the same base that QueryInterface gives for
    // IID_IUnknown, so the identity pointers agree. The object starts with one reference, the
    // caller's.
    return static_cast<IBaseFilter*>(created);
}

PlatVmr9::~PlatVmr9() { LeaveGraph(); }

HRESULT PlatVmr9::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IBaseFilter)
        return PlatComHand(static_cast<IBaseFilter*>(this), object);
    // Handed out as IBaseFilter, so the caller has to cast down from that type: another base lies
    // at another address.
    if (riid == IID_PlatVmr9) return PlatComHand(static_cast<IBaseFilter*>(this), object);
    if (riid == IID_IVMRFilterConfig9 && !PlatComTakeFailure("IVMRFilterConfig9"))
        return PlatComHand(static_cast<IVMRFilterConfig9*>(this), object);
    if (riid == IID_IVMRSurfaceAllocatorNotify9 && !PlatComTakeFailure("IVMRSurfaceAllocatorNotify9"))
        return PlatComHand(static_cast<IVMRSurfaceAllocatorNotify9*>(this), object);
    return E_NOINTERFACE;
}

ULONG PlatVmr9::Release() {
    ULONG left = --m_nRefs;
    if (left == 0) delete this;
    return left;
}

HRESULT PlatVmr9::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    *clock = nullptr;
    if (PlatComTakeFailure("GetSyncSource")) return E_FAIL;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pClock) return VFW_E_NO_CLOCK;
    return PlatComHand(m_pClock, reinterpret_cast<void**>(clock));
}

HRESULT PlatVmr9::SetRenderingMode(DWORD mode) {
    if (PlatComTakeFailure("SetRenderingMode")) return E_FAIL;
    if (mode != VMR9Mode_Renderless) {
        PlatUnsupported("IVMRFilterConfig9::SetRenderingMode", "modes other than VMR9Mode_Renderless");
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_nMode = mode;
    return S_OK;
}

HRESULT PlatVmr9::SetNumberOfStreams(DWORD streams) {
    if (PlatComTakeFailure("SetNumberOfStreams")) return E_FAIL;
    if (streams < 1 || streams > 16) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    m_nStreams = streams;
    return S_OK;
}

HRESULT PlatVmr9::AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) {
    if (PlatComTakeFailure("AdviseSurfaceAllocator")) return E_FAIL;
    IVMRImagePresenter9* presenter = nullptr;
    // Asked before anything changes: an allocator without the presenter interface is refused and
    // the old pair stays in use. The reference from the query becomes m_pPresenter's.
    if (allocator &&
        FAILED(allocator->QueryInterface(IID_IVMRImagePresenter9, reinterpret_cast<void**>(&presenter))))
        return E_NOINTERFACE;
    // The thread uses both pointers without the lock, so it has to end before they are replaced.
    // The lock is not held yet, because an allocator being initialised on that thread may need it
    // in AllocateSurfaceHelper.
    StopStreaming();
    if (allocator) allocator->AddRef();
    IVMRSurfaceAllocator9* oldAllocator;
    IVMRImagePresenter9* oldPresenter;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        oldAllocator = m_pAllocator;
        oldPresenter = m_pPresenter;
        m_pAllocator = allocator;
        m_pPresenter = presenter;
        m_nUserId = allocator ? userId : NO_USER;
    }
    // Released outside the lock: the allocator's teardown calls back into the renderer.
    PlatComDrop(oldPresenter);
    PlatComDrop(oldAllocator);
    return S_OK;
}

HRESULT PlatVmr9::SetD3DDevice(IDirect3DDevice9* device, HMONITOR) {
    if (!device) return E_POINTER;
    device->AddRef();
    // The presenter draws with it on this renderer's thread.
    PlatD3D9ShareDevice(device, TRUE);
    IDirect3DDevice9* old;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = m_pDevice;
        m_pDevice = device;
    }
    // Sharing ends while the renderer still holds its reference, as the device may be gone after
    // the drop.
    if (old) PlatD3D9ShareDevice(old, FALSE);
    PlatComDrop(old);
    return S_OK;
}

HRESULT PlatVmr9::AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers,
                                        IDirect3DSurface9** surfaces) {
    if (!info || !buffers || !surfaces) return E_POINTER;
    if (*buffers == 0 || *buffers > 16 || info->dwWidth == 0 || info->dwHeight == 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pDevice) return VFW_E_WRONG_STATE;
    // Cleared first so that a failure part way can release just what was made: if the third of
    // three fails, the first two are released and all three entries are null.
    for (DWORD i = 0; i < *buffers; ++i) surfaces[i] = nullptr;
    HRESULT hr = Allocate(info, *buffers, surfaces);
    if (FAILED(hr))
        for (DWORD i = 0; i < *buffers; ++i) PlatComDrop(surfaces[i]);
    return hr;
}

// Surfaces on the device as the info asks; the caller holds the lock and cleans up a failure.
HRESULT PlatVmr9::Allocate(VMR9AllocationInfo* info, DWORD count, IDirect3DSurface9** surfaces) {
    DWORD flags = info->dwFlags;
    D3DFORMAT format = info->Format;
    if ((flags & VMR9AllocFlag_OffscreenSurface) && format == D3DFMT_UNKNOWN) {
        // The renderer converts into the display's format.
        IDirect3DSurface9* back = nullptr;
        if (HRESULT hr = m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) return hr;
        D3DSURFACE_DESC desc;
        HRESULT hr = back->GetDesc(&desc);
        back->Release();
        if (FAILED(hr)) return hr;
        format = desc.Format;
    }
    for (DWORD i = 0; i < count; ++i) {
        HRESULT hr = E_INVALIDARG;
        if (flags & VMR9AllocFlag_TextureSurface) {
            IDirect3DTexture9* texture = nullptr;
            DWORD usage = (flags & VMR9AllocFlag_3DRenderTarget) ? D3DUSAGE_RENDERTARGET : 0;
            hr = m_pDevice->CreateTexture(info->dwWidth, info->dwHeight, 1, usage, format, info->Pool,
                                          &texture, nullptr);
            if (SUCCEEDED(hr)) {
                hr = texture->GetSurfaceLevel(0, &surfaces[i]);
                // The surface keeps its texture alive, so the texture's own reference can go; if
                // no surface came back, this release frees the texture.
                texture->Release();
            }
        } else if (flags & VMR9AllocFlag_OffscreenSurface) {
            hr = m_pDevice->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, format, info->Pool,
                                                        &surfaces[i], nullptr);
        } else {
            PlatUnsupported("IVMRSurfaceAllocatorNotify9::AllocateSurfaceHelper",
                            "surfaces that are neither textures nor off-screen surfaces");
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// What the graph asks.

bool PlatVmr9::CanRender() const {
    // Stream uses the allocator and the presenter without null checks, and AllocateSurfaceHelper
    // needs the device, so this has to hold before StartStreaming.
    return m_nMode == VMR9Mode_Renderless && m_pAllocator && m_pPresenter && m_pDevice;
}

void PlatVmr9::SetClock(IReferenceClock* clock) {
    // The clock is kept for GetSyncSource; WaitUntil reads the performance counter itself, so
    // another clock here would not change the pace. The new one is referenced before the old is
    // dropped, which lets the same clock be set again.
    if (clock) clock->AddRef();
    IReferenceClock* old;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = m_pClock;
        m_pClock = clock;
    }
    PlatComDrop(old);
}

void PlatVmr9::StartStreaming(const std::string& path, REFERENCE_TIME base, std::atomic<bool>* complete) {
    StopStreaming();
    // Base and progress are set before the thread exists, as it reads both members without m_lock.
    // The thread writes to complete, which has to live until StopStreaming returns.
    m_nBase = base;
    m_progress = PlatAddRendererProgress();
    m_thread = std::thread(&PlatVmr9::Stream, this, path, complete);
}

void PlatVmr9::StopStreaming() { PlatStopRendererThread(m_thread, m_progress); }

void PlatVmr9::LeaveGraph() {
    StopStreaming();
    IVMRImagePresenter9* presenter;
    IVMRSurfaceAllocator9* allocator;
    IDirect3DDevice9* device;
    IReferenceClock* clock;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        presenter = m_pPresenter, allocator = m_pAllocator, device = m_pDevice, clock = m_pClock;
        m_pPresenter = nullptr, m_pAllocator = nullptr, m_pDevice = nullptr, m_pClock = nullptr;
    }
    // Outside the lock: the allocator's teardown calls back into the renderer.
    PlatComDrop(presenter);
    PlatComDrop(allocator);
    if (device) PlatD3D9ShareDevice(device, FALSE);
    PlatComDrop(device);
    PlatComDrop(clock);
}

// The renderer's thread.

bool PlatVmr9::WaitUntil(REFERENCE_TIME due) {
    PlatRendererProgress& p = *m_progress;
    std::unique_lock<std::mutex> lock(p.lock);
    for (;;) {
        // Tested before the time, so a stopped renderer shows no further frame even if one is due.
        if (p.bStop) return false;
        LONGLONG counter = Counter();
        // The time counts from the base: with base 50,000,000 and due 400,000 (40 ms) the wait
        // ends once the clock reads 50,400,000. For a late frame it ends at once, so Stream shows
        // late frames one after another and skips none.
        if (CountsToUnits(counter) >= m_nBase + due) {
            p.bWaiting = false;
            return true;
        }
        p.Idle(lock, counter, p.nAsked);
    }
}

HRESULT PlatVmr9::Initialize(int width, int height, DWORD* buffers) {
    VMR9AllocationInfo info{};
    info.dwWidth = static_cast<DWORD>(width);
    info.dwHeight = static_cast<DWORD>(height);
    info.Format = m_bOfferFourCC ? FOURCC_FORMAT : D3DFMT_X8R8G8B8;
    info.Pool = D3DPOOL_DEFAULT;
    info.MinBuffers = RENDERER_BUFFERS;
    info.szAspectRatio = SIZE{width, height};
    info.szNativeSize = SIZE{width, height};
    *buffers = RENDERER_BUFFERS;
    HRESULT hr = m_pAllocator->InitializeDevice(m_nUserId, &info, buffers);
    if (FAILED(hr) && m_bOfferFourCC) {
        // The first call may have changed the info and the count, so flags, size, format and count
        // are set again before the plain RGB format is offered.
        VMR9AllocationInfo converted = info;
        converted.dwFlags = 0;
        converted.dwWidth = static_cast<DWORD>(width);
        converted.dwHeight = static_cast<DWORD>(height);
        converted.Format = D3DFMT_X8R8G8B8;
        *buffers = RENDERER_BUFFERS;
        hr = m_pAllocator->InitializeDevice(m_nUserId, &converted, buffers);
    }
    return hr;
}

void PlatVmr9::Stream(std::string path, std::atomic<bool>* complete) {
    PlatMovieFile file;
    DWORD buffers = 0;
    bool ok = SUCCEEDED(file.Open(path)) && SUCCEEDED(Initialize(file.Width(), file.Height(), &buffers)) &&
              buffers > 0 && SUCCEEDED(m_pPresenter->StartPresenting(m_nUserId));
    if (!ok) LogRenderer("the renderer could not start: the movie ends");
    REFERENCE_TIME start = 0, end = 0, last = 0;
    bool stopped = false;
    for (DWORD frame = 0; ok && file.Next(&start, &end); ++frame) {
        if (!WaitUntil(start)) {
            stopped = true;
            break;
        }
        // With three buffers the frames go to 0, 1, 2, 0 and so on. The result is ignored: a frame
        // that cannot be filled is left out and the timing goes on.
        Present(file, frame % buffers, start, end);
        last = end;
    }
    if (ok) m_pPresenter->StopPresenting(m_nUserId);
    // The movie is complete when its last frame's time is over: an end of 10,000,000 completes it
    // one second after the base. After a failed start last is still 0, so it completes as soon as
    // the clock reaches the base.
    if (!stopped && WaitUntil(last)) *complete = true;
    if (ok) m_pAllocator->TerminateDevice(m_nUserId);
    // Comes last, so that a test released by it finds the allocator's device already terminated.
    m_progress->Finish();
}

bool PlatVmr9::Present(PlatMovieFile& file, DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) {
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_pAllocator->GetSurface(m_nUserId, index, 0, &surface)) || !surface) return false;
    D3DSURFACE_DESC desc{};
    RECT rect = {0, 0, file.Width(), file.Height()};
    D3DLOCKED_RECT locked{};
    // A surface is filled only in one of two 32-bit RGB formats and at the frame's size or larger;
    // a larger one gets the picture in its top left corner.
    bool filled = SUCCEEDED(surface->GetDesc(&desc)) &&
                  (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
                  desc.Width >= static_cast<UINT>(file.Width()) &&
                  desc.Height >= static_cast<UINT>(file.Height()) &&
                  SUCCEEDED(surface->LockRect(&locked, &rect, 0));
    if (filled) {
        filled = file.Convert(static_cast<BYTE*>(locked.pBits), locked.Pitch, file.Width(), file.Height());
        // Unlocked before it is presented, as the device cannot draw from a locked surface.
        surface->UnlockRect();
    }
    if (filled) {
        VMR9PresentationInfo info{};
        info.lpSurf = surface;
        info.rtStart = start;
        info.rtEnd = end;
        info.szAspectRatio = SIZE{file.Width(), file.Height()};
        info.rcSrc = rect;
        info.rcDst = rect;
        m_pPresenter->PresentImage(m_nUserId, &info);
    }
    surface->Release();
    return filled;
}
