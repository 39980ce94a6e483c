#pragma once
// The Direct3D 9 video layer: the main window, the one device and its lock, resets, gamma, the
// render-state caches, the fixed-function light set-ups, scenes, the paced present and the
// stenciling render target. Everything is process-wide; there is no object.
//
// The device lock is a critical section plus its owner's thread id and is not re-entrant. The main
// thread holds it from BeginScene to EndScene; every state operation below assumes the caller holds
// it. Failures that make rendering impossible end the process (cFatalError).

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/ebase/evideoslots.h"
#include "eengine/ebase/eviewport.h"
#include "win32/winwindow.h"

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct D3DPRESENT_PARAMETERS;
class eCamera;
class eTexture;
class eWorld;
class mColor;
class mMatrix44;
class mSphere;
class mVector2;
class mVector3;
class mVector4;

class eVideoPlatform {
public:
    static constexpr uint32_t UNLOCKED = 0xFFFFFFFFu;
    static constexpr int NUM_STAGES = 4;
    static constexpr int DEFAULT_WIDTH = eVideoSlots::DEFAULT_WIDTH;
    static constexpr int DEFAULT_HEIGHT = eVideoSlots::DEFAULT_HEIGHT;
    static constexpr int MIN_SIZE = 4;
    // Video flags.
    static constexpr uint32_t VIDEO_VERTEX_SHADERS = 0x1;
    static constexpr uint32_t VIDEO_PIXEL_SHADERS = 0x2;

    // The performance counter and the pacing yield; tests replace them.
    using ClockFunc = uint64_t (*)();
    using YieldFunc = void (*)();

    // Start-up and shutdown.
    // The size (configuration, then registry "Video", then the options), gamma, the frame limit
    // ("frames") and the frame dump ("framedump"), the window and the device. False when "frames"
    // holds no count or the window could not be made; device and capability failures are fatal.
    static bool Init(HICON icon, WNDPROC windowProc);
    // Under the lock: the stenciling target, the registered resources, the default states, the
    // device and the Direct3D object go.
    static void Shutdown();
    // New surfaces for a size or mode; nothing (true) without a device or for the same size and
    // mode unless forced. Sizes below 4 become 4. A failed device reset is fatal.
    static bool Reset(HWND window, int width, int height, bool fullscreen, bool force, bool resizeWindow);
    // Width, Height and Gamma (its bits) to the registry section "Video".
    static void SaveSettings();
    // After a shutdown: back to the settings and caches of a process that never started the layer
    // (640 x 480 windowed, gamma 0.5, mode 0), for a process that starts it more than once.
    static void ResetState();

    // The run's frame limit: after the "frames" option's N-th present the core is asked to quit
    // (-1: no limit), and the count of presents since the layer started.
    static int GetFrameLimit() { return s_nFrameLimit; }
    static void SetFrameLimit(int frames) { s_nFrameLimit = frames; }
    static int GetPresentCount() { return s_nPresentCount; }

    // The frame clocks in ticks: the real clock advances every update, the game clock only while
    // the game is not paused; time-based effects read them.
    static cTime GetRealClock() { return s_realClock; }
    static cTime GetGameClock() { return s_gameClock; }
    static void AdvanceRealClock(cTime dt) { s_realClock += dt.GetTicks(); }
    static void AdvanceGameClock(cTime dt) { s_gameClock += dt.GetTicks(); }

    // Gamma in 0..1 (NaN as 0.5), applied as a ramp only with full-screen gamma.
    static void SetGamma(float gamma);
    static float GetGamma() { return s_fGamma; }
    static bool SupportsGamma();
    // Stores the mode, logging "Video Mode set to [???]" when it changes.
    static void SetVideoMode(int mode);
    static void ResetVideoMode() { SetVideoMode(0); }
    static int GetVideoMode() { return s_nVideoMode; }
    static bool IsVideoModeAvailable(int) { return true; }
    // True for a 1280 x 720, 1024 x 576, 800 x 450 or 640 x 360 back buffer.
    static bool IsWidescreenMode();

    // Device access.
    // Takes (asserting nobody holds it) or releases (asserting the caller does) the device lock.
    static void Lock(bool take);
    // The device; asserts that the caller holds the lock.
    static IDirect3DDevice9* GetDevice();
    static bool HasVertexShaders() { return (s_nVideoFlags & VIDEO_VERTEX_SHADERS) != 0; }
    static bool HasPixelShaders() { return (s_nVideoFlags & VIDEO_PIXEL_SHADERS) != 0; }
    static bool IsFullscreen() { return s_bFullscreen; }
    static void GetScreenSize(int* width, int* height);
    static HWND GetWindow() { return s_hWnd; }
    // The thread id holding the lock, UNLOCKED when free.
    static uint32_t GetLockedThreadId() { return s_nLockedThreadId; }
    // Whether the device exists; readable without the lock.
    static bool HasDevice() { return s_pD3DDevice != nullptr; }
    // Whether both sizes are above 0 and within the device's largest texture; the caller holds the
    // lock.
    static bool TextureSizeFits(int width, int height);

