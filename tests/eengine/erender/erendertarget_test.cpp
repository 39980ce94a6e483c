// Render targets and the textures drawn into them: records, selecting and binding, device resets,
// the frame stamp that fills a virtual texture once per frame and owner, and the blur filter on
// the recording device.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "ccore/cclass.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/eblurfilter.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/efilteredtexture.h"
#include "eengine/erender/eframebuffertexture.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/erendertargetdata.h"
#include "eengine/erender/eshadowvolumetexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/geomtestkit.h"
#include "rendertargettestkit.h"

namespace {

// Takes render targets through creation, selection, binding, reset and file records, and judges
// the result by counts and device state. A cCountingFilter raises s_nApplied on each run, so a
// Bind that filled its target shows as a change in that number, while Calls reports how often a
// device function ran. Tests bind and draw between BeginScene and EndScene. Record tests write
// with WriteFile and read with ReadBack, whose trailer exposes a reader that stopped in the wrong
// place. s_nApplied is shared by all counting filters, so a test sets it to 0 before counting.
int s_nApplied = 0;

// A filter that counts its runs and the output it was given.
class cCountingFilter : public eTextureFilter {
public:
    static cType* Type() {
        // The function-local static registers the class on the first call only; later calls return
        // the same cType.
        static cType* s_pType = cRegisterClass<cCountingFilter, eTextureFilter>(
            "cCountingFilter", "Counting Filter", TESTTYPE_FILTER);
        return s_pType;
    }
    explicit cCountingFilter(cBase* owner = nullptr) : eTextureFilter(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eTextureFilter::CopyFrom(source); }
    // Draws nothing and ignores camera and world, so a test that passes null for both can still
    // run a chain.
    void Apply(cHandle output, eCamera*, eWorld*) override {
        ++s_nApplied;
        m_lastOutput = output;
    }
    // The output handle of the latest run; cHandle() there means that the filter was given no
    // output to draw into.
    cHandle m_lastOutput;
};

using RenderTargetTest = cRenderTargetTest;

// The stages build on each other: select, misuse while selected, deselect, then a Deselect with
// nothing selected. Both misuses must assert and leave the device as it was.
TEST_F(RenderTargetTest, SelectSavesWhatItReplacesAndDeselectPutsItBack) {
    eRenderTarget* target = MakeTarget(32, 16, true);
    ASSERT_NE(target->GetD3DTexture(), nullptr);
    ASSERT_NE(target->GetData()->pDepthSurface, nullptr);
    D3DSURFACE_DESC desc{};
    target->GetD3DTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    cLogCapture log;
    eVideoPlatform::BeginScene();
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    eVideoPlatform::SetViewport(nullptr);
    IDirect3DSurface9* back = CurrentTarget();
    // Read before Select, which must stamp the target with the current frame and not advance it.
    const uint32_t frame = eRenderTarget::GetFrame();
    const eViewport part{2, 3, 8, 4};
    target->Select(cHandle(0x10001), true, false, 0xFF112233u, &part);
    EXPECT_TRUE(target->IsSelected());
    EXPECT_EQ(eRenderTarget::GetSelected(), target);
    EXPECT_EQ(target->GetOwner(), cHandle(0x10001));
    EXPECT_EQ(target->GetUpdateFrame(), frame);
    // GetSurfaceLevel adds a reference, which is released once the pointers have been compared; a
    // surface still held would get in the way of a device reset.
    IDirect3DSurface9* level = nullptr;
    target->GetD3DTexture()->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* now = CurrentTarget();
    EXPECT_EQ(now, level);
    level->Release();
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 2u);
    EXPECT_EQ(viewport.Width, 8u);

    // This second Select must not save anything: if it did, the Deselect below would bring back
    // the target itself instead of the back buffer.
    target->Select(cHandle(), false, false, 0, nullptr);
    EXPECT_TRUE(log.Asserted("!m_bSelected"));
    // A texture that is being drawn into can't be sampled at the same time, so Bind refuses it
    // with a message.
    target->Bind(0, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Attempting to use currently selected render target."));

    target->Deselect();
    EXPECT_FALSE(target->IsSelected());
    EXPECT_EQ(eRenderTarget::GetSelected(), nullptr);
    EXPECT_EQ(CurrentTarget(), back);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);
    // The cache follows the device, so that setting the viewport Select replaced writes it again.
    eViewport cached;
    eVideoPlatform::GetViewport(&cached);
    EXPECT_EQ(cached, (eViewport{0, 0, 64, 48}));
    target->Deselect();
    EXPECT_TRUE(log.Asserted("m_bSelected"));
    eVideoPlatform::EndScene();
}

