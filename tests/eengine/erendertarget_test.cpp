// Render targets and the textures drawn into them: records, selecting and binding, device resets,
// the frame stamp that fills a virtual texture once per frame and owner, and the blur filter on
// the recording device.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "../common/testtypeids.h"
#include "ccore/cclass.h"
#include "ccore/cguid.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "eengine/eblurfilter.h"
#include "eengine/efilteredtexture.h"
#include "eengine/eframebuffertexture.h"
#include "eengine/ereflectiontexture.h"
#include "eengine/erendertarget.h"
#include "eengine/erendertargetdata.h"
#include "eengine/eshadowvolumetexture.h"
#include "eengine/evideo.h"
#include "rendertargettestkit.h"

namespace {

// One tally shared by all cCountingFilter objects. Nothing resets it between tests, so a test that
// reads it sets it to 0 first and then compares running totals.
int s_nApplied = 0;

// A filter that counts its runs and the output it was given.
class cCountingFilter : public eTextureFilter {
public:
    static cType* Type() {
        // The function-local static makes the registration run once, on the first call; later
        // calls return the same type pointer.
        static cType* s_pType = cRegisterClass<cCountingFilter, eTextureFilter>(
            "cCountingFilter", "Counting Filter", TESTTYPE_FILTER);
        return s_pType;
    }
    explicit cCountingFilter(cBase* owner = nullptr) : eTextureFilter(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eTextureFilter::CopyFrom(source); }
    // Draws nothing and ignores the camera and world. It keeps the output handle so that a test
    // can tell which filter of a chain was given the texture's target and which a null handle.
    void Apply(cHandle output, eCamera*, eWorld*) override {
        ++s_nApplied;
        m_lastOutput = output;
    }
    // Overwritten by each run, so it speaks only of the latest one.
    cHandle m_lastOutput;
};

using RenderTargetTest = cRenderTargetTest;

TEST_F(RenderTargetTest, SelectSavesWhatItReplacesAndDeselectPutsItBack) {
    // With true as the third argument the target must come with a depth surface as well as its
    // texture.
    eRenderTarget* target = MakeTarget(32, 16, true);
    ASSERT_NE(target->GetD3DTexture(), nullptr);
    ASSERT_NE(target->GetData()->pDepthSurface, nullptr);
    D3DSURFACE_DESC desc{};
    target->GetD3DTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
    // Direct3D 9 render targets live in the default pool, which is why a device reset needs them
    // released first.
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    cLogCapture log;
    eVideoPlatform::BeginScene();
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    // The starting state that Deselect must bring back: 64 x 48 is expected at the end, against
    // the 8 x 4 part selected in between.
    eVideoPlatform::SetViewport(nullptr);
    IDirect3DSurface9* back = CurrentTarget();
    const uint32_t frame = eRenderTarget::GetFrame();
    const eViewport part{2, 3, 8, 4};
    target->Select(cHandle(0x10001), true, false, 0xFF112233u, &part);
    EXPECT_TRUE(target->IsSelected());
    EXPECT_EQ(eRenderTarget::GetSelected(), target);
    EXPECT_EQ(target->GetOwner(), cHandle(0x10001));
    EXPECT_EQ(target->GetUpdateFrame(), frame);
    IDirect3DSurface9* level = nullptr;
    target->GetD3DTexture()->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* now = CurrentTarget();
    EXPECT_EQ(now, level);
    // GetSurfaceLevel hands out a counted reference, so it is given back once compared; a leftover
    // one would keep the default-pool surface alive.
    level->Release();
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 2u);
    EXPECT_EQ(viewport.Width, 8u);

    // A second Select without a Deselect must assert, and a target being drawn into can't be bound
    // as a texture. Neither call ends the selection, so the one Deselect below still restores the
    // back buffer.
    target->Select(cHandle(), false, false, 0, nullptr);
    EXPECT_TRUE(log.Asserted("!m_bSelected"));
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
    // Deselect needs a matching Select: called on a target that is no longer selected, it must
    // assert. The capture lets the test read that assertion and go on.
    target->Deselect();
    EXPECT_TRUE(log.Asserted("m_bSelected"));
    eVideoPlatform::EndScene();
}

