// The video layer over the Direct3D 9 stand-in's null backend: start-up, creation failures, default
// states, the lock, resets, gamma, the state caches, scenes, the paced present and the stenciling
// target; and the video facade's registry, end of frame and screen sizes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <xmmintrin.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cprofiler.h"
#include "ccore/cregistrykey.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ebase/evideoslots.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mcolor.h"
#include "mmath/msphere.h"
#include "platform/d3d9fixture.h"
#include "win32/windows.h"

namespace {

// Registrations that record their calls in one shared log.
std::string s_ringLog;
// Both instances write to one log, so it shows the order between them as well as the calls
// themselves: + for Create, - for Release and * for the end of a frame, each followed by the name.
// "-A-B+A+B" therefore means that both were released before either was made again.
struct RecordingRegistration final : eIVideoRegisterInit {
    explicit RecordingRegistration(const char* name) : m_name(name) {}
    // The comma operator logs first and then returns the result, so a Create that is told to fail
    // still leaves its "+" in the log.
    bool Create() override { return s_ringLog += std::string("+") + m_name, !m_bFail; }
    void Release() override { s_ringLog += std::string("-") + m_name; }
    const char* GetName() const override { return m_name; }
    void OnFrameEnd() override { s_ringLog += std::string("*") + m_name; }
    const char* m_name;
    bool m_bFail = false;
};
RecordingRegistration s_first("A");
RecordingRegistration s_second("B");

// A clock the test steps; every yield advances it by a tenth of a millisecond.
uint64_t s_nNow = 1;
// Time stands still unless a test moves s_nNow or the video layer yields, which makes the pacing
// tests exact and independent of the machine's load.
uint64_t TestClock() { return s_nNow; }
void TestYield() { s_nNow += static_cast<uint64_t>(cCore::SecondsToTicks(0.0001)); }

// Stop uses this text as the window class name, so it has to match the video layer's character for
// character. Without the demo suffix it ends in a space, and with it there are two spaces before
// "(demo)".
std::string Caption(bool demo) {
    return std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] " +
           (demo ? " (demo)" : "");
}

// Each test runs with its own registry file, the stepped clock and fresh device hooks, and must
// leave no Direct3D object alive. The video layer's state is static, so whatever a test changes
// there has to be undone by TearDown or by the test itself.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        PlatD3D9ResetHooks();
        // The registry goes to a file in the scratch directory, so sizes and gamma saved by one
        // test cannot become the start-up values of another.
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        s_ringLog.clear();
        eVideoPlatform::SetClock(TestClock);
        eVideoPlatform::SetYield(TestYield);
        eVideoPlatform::RestartCadence();
    }
    void TearDown() override {
        // Stop comes first because it needs the running layer and its window. The object count
        // comes last, when everything has been released, so a leak is charged to the test that
        // caused it.
        Stop();
        eVideoPlatform::ResetState();
        eVideoPlatform::SetClock(nullptr);
        eVideoPlatform::SetYield(nullptr);
        cCore::SetCommandLine(nullptr);
        unsetenv("KG_REGISTRY_FILE");
        PlatD3D9ResetHooks();
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
    }
    // Starts the video layer with the options at 640 x 480 unless they say otherwise.
    bool Start(const std::string& options = "") {
        // The line is kept in a member, so the text behind the pointer given to SetCommandLine
        // outlives this call. An option string without "/width" gets 640 x 480 put in front, which
        // also means that "/height" alone is not enough to choose a size.
        m_line = options.find("/width") == std::string::npos ? "/width 640 /height 480 " + options : options;
        cCore::SetCommandLine(m_line.c_str());
        // Stop needs to know this to rebuild the caption under which the window class was
        // registered.
        m_bDemo = options.find("/demo") != std::string::npos;
        m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA);
        return m_bStarted;
    }
    void Stop() {
        // The flag lets a test call Stop itself and TearDown call it again without a second
        // shutdown.
        if (!m_bStarted) return;
        m_bStarted = false;
        eVideoPlatform::Shutdown();
        // The window must go before its class, because a class with a live window cannot be
        // unregistered. The check on the class name also proves the caption.
        DestroyWindow(eVideoPlatform::GetWindow());
        EXPECT_TRUE(UnregisterClassA(Caption(m_bDemo).c_str(), nullptr));
        cCore::SetWindow(nullptr);
    }
    IDirect3DDevice9* Device() {
        // GetDevice asserts that the calling thread holds the lock, so it is taken just for the
        // fetch. Do not call this, or Calls, while the thread already holds the lock, as between
        // BeginScene and EndScene: a second Lock asserts. Tests in that position keep the device
        // pointer and query it directly.
        eVideoPlatform::Lock(true);
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        eVideoPlatform::Lock(false);
        return device;
    }
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        Device()->GetRenderState(state, &value);
        return value;
    }
    UINT Calls(const char* method) { return PlatD3D9CountCalls(Device(), method); }

    cScratchDir m_dir;
    std::string m_line;
    bool m_bStarted = false;
    bool m_bDemo = false;
};

TEST_F(Video, SizePrecedenceIsRecordThenRegistryThenOptions) {
    eConfigBase config;
    config.m_nDisplayMode = 2;  // 1024 x 768
    m_line = "";
    cCore::SetCommandLine(m_line.c_str());
    // Start would add a size to the command line and hide the other sources, so Init is called
    // directly. The result is stored in m_bStarted so that Stop still cleans up.
    ASSERT_TRUE(m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA));
    int w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&w, &h);
    // Packing both sides into one number lets one comparison check them: 1024 x 768 becomes
    // 10240768.
    EXPECT_EQ(w * 10000 + h, 1024 * 10000 + 768);
    Stop();
    {
        // The block closes the key before the next Init reads it. The config record still asks for
        // 1024 x 768, so getting 800 x 600 shows that the registry wins over it.
        cRegistryKey key("Video");
        key.WriteInt("Width", int32_t(800));
        key.WriteInt("Height", int32_t(600));
    }
    cCore::SetCommandLine(m_line.c_str());
    ASSERT_TRUE(m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA));
    eVideoPlatform::GetScreenSize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 800 * 10000 + 600);
    Stop();
    // The registry still holds 800 x 600 here, so this size can only come from the options.
    ASSERT_TRUE(Start("/width 320 /height 200"));
    eVideoPlatform::GetScreenSize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 320 * 10000 + 200);
    Stop();
    // Sizes outside 4 to the largest texture fall back to 640 x 480.
    cLogCapture log;
    m_line = "/width 100000 /height 2";
    cCore::SetCommandLine(m_line.c_str());
    ASSERT_TRUE(m_bStarted = eVideoPlatform::Init(nullptr, DefWindowProcA));
    eVideoPlatform::GetScreenSize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
    EXPECT_TRUE(log.Contains("using 640 x 480", LOG_WARNING));
}