TEST_F(RenderTargetTest, ZeroAndOversizedTargetsHaveARecordButNoTexture) {
    cLogCapture log;
    eRenderTarget* empty = MakeTarget(0, 0);
    // One side out of range is enough: a height of 8 is accepted elsewhere in these tests.
    eRenderTarget* huge = MakeTarget(32000, 8);
    EXPECT_TRUE(log.Contains("Render target size 32000 x 8 is outside what the device takes"));
    for (eRenderTarget* target : {empty, huge}) {
        ASSERT_NE(target->GetData(), nullptr);
        EXPECT_EQ(target->GetD3DTexture(), nullptr);
        eVideoPlatform::BeginScene();
        IDirect3DSurface9* back = CurrentTarget();
        // Without a texture Select leaves the device's target alone and the object unselected, so
        // no Deselect may follow.
        target->Select(cHandle(), true, true, 0, nullptr);
        EXPECT_FALSE(target->IsSelected());
        EXPECT_EQ(CurrentTarget(), back);
        eVideoPlatform::GetDevice()->SetTexture(0, empty->GetD3DTexture());
        target->Bind(1, nullptr, nullptr);
        // Starts as a non-null dummy, so a null afterwards must have come from GetTexture.
        IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        eVideoPlatform::GetDevice()->GetTexture(1, &bound);
        EXPECT_EQ(bound, nullptr);
        eVideoPlatform::EndScene();
    }
}

TEST_F(RenderTargetTest, AMissingVideoPoolIsReportedAndTheTargetStillWorks) {
    cStaticMemPool bare{"Bare", 0x4000, 0};
    cLogCapture log;
    auto* target =
        new (bare.GetAllocator()->Alloc(sizeof(eRenderTarget), 16, "test", __LINE__)) eRenderTarget;
    target->m_nWidth = target->m_nHeight = 8;
    // CreateSurfaces asserts about the pool but carries on, so the 8 x 8 texture exists
    // afterwards.
    target->CreateSurfaces();
    EXPECT_TRUE(log.Asserted("pVideoPool != NULL"));
    EXPECT_NE(target->GetD3DTexture(), nullptr);
    delete target;
}

// A device reset succeeds only with no default-pool resource alive: every target gives its surfaces
// up and gets new ones of its old size; the stenciling target's users keep theirs.
TEST_F(RenderTargetTest, ResetsGiveEveryTargetNewSurfacesOfItsSize) {
    eRenderTarget* plain = MakeTarget(16, 8, true);
    // Asked for with 0 x 0, a target that uses the stenciling target takes the screen's 64 x 48
    // instead of staying without a texture.
    eRenderTarget* stencil = MakeTarget(0, 0, false, true);
    EXPECT_EQ(stencil->m_nWidth, 64);
    EXPECT_EQ(stencil->m_nHeight, 48);
    eFilteredTexture* filtered = MakeFiltered(plain);
    filtered->m_filters.Add(new (m_pool.GetAllocator()->Alloc(sizeof(cCountingFilter), 16, "test", __LINE__))
                                cCountingFilter(filtered));
    s_nApplied = 0;
    eVideoPlatform::BeginScene();
    filtered->Bind(0, nullptr, nullptr);
    // The second Bind finds the target already stamped with this frame and this owner, so the
    // chain is not run again and the count stays at 1.
    filtered->Bind(0, nullptr, nullptr);
    eVideoPlatform::EndScene();
    EXPECT_EQ(s_nApplied, 1);

    const UINT resetsBefore = Calls("Reset");
    ASSERT_TRUE(eVideoPlatform::Reset(eVideoPlatform::GetWindow(), 64, 48, false, true, false));
    EXPECT_EQ(Calls("Reset"), resetsBefore + 1);
    ASSERT_NE(plain->GetD3DTexture(), nullptr);
    ASSERT_NE(plain->GetData()->pDepthSurface, nullptr);
    D3DSURFACE_DESC desc{};
    plain->GetD3DTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    eVideoPlatform::Lock(true);
    IDirect3DTexture9* screen = nullptr;
    // Asked for after the reset, so that the comparison is with the texture now in use; a pointer
    // taken earlier could name a released one.
    eVideoPlatform::GetStencilTarget(&screen, nullptr, nullptr);
    eVideoPlatform::Lock(false);
    EXPECT_EQ(stencil->GetD3DTexture(), screen);

    // The end of the presented frame advances the stamp: the next bind fills the target again.
    const uint32_t frame = eRenderTarget::GetFrame();
    eVideo::EndFrame(cTime());
    EXPECT_EQ(eRenderTarget::GetFrame(), frame + 1);
    eVideoPlatform::BeginScene();
    filtered->Bind(0, nullptr, nullptr);
    eVideoPlatform::EndScene();
    EXPECT_EQ(s_nApplied, 2);
}

