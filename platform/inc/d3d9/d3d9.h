/*
 * Declares the abstract interfaces through which the renderer reaches Direct3D. Direct3DCreate9
 * gives the IDirect3D9 object, which answers questions about adapters and creates the device; the
 * device in turn creates the resources, holds the bindings and states, and draws with whatever is
 * set at that moment. A frame runs from BeginScene over the draw calls to EndScene and Present.
 * When the device is lost, TestCooperativeLevel tells when Reset may be tried.
 */
#pragma once
// Direct3D 9: the Direct3D object, the device and its resources. Every object is reference
// counted: AddRef and Release return the new count, a binding on the device holds a reference and
// every getter that hands out an object hands out a reference.

#include "com/objbase.h"
#include "d3d9/d3d9caps.h"
#include "d3d9/d3d9types.h"

extern const IID IID_IDirect3DTexture9;

// Declared ahead because resources hand out their device while the device's own methods take
// resources.
struct IDirect3DDevice9;

// The common base of surfaces, textures and buffers. Vertex declarations and shaders derive from
// IUnknown directly, so they cannot be passed where a resource is expected.
struct IDirect3DResource9 : IUnknown {
    // The device that created it, with a reference.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Lets the holder of a base pointer find out the kind before casting down.
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    // Protected and not virtual, here and in the other interfaces: deleting through an interface
    // pointer does not compile, so callers can only give an object up with Release.
    ~IDirect3DResource9() = default;
};

struct IDirect3DSurface9 : IDirect3DResource9 {
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Null rectangle: the whole surface. Render targets refuse.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    // The pointer that LockRect handed out must not be used after this.
    virtual HRESULT UnlockRect() = 0;
    // The texture that owns this level (riid IID_IDirect3DTexture9), with a reference.
    virtual HRESULT GetContainer(REFIID riid, void** container) = 0;

protected:
    ~IDirect3DSurface9() = default;
};

// What a texture stage accepts, so that SetTexture does not depend on the concrete kind of
// texture.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    // Tells the length of the chain when the texture was created with levels 0: 256 x 64 gives 9,
    // from 256 x 64 down to 1 x 1.
    virtual DWORD GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture9() = default;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The level's surface, with a reference (a level shares the texture's count).
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    // Step from row to row by the pitch returned in locked, which may be larger than the width
    // times the pixel size.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
    // Size 0 locks to the end.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    // Each successful Lock needs its Unlock before the buffer is drawn from.
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DVertexBuffer9() = default;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
    // Offset and size are in bytes, not indices: index 100 of a 16-bit buffer starts at offset
    // 200.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DIndexBuffer9() = default;
};

struct IDirect3DVertexDeclaration9 : IUnknown {
    // Copies the elements with their end marker; count is in and out (elements, end included).
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;

protected:
    ~IDirect3DVertexDeclaration9() = default;
};

struct IDirect3DVertexShader9 : IUnknown {
    // Token stream in bytes: null data asks for the size.
    virtual HRESULT GetFunction(void* data, UINT* size) = 0;

protected:
    ~IDirect3DVertexShader9() = default;
};

struct IDirect3DPixelShader9 : IUnknown {
    // Meant for two calls, as with the vertex shader: one with null data for the size, one with a
    // buffer of that size.
    virtual HRESULT GetFunction(void* data, UINT* size) = 0;

protected:
    ~IDirect3DPixelShader9() = default;
};

struct IDirect3DDevice9 : IUnknown {
    // Frame.
    virtual HRESULT TestCooperativeLevel() = 0;
    // In Direct3D 9 this fails while resources of the default pool are still alive, so release
    // them first, along with references to the back buffer. Afterwards the states are back at
    // their defaults and have to be set again.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) = 0;
    // Adds a reference; one that is kept makes a later Reset fail.
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) = 0;
    virtual HRESULT BeginScene() = 0;
    // Pairs with a successful BeginScene and belongs before Present.
    virtual HRESULT EndScene() = 0;
    // Null rectangles (count 0): the whole viewport.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

    // States.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    // Filtering and addressing are set per sampler, the combining of colours per texture stage.
    // Values that are floats, such as the mip bias, travel as their bits: 1.0f is passed as
    // 0x3F800000, not as 1.
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    // Null empties the stage. A texture left bound stays alive through the device's reference even
    // after its owner released it.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    // Release the returned texture after use, or each call leaks a reference; the same goes for
    // the other getters of bound objects.
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    // Call this after SetRenderTarget, since changing target 0 replaces the viewport.
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    // Has an effect only while the scissor test render state is on.
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;

    // Resources.
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
    // The length is in bytes and the format decides the width of an index: 300 indices of 16 bits
    // need 600.
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
    // Levels 0: the full chain down to 1 x 1.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) = 0;
    // To be used with a render target, the surface must be at least as large and have the same
    // multisampling.
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** surface, HANDLE* shared) = 0;
    // Setting render target 0 resets the viewport to the target's size.
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    // To draw elsewhere for a while, keep this surface, set it again afterwards and then release
    // it.
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    // Null leaves drawing without a depth buffer.
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter) = 0;
    // A lockable surface outside any texture: a StretchRect source in the default pool.
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* shared) = 0;

    // Geometry.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    // This and SetFVF both set the vertex layout, and the later call wins.
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    // No length is passed: the token stream has to finish with its own end token.
    virtual HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) = 0;
    // Null returns to the fixed-function pipeline.
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** shader) = 0;
    // Start and count are in registers of four floats: start 4 with count 2 reads 8 floats into c4
    // and c5.
    virtual HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) = 0;
    // Offset and stride are in bytes: with offset 64 and stride 32, vertex 3 is read from byte
    // 160.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) = 0;
    // Counts primitives, not vertices: 12 triangles read 36 vertices as a list but 14 as a strip.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // The base vertex is added to each index: index 5 with base 100 reads vertex 105. The minimum
    // index and vertex count describe the range before that addition, and the start index counts
    // indices, not bytes.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                         UINT vertexCount, UINT startIndex, UINT primitiveCount) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

struct IDirect3D9 : IUnknown {
    // Adapters are numbered from 0 to one below this count.
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    // Answers before any device exists, so the behaviour flags and formats can be chosen for
    // CreateDevice.
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // D3DERR_NOTAVAILABLE for a format the adapter cannot use that way.
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // The parameters are not const because Direct3D writes the values it settled on, such as a
    // back buffer size left at 0, back into them.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;

protected:
    ~IDirect3D9() = default;
};

// The Direct3D object for SDK version 32 (D3D_SDK_VERSION); null for any other version.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