TEST_F(Video, GammaOptionsAndRamp) {
    const struct {
        const char* option;
        float stored;
    } cases[] = {{"/gamma 3", 1.0f}, {"/gamma -1", 0.0f}, {"/gamma nan", 0.5f}, {"/gamma 0.5", 0.5f}};
    // Values are clamped to the range 0 to 1, and one that is not a number gives the middle value
    // 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(Start(c.option));
        EXPECT_EQ(eVideoPlatform::GetGamma(), c.stored);
        Stop();
    }
    ASSERT_TRUE(Start("/gamma 0.5"));
    D3DGAMMARAMP ramp;
    Device()->GetGammaRamp(0, &ramp);
    // Gamma 0.5 is the straight ramp: entry i holds i * 257, which takes 255 to 65535. A step of
    // 51 samples both ends and four entries between them, with 1 allowed for rounding.
    for (int i = 0; i < 256; i += 51) EXPECT_NEAR(ramp.red[i], i * 257, 1) << i;
    eVideoPlatform::SetGamma(0.0f);
    Device()->GetGammaRamp(0, &ramp);
    EXPECT_LT(ramp.green[128], 128 * 257 - 1000);  // darker
    Stop();
    D3DCAPS9 caps;
    PlatD3D9GetDefaultCaps(&caps);
    // Without the gamma capability the value is still stored and reported, but no ramp may be sent
    // to the device.
    caps.Caps2 &= ~D3DCAPS2_FULLSCREENGAMMA;
    PlatD3D9SetCaps(&caps);
    ASSERT_TRUE(Start("/gamma 1"));
    EXPECT_EQ(eVideoPlatform::GetGamma(), 1.0f);
    EXPECT_EQ(Calls("SetGammaRamp"), 0u);
}

TEST_F(Video, WindowCaptionModeAndPresentParameters) {
    // When both mode options are given, full screen wins.
    ASSERT_TRUE(Start("/demo /windowed /fullscreen /z16"));
    EXPECT_TRUE(eVideoPlatform::IsFullscreen());
    HWND window = eVideoPlatform::GetWindow();
    EXPECT_EQ(cCore::GetWindow(), window);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), 0);
    D3DPRESENT_PARAMETERS p;
    eVideoPlatform::BuildPresentParameters(&p, true, true);
    EXPECT_EQ(p.BackBufferWidth * 10000 + p.BackBufferHeight, 640u * 10000 + 480);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, window);
    EXPECT_FALSE(p.Windowed);
    EXPECT_TRUE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 60u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    Stop();  // also checks the caption through the class name
    ASSERT_TRUE(Start("/windowed"));
    EXPECT_FALSE(eVideoPlatform::IsFullscreen());
    // The mask is the caption, system menu and minimize box together, the same three styles that
    // the full-screen window must not have.
    EXPECT_EQ(GetWindowLongA(eVideoPlatform::GetWindow(), GWL_STYLE) & 0x00CA0000, 0x00CA0000);
    RECT client;
    GetClientRect(eVideoPlatform::GetWindow(), &client);
    // The requested size is that of the client area, so the frame and caption come on top of it.
    EXPECT_EQ(client.right * 10000 + client.bottom, 640 * 10000 + 480);
    eVideoPlatform::BuildPresentParameters(&p, false, true);
    EXPECT_TRUE(p.Windowed);
    // The depth format follows the /z16 option and not the screen mode: this start has no such
    // option and gets D24S8.
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // The 60 Hz refresh rate needs both flags: (true, true) gave 60 above, while (false, true) and
    // (true, false) leave it 0.
    eVideoPlatform::BuildPresentParameters(&p, true, false);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
}

TEST_F(Video, AdapterOption) {
    PlatD3D9SetAdapterCount(1);
    // The option counts adapters from 1, so with one adapter 0, -1 and 3 are all out of range.
    // Each logs the message and falls back to ordinal 0.
    for (const char* option : {"/adapter 0", "/adapter -1", "/adapter 3"}) {
        SCOPED_TRACE(option);
        cLogCapture log;
        ASSERT_TRUE(Start(option));
        // "/adapter " is 9 characters long, so this leaves the number as it was typed.
        std::string number = std::string(option).substr(9);
        EXPECT_TRUE(
            log.Contains("Invalid video adapter [" + number + "].  Your machine only has [1] adapters."));
        D3DCAPS9 caps;
        Device()->GetDeviceCaps(&caps);
        EXPECT_EQ(caps.AdapterOrdinal, 0u);
        Stop();
    }
    PlatD3D9SetAdapterCount(2);
    ASSERT_TRUE(Start("/adapter 2"));
    D3DCAPS9 caps;
    Device()->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    Stop();
    // The second adapter is valid, but creating its device fails once. Start-up must then try
    // again on the default adapter, which makes two CreateDevice calls.
    PlatD3D9FailNext("CreateDevice", D3DERR_NOTAVAILABLE);
    // No device exists yet, so the log is cleared and counted through null; clearing it here
    // leaves out the creations of the earlier starts.
    PlatD3D9ClearCallLog(nullptr);
    ASSERT_TRUE(Start("/adapter 2"));
    Device()->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.AdapterOrdinal, 0u);
    EXPECT_EQ(PlatD3D9CountCalls(nullptr, "CreateDevice"), 2u);
}

TEST_F(Video, ShaderFlags) {
    const struct {
        DWORD vs, ps;
        const char* options;
        bool vertex, pixel;
    } cases[] = {
        {D3DVS_VERSION(1, 0), D3DPS_VERSION(1, 1), "", false, false},
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 0), "", true, false},
        {D3DVS_VERSION(2, 0), D3DPS_VERSION(1, 1), "", true, true},
        {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), "/ffp", false, false},
    };
    // Vertex shaders need version 1.1. Pixel shaders need version 1.1 and vertex shaders as well:
    // the first row has pixel version 1.1 but reports neither. /ffp turns both off whatever the
    // device can do.
    for (const auto& c : cases) {
        D3DCAPS9 caps;
        PlatD3D9GetDefaultCaps(&caps);
        caps.VertexShaderVersion = c.vs;
        caps.PixelShaderVersion = c.ps;
        PlatD3D9SetCaps(&caps);
        ASSERT_TRUE(Start(c.options));
        EXPECT_EQ(eVideoPlatform::HasVertexShaders(), c.vertex) << c.vs;
        EXPECT_EQ(eVideoPlatform::HasPixelShaders(), c.pixel) << c.ps;
        Stop();
    }
}

