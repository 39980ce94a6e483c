#pragma once
// The recording layer's bookkeeping: the methods it knows, per-device call counts and text lines,
// queued failures and the stand-in's log lines.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "d3d9/d3d9types.h"

#define PLAT_D3D9_METHODS(X)                                                                                 \
    X(Direct3DCreate9)                                                                                       \
    X(GetAdapterCount)                                                                                       \
    X(GetAdapterDisplayMode)                                                                                 \
    X(GetDeviceCaps)                                                                                         \
    X(CheckDeviceFormat) X(CreateDevice) X(TestCooperativeLevel) X(Reset) X(Present) X(GetBackBuffer) X(     \
        BeginScene) X(EndScene) X(Clear) X(SetGammaRamp) X(GetGammaRamp) X(SetRenderState) X(GetRenderState) \
        X(SetSamplerState) X(GetSamplerState) X(SetTextureStageState) X(GetTextureStageState) X(SetTexture)  \
            X(GetTexture) X(SetTransform) X(GetTransform) X(SetLight) X(GetLight) X(LightEnable)             \
                X(GetLightEnable) X(SetMaterial) X(GetMaterial) X(SetViewport) X(GetViewport)                \
                    X(SetScissorRect) X(GetScissorRect) X(CreateVertexBuffer) X(CreateIndexBuffer)           \
                        X(CreateTexture) X(CreateDepthStencilSurface) X(SetRenderTarget) X(GetRenderTarget)  \
                            X(SetDepthStencilSurface) X(GetDepthStencilSurface) X(StretchRect)               \
                                X(CreateVertexDeclaration) X(SetVertexDeclaration) X(GetVertexDeclaration)   \
                                    X(SetFVF) X(GetFVF) X(CreateVertexShader) X(SetVertexShader)             \
                                        X(GetVertexShader) X(SetVertexShaderConstantF)                       \
                                            X(GetVertexShaderConstantF) X(CreatePixelShader)                 \
                                                X(SetPixelShader) X(GetPixelShader)                          \
                                                    X(SetPixelShaderConstantF) X(GetPixelShaderConstantF)    \
                                                        X(SetStreamSource) X(GetStreamSource) X(SetIndices)  \
                                                            X(GetIndices) X(DrawPrimitive)                   \
                                                                X(DrawIndexedPrimitive) X(Lock) X(Unlock)    \
                                                                    X(LockRect) X(UnlockRect) X(GetDesc)     \
                                                                        X(GetLevelDesc) X(GetSurfaceLevel)   \
                                                                            X(GetContainer) X(CreateOffscreenPlainSurface)

enum ePlatD3D9Method : uint32_t {
#define PLAT_D3D9_ENUM(name) D3D9M_##name,
    PLAT_D3D9_METHODS(PLAT_D3D9_ENUM)
#undef PLAT_D3D9_ENUM
        D3D9M_COUNT
};

// The method's name; null for an out-of-range value.
const char* PlatD3D9MethodName(ePlatD3D9Method method);
// The method of a name, or D3D9M_COUNT.
ePlatD3D9Method PlatD3D9FindMethod(const char* name);

// Logs "[d3d9] <method>: <text>" through the debug output.
void PlatD3D9Log(const char* method, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The next queued failure of the method, taken from the queue; D3D_OK when none is queued.
HRESULT PlatD3D9TakeFailure(ePlatD3D9Method method);
// Queues "Method:RESULT;Method:RESULT" as PlatD3D9FailNext does; bad entries are logged and skipped.
void PlatD3D9QueueFailures(const char* failures);
// The result's name ("D3DERR_INVALIDCALL"), or its number in hexadecimal.
std::string PlatD3D9ResultName(HRESULT result);

// Counts and optional text lines of one device (or of the Direct3D objects). Not locked: the
// device's mutex guards its log; the global log has its own.
class PlatD3D9CallLog {
public:
    // Counts the call; the injected failure for it, or D3D_OK.
    HRESULT Enter(ePlatD3D9Method method) {
        ++m_counts[method];
        return s_nQueued.load(std::memory_order_relaxed) ? PlatD3D9TakeFailure(method) : D3D_OK;
    }
    bool TextOn() const { return m_bText; }
    void SetText(bool on) { m_bText = on; }
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t Count(ePlatD3D9Method method) const { return m_counts[method]; }
    void Clear();
    const std::string& Text() const { return m_text; }

    // Failures waiting in the queue; read without its lock on every call.
    static std::atomic<int> s_nQueued;

private:
    std::array<uint32_t, D3D9M_COUNT> m_counts{};
    bool m_bText = false;
    std::string m_text;
};
