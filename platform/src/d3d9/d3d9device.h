#pragma once
// The device: the recording layer in front of a backend. It checks every call, owns all state,
// counts and optionally logs the calls, answers the getters and hands the backend what it draws.

#include <string>

#include "d3d9resource.h"
#include "d3d9state.h"

class PlatD3D9Surface;

class PlatD3D9Device final : public IDirect3DDevice9, public PlatD3D9Object {
public:
    enum eLost { LOST_NO, LOST_YES, LOST_RESETTABLE };

    // D3D_OK, or the reason the parameters or the backend were refused (nothing is left behind).
    static HRESULT Create(IDirect3D9* direct3D, const D3DCAPS9& caps, DWORD behavior, HWND focusWindow,
                          D3DPRESENT_PARAMETERS* parameters, const char* backend,
                          const std::string& frameDump, IDirect3DDevice9** device);

    PlatD3D9Core& Core() { return *m_core; }
    // The folder presented frames are written to now; empty when none.
    std::string FrameDumpFolder() const;
    void Lose(bool resettable);
    // Other threads draw with it from now on (true), or one fewer of them does (false).
    void Share(bool shared);

    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;

private:
    PlatD3D9Device(PlatD3D9CoreRef core, IDirect3D9* direct3D, const D3DCAPS9& caps, DWORD behavior);
    void OnFinalRelease() override;

    // Checks the parameters, then makes the implicit surfaces and sets every state to its default.
    HRESULT Start(D3DPRESENT_PARAMETERS* parameters, class PlatD3D9Releaser* releaser);
    // Every binding and implicit surface into the releaser.
    void DropAll(class PlatD3D9Releaser* releaser);
    bool ImplicitSurfacesHeld() const;
    void Flush();
    HRESULT CheckVertices(const char* method, UINT first, UINT count);
    HRESULT Constants(ePlatD3D9Method method, bool pixel, UINT start, const float* in, float* out,
                      UINT count);
    template <class T>
    HRESULT Bind(ePlatD3D9Method method, T** slot, T* object);
    void DumpFrame();

    PlatD3D9CoreRef m_core;
    IDirect3D9* m_pDirect3D;
    D3DCAPS9 m_caps;
    [[maybe_unused]] DWORD m_nBehavior;  // the creation flags, kept as given
    D3DPRESENT_PARAMETERS m_params{};
    PlatD3D9State m_state;
    PlatD3D9Surface* m_pBackBuffer = nullptr;
    PlatD3D9Surface* m_pAutoDepth = nullptr;
    bool m_bInScene = false;
    eLost m_eLost = LOST_NO;
    D3DGAMMARAMP m_gamma;
    std::string m_frameDump;
    std::string m_madeFolder;       // the dump folder last made (or found) on disk
    std::string m_failedFolder;     // a dump folder that failed: no more frames go there
    HWND m_hFocusWindow = nullptr;  // shows the frames when the parameters name no device window
    UINT m_nFrame = 0;
    UINT m_nFirstDumped = 1;  // frames before this one are counted but not written
    int m_nSharers = 0;
};

inline PlatD3D9Device* PlatD3D9DeviceOf(IDirect3DDevice9* device) {
    return static_cast<PlatD3D9Device*>(device);
}

// Writes the surface as an 8-bit RGB PNG; false with the reason when it cannot, leaving no file.
bool PlatD3D9WritePng(const std::string& path, PlatD3D9Surface* surface, std::string* reason);
// Makes the folder and each missing parent on its path; false with the reason when one cannot be made.
bool PlatD3D9MakeFolders(const std::string& folder, std::string* reason);
