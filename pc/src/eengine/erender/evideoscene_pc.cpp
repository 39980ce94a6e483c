// The video layer's frames: scenes, clears, the paced present with its lost-device reset, the
// floating-point environment, and drawing into the stenciling render target.
#include <fpu_control.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <thread>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cthread.h"
#include "ccore/ctime.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "win32/wintime.h"

namespace {

eVideoPlatform::ClockFunc s_pClock = nullptr;
eVideoPlatform::YieldFunc s_pYield = nullptr;

uint64_t Now() { return s_pClock ? s_pClock() : cCore::GetTicks(); }
void YieldOnce() { s_pYield ? s_pYield() : cThread::Yield(); }

// Counter ticks of the minimum present interval.
uint64_t IntervalTicks() {
    int64_t ticks = cCore::SecondsToTicks(eVideoPlatform::GetMinPresentInterval());
    return ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
}

// A sleep of whole milliseconds on a held counter (which a sleep moves on) ends this long before
// the deadline at the latest.
constexpr double SLEEP_MARGIN_SECONDS = 0.001;

// On the real clock a sleep ends the scheduler's granularity before the deadline: the least that
// the sleeps so far woke late by (the timer slack every sleep has), a floor that follows a lower
// sleep at once and a later one slowly, at most this. A sleep then never wakes later than it must
// and seldom before the deadline; yielding covers what is left, so the processor idles through
// nearly all of the wait.
constexpr double MOST_MARGIN_SECONDS = 0.002;
double s_fWakeLateSeconds = 0.00005;

void SleepOnHeldCounter(uint64_t reference, uint64_t interval) {
    const uint64_t margin = static_cast<uint64_t>(cCore::SecondsToTicks(SLEEP_MARGIN_SECONDS));
    for (;;) {
        const uint64_t elapsed = Now() - reference;
        if (elapsed + margin >= interval) return;
        const DWORD milliseconds =
            static_cast<DWORD>(cCore::TicksToSeconds(interval - elapsed - margin) * 1000.0);
        if (milliseconds == 0) return;
        Sleep(milliseconds);
    }
}

// Sleeps through most of the wait (a test's clock only moves when it yields).
void SleepUntilNearly(uint64_t reference, uint64_t interval) {
    if (s_pClock || s_pYield) return;
    if (PlatIsPerformanceCounterHeld()) return SleepOnHeldCounter(reference, interval);
    const double margin = std::min(s_fWakeLateSeconds, MOST_MARGIN_SECONDS);
    const uint64_t start = Now(), elapsed = start - reference;
    if (elapsed >= interval) return;
    const double seconds = cCore::TicksToSeconds(interval - elapsed) - margin;
    if (seconds <= 0.0) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double late = cCore::TicksToSeconds(Now() - start) - seconds;
    const double floor = s_fWakeLateSeconds, woke = late > 0.0 ? late : 0.0;
    s_fWakeLateSeconds = woke < floor ? woke : floor + (woke - floor) / 64.0;
}

// The traps of "fpx" are for the game's code: the device's own (a software rasteriser's compiled
// shaders among it) may divide by zero on purpose, so scenes and presents run with them masked.
void MaskFloatTraps() {
    if (!cCore::GetOption("fpx")) return;
    fenv_t environment;
    feholdexcept(&environment);
}

// Waits until the minimum interval since the reference has passed; true when it had to wait.
bool WaitForCadence(uint64_t reference, uint64_t interval) {
    if (Now() - reference >= interval) {
        YieldOnce();
        return false;
    }
    SleepUntilNearly(reference, interval);
    while (Now() - reference < interval) YieldOnce();
    return true;
}

}  // namespace

void eVideoPlatform::SetClock(ClockFunc clock) { s_pClock = clock; }
void eVideoPlatform::SetYield(YieldFunc yield) { s_pYield = yield; }
uint64_t eVideoPlatform::GetTime() { return Now(); }

void eVideoPlatform::BeginScene() {
    MaskFloatTraps();
    Lock(true);
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    eMaterial::ClearCurrent();
    if (HasVertexShaders()) {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->SetVertexShaderConstantF(22, zero, 1);
    }
}

void eVideoPlatform::EndScene() {
    IDirect3DDevice9* device = GetDevice();
    device->EndScene();
    for (int stage = 0; stage < NUM_STAGES; ++stage) {
        device->SetTexture(static_cast<DWORD>(stage), nullptr);
        s_pStageTextures[stage] = nullptr;
    }
    Lock(false);
    SetFloatEnvironment();
}