// The stenciling target is made again when the viewport's size changes; its users take the new one
// at every Select and Bind instead of a pointer to the old one.
TEST_F(RenderTargetTest, StencilUsersTakeTheCurrentStencilingTarget) {
    eRenderTarget* target = MakeTarget(0, 0, false, true);
    eVideoPlatform::BeginScene();
    // The target was made under a 64 x 48 viewport; this smaller one is the size change that has
    // it made again.
    eVideo::SetCurrentViewport(eViewport{0, 0, 32, 24});
    // Switching the stenciling target on under the new viewport is what remakes it. It is switched
    // off again before Select draws into it as an ordinary target.
    eVideoPlatform::SetStencilTarget(true, false);
    eVideoPlatform::SetStencilTarget(false, false);
    IDirect3DTexture9* remade = nullptr;
    eVideoPlatform::GetStencilTarget(&remade, nullptr, nullptr);
    EXPECT_EQ(target->GetD3DTexture(), remade);
    target->Select(cHandle(), false, false, 0, nullptr);
    IDirect3DSurface9* level = nullptr;
    remade->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* now = CurrentTarget();
    EXPECT_EQ(now, level);
    level->Release();
    // Only the texture follows the remade target; the record's width keeps the 64 it got at
    // creation.
    EXPECT_EQ(target->m_nWidth, 64);
    target->Deselect();
    target->Bind(2, nullptr, nullptr);
    IDirect3DBaseTexture9* bound = nullptr;
    eVideoPlatform::GetDevice()->GetTexture(2, &bound);
    EXPECT_EQ(bound, remade);
    if (bound) bound->Release();
    // The stage holds its own reference to the texture, apart from the one GetTexture added, so it
    // is unbound as well.
    eVideoPlatform::GetDevice()->SetTexture(2, nullptr);
    eVideo::SetCurrentViewport(eViewport{0, 0, 64, 48});
    eVideoPlatform::EndScene();
}

TEST_F(RenderTargetTest, VirtualTexturesFillOncePerFrameAndOwner) {
    eRenderTarget* target = MakeTarget(16, 16);
    eFilteredTexture* first = MakeFiltered(target);
    eFilteredTexture* second = MakeFiltered(target);
    for (eFilteredTexture* texture : {first, second}) {
        EXPECT_TRUE(texture->IsVirtual());
        EXPECT_EQ(texture->m_nWidth, 0);  // the size comes from the target when read
        // Two filters each, so every fill adds 2 to s_nApplied and the expected counts below go up
        // in twos.
        for (int i = 0; i < 2; ++i)
            texture->m_filters.Add(new (m_pool.GetAllocator()->Alloc(sizeof(cCountingFilter), 16, "t",
                                                                     __LINE__)) cCountingFilter(texture));
    }
    s_nApplied = 0;
    eVideoPlatform::BeginScene();
    // Two materials binding the same texture in a frame run its chain once; the last filter draws
    // into the texture's target, the others into their own outputs.
    eVideoPlatform::SetTexture(first, 0);
    // SetTexture reaches the same fill as a direct Bind. After three binds to three stages the
    // count is still 2, one run of each filter.
    eVideoPlatform::SetTexture(first, 1);
    first->Bind(2, nullptr, nullptr);
    EXPECT_EQ(s_nApplied, 2);
    EXPECT_EQ(static_cast<cCountingFilter*>(first->m_filters[0])->m_lastOutput, cHandle());
    EXPECT_EQ(static_cast<cCountingFilter*>(first->m_filters[1])->m_lastOutput, target->GetHandle());
    // Another texture sharing the target fills it for itself, and the first fills it back.
    second->Bind(0, nullptr, nullptr);
    EXPECT_EQ(s_nApplied, 4);
    EXPECT_EQ(target->GetOwner(), second->GetHandle());
    // The frame has not changed since the first fill, so the stamp alone would call the target
    // current; the differing owner is what makes it fill again.
    first->Bind(0, nullptr, nullptr);
    EXPECT_EQ(s_nApplied, 6);
    eRenderTarget::AdvanceFrame();
    first->Bind(0, nullptr, nullptr);
    EXPECT_EQ(s_nApplied, 8);
    // While the target is drawn into nothing is bound or filled.
    target->Select(cHandle(), false, false, 0, nullptr);
    // Advancing the frame makes a fill due, so a count still at 8 shows that the selected target
    // held it back.
    eRenderTarget::AdvanceFrame();
    first->Bind(0, nullptr, nullptr);
    EXPECT_EQ(s_nApplied, 8);
    target->Deselect();
    eVideoPlatform::EndScene();
}

