#pragma once
// The stand-in's classes behind CLSID_FilterGraph and CLSID_VideoMixingRenderer9, and the
// renderer's thread that decodes the movie and hands its frames to the allocator-presenter.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "com/complat.h"
#include "dshow/vmr9.h"
#include "dshowfile.h"
#include "dshowsound.h"

// Hands out the interface with a reference: S_OK.
template <class I>
HRESULT PlatComHand(I* face, void** object) {
    face->AddRef();
    *object = face;
    return S_OK;
}

// Lets go of the reference, if any.
template <class T>
void PlatComDrop(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The renderer as the graph sees it (asked for by this id through QueryInterface).
extern const IID IID_PlatVmr9;

// The reference clock: the performance counter in 100-ns units.
class PlatReferenceClock final : public IReferenceClock {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override;
    HRESULT GetTime(REFERENCE_TIME* time) override;
    static REFERENCE_TIME Now();

private:
    ~PlatReferenceClock() = default;
    std::atomic<ULONG> m_nRefs{1};
    PlatComObjectCounter m_counter;
};

class PlatVmr9 final : public IBaseFilter, public IVMRFilterConfig9, public IVMRSurfaceAllocatorNotify9 {
public:
    static IUnknown* Create();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override;

    HRESULT GetSyncSource(IReferenceClock** clock) override;
    HRESULT SetRenderingMode(DWORD mode) override;
    HRESULT SetNumberOfStreams(DWORD streams) override;
    HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) override;
    HRESULT SetD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override;
    HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers,
                                  IDirect3DSurface9** surfaces) override;

    // What the graph asks of its renderer.
    bool CanRender() const;
    void SetClock(IReferenceClock* clock);
    // Plays the file on the renderer's thread from the clock's time base; complete is set at its end.
    void StartStreaming(const std::string& path, REFERENCE_TIME base, std::atomic<bool>* complete);
    // Ends the thread and waits for it.
    void StopStreaming();
    // The graph goes: streaming stops, the allocator and the device are let go.
    void LeaveGraph();

private:
    PlatVmr9() = default;
    ~PlatVmr9();
    void Stream(std::string path, std::atomic<bool>* complete);
    // Waits until the clock reaches the time; false when stopped first.
    bool WaitUntil(REFERENCE_TIME due);
    bool Present(PlatMovieFile& file, DWORD buffers, REFERENCE_TIME start, REFERENCE_TIME end);
    HRESULT Initialize(int width, int height, DWORD* buffers);
    HRESULT Allocate(VMR9AllocationInfo* info, DWORD count, IDirect3DSurface9** surfaces);

    std::atomic<ULONG> m_nRefs{1};
    PlatComObjectCounter m_counter;
    std::mutex m_lock;  // the advised objects and the device
    DWORD m_nMode = 0;
    DWORD m_nStreams = 1;
    DWORD_PTR m_nUserId = 0;
    IVMRSurfaceAllocator9* m_pAllocator = nullptr;
    IVMRImagePresenter9* m_pPresenter = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    IReferenceClock* m_pClock = nullptr;
    bool m_bOfferFourCC = false;

    std::thread m_thread;
    REFERENCE_TIME m_nBase = 0;
    std::shared_ptr<struct PlatRendererProgress> m_progress;
};

class PlatFilterGraph final : public IGraphBuilder,
                              public IMediaControl,
                              public IMediaEventEx,
                              public IBasicAudio {
public:
    static IUnknown* Create();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override;

    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
    HRESULT Run() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;
    HRESULT WaitForCompletion(LONG timeoutMs, LONG* eventCode) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

private:
    PlatFilterGraph() = default;
    ~PlatFilterGraph();

    static constexpr int MAX_FILTERS = 8;
    std::atomic<ULONG> m_nRefs{1};
    PlatComObjectCounter m_counter;
    std::mutex m_lock;
    IBaseFilter* m_pFilters[MAX_FILTERS] = {};
    int m_nFilters = 0;
    PlatVmr9* m_pRenderer = nullptr;  // one of the filters, once a file is rendered
    PlatReferenceClock* m_pClock = nullptr;
    std::string m_path;
    bool m_bAudio = false;
    LONG m_nVolume = 0;
    OAFilterState m_eState = State_Stopped;
    std::atomic<bool> m_bComplete{false};
    PlatMovieSound m_sound;  // plays while the graph runs, for a file with sound
};

// Renderers offer a four-character code first (the test hook).
bool PlatMovieOffersFourCC();