// The documented defaults, as a fresh device of the stand-in holds them, apart from six states.
void ExpectDefaultStates(IDirect3DDevice9* device) {
    // The expected values are read from a second, untouched device instead of a table, and only
    // the states that the video layer sets differently are listed.
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters(8, 8);
    IDirect3DDevice9* reference = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &reference), D3D_OK);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } exceptions[] = {{D3DRS_ZENABLE, D3DZB_TRUE},
                      {D3DRS_CULLMODE, D3DCULL_CW},
                      {D3DRS_ALPHAREF, 63},
                      {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
                      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2},
                      {D3DRS_COLORWRITEENABLE, 0xFFFFFFFFu}};
    for (DWORD s = D3DRS_ZENABLE; s <= D3DRS_BLENDOPALPHA; ++s) {
        auto state = static_cast<D3DRENDERSTATETYPE>(s);
        DWORD expected = 0, actual = 0;
        // The state numbers have gaps. Where the reference device refuses a number there is
        // nothing to compare, so it is skipped.
        if (FAILED(reference->GetRenderState(state, &expected)) || state == D3DRS_DEBUGMONITORTOKEN) continue;
        for (const auto& e : exceptions)
            if (e.state == state) expected = e.value;
        device->GetRenderState(state, &actual);
        EXPECT_EQ(actual, expected) << "render state " << s;
    }
    for (DWORD stage = 0; stage < 4; ++stage) {
        DWORD value = 0;
        device->GetSamplerState(stage, D3DSAMP_MINFILTER, &value);
        EXPECT_EQ(value, D3DTEXF_LINEAR);
        device->GetSamplerState(stage, D3DSAMP_MIPFILTER, &value);
        EXPECT_EQ(value, D3DTEXF_LINEAR);
        device->GetTextureStageState(stage, D3DTSS_BUMPENVLSCALE, &value);
        EXPECT_EQ(value, 0x40000000u);  // 2.0f
        // The pointer starts as a non-null marker, so the check below passes only if GetTexture
        // really writes null.
        IDirect3DBaseTexture9* texture = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        device->GetTexture(stage, &texture);
        EXPECT_EQ(texture, nullptr);
    }
    // Both reference objects must be released here, or the live object count in TearDown fails.
    reference->Release();
    d3d->Release();
}

TEST_F(Video, DefaultStatesAfterCreationAndReset) {
    ASSERT_TRUE(Start());
    eVideoPlatform::Lock(true);
    ExpectDefaultStates(eVideoPlatform::GetDevice());
    eVideoPlatform::Lock(false);
    // A device reset puts the states back to Direct3D's own defaults, so the video layer has to
    // apply its own values again; the same check after the reset proves that it does.
    ASSERT_TRUE(eVideoPlatform::Reset(eVideoPlatform::GetWindow(), 320, 240, false, false, true));
    eVideoPlatform::Lock(true);
    ExpectDefaultStates(eVideoPlatform::GetDevice());
    eVideoPlatform::Lock(false);
}

TEST_F(Video, LockAssertionsAndALoaderThread) {
    ASSERT_TRUE(Start());
    {
        cLogCapture log;
        eVideoPlatform::GetDevice();
        EXPECT_TRUE(log.Asserted("s_nLockedThreadId == cThread::GetCurrentThreadId( )"));
        eVideoPlatform::Lock(true);
        // The lock is not recursive: taking it twice on one thread asserts, and so does releasing
        // it when nobody holds it. The capture lets the test go on past each assertion.
        eVideoPlatform::Lock(true);
        EXPECT_TRUE(log.Asserted("s_nLockedThreadId == 0xFFFFFFFF"));
        eVideoPlatform::Lock(false);
        eVideoPlatform::Lock(false);
        EXPECT_TRUE(log.Asserted("s_nLockedThreadId != 0xFFFFFFFF"));
    }
    std::atomic<bool> waiting{false}, locked{false};
    HRESULT created = E_FAIL;
    eVideoPlatform::BeginScene();
    // The loader sets waiting just before it asks for the lock, so the main thread knows that it
    // is running. It cannot get further until EndScene lets go of the lock that BeginScene took.
    std::thread loader([&] {
        waiting = true;
        eVideoPlatform::Lock(true);
        locked = true;
        IDirect3DVertexBuffer9* buffer = nullptr;
        created = eVideoPlatform::GetDevice()->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                                                  &buffer, nullptr);
        if (buffer) buffer->Release();
        eVideoPlatform::Lock(false);
    });
    while (!waiting) std::this_thread::yield();
    EXPECT_FALSE(locked);  // the scene holds the lock
    eVideoPlatform::EndScene();
    // created is a plain variable; joining the thread first is what makes reading it here well
    // defined.
    loader.join();
    EXPECT_EQ(created, D3D_OK);
    // EndScene turns on flush-to-zero for the calling thread. It is switched off again so that
    // later tests on this thread compute with normal denormals.
    _mm_setcsr(_mm_getcsr() & ~_MM_FLUSH_ZERO_ON);
}

TEST_F(Video, ResetSaveSettingsAndVideoMode) {
    ASSERT_TRUE(Start());
    HWND window = eVideoPlatform::GetWindow();
    s_ringLog.clear();
    // Same size, same mode and no forcing: the call succeeds without touching the device.
    EXPECT_TRUE(eVideoPlatform::Reset(window, 640, 480, false, false, false));
    EXPECT_EQ(Calls("Reset"), 0u);
    // The same size in another mode still resets.
    EXPECT_TRUE(eVideoPlatform::Reset(window, 640, 480, true, false, false));
    EXPECT_EQ(Calls("Reset"), 1u);
    // Four entries of two characters each, so the last eight are this reset's. The registrations
    // release their resources before the device is reset and make them again afterwards, in the
    // same order both times.
    EXPECT_EQ(s_ringLog.substr(s_ringLog.size() - 8), "-A-B+A+B");
    // A size of 0 x 0 is raised to the smallest allowed, 4 x 4, which packs to 4 * 100 + 4 = 404.
    // The stenciling target is made again at that size too.
    EXPECT_TRUE(eVideoPlatform::Reset(window, 0, 0, false, false, true));
    int w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&w, &h);
    EXPECT_EQ(w * 100 + h, 404);
    IDirect3DTexture9* stencil = nullptr;
    uint16_t sw = 0, sh = 0;
    eVideoPlatform::GetStencilTarget(&stencil, &sw, &sh);
    EXPECT_NE(stencil, nullptr);
    EXPECT_EQ(sw * 100 + sh, 404);
    EXPECT_GE(PlatGetInvalidateCount(window), 2);
    eVideoPlatform::SetGamma(0.25f);
    // The values are read back from the registry file, not from the video layer, so this checks
    // what the next start would find.
    eVideoPlatform::SaveSettings();
    cRegistryKey key("Video");
    int32_t width = 0, height = 0;
    float gamma = 0.0f;
    EXPECT_TRUE(key.ReadInt("Width", &width));
    EXPECT_TRUE(key.ReadInt("Height", &height));
    EXPECT_TRUE(key.ReadFloat("Gamma", &gamma));
    EXPECT_EQ(width * 100 + height, 404);
    EXPECT_EQ(gamma, 0.25f);
    cLogCapture log;
    eVideoPlatform::SetVideoMode(3);
    eVideoPlatform::SetVideoMode(3);
    eVideoPlatform::ResetVideoMode();
    EXPECT_EQ(log.Count("Video Mode set to [???]"), 2);
    EXPECT_TRUE(eVideoPlatform::Reset(window, 1280, 720, false, false, false));
    EXPECT_TRUE(eVideoPlatform::IsWidescreenMode());
}