TEST_F(RenderTargetTest, TargetHandlesMustNameRenderTargets) {
    cLogCapture log;
    eFilteredTexture* other = MakeFiltered(nullptr);
    eFilteredTexture* wrong = MakeFiltered(nullptr);
    // The handle names a live object of the wrong class, so a check for null alone would let it
    // through.
    wrong->m_hRenderTarget = other;
    eVideoPlatform::BeginScene();
    wrong->Bind(0, nullptr, nullptr);
    eVideoPlatform::EndScene();
    EXPECT_TRUE(log.Asserted("hRenderTarget->IsA( eRenderTarget::Type( ) )"));
    float rect[4] = {};
    wrong->GetTexCoordRect(rect);
    // The array starts at zero, so the 1 was written by the call: a handle of the wrong class
    // still gives a usable rectangle.
    EXPECT_EQ(rect[2], 1.0f);
    // A blur whose output names no render target draws nothing.
    eBlurFilter blur;
    blur.m_hInput = other;
    blur.m_hOutput = other;
    eVideoPlatform::BeginScene();
    // Clears the counts so that the next check sees only what Apply does.
    ClearCalls();
    blur.Apply(cHandle(), nullptr, nullptr);
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive"), 0u);
    eVideoPlatform::EndScene();
    EXPECT_TRUE(log.Asserted("hOutput->IsA( eRenderTarget::Type( ) )"));
}

TEST_F(RenderTargetTest, ShadowVolumeTexturesBindTheStencilingTarget) {
    eShadowVolumeTexture* shadow = Make<eShadowVolumeTexture>();
    eVideoPlatform::BeginScene();
    eVideoPlatform::SetTexture(shadow, 3);
    IDirect3DBaseTexture9* bound = nullptr;
    eVideoPlatform::GetDevice()->GetTexture(3, &bound);
    IDirect3DTexture9* screen = nullptr;
    eVideoPlatform::GetStencilTarget(&screen, nullptr, nullptr);
    EXPECT_EQ(bound, screen);
    // GetTexture adds a reference that the caller must release; the pointer from GetStencilTarget
    // is only compared and not released here.
    if (bound) bound->Release();
    eVideoPlatform::EndScene();
}

// A camera whose render-target handle names a target draws into it, with alpha writes when the
// target asks for them, and the screen comes back after the list.
TEST_F(RenderTargetTest, CamerasDrawIntoTheirRenderTargets) {
    eRenderTarget* target = MakeTarget(16, 16);
    target->m_bWriteAlpha = true;
    eCamera camera;
    const eViewport viewport{0, 0, 16, 16};
    camera.SetViewport(&viewport, true);
    camera.SetRenderTarget(target->GetHandle());
    TestDynamicGeom geom;
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    ASSERT_NE(bins->AddDrawInfo(nullptr, nullptr, 0x7F, 0, &camera, &geom, 0, 0, 1, 1), nullptr);
    eVideoPlatform::BeginScene();
    IDirect3DSurface9* back = CurrentTarget();
    // Alpha writes start switched off, so the 0xF read after the draw, all four channel bits, has
    // to come from the target's m_bWriteAlpha.
    eVideoPlatform::SetColorWriteAlpha(false, true);
    ClearCalls();
    eCameraBinsDraw::Draw(*bins, false);
    // One call sets the camera's target and one brings the screen back.
    EXPECT_EQ(Calls("SetRenderTarget"), 2u);
    EXPECT_FALSE(target->IsSelected());
    EXPECT_EQ(CurrentTarget(), back);
    DWORD writes = 0;
    eVideoPlatform::GetDevice()->GetRenderState(D3DRS_COLORWRITEENABLE, &writes);
    EXPECT_EQ(writes, 0xFu);
    eVideoPlatform::EndScene();
}

