// The backend that draws nothing: clears and copies work on the host bytes of colour and depth
// surfaces, which tests read back. A clear of a whole surface is written when its bytes are next
// reached, so frames that nobody reads cost no fill.

#include <algorithm>
#include <cstring>

#include "d3d9backend.h"
#include "d3d9calllog.h"
#include "d3d9state.h"
#include "d3d9surface.h"

namespace {

bool CoversWhole(PlatD3D9Surface* surface, const D3DRECT& r) {
    return r.x1 <= 0 && r.y1 <= 0 && r.x2 >= static_cast<LONG>(surface->Width()) &&
           r.y2 >= static_cast<LONG>(surface->Height());
}

// A 2- or 4-byte value into the rectangle; the whole surface is filled when next reached.
void FillRect(PlatD3D9Surface* surface, const D3DRECT& r, uint32_t value, UINT bytes) {
    if (CoversWhole(surface, r)) return surface->FillLater(value);
    LONG x1 = std::max<LONG>(r.x1, 0), y1 = std::max<LONG>(r.y1, 0);
    LONG x2 = std::min<LONG>(r.x2, static_cast<LONG>(surface->Width()));
    LONG y2 = std::min<LONG>(r.y2, static_cast<LONG>(surface->Height()));
    if (x1 >= x2) return;
    BYTE* bytes0 = surface->Bytes();
    for (LONG y = y1; y < y2; ++y) {
        BYTE* row = bytes0 + static_cast<size_t>(y) * surface->Pitch();
        if (bytes == 2)
            std::fill(reinterpret_cast<uint16_t*>(row) + x1, reinterpret_cast<uint16_t*>(row) + x2,
                      static_cast<uint16_t>(value));
        else
            std::fill(reinterpret_cast<uint32_t*>(row) + x1, reinterpret_cast<uint32_t*>(row) + x2, value);
    }
}

class PlatD3D9NullBackend final : public PlatD3D9Backend {
public:
    const char* Name() const override { return "null"; }
    void CreateMirror(PlatD3D9Resource*) override {}
    void DestroyMirror(PlatD3D9Resource*) override {}
    void Upload(PlatD3D9Resource*, UINT, UINT) override {}
    void Retire(PlatD3D9Resource*, std::shared_ptr<std::vector<BYTE>>) override {}
    void ApplyState(const PlatD3D9State&) override {}
    HRESULT Draw(const PlatD3D9State&, const PlatD3D9Draw&) override { return D3D_OK; }
    HRESULT Present(PlatD3D9Surface*) override { return D3D_OK; }
    void ReadBack(PlatD3D9Surface*) override {}

    HRESULT Clear(const PlatD3D9State& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                  float z, DWORD stencil) override {
        PlatD3D9Surface* target = state.pRenderTarget;
        PlatD3D9Surface* depth = state.pDepthStencil;
        for (DWORD i = 0; i < count; ++i) {
            if ((flags & D3DCLEAR_TARGET) && target) FillRect(target, rects[i], color, 4);
            if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depth)
                ClearDepth(depth, rects[i], flags, z, stencil);
        }
        return D3D_OK;
    }

    HRESULT Stretch(PlatD3D9Surface* source, const RECT& from, PlatD3D9Surface* dest, const RECT& to,
                    D3DTEXTUREFILTERTYPE) override {
        // Nearest texel for every destination pixel, whatever filter is asked for.
        LONG sw = from.right - from.left, sh = from.bottom - from.top;
        LONG dw = to.right - to.left, dh = to.bottom - to.top;
        for (LONG y = 0; y < dh; ++y) {
            LONG sy = from.top + static_cast<LONG>((static_cast<int64_t>(y) * sh) / dh);
            const BYTE* in = source->Bytes() + static_cast<size_t>(sy) * source->Pitch();
            BYTE* out = dest->Bytes() + static_cast<size_t>(to.top + y) * dest->Pitch();
            for (LONG x = 0; x < dw; ++x) {
                LONG sx = from.left + static_cast<LONG>((static_cast<int64_t>(x) * sw) / dw);
                std::memcpy(out + (to.left + x) * 4, in + sx * 4, 4);
            }
        }
        return D3D_OK;
    }

private:
    static void ClearDepth(PlatD3D9Surface* depth, const D3DRECT& r, DWORD flags, float z, DWORD stencil) {
        if (depth->Format() == D3DFMT_D16) {
            if (!(flags & D3DCLEAR_ZBUFFER)) return;
            WORD value = static_cast<WORD>(z * 65535.0f + 0.5f);
            FillRect(depth, r, value, 2);
            return;
        }
        // D24S8 and D24X8: depth in the high 24 bits, stencil in the low byte; keep what is not cleared.
        // In double: in float, 1.0 rounds up to 2^24, which the shift loses.
        DWORD depthBits = static_cast<DWORD>(static_cast<double>(z) * 16777215.0 + 0.5) << 8;
        // Over the whole surface the result is one value when it held one, or when both are cleared.
        uint32_t uniform = 0;
        const bool both = (flags & D3DCLEAR_ZBUFFER) && (flags & D3DCLEAR_STENCIL);
        if (CoversWhole(depth, r) && (both || depth->GetUniform(&uniform))) {
            if (flags & D3DCLEAR_ZBUFFER) uniform = (uniform & 0xFFu) | depthBits;
            if (flags & D3DCLEAR_STENCIL) uniform = (uniform & ~0xFFu) | (stencil & 0xFFu);
            return depth->FillLater(uniform);
        }
        LONG x2 = std::min<LONG>(r.x2, static_cast<LONG>(depth->Width()));
        LONG y2 = std::min<LONG>(r.y2, static_cast<LONG>(depth->Height()));
        for (LONG y = std::max<LONG>(r.y1, 0); y < y2; ++y) {
            DWORD* row = reinterpret_cast<DWORD*>(depth->Bytes() + static_cast<size_t>(y) * depth->Pitch());
            for (LONG x = std::max<LONG>(r.x1, 0); x < x2; ++x) {
                DWORD v = row[x];
                if (flags & D3DCLEAR_ZBUFFER) v = (v & 0xFFu) | depthBits;
                if (flags & D3DCLEAR_STENCIL) v = (v & ~0xFFu) | (stencil & 0xFFu);
                row[x] = v;
            }
        }
    }
};

}  // namespace

bool PlatD3D9IsBackendName(const char* name) {
    return name && (std::strcmp(name, "null") == 0 || std::strcmp(name, "gl") == 0);
}

std::unique_ptr<PlatD3D9Backend> PlatD3D9MakeBackend(const char* name) {
    if (!PlatD3D9IsBackendName(name)) return nullptr;
    if (std::strcmp(name, "gl") == 0) {
        std::string reason;
        if (std::unique_ptr<PlatD3D9Backend> gl = PlatD3D9MakeGLBackend(&reason)) return gl;
        PlatD3D9Log("CreateDevice", "no OpenGL context (%s): drawing with \"null\"", reason.c_str());
    }
    return std::make_unique<PlatD3D9NullBackend>();
}
