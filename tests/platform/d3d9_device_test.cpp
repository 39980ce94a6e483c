/*
 * Checks the Direct3D 9 layer through its public interfaces and its PlatD3D9 test hooks. The first
 * tests need only the Direct3D object: creation, queued failures and the adapter's reported
 * abilities. The D3D9Test ones work on the fixture's device: defaults, setters, refused calls, the
 * call log, device loss and the choice of backend. Hooks and environment variables reach beyond
 * one test, so tests that depend on them reset them first or put them back afterwards.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "d3d9fixture.h"

namespace {

// Float states travel in a DWORD as their bit pattern, not converted: 1.0f becomes 0x3F800000.
DWORD F(float f) { return std::bit_cast<DWORD>(f); }

TEST(D3D9Create, OnlySdkVersion32AndInjectedFailures) {
    PlatD3D9ResetHooks();
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    IDirect3D9* d3d = Direct3DCreate9(32);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->Release(), 0u);
    // The queued failure hits a creation that has just worked with the same version, so the null
    // result can only come from the queue.
    ASSERT_TRUE(PlatD3D9FailNext("Direct3DCreate9", E_FAIL));
    EXPECT_EQ(Direct3DCreate9(32), nullptr);
    // A name that is no known method is refused, so a misspelt one shows up at once.
    EXPECT_FALSE(PlatD3D9FailNext("NoSuchMethod", E_FAIL));
    EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
}

TEST(D3D9Create, QueuedCreateDeviceFailuresComeInOrderThenSuccess) {
    PlatD3D9ResetHooks();
    PlatD3D9ClearCallLog(nullptr);  // the Direct3D objects' calls of the tests before
    IDirect3D9* d3d = Direct3DCreate9(32);
    ASSERT_NE(d3d, nullptr);
    const HRESULT results[] = {D3DERR_OUTOFVIDEOMEMORY, D3DERR_NOTAVAILABLE, D3DERR_INVALIDCALL};
    // All three wait under one method name; the loop below takes them one per call, in the order
    // queued.
    for (HRESULT r : results) PlatD3D9FailNext("CreateDevice", r);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    IDirect3DDevice9* device = nullptr;
    for (HRESULT r : results) {
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), r);
        EXPECT_EQ(device, nullptr);
    }
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x24, &p, &device), D3D_OK);
    // Failed calls count as well: three refused and one that worked make 4.
    EXPECT_EQ(PlatD3D9CountCalls(nullptr, "CreateDevice"), 4u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
}

// The whole-program form: KG_D3D9_FAIL is read at the first Direct3DCreate9 of a process; a bad
// entry is said and skipped.
TEST(D3D9Create, EnvironmentQueuesFailures) {
    // In this style the child process runs the test program anew, so its Direct3DCreate9 is the
    // first of that process and finds the variable set just before. A plain fork could inherit a
    // process that had already read it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 when the two well-formed entries hit the first
    // two calls in order and the third call succeeds. The pattern is matched against its error
    // output, where both bad entries must be named in the order they were written; (.|\n)* lets
    // other lines stand between them.
    EXPECT_EXIT(
        {
            setenv("KG_D3D9_FAIL",
                   "CreateDevice:D3DERR_OUTOFVIDEOMEMORY;Nope:E_FAIL;CreateDevice:12x;CreateDevice:D3DERR_"
                   "NOTAVAILABLE",
                   1);
            IDirect3D9* d3d = Direct3DCreate9(32);
            D3DPRESENT_PARAMETERS p = D3D9TestParameters();
            IDirect3DDevice9* device = nullptr;
            HRESULT first = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
            HRESULT second = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
            HRESULT third = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device);
            bool ok = first == D3DERR_OUTOFVIDEOMEMORY && second == D3DERR_NOTAVAILABLE && third == D3D_OK;
            device->Release();
            d3d->Release();
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "bad entry \"Nope:E_FAIL\"(.|\n)*bad entry \"CreateDevice:12x\"");
}

// The renderer's start-up requirements, each row checked as the renderer checks it.
TEST(D3D9Caps, DefaultsPassEveryRequirementRow) {
    PlatD3D9ResetHooks();
    IDirect3D9* d3d = Direct3DCreate9(32);
    D3DCAPS9 c;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &c), D3D_OK);
    // Needs every bit of the mask, not just one: caps 0x2 against mask 0x3 gives 0x2, which is not
    // 0x3, so it fails.
    auto has = [](DWORD caps, DWORD mask) { return (caps & mask) == mask; };
    auto format = [&](DWORD usage, D3DRESOURCETYPE type, D3DFORMAT f) {
        return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, f) == D3D_OK;
    };
    // Each row is worked out while the table is built, so the loop below can report all failing
    // rows by name in one run.
    const struct {
        const char* row;
        bool pass;
    } rows[] = {
        {"interval immediate", has(c.PresentationIntervals, D3DPRESENT_INTERVAL_IMMEDIATE)},
        {"interval one", has(c.PresentationIntervals, D3DPRESENT_INTERVAL_ONE)},
        {"colour write", has(c.PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE)},
        {"blend op", has(c.PrimitiveMiscCaps, D3DPMISCCAPS_BLENDOP)},
        {"scissor", has(c.RasterCaps, D3DPRASTERCAPS_SCISSORTEST)},
        {"z compare", has(c.ZCmpCaps, 0xDE)},
        {"source blend", has(c.SrcBlendCaps, 0x3FF)},
        {"destination blend", has(c.DestBlendCaps, 0x3FF)},
        {"alpha compare", has(c.AlphaCmpCaps, 0xDE)},
        {"texture ops", has(c.TextureCaps, 0x4405)},
        {"not square only", !(c.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)},
        {"non power of 2",
         !(c.TextureCaps & D3DPTEXTURECAPS_POW2) || (c.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)},
        {"filters", has(c.TextureFilterCaps, 0x03030300)},
        {"address modes", has(c.TextureAddressCaps, 0x15)},
        {"256 textures", c.MaxTextureWidth >= 256 && c.MaxTextureHeight >= 256},
        {"stage ops", has(c.TextureOpCaps, 0x125F)},
        {"blend stages", c.MaxTextureBlendStages >= 2},
        {"simultaneous textures", c.MaxSimultaneousTextures >= 2},
        {"fixed function", has(c.VertexProcessingCaps, 0x19)},
        {"lights", c.MaxActiveLights >= 1},
        {"primitive count", c.MaxPrimitiveCount >= 0xFFFF},
        {"vertex index", c.MaxVertexIndex >= 0xFFFF},
        {"streams", c.MaxStreams >= 2},
        {"DXT1", format(0, D3DRTYPE_TEXTURE, D3DFMT_DXT1)},
        {"DXT5", format(0, D3DRTYPE_TEXTURE, D3DFMT_DXT5)},
        {"A8R8G8B8", format(0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8)},
        {"render target", format(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8)},
        {"depth", format(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8)},
    };
    // Guards the table itself: a row added or dropped by accident changes the count.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 28u);
    for (const auto& r : rows) EXPECT_TRUE(r.pass) << r.row;
    EXPECT_EQ(c.VertexShaderVersion, D3DVS_VERSION(1, 1));
    EXPECT_EQ(c.PixelShaderVersion, D3DPS_VERSION(1, 1));
    EXPECT_TRUE(c.Caps2 & D3DCAPS2_FULLSCREENGAMMA);

    // What tests set is what the adapter reports.
    EXPECT_EQ(format(0, D3DRTYPE_TEXTURE, D3DFMT_D16), false);
    // DXT1 passed in the table above, so the refusal that follows comes from this hook.
    PlatD3D9SetFormatSupported(D3DFMT_DXT1, 0, FALSE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    // Only one field of the caps read earlier is changed, so the rest stays as reported.
    c.MaxStreams = 1;
    PlatD3D9SetCaps(&c);
    PlatD3D9SetAdapterCount(2);
    D3DCAPS9 again;
    // With two adapters the valid ordinals are 0 and 1. Adapter 1 reports the caps set above, and
    // ordinal 2 is the first one refused.
    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &again), D3D_OK);
    EXPECT_EQ(again.MaxStreams, 1u);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->GetDeviceCaps(2, D3DDEVTYPE_HAL, &again), D3DERR_INVALIDCALL);
    D3DDISPLAYMODE mode{640, 480, 75, D3DFMT_X8R8G8B8}, seen{};
    PlatD3D9SetDisplayMode(&mode);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &seen), D3D_OK);
    EXPECT_EQ(seen.Width, 640u);
    EXPECT_EQ(seen.RefreshRate, 75u);
    d3d->Release();
    // The hooks outlive the test; without this, later tests would see two adapters, a single
    // stream and no DXT1.
    PlatD3D9ResetHooks();
}

// Documented defaults, D3DRS_ZENABLE true with the automatic depth surface; every render state readable.
void ExpectDefaults(IDirect3DDevice9* device) {
    // Used on a fresh device and again after a Reset, so it expects a 64 by 48 back buffer with
    // automatic depth both times. An ASSERT that fails in here leaves only this function, not the
    // calling test.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_LASTPIXEL, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_FOGEND, F(1.0f)},
        {D3DRS_FOGDENSITY, F(1.0f)},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_LOCALVIEWER, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, 1},
        {D3DRS_SPECULARMATERIALSOURCE, 2},
        {D3DRS_AMBIENTMATERIALSOURCE, 0},
        {D3DRS_POINTSIZE, F(1.0f)},
        {D3DRS_POINTSCALE_A, F(1.0f)},
        {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
        {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
        {D3DRS_POINTSIZE_MAX, F(64.0f)},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_POSITIONDEGREE, 3},
        {D3DRS_NORMALDEGREE, 1},
        {D3DRS_SCISSORTESTENABLE, FALSE},
        {D3DRS_ADAPTIVETESS_Z, F(1.0f)},
        {D3DRS_MINTESSELLATIONLEVEL, F(1.0f)},
        {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_COLORWRITEENABLE3, 0xF},
        {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
        {D3DRS_WRAP15, 0},
    };
    for (const auto& r : renderStates) {
        // No row expects 0xDEAD, so a getter that returns D3D_OK without writing the value is
        // caught.
        DWORD value = 0xDEAD;
        EXPECT_EQ(device->GetRenderState(r.state, &value), D3D_OK);
        EXPECT_EQ(value, r.value) << "render state " << r.state;
    }
    // Asks for every number from 0 to 255 and counts those answered, so a missing state and a
    // wrongly accepted one both show, unless they cancel out. States outside the table above are
    // checked only for being readable.
    int known = 0;
    for (DWORD s = 0; s < 256; ++s) {
        DWORD value;
        known += device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &value) == D3D_OK;
    }
    EXPECT_EQ(known, 103);  // every state Direct3D 9 defines
    // Indexed by the sampler state's own number. Those start at 1, so entry 0 is a filler the loop
    // never reads; entry 5, for example, is the default of D3DSAMP_MAGFILTER.
    const DWORD samplerDefaults[] = {0,
                                     D3DTADDRESS_WRAP,
                                     D3DTADDRESS_WRAP,
                                     D3DTADDRESS_WRAP,
                                     0,
                                     D3DTEXF_POINT,
                                     D3DTEXF_POINT,
                                     D3DTEXF_NONE,
                                     0,
                                     0,
                                     1,
                                     0,
                                     0,
                                     0};
    for (DWORD sampler = 0; sampler < 16; ++sampler)
        for (DWORD type = 1; type <= 13; ++type) {
            DWORD value = 0xDEAD;
            EXPECT_EQ(device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), &value),
                      D3D_OK);
            EXPECT_EQ(value, samplerDefaults[type]) << "sampler " << sampler << " state " << type;
        }
    for (DWORD stage = 0; stage < 8; ++stage) {
        // Built anew for each stage because three rows depend on it: only stage 0 has its colour
        // and alpha operations switched on, and each stage takes the texture coordinate set of its
        // own number, so stage 3 expects 3.
        const struct {
            D3DTEXTURESTAGESTATETYPE type;
            DWORD value;
        } stageStates[] = {
            {D3DTSS_COLOROP, stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE)},
            {D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {D3DTSS_COLORARG2, D3DTA_CURRENT},
            {D3DTSS_ALPHAOP, stage == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE)},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
            {D3DTSS_BUMPENVMAT00, 0},
            {D3DTSS_TEXCOORDINDEX, stage},
            {D3DTSS_TEXTURETRANSFORMFLAGS, 0},
            {D3DTSS_RESULTARG, D3DTA_CURRENT},
            {D3DTSS_CONSTANT, 0},
        };
        for (const auto& s : stageStates) {
            DWORD value = 0xDEAD;
            EXPECT_EQ(device->GetTextureStageState(stage, s.type, &value), D3D_OK);
            EXPECT_EQ(value, s.value) << "stage " << stage << " state " << s.type;
        }
    }
    D3DMATRIX m;
    // Compared byte by byte further down, so even a -0.0 in place of a 0 would count as a
    // difference.
    const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // A sample from each group of transforms, with the last texture stage and the last of the 256
    // world matrices as upper ends.
    for (D3DTRANSFORMSTATETYPE t :
         {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE7, D3DTS_WORLD, D3DTS_WORLDMATRIX(255)}) {
        ASSERT_EQ(device->GetTransform(t, &m), D3D_OK);
        EXPECT_EQ(std::memcmp(&m, &identity, sizeof(m)), 0) << "transform " << t;
    }
    D3DVIEWPORT9 v;
    ASSERT_EQ(device->GetViewport(&v), D3D_OK);
    // Both are unsigned, so short of a wrap-around the sum is 0 only when each of them is.
    EXPECT_EQ(v.X + v.Y, 0u);
    // Viewport and scissor rectangle start out covering the whole back buffer.
    EXPECT_EQ(v.Width, 64u);
    EXPECT_EQ(v.Height, 48u);
    EXPECT_EQ(v.MaxZ, 1.0f);
    RECT r;
    ASSERT_EQ(device->GetScissorRect(&r), D3D_OK);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 48);
}

TEST_F(D3D9Test, FreshDeviceHasDocumentedDefaults) { ExpectDefaults(m_pDevice); }

TEST_F(D3D9Test, DepthTestIsOffWithoutAutomaticDepth) {
    // The FALSE asks for no automatic depth surface; the size stays that of the other tests. The
    // default of D3DRS_ZENABLE follows this choice, so it must come back as false after the Reset.
    D3DPRESENT_PARAMETERS p = D3D9TestParameters(64, 48, FALSE);
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    DWORD z = 7;
    ASSERT_EQ(m_pDevice->GetRenderState(D3DRS_ZENABLE, &z), D3D_OK);
    EXPECT_EQ(z, DWORD(D3DZB_FALSE));
    IDirect3DSurface9* depth = nullptr;
    // With no depth surface bound there is nothing to hand out, and a clear that asks for depth is
    // refused rather than ignored.
    EXPECT_EQ(m_pDevice->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// Every setter's value comes back from its getter; Reset brings the defaults back.
TEST_F(D3D9Test, SettersRoundTripAndResetRestoresDefaults) {
    IDirect3DDevice9* d = m_pDevice;
    DWORD value = 0;
    ASSERT_EQ(d->SetRenderState(D3DRS_ALPHAREF, 63), D3D_OK);
    EXPECT_EQ(d->GetRenderState(D3DRS_ALPHAREF, &value), D3D_OK);
    EXPECT_EQ(value, 63u);
    // Sampler 15 here and stage 7 below are the last valid ones; the next test shows 16 and 8
    // being refused.
    ASSERT_EQ(d->SetSamplerState(15, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(d->GetSamplerState(15, D3DSAMP_MINFILTER, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    ASSERT_EQ(d->SetTextureStageState(7, D3DTSS_BUMPENVLSCALE, F(2.0f)), D3D_OK);
    EXPECT_EQ(d->GetTextureStageState(7, D3DTSS_BUMPENVLSCALE, &value), D3D_OK);
    EXPECT_EQ(value, F(2.0f));

    // The scales differ and the translation fills the last row, so a matrix stored transposed
    // would not compare equal.
    D3DMATRIX world = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}}}, m{};
    ASSERT_EQ(d->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(d->GetTransform(D3DTS_WORLD, &m), D3D_OK);
    EXPECT_EQ(std::memcmp(&m, &world, sizeof(m)), 0);

    D3DLIGHT9 light{}, seenLight{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 10.0f;
    light.Attenuation1 = 0.4f;
    // Lights need not be set from 0 upwards: index 3 works on its own, and index 4, which was
    // never set, has no light to return.
    ASSERT_EQ(d->SetLight(3, &light), D3D_OK);
    ASSERT_EQ(d->LightEnable(3, TRUE), D3D_OK);
    BOOL enabled = FALSE;
    EXPECT_EQ(d->GetLight(3, &seenLight), D3D_OK);
    EXPECT_EQ(seenLight.Attenuation1, 0.4f);
    EXPECT_EQ(d->GetLightEnable(3, &enabled), D3D_OK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(d->GetLight(4, &seenLight), D3DERR_INVALIDCALL);

    D3DMATERIAL9 material{}, seenMaterial{};
    material.Diffuse = {1, 0.5f, 0.25f, 1};
    ASSERT_EQ(d->SetMaterial(&material), D3D_OK);
    EXPECT_EQ(d->GetMaterial(&seenMaterial), D3D_OK);
    EXPECT_EQ(seenMaterial.Diffuse.g, 0.5f);

    // Values that differ from the defaults, so the getter cannot pass by returning the full 64 by
    // 48 area.
    D3DVIEWPORT9 viewport{8, 4, 32, 16, 0.0f, 1.0f}, seenViewport{};
    ASSERT_EQ(d->SetViewport(&viewport), D3D_OK);
    EXPECT_EQ(d->GetViewport(&seenViewport), D3D_OK);
    EXPECT_EQ(seenViewport.Width, 32u);
    RECT scissor{1, 2, 30, 40}, seenScissor{};
    ASSERT_EQ(d->SetScissorRect(&scissor), D3D_OK);
    EXPECT_EQ(d->GetScissorRect(&seenScissor), D3D_OK);
    EXPECT_EQ(seenScissor.bottom, 40);

    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float seenConstants[8] = {};
    // A register holds four floats, so these eight fill 94 and 95, the last two vertex constants.
    // The pixel constants below end at register 7 in the same way.
    ASSERT_EQ(d->SetVertexShaderConstantF(94, constants, 2), D3D_OK);
    EXPECT_EQ(d->GetVertexShaderConstantF(94, seenConstants, 2), D3D_OK);
    EXPECT_EQ(std::memcmp(seenConstants, constants, sizeof(constants)), 0);
    ASSERT_EQ(d->SetPixelShaderConstantF(6, constants, 2), D3D_OK);
    EXPECT_EQ(d->GetPixelShaderConstantF(6, seenConstants, 2), D3D_OK);
    EXPECT_EQ(seenConstants[7], 8.0f);
    ASSERT_EQ(d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
    EXPECT_EQ(d->GetFVF(&value), D3D_OK);
    // The three flags joined: 0x002 for the position, 0x040 for the diffuse colour and 0x100 for
    // one texture coordinate set.
    EXPECT_EQ(value, 0x142u);

    D3DGAMMARAMP ramp{}, seenRamp{};
    ramp.red[255] = 1234;
    d->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    d->GetGammaRamp(0, &seenRamp);
    EXPECT_EQ(seenRamp.red[255], 1234);

    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    // Same size as before, as ExpectDefaults needs. The Reset has to undo the states, transform,
    // viewport and scissor set above, and also forget light 3 and the vertex format.
    ASSERT_EQ(d->Reset(&p), D3D_OK);
    ExpectDefaults(d);
    EXPECT_EQ(d->GetLight(3, &seenLight), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->GetFVF(&value), D3D_OK);
    EXPECT_EQ(value, 0u);
}

TEST_F(D3D9Test, OutOfRangeCallsAreRefusedAndLogged) {
    IDirect3DDevice9* d = m_pDevice;
    DWORD value;
    float f[8] = {};
    // Most indices in this test are the first one past the end, so a bound that is off by one
    // shows. The log text has to name the method and the refused value.
    EXPECT_EQ(d->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("[d3d9] SetTextureStageState: stage 8 out of range\n"));
    EXPECT_EQ(d->GetTextureStageState(8, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetSamplerState(16, D3DSAMP_ADDRESSU, 1), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("[d3d9] SetSamplerState: sampler 16 out of range\n"));
    // 6 lies inside the range of state numbers but names no state; 1000 below lies outside it.
    // Both must be refused.
    EXPECT_EQ(d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(6), 1), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("[d3d9] SetRenderState: unknown state 6\n"));
    EXPECT_EQ(d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1000), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(14), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Logged("[d3d9] SetStreamSource: stream 16 out of range\n"));
    EXPECT_EQ(d->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
    // Register 95 exists, but two registers from there would run to 96, so the whole range has to
    // be checked and not just its start.
    EXPECT_EQ(d->SetVertexShaderConstantF(95, f, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetPixelShaderConstantF(8, f, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), nullptr), D3DERR_INVALIDCALL);
    // One pixel wider than the 64 of the back buffer.
    D3DVIEWPORT9 tooWide{0, 0, 65, 48, 0.0f, 1.0f};
    EXPECT_EQ(d->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->SetFVF(D3DFVF_TEX2 | 0x4), D3DERR_INVALIDCALL);
    // No BeginScene came before, so there is no scene to end, and the draw call below is refused
    // for the same reason.
    EXPECT_EQ(d->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
    EXPECT_TRUE(Logged("[d3d9] DrawPrimitive: outside a scene\n"));
    // Refused calls change nothing.
    EXPECT_EQ(d->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
}

TEST_F(D3D9Test, CallLogCountsEveryCallAndWritesLinesOnRequest) {
    // Starts from zero, so the counts below hold only this test's own calls.
    PlatD3D9ClearCallLog(m_pDevice);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, 0);
    // Calls are counted from the start, but lines are written only after PlatD3D9SetCallLog turns
    // them on. That is why this first call is missing from the text below yet included in the
    // count of 3.
    EXPECT_EQ(PlatD3D9GetCallLog(m_pDevice), "");
    PlatD3D9SetCallLog(m_pDevice, TRUE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, 1);
    // The device refuses this state, but the call is still logged, with ? for the name it lacks,
    // and counted.
    m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(6), 1);
    m_pDevice->SetSamplerState(2, D3DSAMP_MAGFILTER, 2);
    EXPECT_EQ(PlatD3D9GetCallLog(m_pDevice),
              "SetRenderState(D3DRS_ZENABLE, 1)\nSetRenderState(?, 1)\nSetSamplerState(2, 5, 2)\n");
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetRenderState"), 3u);
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetSamplerState"), 1u);
    // The queued failure hits one call only, and that call counts too: 3 before, one failed and
    // one that worked make 5.
    PlatD3D9FailNext("SetRenderState", E_OUTOFMEMORY);
    EXPECT_EQ(m_pDevice->SetRenderState(D3DRS_ZENABLE, 0), E_OUTOFMEMORY);
    EXPECT_EQ(m_pDevice->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetRenderState"), 5u);
    PlatD3D9ClearCallLog(m_pDevice);
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetRenderState"), 0u);
    EXPECT_EQ(PlatD3D9GetCallLog(m_pDevice), "");
}

TEST_F(D3D9Test, LostDeviceComesBackOnlyThroughReset) {
    IDirect3DDevice9* d = m_pDevice;
    IDirect3DVertexBuffer9* vb = nullptr;
    // This buffer is in the default pool and the texture below in the managed one, so the two
    // behave differently when the device is reset.
    ASSERT_EQ(
        d->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr),
        D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    // With FALSE the device is lost and cannot be reset yet, so even Reset answers
    // D3DERR_DEVICELOST. The later call with TRUE moves it on to the state where a Reset is
    // allowed.
    PlatD3D9LoseDevice(d, FALSE);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    EXPECT_EQ(d->Reset(&p), D3DERR_DEVICELOST);
    PlatD3D9LoseDevice(d, TRUE);
    EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Being ready for a Reset does not make the device usable: Present still reports it lost.
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(d->Reset(&p), D3DERR_INVALIDCALL);  // the default-pool buffer lives
    // The count is 1 although two resources are alive, because the managed texture does not stand
    // in the way.
    EXPECT_TRUE(Logged("[d3d9] Reset: 1 resources of the default pool are still alive\n"));
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer hands out a reference the caller must release. It is taken before the buffer
    // goes, so the next refusal has the back buffer as its only cause.
    ASSERT_EQ(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(d->Reset(&p), D3DERR_INVALIDCALL);  // the back buffer is still referenced
    back->Release();
    // A new width shows that the Reset really took the parameters: the viewport read below has to
    // follow it to 32.
    p.BackBufferWidth = 32;
    EXPECT_EQ(d->Reset(&p), D3D_OK);
    EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    D3DVIEWPORT9 v;
    d->GetViewport(&v);
    EXPECT_EQ(v.Width, 32u);
    EXPECT_EQ(managed->Release(), 0u);  // managed resources survive a reset
}

TEST_F(D3D9Test, BackendChoice) {
    EXPECT_TRUE(PlatD3D9SetBackend("null"));
    EXPECT_TRUE(PlatD3D9SetBackend("gl"));
    EXPECT_FALSE(PlatD3D9SetBackend("vulkan"));
    EXPECT_TRUE(Logged("[d3d9] PlatD3D9SetBackend: no backend \"vulkan\"\n"));
    // Drops the backend chosen by the calls above, so that the environment decides from here on.
    PlatD3D9ResetHooks();
    // The environment names it; "gl" falls back to "null" where no context can be made.
    const char* const names[] = {"gl", "null"};
    for (const char* name : names) {
        setenv("KG_D3D9_BACKEND", name, 1);
        D3DPRESENT_PARAMETERS p = D3D9TestParameters();
        // A second device next to the fixture's own, made from the same Direct3D object; a backend
        // is picked when a device is created, so each name needs a new one.
        IDirect3DDevice9* other = nullptr;
        EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &other), D3D_OK) << name;
        if (other) {
            EXPECT_EQ(other->Release(), 0u);
        }
    }
    // Unlike "gl" without a context, an unknown name has no fallback: creating the device fails
    // and the pointer stays null.
    setenv("KG_D3D9_BACKEND", "vulkan", 1);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    IDirect3DDevice9* other = nullptr;
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &other), D3DERR_NOTAVAILABLE);
    // The variable belongs to the whole process, so it is removed before devices are created by
    // later tests.
    unsetenv("KG_D3D9_BACKEND");
    EXPECT_EQ(other, nullptr);
}

}  // namespace