TEST_F(Video, CachesMakeOneDeviceCallPerChange) {
    ASSERT_TRUE(Start());
    eVideoPlatform::Lock(true);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    // The counts below must start at zero, without the calls that start-up made.
    PlatD3D9ClearCallLog(device);
    eViewport v{1, 2, 30, 40};
    eVideoPlatform::SetViewport(&v);
    eVideoPlatform::SetViewport(&v);
    EXPECT_EQ(PlatD3D9CountCalls(device, "SetViewport"), 1u);
    eVideoPlatform::SetScissorRect(&v);
    eVideoPlatform::SetScissorRect(&v);
    EXPECT_EQ(PlatD3D9CountCalls(device, "SetScissorRect"), 1u);
    DWORD value = 0;
    device->GetRenderState(D3DRS_SCISSORTESTENABLE, &value);
    EXPECT_EQ(value, TRUE);
    // A null rectangle switches the scissor test off, and a real one switches it on.
    eVideoPlatform::SetScissorRect(nullptr);
    device->GetRenderState(D3DRS_SCISSORTESTENABLE, &value);
    EXPECT_EQ(value, FALSE);
    // The scissor calls above set render states too, so the log is cleared before SetRenderState
    // is counted.
    PlatD3D9ClearCallLog(device);
    eVideoPlatform::SetAlphaBlend(true);
    eVideoPlatform::SetAlphaBlend(true);
    EXPECT_EQ(PlatD3D9CountCalls(device, "SetRenderState"), 1u);
    eVideoPlatform::SetColorWriteAlpha(true, false);
    // Alpha writing is already on after start-up, so asking for it makes no call. The second
    // argument forces the call even when nothing changes, which brings the count to 2 below.
    EXPECT_EQ(PlatD3D9CountCalls(device, "SetRenderState"), 1u);
    eVideoPlatform::SetColorWriteAlpha(true, true);
    EXPECT_EQ(PlatD3D9CountCalls(device, "SetRenderState"), 2u);
    eVideoPlatform::SetColorWriteAlpha(false, false);
    device->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
    // Red, green and blue are the bits 1, 2 and 4; without alpha's 8 the mask is 7.
    EXPECT_EQ(value, 0x7u);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    PlatD3D9ClearCallLog(device);
    eVideoPlatform::SetDeviceTexture(texture, 1);
    eVideoPlatform::SetDeviceTexture(texture, 1);
    EXPECT_EQ(PlatD3D9CountCalls(device, "SetTexture"), 1u);
    // The call is given no stage and has to find the texture itself. It comes before the Release,
    // so neither the device nor the cache is left with a pointer to a dead texture.
    eVideoPlatform::UnbindTexture(texture);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(1, &bound);
    EXPECT_EQ(bound, nullptr);
    texture->Release();
    // Culling, mirrored or not; mode 3 changes nothing.
    const struct {
        bool mirrored;
        int mode;
        DWORD cull;
    } culls[] = {{false, 0, D3DCULL_NONE}, {false, 1, D3DCULL_CW}, {false, 2, D3DCULL_CCW},
                 {true, 1, D3DCULL_CCW},   {true, 2, D3DCULL_CW},  {true, 3, D3DCULL_CW}};
    // The order of the rows matters: mode 3 leaves the state alone, so the last row expects the
    // D3DCULL_CW set by the row before it. Mirroring reverses the winding, which is why modes 1
    // and 2 change places.
    for (const auto& c : culls) {
        eVideoPlatform::SetMirrored(c.mirrored);
        eVideoPlatform::SetCullMode(c.mode);
        device->GetRenderState(D3DRS_CULLMODE, &value);
        EXPECT_EQ(value, c.cull) << c.mirrored << c.mode;
    }
    // The mirrored flag is static and would otherwise swap the culling for whatever runs next.
    eVideoPlatform::SetMirrored(false);
    // Fog with start equal to end gives a zero shader constant; a null camera switches fog off.
    eCamera camera;
    // Start and end are both 50, so the fog range is 0 and a scale of one over the range would be
    // a division by zero. The constant starts as ones below, so the zeros must have come from the
    // device.
    camera.SetFog(true, 0xFF102030u, 50.0f, 50.0f);
    eVideoPlatform::SetFog(&camera);
    float c12[4] = {1, 1, 1, 1};
    device->GetVertexShaderConstantF(12, c12, 1);
    EXPECT_EQ(c12[0] == 0.0f && c12[1] == 0.0f && c12[2] == 0.0f && c12[3] == 0.0f, true);
    device->GetRenderState(D3DRS_FOGCOLOR, &value);
    EXPECT_EQ(value, 0xFF102030u);
    eVideoPlatform::SetFog(nullptr);
    device->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, FALSE);
    eVideoPlatform::Lock(false);
}

// The fog cache holds a camera's address: a device reset or a new camera at a destroyed one's
// address must set the fog again.
TEST_F(Video, FogIsSetAgainAfterAResetAndForANewCameraAtAnOldAddress) {
    ASSERT_TRUE(Start());
    // Both helpers hold the lock only for their own calls, so the thread does not own it when the
    // test calls Reset or Stop.
    auto fogColor = [] {
        eVideoPlatform::Lock(true);
        DWORD value = 0;
        eVideoPlatform::GetDevice()->GetRenderState(D3DRS_FOGCOLOR, &value);
        eVideoPlatform::Lock(false);
        return value;
    };
    auto setFog = [](const eCamera* camera) {
        eVideoPlatform::Lock(true);
        eVideoPlatform::SetFog(camera);
        eVideoPlatform::Lock(false);
    };
    // Raw storage lets the test destroy a camera and build another at exactly the same address,
    // which a cache that compares only pointers could not tell apart.
    alignas(eCamera) unsigned char storage[sizeof(eCamera)];
    eCamera* camera = new (storage) eCamera;
    camera->SetFog(true, 0xFF102030u, 10.0f, 50.0f);
    setFog(camera);
    EXPECT_EQ(fogColor(), 0xFF102030u);
    // The size and mode are unchanged and the fifth argument asks for the reset anyway. The fog
    // colour then reads 0, so the same camera with the same fog must be sent to the device again.
    ASSERT_TRUE(eVideoPlatform::Reset(eVideoPlatform::GetWindow(), 640, 480, false, true, false));
    EXPECT_EQ(fogColor(), 0u);
    setFog(camera);
    EXPECT_EQ(fogColor(), 0xFF102030u);
    // Destroying the camera has to clear it from the cache; otherwise the next one, at the same
    // address, would count as already set and the old colour would stay.
    camera->~eCamera();
    camera = new (storage) eCamera;
    camera->SetFog(true, 0xFF405060u, 10.0f, 50.0f);
    setFog(camera);
    EXPECT_EQ(fogColor(), 0xFF405060u);
    // After a shutdown the new device starts from the defaults.
    Stop();
    ASSERT_TRUE(Start());
    // The camera outlives the old device, so the cache must also be forgotten at shutdown.
    setFog(camera);
    EXPECT_EQ(fogColor(), 0xFF405060u);
    // The storage is a plain array, so nothing else runs this destructor.
    camera->~eCamera();
}