// Both fill their target without a cull: the reflection clears it to its colour, the frame-buffer
// texture copies the back buffer under the camera's viewport (the null device copies surfaces).
TEST_F(RenderTargetTest, ReflectionClearsAndFrameBufferCopies) {
    eRenderTarget* mirror = MakeTarget(8, 8, true);
    eRenderTarget* copy = MakeTarget(8, 8);
    eReflectionTexture* reflection = Make<eReflectionTexture>();
    reflection->m_hRenderTarget = mirror;
    reflection->m_clearColor = mColor(0x80402010u);
    eFrameBufferTexture* frame = Make<eFrameBufferTexture>();
    frame->m_hRenderTarget = copy;
    frame->m_bOpaqueAlpha = false;
    eCamera camera;
    // The viewport starts at 8, 8 and is as large as the copy target, so the copied rectangle fits
    // it texel for texel.
    const eViewport viewport{8, 8, 8, 8};
    camera.SetViewport(&viewport, true);
    eVideoPlatform::BeginScene();
    eVideoPlatform::Clear(true, true, 0x40C08020u, 1.0f, nullptr);
    // Given no camera or world, the reflection has nothing to cull or draw, and the clear alone
    // counts as its fill.
    reflection->Bind(0, nullptr, nullptr);
    frame->Bind(1, &camera, nullptr);
    EXPECT_EQ(mirror->GetOwner(), reflection->GetHandle());
    EXPECT_EQ(copy->GetOwner(), frame->GetHandle());
    eVideoPlatform::EndScene();
    eVideoPlatform::Lock(true);
    for (eRenderTarget* target : {mirror, copy}) {
        DWORD texels[64] = {};
        IDirect3DSurface9* level = nullptr;
        target->GetD3DTexture()->GetSurfaceLevel(0, &level);
        // The last argument is the length of a row in bytes: 8 texels of 4 bytes.
        EXPECT_TRUE(PlatD3D9ReadSurface(level, texels, 8 * 4));
        level->Release();
        // The mask leaves alpha out and compares colour only. The next check includes alpha, but
        // only between the first and last texel.
        EXPECT_EQ(texels[0] & 0xFFFFFFu, target == mirror ? 0x402010u : 0xC08020u);
        EXPECT_EQ(texels[63], texels[0]);
    }
    eVideoPlatform::Lock(false);

    // With opaque alpha one quad writes alpha only, and colour writes come back without alpha.
    frame->m_bOpaqueAlpha = true;
    // The owner is unchanged since the last fill, so without a new frame the Bind below would copy
    // nothing and the counts would stay at 0.
    eRenderTarget::AdvanceFrame();
    PlatD3D9SetCallLog(m_pDevice, TRUE);
    eVideoPlatform::BeginScene();
    ClearCalls();
    frame->Bind(1, &camera, nullptr);
    EXPECT_EQ(Calls("StretchRect"), 1u);
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive"), 1u);
    const std::string log = PlatD3D9GetCallLog(m_pDevice);
    // The device's write mask uses 1, 2 and 4 for red, green and blue and 8 for alpha, so 8 is
    // alpha alone and 7 is colour without alpha.
    const size_t alphaOnly = log.find("SetRenderState(D3DRS_COLORWRITEENABLE, 8)");
    EXPECT_NE(alphaOnly, std::string::npos) << log;
    // The search starts at the alpha-only call, so a mask of 7 set before it does not count: the
    // order of the two is part of the check.
    EXPECT_NE(log.find("SetRenderState(D3DRS_COLORWRITEENABLE, 7)", alphaOnly), std::string::npos) << log;
    eVideoPlatform::EndScene();
}

// The four-pass path on the recording device; the shader path's single quad and its constants.
struct cBlurPathCase {
    // Added to the command line that creates the device, and so decides which path the filter
    // takes.
    const char* options;
    UINT quads;
};

class BlurPathTest : public cRenderTargetTest, public ::testing::WithParamInterface<cBlurPathCase> {
protected:
    const char* CommandLine() const override {
        m_sLine = std::string("/width 64 /height 48 ") + GetParam().options;
        return m_sLine.c_str();
    }
    // Owns the text behind the pointer CommandLine returns, which would dangle if the string were
    // a local; mutable because CommandLine is const.
    mutable std::string m_sLine;
};

