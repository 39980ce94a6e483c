#pragma once
// The movie renderer's allocator-presenter: it makes the surfaces the renderer decodes into and
// draws each presented frame as a full-screen quad on the video layer's device, then presents.
// The renderer's own thread calls it: every method takes the allocator's critical section, and
// every device call inside takes the video layer's device lock. A frame's scene, with the game's
// frame callback in it, is drawn under the movie's frame lock (eMovie::FrameLock).

#include <atomic>

#include "ccore/ccriticalsection.h"
#include "dshow/vmr9.h"

class eMoviePlatform;

// Releases the object, if any, and forgets it.
template <class T>
void eMovieRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

class eMovieAllocator : public IVMRSurfaceAllocator9, public IVMRImagePresenter9 {
public:
    static constexpr DWORD MAX_SURFACES = 4;

    // One reference; the device's current render target (the back buffer) is kept.
    explicit eMovieAllocator(eMoviePlatform* owner);

    // The allocator face for IVMRSurfaceAllocator9 and IUnknown, the presenter face for
    // IVMRImagePresenter9; E_NOINTERFACE otherwise, E_POINTER for a null out pointer.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    // Deletes the allocator at 0.
    ULONG Release() override;

    // 1 to 4 surfaces of the info (E_INVALIDARG otherwise, E_POINTER without a count): textures,
    // scaled up to powers of two where the device needs them; off-screen surfaces with the private
    // render-target texture for a four-character-code format the textures cannot take.
    HRESULT InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* buffers) override;
    // The surfaces and the private texture go.
    HRESULT TerminateDevice(DWORD_PTR userId) override;
    // E_POINTER for a null out pointer, E_FAIL for an index not below the surface count.
    HRESULT GetSurface(DWORD_PTR userId, DWORD index, DWORD flags, IDirect3DSurface9** surface) override;
    // Keeps the notify interface and gives it the device.
    HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) override;

    // S_OK while the video layer has a device, else E_FAIL.
    HRESULT StartPresenting(DWORD_PTR userId) override;
    // Gives the device its saved render target back.
    HRESULT StopPresenting(DWORD_PTR userId) override;
    // Draws the frame and presents; E_POINTER without a frame, S_OK on a lost device.
    HRESULT PresentImage(DWORD_PTR userId, VMR9PresentationInfo* info) override;

    eMoviePlatform* GetOwner() const { return m_pOwner; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    IDirect3DTexture9* GetPrivateTexture() const { return m_pPrivateTexture; }

protected:
    virtual ~eMovieAllocator();

private:
    // With the critical section and the device lock held.
    void ReleaseSurfaces();
    HRESULT AllocateConverted(VMR9AllocationInfo* info, DWORD* buffers);
    HRESULT DrawTexture(IDirect3DTexture9* texture);
    HRESULT DrawQuad(IDirect3DDevice9* device);
    void Present();

    eMoviePlatform* m_pOwner;
    cCriticalSection m_cs;
    std::atomic<LONG> m_nRefCount{1};
    DWORD m_nSurfaces = 0;
    IDirect3DSurface9* m_pSurfaces[MAX_SURFACES] = {};
    IDirect3DSurface9* m_pRenderTarget = nullptr;
    IDirect3DTexture9* m_pPrivateTexture = nullptr;
    IVMRSurfaceAllocatorNotify9* m_pNotify = nullptr;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    // The quad's four vertices, made on first use.
    IDirect3DVertexBuffer9* m_pQuad = nullptr;
};