    // Seconds a present waits at least after the one before: 1/29.97 s until the engine
    // configuration sets it.
    static double GetMinPresentInterval() { return s_fMinPresentInterval; }
    static void SetMinPresentInterval(double seconds) { s_fMinPresentInterval = seconds; }

    // Device creation with the lock held: adapter, capability check, hardware then software
    // processing, shader flags, default states, the registered resources.
    static void CreateDevice(D3DPRESENT_PARAMETERS* parameters);
    // The present parameters of a creation (firstCreation) or a reset at the current size.
    static void BuildPresentParameters(D3DPRESENT_PARAMETERS* p, bool fullscreen, bool firstCreation);
    // Ends the process with the first missing capability's message; true otherwise.
    static bool CheckCaps();
    // A run without a window logs the backend it draws with and where its frames are dumped.
    static void ReportOutput();
    // Every render state to its default except six, sampler filters linear, stage bump values,
    // stages unbound, the alpha-blend cache false, the colour-write-alpha cache true and no fog
    // camera cached.
    static void SetDefaultRenderStates();

    // Render-state operations; each rewrites the device only when the setting changes.
    // Null is the whole back buffer.
    static void SetViewport(const eViewport* rect);
    static void GetViewport(eViewport* out);
    // The viewport cache takes what the device has after a change of render target, which resets
    // the device's viewport behind the cache.
    static void SyncViewport(const eViewport& deviceViewport) { s_viewport = deviceViewport; }
    // Null is the whole back buffer, which also switches the scissor test off.
    static void SetScissorRect(const eViewport* rect);
    static void GetScissorRect(eViewport* out);
    // Without vertex shaders: the camera's projection and view, and the world matrix.
    static void SetTransforms(eCamera* camera);
    static void SetWorldTransform(const mMatrix44& matrix);
    // The camera's fog (null switches fog off); rebuilt only when the camera changes.
    static void SetFog(const eCamera* camera);
    // The next SetFog rebuilds when the cached camera is this one (any camera with null): for a
    // camera that goes away or changes its fog, since another may take its address.
    static void ForgetFogCamera(const eCamera* camera);
    static void SetAlphaBlend(bool on);
    // Colour writes with (0xF) or without (0x7) alpha.
    static void SetColorWriteAlpha(bool on, bool force);
    // 0 none, 1 clockwise, 2 counter-clockwise (swapped while mirrored); other modes do nothing.
    static void SetCullMode(int mode);
    static void SetMirrored(bool mirrored) { s_bMirrored = mirrored; }
    // The stage's texture through the stage cache; null unbinds the stage.
    static void SetTexture(eTexture* texture, int stage, eCamera* camera = nullptr, eWorld* world = nullptr);
    // A device texture through the same cache (what textures bind themselves with).
    static void SetDeviceTexture(IDirect3DBaseTexture9* texture, int stage);
    // Unbinds the texture from every stage that holds it.
    static void UnbindTexture(const void* texture);
    // Fixed-function lighting: a white point light filling the sphere, a directional light, or none.
    static void SetPointLight(const mSphere& sphere);
    static void SetDirectionalLight(const mColor& textureFactor, const mColor& light, const mColor& emissive,
                                    const mVector3& direction);
    static void SetUnlit(const mColor& textureFactor, const mColor& emissive);

    // Screen quads through the primitive builder; the caller binds shaders, textures and states.
    // One quad in normalised screen space (x right, y up, 0 to 1) under its own orthographic
    // camera, culling off: corners (x0, y0), (x0, y1), (x1, y0), (x1, y1) with the matching uv.
    static void DrawQuad(const mVector2& corner0, const mVector2& corner1, const mVector2& uv0,
                         const mVector2& uv1, const mColor& color);
    // One quad at (x0, 0, y0), (x1, 0, y0), (x0, 0, y1), (x1, 0, y1) with the rectangle's (u0, v0,
    // u1, v1) coordinates flipped in v.
    static void DrawScreenRect(float x0, float y0, float x1, float y1, const mVector4& uvRect,
                               const mColor& color);