// The input layer's cursor range, window size and full-screen flag are the video layer's.
TEST_F(Video, InputReadsTheScreenOfTheVideoLayer) {
    ASSERT_TRUE(Start("/width 800 /height 600"));
    int width = 0, height = 0, virtualWidth = 0, virtualHeight = 0;
    eInput::GetBackBufferSize(&width, &height);
    EXPECT_EQ(width * 10000 + height, 8000600);
    EXPECT_FALSE(eInput::IsFullScreen());
    eInput::GetVirtualScreenSize(&width, &height);
    eVideo::GetVirtualScreenSize(&virtualWidth, &virtualHeight);
    EXPECT_EQ(width * 10000 + height, virtualWidth * 10000 + virtualHeight);
    // The input layer must follow a reset and not keep the size and mode from start-up: 1024 x 768
    // packs to 10240768.
    ASSERT_TRUE(eVideoPlatform::Reset(eVideoPlatform::GetWindow(), 1024, 768, true, false, false));
    eInput::GetBackBufferSize(&width, &height);
    EXPECT_EQ(width * 10000 + height, 10240768);
    EXPECT_TRUE(eInput::IsFullScreen());
}

TEST_F(Video, LightSetUps) {
    ASSERT_TRUE(Start());
    eVideoPlatform::Lock(true);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    // The sphere's centre becomes the light's position and its radius the range; a radius of 8
    // gives a linear attenuation of 0.5. The diffuse colour is then taken from the material, not
    // from the vertices.
    eVideoPlatform::SetPointLight(mSphere(mVector3(1, 2, 3), 8.0f));
    D3DLIGHT9 light;
    device->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(light.Range, 8.0f);
    EXPECT_EQ(light.Attenuation1, 0.5f);
    EXPECT_EQ(light.Position.z, 3.0f);
    DWORD value;
    device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &value);
    EXPECT_EQ(value, D3DMCS_MATERIAL);
    BOOL enabled = FALSE;
    device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    // The first colour ends up in the texture factor, the second in the light's diffuse colour and
    // the third in the material's emissive colour. Light 0 is used again, so the set-up must also
    // undo the point light's choice of diffuse source.
    eVideoPlatform::SetDirectionalLight(mColor(0xFF112233u), mColor(0xFFFF0000u), mColor(0xFF0000FFu),
                                        mVector3(0, 0, -1));
    device->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Attenuation0, 1.0f);
    device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &value);
    EXPECT_EQ(value, D3DMCS_COLOR1);
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
    EXPECT_EQ(value, 0xFF112233u);
    D3DMATERIAL9 material;
    device->GetMaterial(&material);
    EXPECT_EQ(material.Emissive.b, 1.0f);
    eVideoPlatform::SetUnlit(mColor(0xFF445566u), mColor(0xFF000000u));
    device->GetRenderState(D3DRS_AMBIENT, &value);
    // White ambient light multiplied by the vertex colour leaves the vertex colour as it is, so
    // light 0 can be switched off.
    EXPECT_EQ(value, 0x00FFFFFFu);
    device->GetRenderState(D3DRS_AMBIENTMATERIALSOURCE, &value);
    EXPECT_EQ(value, D3DMCS_COLOR1);
    device->GetLightEnable(0, &enabled);
    EXPECT_FALSE(enabled);
    eVideoPlatform::Lock(false);
}

TEST_F(Video, PresentKeepsTheCadenceAndRestartsAfterASlowFrame) {
    ASSERT_TRUE(Start());
    const uint64_t interval = static_cast<uint64_t>(cCore::SecondsToTicks(1.0 / 29.97));
    std::vector<uint64_t> presents;
    // 101 presents give 100 intervals of about 33.4 ms. They are compared with the first present
    // and not with their neighbours, so an error of even a fraction of a yield per frame would add
    // up and fail.
    for (int i = 0; i < 101; ++i) {
        eVideoPlatform::Present();
        presents.push_back(s_nNow);
    }
    // Each present comes one interval after the one before, to within one yield, and the error
    // does not grow.
    const double step = static_cast<double>(cCore::SecondsToTicks(0.0001));
    for (int i = 1; i < 101; ++i)
        EXPECT_NEAR(static_cast<double>(presents[i] - presents[0]), static_cast<double>(i * interval), step)
            << i;
    // The clock jumps three intervals ahead. The first present is late and goes out at once; the
    // second must wait a full interval from there instead of hurrying to catch up with the missed
    // deadlines.
    uint64_t slow = s_nNow + 3 * interval;
    s_nNow = slow;
    eVideoPlatform::Present();
    eVideoPlatform::Present();
    EXPECT_GE(s_nNow - slow, interval);
    EXPECT_LT(s_nNow - slow, interval + 2 * cCore::SecondsToTicks(0.0001) + 1);
    // 101 paced presents and the two after the slow frame.
    EXPECT_EQ(Calls("Present"), 103u);
}

