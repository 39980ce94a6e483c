#pragma once
// What a drawing backend does behind the recording layer, which owns all state and checks every
// argument first: it mirrors resources, takes the uploads of locked ranges, sees the state that
// changed, and clears, draws, copies, presents and reads back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"

class PlatD3D9Resource;
class PlatD3D9Surface;
struct PlatD3D9State;

struct PlatD3D9Draw {
    D3DPRIMITIVETYPE eType;
    bool bIndexed;
    INT nBaseVertex;
    UINT nStart;  // first vertex, or first index when indexed
    UINT nMinIndex;
    UINT nVertexCount;
    UINT nPrimitiveCount;
    UINT nIndexCount;  // indices read, or vertices drawn when not indexed
};

class PlatD3D9Backend {
public:
    virtual ~PlatD3D9Backend() = default;
    virtual const char* Name() const = 0;

    // A resource came or went; its host bytes are the truth the mirror follows.
    virtual void CreateMirror(PlatD3D9Resource* resource) = 0;
    virtual void DestroyMirror(PlatD3D9Resource* resource) = 0;
    // Bytes [offset, offset + size) of the resource's host storage changed.
    virtual void Upload(PlatD3D9Resource* resource, UINT offset, UINT size) = 0;
    // A discard replaced the storage: the backend keeps the old one while its work reads it.
    virtual void Retire(PlatD3D9Resource* resource, std::shared_ptr<std::vector<BYTE>> old) = 0;

    // The state as it is now; its dirty marks say what changed since the last call.
    virtual void ApplyState(const PlatD3D9State& state) = 0;
    // Rectangles are already clipped to the viewport; the state names the targets.
    virtual HRESULT Clear(const PlatD3D9State& state, DWORD count, const D3DRECT* rects, DWORD flags,
                          D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual HRESULT Draw(const PlatD3D9State& state, const PlatD3D9Draw& draw) = 0;
    // Rectangles are checked against both surfaces.
    virtual HRESULT Stretch(PlatD3D9Surface* source, const RECT& sourceRect, PlatD3D9Surface* dest,
                            const RECT& destRect, D3DTEXTUREFILTERTYPE filter) = 0;
    virtual HRESULT Present(PlatD3D9Surface* backBuffer) = 0;
    // Where presented frames are shown: the device's window at the back buffer's size, swapped at
    // the display's refresh or at once. Called at CreateDevice and at each Reset; a backend with no
    // display ignores it.
    virtual void ShowIn(HWND /*window*/, UINT /*width*/, UINT /*height*/, bool /*vsync*/) {}
    // Bytes of buffer and texture contents handed to the driver so far.
    virtual uint64_t UploadedBytes() const { return 0; }
    // True when presented frames reach a window on a display.
    virtual bool ShowsWindow() const { return false; }
    // The gamma ramp applied to what is shown, never to the back buffer itself.
    virtual void SetGamma(const D3DGAMMARAMP& /*ramp*/) {}
    // Brings the surface's host bytes up to date with what the backend drew.
    virtual void ReadBack(PlatD3D9Surface* surface) = 0;
    // Calls may come from any thread (under the device's lock) while shared.
    virtual void SetShared(bool) {}
};

// True for a backend's name: "gl" or "null".
bool PlatD3D9IsBackendName(const char* name);
// The backend of that name, or null for a name no backend has. "gl" falls back to "null", with the
// reason logged, where no OpenGL context can be made.
std::unique_ptr<PlatD3D9Backend> PlatD3D9MakeBackend(const char* name);
// The OpenGL backend, or null with the reason.
std::unique_ptr<PlatD3D9Backend> PlatD3D9MakeGLBackend(std::string* reason);
