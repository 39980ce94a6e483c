#pragma once
// Vertex and index buffers in host memory.

#include <memory>
#include <vector>

#include "d3d9resource.h"

class PlatD3D9Buffer : public PlatD3D9Resource {
public:
    PlatD3D9Buffer(PlatD3D9CoreRef core, std::string creator, D3DRESOURCETYPE type, UINT length, DWORD usage,
                   D3DFORMAT format, DWORD fvf, D3DPOOL pool);

    // (offset, size 0 = to the end); INVALIDCALL past the end, nested or DISCARD on a static buffer.
    HRESULT LockBytes(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT UnlockBytes();
    UINT Length() const { return m_nLength; }
    D3DFORMAT Format() const { return m_eFormat; }
    DWORD Fvf() const { return m_nFvf; }
    const BYTE* Bytes() const { return m_storage->data(); }
    // The interface this buffer is handed out as.
    virtual IDirect3DResource9* Interface() = 0;

private:
    // Fresh bytes for a discard: the last storage discarded when nothing else holds it any more
    // (as a driver recycles a renamed buffer), else a new one.
    std::shared_ptr<std::vector<BYTE>> Rename();

    std::shared_ptr<std::vector<BYTE>> m_storage;
    std::shared_ptr<std::vector<BYTE>> m_spare;  // the last discarded storage
    UINT m_nLength;
    D3DFORMAT m_eFormat;
    DWORD m_nFvf;
    bool m_bLocked = false;
    bool m_bUpload = false;
    UINT m_nLockOffset = 0;
    UINT m_nLockSize = 0;
};

// The interface's calls on the buffer.
template <class I>
class PlatD3D9BufferAs : public I, public PlatD3D9Buffer {
public:
    using PlatD3D9Buffer::PlatD3D9Buffer;
    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return ResourceType(); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        return LockBytes(offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockBytes(); }
    IDirect3DResource9* Interface() override { return this; }
};

class PlatD3D9VertexBuffer final : public PlatD3D9BufferAs<IDirect3DVertexBuffer9> {
public:
    using PlatD3D9BufferAs::PlatD3D9BufferAs;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
};

class PlatD3D9IndexBuffer final : public PlatD3D9BufferAs<IDirect3DIndexBuffer9> {
public:
    using PlatD3D9BufferAs::PlatD3D9BufferAs;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
};

// The buffer behind an interface pointer of ours (null stays null).
inline PlatD3D9Buffer* PlatD3D9BufferOf(IDirect3DVertexBuffer9* buffer) {
    return static_cast<PlatD3D9VertexBuffer*>(buffer);
}
inline PlatD3D9Buffer* PlatD3D9BufferOf(IDirect3DIndexBuffer9* buffer) {
    return static_cast<PlatD3D9IndexBuffer*>(buffer);
}