// Processor time of this thread (user and system), in seconds.
double ThreadCpuSeconds() {
    rusage usage{};
    // RUSAGE_THREAD counts only the calling thread, so work done by other threads does not enter
    // the figure.
    getrusage(RUSAGE_THREAD, &usage);
    auto Seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// On the real clock the wait before a present sleeps, so that pacing costs little processor time,
// and the presents still keep their cadence. The presents' own work is measured apart, unpaced.
TEST_F(Video, PacedPresentsOnTheRealClockSleepThroughTheWait) {
#if defined(KG_TSAN)
    GTEST_SKIP() << "processor-time figures mean nothing under ThreadSanitizer's slowdown";
#endif
    // Null puts the real clock and the real yield back in place of the stepped ones from SetUp;
    // with those the wait would take no real time.
    eVideoPlatform::SetClock(nullptr);
    eVideoPlatform::SetYield(nullptr);
    ASSERT_TRUE(Start());
    constexpr int FRAMES = 30;
    // Returns the processor seconds of FRAMES presents and stores their wall time. An interval of
    // 0 means no waiting. The present that starts the cadence is left out of the processor time
    // but lies inside the wall time.
    auto Run = [&](double interval, double* wall) {
        eVideoPlatform::SetMinPresentInterval(interval);
        eVideoPlatform::RestartCadence();
        // The wall time is taken before the present that starts the cadence: its deadlines count
        // from a moment after this one, so the frames cannot end sooner than their intervals.
        const uint64_t start = cCore::GetTicks();
        eVideoPlatform::Present();  // the cadence starts here
        const double cpu = ThreadCpuSeconds();
        for (int i = 0; i < FRAMES; ++i) eVideoPlatform::Present();
        *wall = cCore::TicksToSeconds(cCore::GetTicks() - start);
        return ThreadCpuSeconds() - cpu;
    };
    double wall = 0.0, unpacedWall = 0.0;
    const double unpaced = Run(0.0, &unpacedWall);
    const double paced = Run(1.0 / 29.97, &wall);
    // The interval is static, so the usual value is restored before the checks.
    eVideoPlatform::SetMinPresentInterval(1.0 / 29.97);
    // Timing noise can make the unpaced run the dearer one; the cost of pacing is then taken as 0
    // instead of a negative number.
    const double pacing = paced > unpaced ? paced - unpaced : 0.0;
    std::printf("pacing at 29.97 Hz: %.1f%% of a core (presents' own work %.1f%%)\n", 100.0 * pacing / wall,
                100.0 * unpaced / wall);
    // 30 intervals at 29.97 Hz last about 1.001 s, with 1 ms allowed for the clock.
    EXPECT_GE(wall, FRAMES / 29.97 - 0.001);
    // Spinning took the whole core; sleeping takes a few percent (a wide margin for loaded machines).
    EXPECT_LT(pacing, 0.2 * wall) << "cpu " << paced << " s in " << wall << " s";
}

TEST_F(Video, ALostDeviceWaitsUntilItCanBeReset) {
    ASSERT_TRUE(Start());
    IDirect3DDevice9* device = Device();
    // FALSE means that the device is lost and cannot be reset yet, so Present must return without
    // trying. TRUE makes it ready for a reset, and the next Present then does it unasked.
    PlatD3D9LoseDevice(device, FALSE);
    eVideoPlatform::Present();
    EXPECT_EQ(Calls("Reset"), 0u);
    PlatD3D9LoseDevice(device, TRUE);
    s_ringLog.clear();
    eVideoPlatform::Present();
    EXPECT_EQ(Calls("Reset"), 1u);
    EXPECT_EQ(s_ringLog.substr(0, 8), "-A-B+A+B");
    // The reset inside Present must leave the lock free, or the next caller would wait for ever or
    // assert.
    EXPECT_EQ(eVideoPlatform::GetLockedThreadId(), eVideoPlatform::UNLOCKED);
    EXPECT_EQ(Device()->TestCooperativeLevel(), D3D_OK);
    int w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
}

TEST_F(Video, ScenesAndTheStencilingTarget) {
    ASSERT_TRUE(Start());
    eVideo::SetCurrentViewport(eViewport{0, 0, 640, 480});
    // BeginScene takes the lock and keeps it until EndScene, so GetDevice may be called directly
    // here.
    eVideoPlatform::BeginScene();
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    float c22[4] = {1, 1, 1, 1};
    // The array starts as ones, so the zero sum shows that BeginScene cleared this constant.
    device->GetVertexShaderConstantF(22, c22, 1);
    EXPECT_EQ(c22[0] + c22[1] + c22[2] + c22[3], 0.0f);
    DWORD fill = 0;
    device->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, D3DFILL_SOLID);
    IDirect3DTexture9* stencil = nullptr;
    IDirect3DSurface9* level = nullptr;
    std::vector<uint32_t> pixels(640 * 480);
    for (bool skip : {false, true}) {
        // Paint it, then clear it either way.
        eVideoPlatform::SetStencilTarget(true, false);
        eVideoPlatform::SetStencilTarget(true, false);  // a second begin changes nothing
        // The target is painted green first, so the opaque black read back below can only come
        // from ClearStencil. The first and last pixels are checked to show that the whole surface
        // was covered.
        eVideoPlatform::Clear(true, false, 0xFF00FF00u, 1.0f, nullptr);
        eVideoPlatform::SetStencilTarget(false, false);
        eVideoPlatform::SetStencilTarget(false, false);  // nor does a stray end
        eVideoPlatform::ClearStencil(skip);
        // GetStencilTarget adds no reference for the caller to release, but GetSurfaceLevel does,
        // hence the single Release.
        eVideoPlatform::GetStencilTarget(&stencil, nullptr, nullptr);
        stencil->GetSurfaceLevel(0, &level);
        ASSERT_TRUE(PlatD3D9ReadSurface(level, pixels.data(), 640 * 4));
        level->Release();
        EXPECT_EQ(pixels[0], 0xFF000000u) << skip;
        EXPECT_EQ(pixels[640 * 480 - 1], 0xFF000000u) << skip;
    }
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // After the begin and end pairs, the doubled calls included, drawing must go to the back
    // buffer again.
    EXPECT_EQ(target, back);
    target->Release();
    back->Release();
    // A resized viewport makes the target again at its size.
    eVideo::SetCurrentViewport(eViewport{0, 0, 320, 200});
    eVideoPlatform::SetStencilTarget(true, true);
    eVideoPlatform::SetStencilTarget(false, false);
    uint16_t w = 0, h = 0;
    eVideoPlatform::GetStencilTarget(&stencil, &w, &h);
    EXPECT_EQ(w * 1000 + h, 320 * 1000 + 200);
    // Drawing into the target while it is already the render target trips the check.
    stencil->GetSurfaceLevel(0, &level);
    // The target is bound behind the video layer's back, so the next begin finds its own surface
    // as the previous render target. The back buffer is put back by hand further down.
    device->SetRenderTarget(0, level);
    {
        cLogCapture log;
        eVideoPlatform::SetStencilTarget(true, false);
        EXPECT_TRUE(log.Asserted("s_pPrevD3DRenderTarget != pSurface"));
        eVideoPlatform::SetStencilTarget(false, false);
    }
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetRenderTarget(0, back);
    back->Release();
    level->Release();
    // The flag is cleared first, so finding it set afterwards proves that EndScene did it.
    _mm_setcsr(_mm_getcsr() & ~_MM_FLUSH_ZERO_ON);
    eVideoPlatform::EndScene();
    EXPECT_TRUE(_mm_getcsr() & _MM_FLUSH_ZERO_ON);
    _mm_setcsr(_mm_getcsr() & ~_MM_FLUSH_ZERO_ON);
    EXPECT_EQ(eVideoPlatform::GetLockedThreadId(), eVideoPlatform::UNLOCKED);
    // The current viewport is static and would otherwise size the stenciling target of later
    // tests.
    eVideo::SetCurrentViewport(eViewport{});
}