TEST_P(BlurPathTest, DrawsItsQuadsWithItsConstants) {
    eRenderTarget* input = MakeTarget(8, 8);
    // Width and height differ, so swapped axes would show up in the constants checked below.
    eRenderTarget* output = MakeTarget(128, 64);
    eBlurFilter blur;
    blur.m_hInput = input;
    blur.m_hOutput = output;
    blur.m_fRadius = 1.0f;
    blur.m_fIntensity = 2.0f;
    eVideoPlatform::BeginScene();
    ClearCalls();
    blur.Apply(cHandle(), nullptr, nullptr);
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive"), GetParam().quads);
    EXPECT_EQ(Calls("Clear"), 1u);
    // Select sets the output and Deselect puts the screen back; the four passes share one
    // selection.
    EXPECT_EQ(Calls("SetRenderTarget"), 2u);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (eVideoPlatform::HasVertexShaders()) {
        float c[8] = {};
        device->GetVertexShaderConstantF(24, c, 2);
        // The offsets are the radius over the output's size: 1 / 128 across and 1 / 64 down, each
        // with both signs, which gives the four diagonal samples.
        EXPECT_FLOAT_EQ(c[1], 1.0f / 128.0f);
        EXPECT_FLOAT_EQ(c[2], -1.0f / 128.0f);
        EXPECT_FLOAT_EQ(c[5], 1.0f / 64.0f);
        EXPECT_FLOAT_EQ(c[6], -1.0f / 64.0f);
        float p[4] = {};
        device->GetPixelShaderConstantF(0, p, 1);
        // Each of the four samples weighs a quarter of the intensity: 2 / 4 = 0.5. The fourth
        // component stays at 1, untouched by the intensity.
        EXPECT_FLOAT_EQ(p[0], 0.5f);
        EXPECT_FLOAT_EQ(p[3], 1.0f);
    } else {
        DWORD op = 0;
        device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
        EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
        // Stage 1 has to be off, or whatever it was last set to would be mixed into the quads.
        device->GetTextureStageState(1, D3DTSS_ALPHAOP, &op);
        EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
    }
    DWORD blend = 0;
    device->GetRenderState(D3DRS_DESTBLEND, &blend);
    // A destination factor of one adds each quad to what is there already, which is how the
    // fixed-function passes build their sum.
    EXPECT_EQ(blend, DWORD(D3DBLEND_ONE));
    eVideoPlatform::EndScene();
    // Without an input nothing is drawn.
    blur.m_hInput.Clear();
    eVideoPlatform::BeginScene();
    ClearCalls();
    blur.Apply(cHandle(), nullptr, nullptr);
    // Clear is counted too: with no input the output is not even wiped and keeps what it held.
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive") + Calls("Clear"), 0u);
    eVideoPlatform::EndScene();
}

// Records: written by the writers and read back, with hand-laid old and bad versions.
class RenderTargetRecordTest : public cRenderTargetTest {
protected:
    // Writes one file: whatever the callback puts there, then a trailer block with a known value.
    // Each call uses the same file name, so a ReadBack belongs to the latest WriteFile.
    template <class F>
    void WriteFile(F&& content) {
        cFile file;
        ASSERT_TRUE(file.Create(Path("records.txr").c_str()));
        content(file);
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(0x5EA1ED00);
        trailer.End();
        file.Close();
    }
    // Reads one record into the object, then checks that the trailer follows it.
    bool ReadBack(cBase& object) {
        // The function returns a value, so it uses EXPECT: gtest's ASSERT macros need a void
        // function.
        cFile file;
        EXPECT_TRUE(file.Open(Path("records.txr").c_str()));
        const bool ok = object.Read(file, &m_pool);
        // Checked even when Read failed: a refused record must still leave the file at its end, or
        // whatever follows it in a real file would be misread.
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), 0x5EA1ED00u);
        trailer.End();
        file.Close();
        return ok;
    }
    // A render-target block of the version with the texture part of the size and a platform block
    // of the given version (none for -1).
    void WriteTarget(cFile& file, uint32_t version, int platformVersion) {
        // Lays the block out by hand because Write produces only the current version. The fields
        // come in the order depth buffer, stenciling target (from version 2), alpha writes (from
        // version 3), then the optional platform block.
        eRenderTarget fields;
        fields.m_nWidth = 8;
        fields.m_nHeight = 4;
        cWriteBlock block(file, version);
        // The qualified call writes just the texture part; a plain Write would put a whole
        // render-target record inside this block.
        fields.eTexture::Write(file);
        block.WriteBool(true);
        if (version >= 2) block.WriteBool(true);
        if (version >= 3) block.WriteBool(true);
        if (platformVersion >= 0) {
            cWriteBlock platform(file, static_cast<uint32_t>(platformVersion));
            platform.WriteU32(0xDEADBEEF);
            platform.End();
        }
        block.End();
    }
};