TEST_F(RenderTargetTest, ZeroAndOversizedTargetsHaveARecordButNoTexture) {
    cLogCapture log;
    eRenderTarget* empty = MakeTarget(0, 0);
    // Only the oversized target is checked for a warning.
    eRenderTarget* huge = MakeTarget(32000, 8);
    EXPECT_TRUE(log.Contains("Render target size 32000 x 8 is outside what the device takes"));
    for (eRenderTarget* target : {empty, huge}) {
        ASSERT_NE(target->GetData(), nullptr);
        EXPECT_EQ(target->GetD3DTexture(), nullptr);
        eVideoPlatform::BeginScene();
        IDirect3DSurface9* back = CurrentTarget();
        // Without a texture Select leaves both the target and the device as they were, so no
        // Deselect follows.
        target->Select(cHandle(), true, true, 0, nullptr);
        EXPECT_FALSE(target->IsSelected());
        EXPECT_EQ(CurrentTarget(), back);
        eVideoPlatform::GetDevice()->SetTexture(0, empty->GetD3DTexture());
        target->Bind(1, nullptr, nullptr);
        // Starts as a non-null dummy, so a null read back must have been written by GetTexture and
        // is not just the initial value.
        IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        eVideoPlatform::GetDevice()->GetTexture(1, &bound);
        EXPECT_EQ(bound, nullptr);
        eVideoPlatform::EndScene();
    }
}

TEST_F(RenderTargetTest, AMissingVideoPoolIsReportedAndTheTargetStillWorks) {
    // A pool separate from the one the other tests allocate from, used to show that creating
    // surfaces asserts over the video pool yet still yields a texture.
    cStaticMemPool bare{"Bare", 0x4000, 0};
    cLogCapture log;
    auto* target =
        new (bare.GetAllocator()->Alloc(sizeof(eRenderTarget), 16, "test", __LINE__)) eRenderTarget;
    // The size has to be set before CreateSurfaces, which makes the texture from it.
    target->m_nWidth = target->m_nHeight = 8;
    target->CreateSurfaces();
    EXPECT_TRUE(log.Asserted("pVideoPool != NULL"));
    EXPECT_NE(target->GetD3DTexture(), nullptr);
    // Deleted before bare goes out of scope, since the target's memory lies in that pool.
    delete target;
}

// A device reset succeeds only with no default-pool resource alive: every target gives its surfaces
// up and gets new ones of its old size; the stenciling target's users keep theirs.
TEST_F(RenderTargetTest, ResetsGiveEveryTargetNewSurfacesOfItsSize) {
    eRenderTarget* plain = MakeTarget(16, 8, true);
    // The fourth argument makes this a user of the stenciling target: the 0 x 0 asked for becomes
    // the screen's 64 x 48, and its texture is the shared one.
    eRenderTarget* stencil = MakeTarget(0, 0, false, true);
    EXPECT_EQ(stencil->m_nWidth, 64);
    EXPECT_EQ(stencil->m_nHeight, 48);
    eFilteredTexture* filtered = MakeFiltered(plain);
    filtered->m_filters.Add(new (m_pool.GetAllocator()->Alloc(sizeof(cCountingFilter), 16, "test", __LINE__))
                                cCountingFilter(filtered));
    s_nApplied = 0;
    eVideoPlatform::BeginScene();
    filtered->Bind(0, nullptr, nullptr);
    filtered->Bind(0, nullptr, nullptr);
    eVideoPlatform::EndScene();
    // Two binds in the same frame with one filter in the chain give one run, not two.
    EXPECT_EQ(s_nApplied, 1);

    const UINT resetsBefore = Calls("Reset");
    // The size stays 64 x 48, so new surfaces are needed because of the reset itself. The count
    // must rise by exactly one, which rules out a failed first try followed by another.
    ASSERT_TRUE(eVideoPlatform::Reset(eVideoPlatform::GetWindow(), 64, 48, false, true, false));
    EXPECT_EQ(Calls("Reset"), resetsBefore + 1);
    ASSERT_NE(plain->GetD3DTexture(), nullptr);
    ASSERT_NE(plain->GetData()->pDepthSurface, nullptr);
    D3DSURFACE_DESC desc{};
    plain->GetD3DTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    // No scene is open here, so the lock is taken by hand around the query; a scene holds it
    // itself.
    eVideoPlatform::Lock(true);
    IDirect3DTexture9* screen = nullptr;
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
    // One run from the first frame and one from this: 1 + 1 = 2. The reset in between added none.
    EXPECT_EQ(s_nApplied, 2);
}