TEST_F(Video, EndFrameStatisticsCounterAndDebugKeys) {
    // This test never calls Start, so the end of a frame has to work without a device.
    s_ringLog.clear();
    eVideo::s_nStats[eVideo::STAT_STATIC_TRIANGLES] = 30;
    eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES] = 12;
    eVideo::s_nStats[eVideo::STAT_DRAW_CALLS] = 4;
    eVideo::s_nStats[eVideo::STAT_DRAW_INFOS] = 7;
    eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES] = 2;
    eVideo::s_nStats[eVideo::STAT_DYNAMIC_LIGHTS] = 3;
    cTime before = eVideo::GetVideoTime();
    int32_t frame = eVideo::GetFrameCounter();
    eVideo::EndFrame(cTime(20));
    EXPECT_EQ(s_ringLog, "*A*B");
    // The total is 30 + 12 = 42, and the triangles per call are a whole-number division: 42 / 4 =
    // 10.
    EXPECT_STREQ(eVideo::GetTextLine(0), "Triangles = 42, Static = 30, Dynamic = 12");
    EXPECT_STREQ(eVideo::GetTextLine(1), "Draw Calls = 4, Tris/Calls = 10");
    EXPECT_STREQ(eVideo::GetTextLine(2), "DrawInfos = 7, ShaderSwitches = 2");
    EXPECT_STREQ(eVideo::GetTextLine(3), "Dynamic Lights = 3");
    EXPECT_EQ(eVideo::GetVideoTime().GetTicks() - before.GetTicks(), 20);
    EXPECT_EQ(eVideo::GetFrameCounter(), frame + 1);
    for (int32_t stat : eVideo::s_nStats) EXPECT_EQ(stat, 0);
    // Nothing drawn, and no time between the two ends.
    eVideo::EndFrame(cTime(20));
    // With no draw calls the ratio is printed as 0 instead of dividing by zero. The frame rate
    // does the same below, because the stepped clock has not moved between the two ends.
    EXPECT_STREQ(eVideo::GetTextLine(1), "Draw Calls = 0, Tris/Calls = 0");
    EXPECT_STREQ(eVideo::GetTextLine(4), "FPS =  0.00");
    // Half a second between two ends of frame gives 1 / 0.5 = 2 frames per second.
    s_nNow += static_cast<uint64_t>(cCore::SecondsToTicks(0.5));
    eVideo::EndFrame(cTime(20));
    EXPECT_STREQ(eVideo::GetTextLine(4), "FPS =  2.00");
    // After the largest value the counter starts again at 1, so it becomes neither negative nor 0.
    eVideo::SetFrameCounter(INT32_MAX);
    eVideo::EndFrame(cTime(20));
    EXPECT_EQ(eVideo::GetFrameCounter(), 1);
    // With no pad attached the debug keys do nothing.
    eVideo::EndFrame(cTime(20));
    EXPECT_FALSE(eInputJoystick::GetButton(0, 9).IsHeld());
}

TEST(VideoFacade, FitAspectAndVirtualScreenSize) {
    const struct {
        int screenW, screenH, targetW, targetH, w, h;
    } cases[] = {
        {800, 600, 640, 360, 640, 480}, {1280, 720, 640, 480, 853, 480}, {640, 480, 640, 480, 640, 480}};
    for (const auto& c : cases) {
        int w = c.screenW, h = c.screenH;
        // The sizes go in as the screen's and come out with the screen's shape, just large enough
        // to cover the target. For 1280 x 720 and a 640 x 480 target the height stays 480 and the
        // width becomes 480 * 16 / 9 = 853.3, cut to 853. For 800 x 600 and 640 x 360 the width
        // stays and the height grows to 480.
        eVideo::FitAspect(c.targetW, c.targetH, &w, &h);
        EXPECT_EQ(w * 10000 + h, c.w * 10000 + c.h) << c.screenW << "x" << c.screenH;
    }
    int sw = 0, sh = 0, w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&sw, &sh);
    eVideo::GetVirtualScreenSize(&w, &h);
    // Without a config record that asks for a virtual resolution, the virtual size is simply the
    // screen's.
    EXPECT_EQ(w * 10000 + h, sw * 10000 + sh);
    eConfigBase config;
    config.m_bUseVirtualResolution = true;
    // With fitting off, the size of the virtual mode is returned unchanged, whatever the shape of
    // the screen.
    config.m_bFitAspect = false;
    config.m_nVirtualDisplayMode = 8;
    eVideo::GetVirtualScreenSize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 480 * 10000 + 272);
}

TEST(VideoFacade, ARegistrationThatFailsStopsCreateAll) {
    s_ringLog.clear();
    // The registration is static and this test runs in the main process, so the flag must be
    // cleared again below or later starts would fail. The log holds "+A" alone because B's turn
    // never comes.
    s_first.m_bFail = true;
    EXPECT_FALSE(eVideo::CreateAll());
    s_first.m_bFail = false;
    EXPECT_EQ(s_ringLog, "+A");
    EXPECT_STREQ(eIVideoRegisterInit::GetHead()->GetName(), "A");
}

// Fatal paths end the process with exit code 1 and the message on standard error.
using VideoDeath = Video;

