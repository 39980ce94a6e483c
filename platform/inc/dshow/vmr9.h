#pragma once
// The Video Mixing Renderer 9 in renderless mode: the program's allocator-presenter receives the
// decoded frames as Direct3D 9 surfaces that the renderer fills, and presents them itself.

#include "d3d9/d3d9.h"
#include "dshow/dshow.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

extern const CLSID CLSID_VideoMixingRenderer9;
extern const IID IID_IVMRFilterConfig9;
extern const IID IID_IVMRSurfaceAllocatorNotify9;
extern const IID IID_IVMRSurfaceAllocator9;
extern const IID IID_IVMRImagePresenter9;

enum VMR9Mode : DWORD { VMR9Mode_Windowed = 1, VMR9Mode_Windowless = 2, VMR9Mode_Renderless = 4 };

enum VMR9SurfaceAllocationFlags : DWORD {
    VMR9AllocFlag_3DRenderTarget = 0x1,
    VMR9AllocFlag_DXVATarget = 0x2,
    VMR9AllocFlag_TextureSurface = 0x4,
    VMR9AllocFlag_OffscreenSurface = 0x8,
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct VMR9AllocationInfo {
    DWORD dwFlags;
    DWORD dwWidth;
    DWORD dwHeight;
    D3DFORMAT Format;
    D3DPOOL Pool;
    DWORD MinBuffers;
    SIZE szAspectRatio;
    SIZE szNativeSize;
};

struct VMR9PresentationInfo {
    DWORD dwFlags;
    IDirect3DSurface9* lpSurf;
    REFERENCE_TIME rtStart;
    REFERENCE_TIME rtEnd;
    SIZE szAspectRatio;
    RECT rcSrc;
    RECT rcDst;
    DWORD dwReserved1;
    DWORD dwReserved2;
};

struct IVMRFilterConfig9 : IUnknown {
    // Only VMR9Mode_Renderless is supported.
    virtual HRESULT SetRenderingMode(DWORD mode) = 0;
    // 1 to 16 input streams.
    virtual HRESULT SetNumberOfStreams(DWORD streams) = 0;

protected:
    ~IVMRFilterConfig9() = default;
};

struct IVMRSurfaceAllocatorNotify9;

struct IVMRSurfaceAllocator9 : IUnknown {
    // The renderer's frames need *buffers surfaces as the info describes; the allocator makes them.
    virtual HRESULT InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* buffers) = 0;
    virtual HRESULT TerminateDevice(DWORD_PTR userId) = 0;
    // Surface `index` of those made, with a reference.
    virtual HRESULT GetSurface(DWORD_PTR userId, DWORD index, DWORD flags, IDirect3DSurface9** surface) = 0;
    virtual HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) = 0;

protected:
    ~IVMRSurfaceAllocator9() = default;
};

struct IVMRImagePresenter9 : IUnknown {
    virtual HRESULT StartPresenting(DWORD_PTR userId) = 0;
    virtual HRESULT StopPresenting(DWORD_PTR userId) = 0;
    // The frame is in info->lpSurf, to be shown now.
    virtual HRESULT PresentImage(DWORD_PTR userId, VMR9PresentationInfo* info) = 0;

protected:
    ~IVMRImagePresenter9() = default;
};

struct IVMRSurfaceAllocatorNotify9 : IUnknown {
    // The allocator-presenter the renderer calls (it must answer IVMRImagePresenter9 too); a
    // reference is kept until the renderer goes or another is advised.
    virtual HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) = 0;
    // The device that surfaces are made on (a reference is kept).
    virtual HRESULT SetD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) = 0;
    // Makes *buffers surfaces of the info into surfaces[0 .. *buffers - 1]: textures' top levels
    // (TextureSurface, with 3DRenderTarget as render targets) or off-screen plain surfaces
    // (OffscreenSurface; format unknown takes the display's). Nothing is kept on failure.
    virtual HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers,
                                          IDirect3DSurface9** surfaces) = 0;

protected:
    ~IVMRSurfaceAllocatorNotify9() = default;
};