void eVideoPlatform::SetFloatEnvironment() {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    if (!cCore::GetOption("fpx")) return;
    // x87: invalid operation, denormal operand, division by zero and overflow trap; precision and
    // underflow stay masked.
    __asm__ __volatile__("fnclex");
    fpu_control_t word;
    _FPU_GETCW(word);
    word = static_cast<fpu_control_t>(word & ~(_FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM));
    _FPU_SETCW(word);
    // SSE: only division by zero traps.
    _mm_setcsr((_mm_getcsr() & ~_MM_EXCEPT_MASK & ~_MM_MASK_MASK) | (_MM_MASK_MASK & ~_MM_MASK_DIV_ZERO));
}

void eVideoPlatform::Clear(bool color, bool depth, bool stencil, uint32_t colorValue, float z,
                           uint32_t stencilValue, const eViewport* rect) {
    // A stencil clear of a depth buffer without stencil fails the whole clear.
    const bool hasStencil = !cCore::GetOption("z16");
    DWORD flags = (color ? D3DCLEAR_TARGET : 0u) | (depth ? D3DCLEAR_ZBUFFER : 0u) |
                  (stencil && hasStencil ? D3DCLEAR_STENCIL : 0u);
    if (!flags) return;
    if (rect) {
        D3DRECT r{rect->nX, rect->nY, rect->nX + rect->nWidth, rect->nY + rect->nHeight};
        GetDevice()->Clear(1, &r, flags, colorValue, z, stencilValue);
        return;
    }
    GetDevice()->Clear(0, nullptr, flags, colorValue, z, stencilValue);
}

void eVideoPlatform::Present() {
    // The counted frames are all a counted run shows, "/frames 0" none.
    if (s_nFrameLimit >= 0 && s_nPresentCount >= s_nFrameLimit) {
        cCore::RequestQuit();
        return;
    }
    if (!s_bPresentStarted) {
        s_nPresentReference = Now();
        s_bPresentStarted = true;
    }
    const uint64_t interval = IntervalTicks();
    bool waited = WaitForCadence(s_nPresentReference, interval);
    MaskFloatTraps();
    Lock(true);
    HRESULT hr = GetDevice()->Present(nullptr, nullptr, s_hWnd, nullptr);
    bool reset = FAILED(hr) && GetDevice()->TestCooperativeLevel() == D3DERR_DEVICENOTRESET;
    // Reset takes the lock itself, and the lock is not re-entrant.
    Lock(false);
    if (reset) Reset(s_hWnd, s_nWidth, s_nHeight, s_bFullscreen, true, false);
    eVideo::EndFrame(cTime::FromSeconds(static_cast<float>(s_fMinPresentInterval)));
    s_nPresentReference = waited ? s_nPresentReference + interval : Now();
    SetFloatEnvironment();
    // Whatever loop runs ends at its next pump.
    ++s_nPresentCount;
    if (s_nFrameLimit >= 0 && s_nPresentCount >= s_nFrameLimit) cCore::RequestQuit();
}

void eVideoPlatform::SetStencilTarget(bool begin, bool clear) {
    IDirect3DDevice9* device = GetDevice();
    if (begin) {
        if (s_nStencilDepth != 0) return;
        device->GetRenderTarget(0, &s_pPrevD3DRenderTarget);
        s_stencilSavedViewport = s_viewport;
        const eViewport* current = eVideo::GetCurrentViewport();
        if (current->nWidth != s_nStencilWidth || current->nHeight != s_nStencilHeight) {
            ReleaseStencil();
            s_nStencilWidth = current->nWidth;
            s_nStencilHeight = current->nHeight;
            CreateStencil();
        }
        IDirect3DSurface9* pSurface = nullptr;
        s_pStencil->GetSurfaceLevel(0, &pSurface);
        device->SetRenderTarget(0, pSurface);
        if (clear) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // Setting a render target resets the device's viewport; the cache must follow.
        s_viewport = eViewport{};
        SetViewport(&s_stencilSavedViewport);
        cASSERT(s_pPrevD3DRenderTarget != pSurface);
        pSurface->Release();
        s_nStencilDepth = 1;
        return;
    }
    if (s_nStencilDepth != 1) return;
    device->SetRenderTarget(0, s_pPrevD3DRenderTarget);
    s_viewport = eViewport{};
    SetViewport(&s_stencilSavedViewport);
    s_pPrevD3DRenderTarget->Release();
    s_pPrevD3DRenderTarget = nullptr;
    s_nStencilDepth = 0;
}

void eVideoPlatform::BindStencilTexture(int stage) { SetDeviceTexture(s_pStencil, stage); }

void eVideoPlatform::ClearStencil(bool skipBeginClear) {
    SetStencilTarget(true, !skipBeginClear);
    GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    SetStencilTarget(false, false);
}

void eVideoPlatform::GetStencilTarget(IDirect3DTexture9** texture, uint16_t* width, uint16_t* height) {
    if (texture) *texture = s_pStencil;
    if (width) *width = static_cast<uint16_t>(s_nStencilWidth);
    if (height) *height = static_cast<uint16_t>(s_nStencilHeight);
}