TEST_F(VideoDeath, EachMissingCapabilityEndsStartUp) {
    using Edit = void (*)(D3DCAPS9&);
    const struct {
        // Lambdas without captures convert to this function pointer. A row either edits the
        // capabilities or, with a null edit, names a format and usage to refuse.
        Edit edit;
        D3DFORMAT format;
        DWORD usage;
        const char* message;
    } rows[] = {
        {[](D3DCAPS9& c) { c.PresentationIntervals &= ~D3DPRESENT_INTERVAL_IMMEDIATE; }, D3DFMT_UNKNOWN, 0,
         "Presentation interval immediate is not supported."},
        {[](D3DCAPS9& c) { c.PresentationIntervals &= ~D3DPRESENT_INTERVAL_ONE; }, D3DFMT_UNKNOWN, 0,
         "Presentation interval one is not supported."},
        {[](D3DCAPS9& c) { c.PrimitiveMiscCaps &= ~D3DPMISCCAPS_COLORWRITEENABLE; }, D3DFMT_UNKNOWN, 0,
         "Color write masks are not supported"},
        {[](D3DCAPS9& c) { c.PrimitiveMiscCaps &= ~D3DPMISCCAPS_BLENDOP; }, D3DFMT_UNKNOWN, 0,
         "Blendop is not supported"},
        {[](D3DCAPS9& c) { c.RasterCaps &= ~D3DPRASTERCAPS_SCISSORTEST; }, D3DFMT_UNKNOWN, 0,
         "Scissor test is not available"},
        {[](D3DCAPS9& c) { c.ZCmpCaps &= ~D3DPCMPCAPS_GREATER; }, D3DFMT_UNKNOWN, 0,
         "Z Compare functions are not fully supported"},
        {[](D3DCAPS9& c) { c.SrcBlendCaps &= ~D3DPBLENDCAPS_INVDESTCOLOR; }, D3DFMT_UNKNOWN, 0,
         "SrcFunc functions are not fully supported"},
        {[](D3DCAPS9& c) { c.DestBlendCaps &= ~D3DPBLENDCAPS_ZERO; }, D3DFMT_UNKNOWN, 0,
         "DstFunc functions are not fully supported"},
        {[](D3DCAPS9& c) { c.AlphaCmpCaps &= ~D3DPCMPCAPS_ALWAYS; }, D3DFMT_UNKNOWN, 0,
         "Alpha Compare are not fully supported"},
        {[](D3DCAPS9& c) { c.TextureCaps &= ~D3DPTEXTURECAPS_MIPMAP; }, D3DFMT_UNKNOWN, 0,
         "Texture ops are not fully supported"},
        {[](D3DCAPS9& c) { c.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY; }, D3DFMT_UNKNOWN, 0,
         "Non square textures are not supported"},
        {[](D3DCAPS9& c) {
             // Both bits have to change: a device limited to powers of two may still report
             // conditional support for other sizes, which would be enough.
             c.TextureCaps = (c.TextureCaps | D3DPTEXTURECAPS_POW2) & ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
         },
         D3DFMT_UNKNOWN, 0, "Non power 2 render targets are not available"},
        {[](D3DCAPS9& c) { c.TextureFilterCaps &= ~D3DPTFILTERCAPS_MAGFLINEAR; }, D3DFMT_UNKNOWN, 0,
         "Texture Filters are not fully supported"},
        {[](D3DCAPS9& c) { c.TextureAddressCaps &= ~D3DPTADDRESSCAPS_CLAMP; }, D3DFMT_UNKNOWN, 0,
         "Texture address modes are not fully supported"},
        {[](D3DCAPS9& c) { c.MaxTextureHeight = 128; }, D3DFMT_UNKNOWN, 0, "256 textures are not supported"},
        {[](D3DCAPS9& c) { c.TextureOpCaps &= ~D3DTEXOPCAPS_BLENDTEXTUREALPHA; }, D3DFMT_UNKNOWN, 0,
         "Texture stage ops are not fully supported"},
        {[](D3DCAPS9& c) { c.MaxTextureBlendStages = 1; }, D3DFMT_UNKNOWN, 0, "Not enough blend stages"},
        {[](D3DCAPS9& c) { c.MaxSimultaneousTextures = 1; }, D3DFMT_UNKNOWN, 0,
         "Not enough simultaneous textures"},
        {[](D3DCAPS9& c) { c.VertexProcessingCaps &= ~D3DVTXPCAPS_TEXGEN; }, D3DFMT_UNKNOWN, 0,
         "Fixed function pipeline not fully supported"},
        {[](D3DCAPS9& c) { c.MaxActiveLights = 0; }, D3DFMT_UNKNOWN, 0, "Not enough hardware lights"},
        {[](D3DCAPS9& c) { c.MaxPrimitiveCount = 0xFFFE; }, D3DFMT_UNKNOWN, 0, "Prim count < 64K"},
        {[](D3DCAPS9& c) { c.MaxVertexIndex = 0xFFFE; }, D3DFMT_UNKNOWN, 0, "Index count < 64K"},
        {[](D3DCAPS9& c) { c.MaxStreams = 1; }, D3DFMT_UNKNOWN, 0, "Not enough vertex streams"},
        {nullptr, D3DFMT_DXT1, 0, "Texture format DXT1 not supported"},
        {nullptr, D3DFMT_DXT5, 0, "Texture format DXT5 not supported"},
        {nullptr, D3DFMT_A8R8G8B8, 0, "Texture format A8R8G8B8 not supported"},
        {nullptr, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, "Render target format A8R8G8B8 not supported"},
        {nullptr, D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL, "Depth texture not supported"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        D3DCAPS9 caps;
        // Each row starts from the default capabilities, so only its own edit can cause the
        // message.
        PlatD3D9GetDefaultCaps(&caps);
        if (row.edit) row.edit(caps);
        // The hooks are set inside the child process, so the parent's stay as they were. The depth
        // texture is refused in every row and is the last one listed, so an earlier message shows
        // that start-up stops at its first failure.
        EXPECT_EXIT(
            {
                PlatD3D9SetCaps(&caps);
                // Every later check fails too: the first failure is the one reported.
                if (row.format != D3DFMT_UNKNOWN) PlatD3D9SetFormatSupported(row.format, row.usage, FALSE);
                PlatD3D9SetFormatSupported(D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL, FALSE);
                Start();
            },
            ::testing::ExitedWithCode(1), std::string("Cannot Initialize video: ") + row.message);
    }
}

TEST_F(VideoDeath, DeviceAndResourceFailuresEndTheProcess) {
    const struct {
        const char* method;
        // S_OK as the second result means that only one failure is armed. CreateDevice needs two,
        // because a failed creation is tried once more; the message reports the first result as
        // HWERR and the second as SWERR, with "Unknown" for a code it has no name for.
        HRESULT first, second;
        const char* message;
    } rows[] = {
        {"Direct3DCreate9", E_FAIL, S_OK, "Direct3D interface unavailable!"},
        {"GetAdapterDisplayMode", D3DERR_INVALIDCALL, S_OK, "Unable to retrive current display mode!"},
        {"CreateDevice", D3DERR_OUTOFVIDEOMEMORY, D3DERR_NOTAVAILABLE,
         "Direct3D device creation failed! HWERR = Out of video memory, SWERR = Not Available"},
        {"CreateDevice", D3DERR_INVALIDCALL, E_FAIL, "HWERR = Invalid Call, SWERR = Unknown"},
        {"CreateTexture", E_OUTOFMEMORY, S_OK, "Unable to create stenciling render target."},
    };
    for (const auto& row : rows) {
        EXPECT_EXIT(
            {
                PlatD3D9FailNext(row.method, row.first);
                if (row.second != S_OK) PlatD3D9FailNext(row.method, row.second);
                Start();
            },
            ::testing::ExitedWithCode(1), row.message);
    }
    // The flag is set in the child process only, so unlike in the CreateAll test it needs no
    // clearing.
    EXPECT_EXIT(
        {
            s_second.m_bFail = true;
            Start();
        },
        ::testing::ExitedWithCode(1), "Unable to initialize rendering system!");
    // The failure is armed after Start has succeeded, so it is the reset that ends the process and
    // not the creation.
    EXPECT_EXIT(
        {
            Start();
            PlatD3D9FailNext("Reset", D3DERR_INVALIDCALL);
            eVideoPlatform::Reset(eVideoPlatform::GetWindow(), 320, 240, false, true, false);
        },
        ::testing::ExitedWithCode(1), "Unable to reinitialize Direct3D Device!");
}

// The video layer's start-up fills the slots of the libraries below it: they read its back-buffer
// size and set its present interval.
TEST(VideoSlots, TheVideoLayerFillsTheSlotsAtStartUp) {
    // The two pairs start with different values, so a slot that wrote nothing could not pass for a
    // match.
    int width = 0, height = 0, screenWidth = -1, screenHeight = -1;
    eVideoSlots::GetScreenSize(&width, &height);
    eVideoPlatform::GetScreenSize(&screenWidth, &screenHeight);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
    // The interval is static and paces later presents, so the test puts the old value back. 0.25
    // is exact in binary, which allows the plain comparison.
    const double before = eVideoPlatform::GetMinPresentInterval();
    eVideoSlots::SetMinPresentInterval(0.25);
    EXPECT_EQ(eVideoPlatform::GetMinPresentInterval(), 0.25);
    eVideoPlatform::SetMinPresentInterval(before);
}

}  // namespace