// The stenciling target is made again when the viewport's size changes; its users take the new one
// at every Select and Bind instead of a pointer to the old one.
TEST_F(RenderTargetTest, StencilUsersTakeTheCurrentStencilingTarget) {
    eRenderTarget* target = MakeTarget(0, 0, false, true);
    eVideoPlatform::BeginScene();
    eVideo::SetCurrentViewport(eViewport{0, 0, 32, 24});
    // Switched on and straight off again, just to have the stenciling target remade for the 32 x
    // 24 viewport before anything else is selected.
    eVideoPlatform::SetStencilTarget(true, false);
    eVideoPlatform::SetStencilTarget(false, false);
    IDirect3DTexture9* remade = nullptr;
    eVideoPlatform::GetStencilTarget(&remade, nullptr, nullptr);
    // The target was created before the remake and its CreateSurfaces was not called again, so it
    // must look the texture up when asked.
    EXPECT_EQ(target->GetD3DTexture(), remade);
    target->Select(cHandle(), false, false, 0, nullptr);
    IDirect3DSurface9* level = nullptr;
    remade->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* now = CurrentTarget();
    EXPECT_EQ(now, level);
    level->Release();
    // The width field keeps the value from creation and does not follow the viewport; don't take
    // it for the size of the remade texture.
    EXPECT_EQ(target->m_nWidth, 64);
    target->Deselect();
    target->Bind(2, nullptr, nullptr);
    IDirect3DBaseTexture9* bound = nullptr;
    eVideoPlatform::GetDevice()->GetTexture(2, &bound);
    EXPECT_EQ(bound, remade);
    // GetTexture adds a reference, which is given back here; the stage is then emptied so that the
    // device does not hold the texture either.
    if (bound) bound->Release();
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
        // Two filters for each texture, so each fill adds 2 to s_nApplied and the totals below go
        // up in twos.
        for (int i = 0; i < 2; ++i)
            texture->m_filters.Add(new (m_pool.GetAllocator()->Alloc(sizeof(cCountingFilter), 16, "t",
                                                                     __LINE__)) cCountingFilter(texture));
    }
    s_nApplied = 0;
    eVideoPlatform::BeginScene();
    // Two materials binding the same texture in a frame run its chain once; the last filter draws
    // into the texture's target, the others into their own outputs.
    eVideoPlatform::SetTexture(first, 0);
    eVideoPlatform::SetTexture(first, 1);
    first->Bind(2, nullptr, nullptr);
    // Three binds on three stages, one fill: the count is 2 and not 6.
    EXPECT_EQ(s_nApplied, 2);
    EXPECT_EQ(static_cast<cCountingFilter*>(first->m_filters[0])->m_lastOutput, cHandle());
    EXPECT_EQ(static_cast<cCountingFilter*>(first->m_filters[1])->m_lastOutput, target->GetHandle());
    // Another texture sharing the target fills it for itself, and the first fills it back.
    second->Bind(0, nullptr, nullptr);
    // The frame is the same but the owner differs, so the chain of the second texture runs: 2 + 2
    // = 4.
    EXPECT_EQ(s_nApplied, 4);
    EXPECT_EQ(target->GetOwner(), second->GetHandle());
    first->Bind(0, nullptr, nullptr);
    // The first texture was already filled in this frame, but its picture has been drawn over. The
    // stamp alone would skip the fill; the changed owner forces it: 4 + 2 = 6.
    EXPECT_EQ(s_nApplied, 6);
    eRenderTarget::AdvanceFrame();
    first->Bind(0, nullptr, nullptr);
    // The owner is unchanged and only the frame has moved on, which is enough for a new fill: 6 +
    // 2 = 8.
    EXPECT_EQ(s_nApplied, 8);
    // While the target is drawn into nothing is bound or filled.
    target->Select(cHandle(), false, false, 0, nullptr);
    // Both the new frame and the null owner given to Select would now call for a fill, so a count
    // still at 8 shows that the selection is what stops it.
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
    // The handle names a live object of another type, so this tests the type check and not the
    // handling of a null handle.
    wrong->m_hRenderTarget = other;
    eVideoPlatform::BeginScene();
    wrong->Bind(0, nullptr, nullptr);
    eVideoPlatform::EndScene();
    EXPECT_TRUE(log.Asserted("hRenderTarget->IsA( eRenderTarget::Type( ) )"));
    float rect[4] = {};
    wrong->GetTexCoordRect(rect);
    // The array starts at 0, so the 1 shows that GetTexCoordRect still writes a usable rectangle
    // when the target is refused.
    EXPECT_EQ(rect[2], 1.0f);
    // A blur whose output names no render target draws nothing.
    eBlurFilter blur;
    blur.m_hInput = other;
    blur.m_hOutput = other;
    eVideoPlatform::BeginScene();
    // Cleared after BeginScene, so that only the calls made by Apply are counted. Both draw
    // methods are summed, so the check does not depend on which one draws the quad.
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
    // The shadow texture has no target set here; what it binds must be the same texture the video
    // layer reports.
    EXPECT_EQ(bound, screen);
    if (bound) bound->Release();
    eVideoPlatform::EndScene();
}