    // Frames.
    // Takes the lock until EndScene, begins the device scene, solid fill, c22 zeroed with shaders.
    static void BeginScene();
    // Ends the device scene, unbinds stages 0 to 3, releases the lock, sets the FP environment.
    static void EndScene();
    // The colour and/or depth buffer, in the rectangle or everywhere.
    static void Clear(bool color, bool depth, uint32_t colorValue, float z, const eViewport* rect) {
        Clear(color, depth, false, colorValue, z, 0, rect);
    }
    // The colour, depth and/or stencil buffer; the stencil is left alone when the depth buffer has
    // none (the "z16" option).
    static void Clear(bool color, bool depth, bool stencil, uint32_t colorValue, float z,
                      uint32_t stencilValue, const eViewport* rect);
    // Waits for the cadence, presents, resets a device that can be reset, ends the frame; once the
    // run's frame limit is reached, only asks for the quit.
    static void Present();
    // The per-frame platform hook: nothing here.
    static void Update() {}

    // The stenciling render target.
    // Begin (when idle): draw into it, re-made at the current viewport's size, cleared to opaque
    // black when asked. End (when active): the previous target and viewport come back.
    static void SetStencilTarget(bool begin, bool clear);
    static void BindStencilTexture(int stage);
    // Leaves the stenciling target opaque black whatever the flag.
    static void ClearStencil(bool skipBeginClear);
    static void GetStencilTarget(IDirect3DTexture9** texture, uint16_t* width, uint16_t* height);

    // Test hooks: the clock and the yield of the present (null restores the defaults), and the
    // cadence start (the next present starts it again).
    static void SetClock(ClockFunc clock);
    static void SetYield(YieldFunc yield);
    // The present's clock now.
    static uint64_t GetTime();
    static void RestartCadence() { s_bPresentStarted = false; }

private:
    static bool ReadRunOptions();
    static HWND CreateMainWindow(HICON icon, WNDPROC windowProc, const char* caption);
    static bool CreateFullscreen();
    static bool CreateWindowed();
    static void StartDevice(D3DPRESENT_PARAMETERS* parameters);
    static void CreateDirect3D();
    static void SetBackBufferSize(int width, int height);
    static void CheckSize();
    static void ApplyStyle(HWND window, bool fullscreen);
    static void SizeWindow(HWND window, int width, int height, UINT flags);
    static void CreateStencil();
    static void ReleaseStencil();
    static void SetFloatEnvironment();
    static void Wait();

    static inline IDirect3D9* s_pD3D = nullptr;
    static inline IDirect3DDevice9* s_pD3DDevice = nullptr;
    static inline HWND s_hWnd = nullptr;
    static inline int s_nWidth = DEFAULT_WIDTH;
    static inline int s_nHeight = DEFAULT_HEIGHT;
    static inline bool s_bFullscreen = false;
    static inline uint32_t s_nVideoFlags = 0;
    static inline uint32_t s_nLockedThreadId = UNLOCKED;
    static inline IDirect3DTexture9* s_pStencil = nullptr;
    static inline int s_nStencilWidth = DEFAULT_WIDTH;
    static inline int s_nStencilHeight = DEFAULT_HEIGHT;
    static inline float s_fGamma = 0.5f;
    static inline int s_nVideoMode = 0;
    static inline int s_nFrameLimit = -1;
    static inline int s_nPresentCount = 0;
    static inline cTime s_realClock;
    static inline cTime s_gameClock;
    // Set at start-up on the main thread, read afterwards.
    static inline double s_fMinPresentInterval = 1.0 / 29.97;

    static inline eViewport s_viewport;
    static inline eViewport s_scissor{0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
    static inline bool s_bMirrored = false;
    static inline bool s_bAlphaBlend = false;
    static inline bool s_bColorWriteAlpha = true;
    static inline const eCamera* s_pFogCamera = nullptr;
    static inline bool s_bFogCameraKnown = false;  // whether the device has s_pFogCamera's fog
    static inline const void* s_pStageTextures[NUM_STAGES] = {};

    static inline int s_nStencilDepth = 0;
    static inline struct IDirect3DSurface9* s_pPrevD3DRenderTarget = nullptr;
    static inline eViewport s_stencilSavedViewport;
    static inline bool s_bPresentStarted = false;
    static inline uint64_t s_nPresentReference = 0;
};

// The device lock for a scope, taken only when this thread does not hold it already: for work
// that runs both inside a scene (or a reset) and outside one.
class eVideoLockScope {
public:
    eVideoLockScope();
    ~eVideoLockScope();
    eVideoLockScope(const eVideoLockScope&) = delete;
    eVideoLockScope& operator=(const eVideoLockScope&) = delete;

private:
    bool m_bTaken;
};