TEST_F(RenderTargetRecordTest, RenderTargetsRoundTripAndReadOlderVersions) {
    eRenderTarget source;
    source.m_nWidth = 16;
    source.m_nHeight = 8;
    source.m_bDepthBuffer = true;
    source.m_bWriteAlpha = true;
    source.m_nAddressMode = 1;
    WriteFile([&](cFile& file) { source.Write(file); });
    eRenderTarget* read = Make<eRenderTarget>();
    ASSERT_TRUE(ReadBack(*read));
    EXPECT_TRUE(read->m_bDepthBuffer);
    EXPECT_FALSE(read->m_bUseStencilTarget);
    EXPECT_TRUE(read->m_bWriteAlpha);
    EXPECT_EQ(read->m_nWidth, 16);
    ASSERT_NE(read->GetD3DTexture(), nullptr);  // the surfaces come with the read
    // Address mode 1 in the record ends up as clamping in the sampler settings.
    EXPECT_EQ(read->GetData()->m_sampler.m_nAddressU, eSamplerSettings::ADDRESS_CLAMP);

    // A flag the version does not hold reads as false: version 1 has neither, 2 adds the
    // stenciling target, 3 adds alpha writes. A platform block of version 0 and none at all give
    // the same report, and the read still succeeds.
    const struct {
        uint32_t version;
        int platformVersion;
        bool stencil, alpha;
        const char* report;
    } cases[] = {
        {1, 1, false, false, nullptr},
        {2, 1, true, false, nullptr},
        {3, 0, true, true, "Platform read failed for object of type: [eRenderTarget]. FileVersion: [0/1]"},
        {3, -1, true, true, "Platform read failed for object of type: [eRenderTarget]. FileVersion: [0/1]"},
    };
    for (const auto& c : cases) {
        // A capture for each case, so that a report from an earlier one can't satisfy this one.
        cLogCapture log;
        WriteFile([&](cFile& file) { WriteTarget(file, c.version, c.platformVersion); });
        eRenderTarget target;
        EXPECT_TRUE(ReadBack(target)) << c.version;
        EXPECT_TRUE(target.m_bDepthBuffer);
        EXPECT_EQ(target.m_bUseStencilTarget, c.stencil) << c.version;
        EXPECT_EQ(target.m_bWriteAlpha, c.alpha) << c.version;
        // For a case without a report both sides are false, and the short circuit keeps the null
        // text away from Asserted.
        EXPECT_EQ(c.report != nullptr, c.report && log.Asserted("gc_bAssertFalse", c.report)) << c.version;
    }
    cLogCapture log;
    // One version above the newest accepted: the read fails as a whole instead of guessing at the
    // fields.
    WriteFile([&](cFile& file) { WriteTarget(file, 4, 1); });
    eRenderTarget newer;
    EXPECT_FALSE(ReadBack(newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eRenderTarget]. FileVersion: [4/1]"));
}

TEST_F(RenderTargetRecordTest, VirtualTexturesAndFiltersRoundTrip) {
    eRenderTarget* target = MakeTarget(32, 16);
    {
        eReflectionTexture source;
        source.m_planeNormal = mVector3(0.0f, 1.0f, 0.0f);
        source.m_fPlaneD = 2.5f;
        source.m_clearColor = mColor(0x80402010u);
        WriteFile([&](cFile& file) { source.Write(file); });
        eReflectionTexture read;
        ASSERT_TRUE(ReadBack(read));
        EXPECT_TRUE(read.IsVirtual());
        EXPECT_EQ(read.m_planeNormal.y, 1.0f);
        EXPECT_EQ(read.m_fPlaneD, 2.5f);
        EXPECT_EQ(read.m_clearColor.GetPacked(), 0x80402010u);
        EXPECT_EQ(alignof(eReflectionTexture), 16u);
    }
    {
        // Version 1 has no clear colour: the default stays.
        WriteFile([&](cFile& file) {
            // Serves only as an object whose virtual-texture part can be written; the qualified
            // Write below leaves out its own record.
            eShadowVolumeTexture part;
            cWriteBlock block(file, 1);
            part.eVirtualTexture::Write(file);
            // The plane's normal, then its distance, are all that version 1 holds after the
            // virtual-texture part.
            mVector3(1.0f, 0.0f, 0.0f).Write(block);
            block.WriteFloat(1.0f);
            block.End();
        });
        eReflectionTexture read;
        ASSERT_TRUE(ReadBack(read));
        EXPECT_EQ(read.m_planeNormal.x, 1.0f);
        EXPECT_EQ(read.m_clearColor.GetPacked(), 0xFF000000u);
    }
    {
        eFrameBufferTexture source;
        source.m_bOpaqueAlpha = false;
        source.m_hRenderTarget = target;
        WriteFile([&](cFile& file) { source.Write(file); });
        eFrameBufferTexture read;
        ASSERT_TRUE(ReadBack(read));
        EXPECT_FALSE(read.m_bOpaqueAlpha);
    }
    {
        eBlurFilter source;
        source.m_fRadius = 1.5f;
        source.m_fIntensity = 2.0f;
        source.m_color = mColor(0xFF808080u);
        WriteFile([&](cFile& file) { source.Write(file); });
        eBlurFilter read;
        ASSERT_TRUE(ReadBack(read));
        EXPECT_EQ(read.m_fRadius, 1.5f);
        EXPECT_EQ(read.m_fIntensity, 2.0f);
        EXPECT_EQ(read.m_color.GetPacked(), 0xFF808080u);
        eBlurFilter copy;
        copy.CopyFrom(&read);
        EXPECT_EQ(copy.m_fRadius, 1.5f);
    }
    // The rows are in the order of the readers array below, one for each class. The first two
    // versions are too old and the third is too new, so both directions are refused.
    const struct {
        uint32_t version;
        const char* message;
    } bad[] = {
        {2, "Read failed for object of type: [eBlurFilter]. FileVersion: [2/3]"},
        {1, "Read failed for object of type: [eFrameBufferTexture]. FileVersion: [1/2]"},
        {2, "Read failed for object of type: [eShadowVolumeTexture]. FileVersion: [2/1]"},
    };
    for (const auto& c : bad) {
        cLogCapture log;
        WriteFile([&](cFile& file) {
            // The block is empty, so the version has to be rejected before any field is read.
            cWriteBlock block(file, c.version);
            block.End();
        });
        eBlurFilter blur;
        eFrameBufferTexture frame;
        eShadowVolumeTexture shadow;
        cBase* readers[] = {&blur, &frame, &shadow};
        // The row's address minus the start of the table is its index. This works only because the
        // loop takes c by reference; a copy would lie outside the table.
        EXPECT_FALSE(ReadBack(*readers[&c - bad]));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
}

// The filter array is made from type ids in the file: an object that is no texture filter is
// dropped at read, never applied.
TEST_F(RenderTargetRecordTest, FilteredTexturesDropObjectsThatAreNoFilters) {
    eRenderTarget* target = MakeTarget(16, 16);
    WriteFile([&](cFile& file) {
        eShadowVolumeTexture part;
        cWriteBlock block(file, 1);
        part.eVirtualTexture::Write(file);
        // The array's form: the count, then each object's record with its type id.
        eBlurFilter blur;
        blur.m_fRadius = 2.0f;
        eShadowVolumeTexture notAFilter;
        block.WriteU32(2);
        block.WriteObjectRef(&blur);
        // A valid object with a registered type, so it can be created from the file; only its
        // class is wrong for the array.
        block.WriteObjectRef(&notAFilter);
        block.End();
    });
    eFilteredTexture* read = Make<eFilteredTexture>();
    ASSERT_TRUE(ReadBack(*read));
    // The dropped object leaves a null in its slot instead of shortening the array, so code that
    // walks m_filters has to expect null entries.
    ASSERT_EQ(read->m_filters.GetSize(), 2);
    ASSERT_NE(read->m_filters[0], nullptr);
    EXPECT_EQ(static_cast<eBlurFilter*>(read->m_filters[0])->m_fRadius, 2.0f);
    EXPECT_EQ(read->m_filters[1], nullptr);
    read->m_hRenderTarget = target;
    eVideoPlatform::BeginScene();
    read->Bind(0, nullptr, nullptr);  // the blur has no input and draws nothing; the target binds
    IDirect3DBaseTexture9* bound = nullptr;
    eVideoPlatform::GetDevice()->GetTexture(0, &bound);
    EXPECT_EQ(bound, target->GetD3DTexture());
    if (bound) bound->Release();
    eVideoPlatform::EndScene();
    EXPECT_EQ(target->GetOwner(), read->GetHandle());
    // A copy clones the filters into its own pool.
    eFilteredTexture* copy = Make<eFilteredTexture>();
    copy->CopyFrom(read);
    ASSERT_EQ(copy->m_filters.GetSize(), 2);
    ASSERT_NE(copy->m_filters[0], nullptr);
    // The filters are cloned, so the two textures can be changed or destroyed separately, while
    // the handle below still names the same render target for both.
    EXPECT_NE(copy->m_filters[0], read->m_filters[0]);
    EXPECT_EQ(copy->m_hRenderTarget, read->m_hRenderTarget);
}

// With no extra option one shader quad takes all four samples; with /ffp each sample needs a quad
// of its own. The test names are derived from the quad count, so another case with a count other
// than 1 would clash with "Fixed".
INSTANTIATE_TEST_SUITE_P(Paths, BlurPathTest,
                         ::testing::Values(cBlurPathCase{"", 1}, cBlurPathCase{"/ffp", 4}),
                         [](const auto& info) {
                             return std::string(info.param.quads == 1 ? "Shaders" : "Fixed");
                         });

}  // namespace