// The four-pass path on the recording device; the shader path's single quad and its constants.
struct cBlurPathCase {
    const char* options;
    // Draw calls expected from one Apply.
    UINT quads;
};

class BlurPathTest : public cRenderTargetTest, public ::testing::WithParamInterface<cBlurPathCase> {
protected:
    const char* CommandLine() const override {
        // Kept in a member because the returned pointer points into it and a local string would be
        // gone on return; mutable because the method is const.
        m_sLine = std::string("/width 64 /height 48 ") + GetParam().options;
        return m_sLine.c_str();
    }
    mutable std::string m_sLine;
};

TEST_P(BlurPathTest, DrawsItsQuadsWithItsConstants) {
    eRenderTarget* input = MakeTarget(8, 8);
    // Width and height differ from each other and from the input's 8 x 8, so a swapped axis or an
    // offset taken from the input would show in the constants.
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
    // Once to the output and once back: the four passes of the fixed path share a single selection
    // and a single Clear, so later quads don't wipe earlier ones.
    EXPECT_EQ(Calls("SetRenderTarget"), 2u);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (eVideoPlatform::HasVertexShaders()) {
        float c[8] = {};
        // Reads two registers of four floats, so c[0] to c[3] are register 24 and c[4] to c[7]
        // register 25. With radius 1 the offsets are one texel of the output: 1/128 = 0.0078125
        // across and 1/64 = 0.015625 down, each with both signs.
        device->GetVertexShaderConstantF(24, c, 2);
        EXPECT_FLOAT_EQ(c[1], 1.0f / 128.0f);
        EXPECT_FLOAT_EQ(c[2], -1.0f / 128.0f);
        EXPECT_FLOAT_EQ(c[5], 1.0f / 64.0f);
        EXPECT_FLOAT_EQ(c[6], -1.0f / 64.0f);
        float p[4] = {};
        device->GetPixelShaderConstantF(0, p, 1);
        // Intensity 2 must arrive as 0.5, a quarter of it, while the fourth component stays 1.
        EXPECT_FLOAT_EQ(p[0], 0.5f);
        EXPECT_FLOAT_EQ(p[3], 1.0f);
    } else {
        DWORD op = 0;
        device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
        EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
        device->GetTextureStageState(1, D3DTSS_ALPHAOP, &op);
        EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
    }
    DWORD blend = 0;
    device->GetRenderState(D3DRS_DESTBLEND, &blend);
    // A destination factor of one adds each quad to what the target already holds, which lets
    // several passes build up one picture.
    EXPECT_EQ(blend, DWORD(D3DBLEND_ONE));
    eVideoPlatform::EndScene();
    // Without an input nothing is drawn.
    blur.m_hInput.Clear();
    eVideoPlatform::BeginScene();
    ClearCalls();
    blur.Apply(cHandle(), nullptr, nullptr);
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive") + Calls("Clear"), 0u);
    eVideoPlatform::EndScene();
}

INSTANTIATE_TEST_SUITE_P(Paths, BlurPathTest,
                         ::testing::Values(cBlurPathCase{"", 1}, cBlurPathCase{"/ffp", 4}),
                         [](const auto& info) {
                             // The name comes from the quad count alone: 1 gives Shaders, any
                             // other count Fixed. Names must be unique within a suite, so a third
                             // case needs a name of its own here.
                             return std::string(info.param.quads == 1 ? "Shaders" : "Fixed");
                         });

}  // namespace
