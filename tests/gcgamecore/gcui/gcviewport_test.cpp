// Viewports: the split layouts over the back buffer, single view, the camera matrices, the static
// camera effects, the draw pass's video calls, the cursor and the dialog layers.
#include "gcgamecore/gcgame/gcviewport.h"

#include <gtest/gtest.h>

#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "d3d9/d3d9plat.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/emodels/eboxhelper.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "mmath/mmatrix4.h"
#include "support/typetablecheck.h"

namespace {

// The names count from 1, so the viewport at index 2 is called Viewport3.
TEST(ViewportTypes, StartupRegistersTheRowsAndNamesTheViewports) {
    for (int id : {190, 238}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
    gcViewport::CreateAll();
    char name[16];
    gcViewport::Get(2)->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Viewport3");
}

// The four rectangles are compared even when fewer views are shown: layouts 1 and 2 repeat the
// first two for viewports 2 and 3. Layout 4 gives the side column 1280 / 3 = 426 and the main view
// the remaining 854. An unknown layout returns 0 views and leaves the rectangles at their
// defaults.
TEST(ViewportLayouts, TheRectanglesOfEachLayout) {
    using R = eViewport;
    const struct {
        int layout, views;
        R rects[4];
    } cases[] = {
        {0, 1, {{0, 0, 1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}}},
        {1, 2, {{0, 0, 1280, 360}, {0, 360, 1280, 360}, {0, 0, 1280, 360}, {0, 360, 1280, 360}}},
        {2, 2, {{0, 0, 640, 720}, {640, 0, 640, 720}, {0, 0, 640, 720}, {640, 0, 640, 720}}},
        {3, 4, {{0, 0, 640, 360}, {640, 0, 640, 360}, {0, 360, 640, 360}, {640, 360, 640, 360}}},
        {4, 4, {{0, 0, 854, 720}, {854, 0, 426, 240}, {854, 240, 426, 240}, {854, 480, 426, 240}}},
        {5, 0, {}},
        {-1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        R rects[4];
        EXPECT_EQ(gcViewport::ComputeLayout(c.layout, 1280, 720, rects), c.views);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rects[i], c.rects[i]) << "viewport " << i;
    }
    // Odd sizes: halves by shift, thirds by division.
    R rects[4];
    // 641 / 3 is 213, which leaves 428 for the main view. 481 / 3 is 160, so the last side view
    // starts at 320 and takes the remainder, 481 - 320 = 161, leaving no gap at the bottom.
    gcViewport::ComputeLayout(4, 641, 481, rects);
    EXPECT_EQ(rects[0], (R{0, 0, 428, 481}));
    EXPECT_EQ(rects[3], (R{428, 160 + 160, 213, 161}));
}

// Fixture with a running video device and a back buffer of 1280 by 720, the size the expected
// rectangles are worked out from. Viewports, keyboard state and render flags outlive a test, so
// they are put back before the base fixture is torn down.
class ViewportTest : public GameLoopTest {
protected:
    void SetUp() override {
        GameLoopTest::SetUp();
        StartVideo(1280, 720);
        gcViewport::CreateAll();
        eInputKeyboard::ClearState();
        m_nOldRenderFlags = eCameraBins::GetRenderFlags();
    }
    void TearDown() override {
        gcViewport::CloseAllDialogs();
        gcViewport::ResetAll();
        eInputKeyboard::ClearState();
        // The render flags are the process's: a test that sets them hands them back.
        eCameraBins::SetRenderFlags(m_nOldRenderFlags);
        GameLoopTest::TearDown();
    }
    uint32_t m_nOldRenderFlags = 0;
    // The active flags in index order, so one comparison covers the four layout views and viewport
    // 4 together.
    static std::vector<bool> Active() {
        std::vector<bool> out;
        for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i) out.push_back(gcViewport::Get(i)->IsActive());
        return out;
    }
    // Returns a reference into the view itself, so a kept result would change with the next
    // layout.
    static const eViewport& Rect(int i) { return gcViewport::Get(i)->GetCamera()->GetView().GetViewport(); }
};

TEST_F(ViewportTest, SetLayoutPlacesTheViewsOfTheBackBuffer) {
    using V = std::vector<bool>;
    // Starting from 0 shows that SetLayout itself raises RENDER_SWITCH_LAYOUT. The call that
    // raises it returns false; the two calls that follow return true.
    eCameraBins::SetRenderFlags(0);
    gcViewport::Get(4)->SetActive(true);
    EXPECT_FALSE(gcViewport::SetLayout(3));
    EXPECT_EQ(eCameraBins::GetRenderFlags(), gcViewport::RENDER_SWITCH_LAYOUT);
    EXPECT_EQ(Active(), (V{true, true, true, true, true}));  // viewport 4 is left alone
    EXPECT_EQ(Rect(3), (eViewport{640, 360, 640, 360}));
    EXPECT_FALSE(gcViewport::IsSingleView());

    EXPECT_TRUE(gcViewport::SetLayout(0));
    EXPECT_EQ(Active(), (V{true, false, false, false, true}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Rect(i), (eViewport{0, 0, 1280, 720})) << i;

    // An unknown layout shows nothing and keeps the rectangles.
    EXPECT_TRUE(gcViewport::SetLayout(9));
    EXPECT_EQ(Active(), (V{false, false, false, false, true}));
    EXPECT_EQ(Rect(0), (eViewport{0, 0, 1280, 720}));

    // The reset makes viewport 4 inactive and ends in single view.
    gcViewport::SetLayout(4);
    // Layout 4 is set just before, so the reset has four active views and a split to undo.
    gcViewport::ResetAll();
    EXPECT_EQ(Active(), (V{true, false, false, false, false}));
    EXPECT_EQ(gcViewport::GetLayout(), 0);
}

// Turning single view on stores the current layout, 4, and shows layout 0; turning it off brings 4
// back with its rectangles. Layout 0 by itself does not count as single view, which is why
// IsSingleView is false after the first part.
TEST_F(ViewportTest, SingleViewRemembersTheLayoutItReplaces) {
    gcViewport::SetLayout(0);
    gcViewport::SetSingleView(false);  // nothing remembered beyond layout 0
    EXPECT_EQ(gcViewport::GetLayout(), 0);
    EXPECT_FALSE(gcViewport::IsSingleView());

    gcViewport::SetLayout(4);
    gcViewport::SetSingleView(true);
    EXPECT_EQ(gcViewport::GetLayout(), 0);
    EXPECT_TRUE(gcViewport::IsSingleView());
    gcViewport::SetSingleView(false);
    EXPECT_EQ(gcViewport::GetLayout(), 4);
    EXPECT_EQ(Rect(0), (eViewport{0, 0, 854, 720}));
}

TEST_F(ViewportTest, CameraMatricesComeFromActiveViewportsWithTheWorldInIndexOrder) {
    gcViewport::SetLayout(3);
    gcViewport::Get(4)->SetActive(true);
    gcViewport::Get(1)->SetWorldVisible(false);
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i) {
        mMatrix4 pose = mMatrix4::Identity();
        // The x position carries the viewport's index, so the collected matrices tell which views
        // they came from.
        pose.m_pos = mVector3(static_cast<float>(i), 0.0f, 0.0f);
        gcViewport::Get(i)->GetCamera()->GetView().SetCameraToWorld(pose, true);
    }
    mMatrix4 out[gcViewport::MAX_VIEWPORTS];
    // Layout 3 turns on viewports 0 to 3 and viewport 4 is on as well. Viewport 1 hides its world
    // and drops out, and the rest close up without a hole: 0, 2, 3, 4.
    ASSERT_EQ(gcViewport::CollectCameraMatrices(out), 4);
    const float expected[] = {0.0f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i].m_pos.x, expected[i]) << i;
    gcViewport::ResetAll();
    EXPECT_TRUE(gcViewport::Get(1)->IsWorldVisible());
    EXPECT_EQ(gcViewport::CollectCameraMatrices(out), 1);
}

// A split layout costs four calls for its views and one to return to the whole screen, 5 in all.
// In layout 0 the single view is the whole screen already, so no call reaches the device.
TEST_F(ViewportTest, DrawAllSetsEachActiveViewThenTheWholeScreen) {
    const struct {
        int layout;
        UINT viewports;
    } cases[] = {{0, 0}, {3, 5}, {4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        gcViewport::SetLayout(c.layout);
        eVideoPlatform::BeginScene();
        // The whole screen is set before the log is cleared; otherwise this call could be counted
        // and layout 0 would not start from the viewport it needs.
        eVideoPlatform::SetViewport(nullptr);
        PlatD3D9ClearCallLog(eVideoPlatform::GetDevice());
        gcViewport::DrawAll();
        EXPECT_EQ(PlatD3D9CountCalls(eVideoPlatform::GetDevice(), "SetViewport"), c.viewports);
        eViewport now;
        eVideoPlatform::GetViewport(&now);
        EXPECT_EQ(now, (eViewport{0, 0, 1280, 720}));
        eVideoPlatform::EndScene();
    }
}

// The debug shapes submitted during a frame are drawn with the views and leave the list.
TEST_F(ViewportTest, DrawAllDrawsTheFramesDebugShapesOnce) {
    gcViewport::SetLayout(0);
    eBoxHelper(mMatrix4::Identity(), 0xFF00FF00u, eGeomHelper::HF_WIREFRAME, mBox()).Submit();
    // Exactly one also shows that no shape was left over from elsewhere, so the later count of 0
    // speaks for this box.
    ASSERT_EQ(eGeomHelper::GetSubmittedCount(), 1);
    eVideoPlatform::BeginScene();
    PlatD3D9ClearCallLog(eVideoPlatform::GetDevice());
    gcViewport::DrawAll();
    EXPECT_EQ(eGeomHelper::GetSubmittedCount(), 0);
    EXPECT_GT(PlatD3D9CountCalls(eVideoPlatform::GetDevice(), "DrawPrimitive"), 0u);
    eVideoPlatform::EndScene();
}

// Viewport 4 drawing into a render target: before the world is drawn its target is cleared
// (transparent black when it keeps alpha, else opaque black, depth with its depth surface) and given
// back, and its view covers the whole target. Inactive, it touches nothing.
TEST_F(ViewportTest, TheRenderTargetViewClearsItsTargetAndCoversIt) {
    cStaticMemPool pool{"ViewportTarget", 0x4000, 0};
    cStaticMemPool video{"ViewportTargetVideo", 0x4000, 0};
    // The video pool is attached under the id pair that eVideo defines. Both pools are declared
    // ahead of the loop and so outlive the targets made in it.
    pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &video);
    const struct {
        bool alpha, depth;
        // The text stops before the remaining arguments, as it is searched for inside the log.
        // Flag 0x1 clears colour only and 0x3 clears colour and depth; the last number is the
        // colour with alpha in its top byte.
        const char* clear;
    } cases[] = {{false, false, "Clear(0, 0x1, 0xFF000000"}, {true, true, "Clear(0, 0x3, 0x00000000"}};
    gcViewport* viewport = gcViewport::Get(gcViewport::RENDER_TARGET_VIEWPORT);
    eCamera& view = viewport->GetCamera()->GetView();
    uint32_t serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clear);
        auto* target =
            new (pool.GetAllocator()->Alloc(sizeof(eRenderTarget), alignof(eRenderTarget), "test", __LINE__))
                eRenderTarget;
        // The serial gives each case's target its own id, since both are added to the same
        // manager.
        target->SetGUID(cGUID(0x52540001, ++serial));
        cManager::Add(target);
        target->m_nWidth = 96;
        target->m_nHeight = 64;
        target->m_bWriteAlpha = c.alpha;
        target->m_bDepthBuffer = c.depth;
        // Size, alpha and depth are filled in first, because the surfaces are created from them.
        target->CreateSurfaces();
        view.SetRenderTarget(target->GetHandle());

        eVideoPlatform::BeginScene();
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        PlatD3D9SetCallLog(device, TRUE);
        eVideoPlatform::SetViewport(nullptr);
        IDirect3DSurface9* back = nullptr;
        // GetRenderTarget adds a reference to the surface it returns, so this one and the later
        // one are both released below.
        device->GetRenderTarget(0, &back);
        PlatD3D9ClearCallLog(device);
        // The inactive pass comes first, on a freshly cleared log, so a clear made by it cannot be
        // mistaken for that of the active pass.
        viewport->SetActive(false);
        gcViewport::PrepareRenderTargetView();
        EXPECT_EQ(PlatD3D9CountCalls(device, "Clear"), 0u);

        viewport->SetActive(true);
        gcViewport::PrepareRenderTargetView();
        EXPECT_EQ(PlatD3D9CountCalls(device, "Clear"), 1u);
        EXPECT_NE(PlatD3D9GetCallLog(device).find(c.clear), std::string::npos) << PlatD3D9GetCallLog(device);
        EXPECT_FALSE(target->IsSelected());
        IDirect3DSurface9* now = nullptr;
        device->GetRenderTarget(0, &now);
        // Compares the surface pointers: the device must have the very target it had before the
        // call.
        EXPECT_EQ(now, back);
        EXPECT_EQ(view.GetViewport(), (eViewport{0, 0, 96, 64}));
        now->Release();
        back->Release();
        PlatD3D9SetCallLog(device, FALSE);
        eVideoPlatform::EndScene();
        // The view lets go of the target and is switched off before the target is deleted, so no
        // view is left drawing into it.
        view.SetRenderTarget(cHandle());
        viewport->SetActive(false);
        delete target;
    }
}

// A dialog on the global layer decides first, then one on a viewport, and key 76 counts only when
// neither is open. So a plain dialog keeps the cursor visible although the key is down, and a
// global plain dialog overrules a viewport dialog without a pointer.
TEST_F(ViewportTest, TheCursorFollowsTheFocusedDialogThenKey76) {
    gcUIDialog plain, noCursor;
    noCursor.SetDialogFlags(gcUIDialog::DLGF_NOPOINTER);
    const struct {
        gcUIDialog* global;
        gcUIDialog* viewport2;
        bool key76;
        bool hidden;
    } cases[] = {
        {nullptr, nullptr, false, false},  {nullptr, nullptr, true, true}, {&noCursor, &plain, false, true},
        {nullptr, &noCursor, false, true}, {nullptr, &plain, true, false}, {&plain, &noCursor, true, false},
    };
    const int hideCount = eInputMouse::GetState().m_nHideCount;
    // The hide count is shared mouse state. It starts at zero here so that the expected results
    // depend on UpdateCursor alone, and the old value is put back at the end.
    eInputMouse::GetState().m_nHideCount = 0;
    eInputKeyboard::Reset();  // present
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        gcViewport::CloseAllDialogs();
        if (c.global) gcUI::GetGlobal().OpenDialog(c.global, nullptr);
        if (c.viewport2) gcViewport::Get(2)->GetCamera()->GetUI().OpenDialog(c.viewport2, nullptr);
        // Writes the raw key state directly, so no device has to be polled between the cases.
        eInputKeyboard::GetState().m_keys[76].m_nRaw = c.key76 ? 1 : 0;
        gcViewport::UpdateCursor();
        EXPECT_EQ(eInputMouse::IsCursorHidden(), c.hidden);
        // Hiding is kept as a count, so the update has to act on a change and not add another hide
        // on each pass.
        gcViewport::UpdateCursor();  // a second pass changes nothing
        EXPECT_EQ(eInputMouse::IsCursorHidden(), c.hidden);
    }
    eInputMouse::GetState().m_nHideCount = hideCount;
}

// ReplicateDialogs handles both directions; the operation given to gcReplication chooses between
// writing and reading. The camera is updated after being aimed and again after the read, before
// its position is looked at.
TEST_F(ViewportTest, ASaveKeepsEachViewportsCamera) {
    gcViewport::Get(2)->GetCamera()->LookFromPoint(cTime(0), mVector3(4.0f, 5.0f, 6.0f),
                                                   mVector3(30.0f, 0.0f, 0.0f));
    gcViewport::Get(2)->GetCamera()->Update(cTime(20));
    uint8_t bytes[4096] = {};
    int size = 0;
    {
        cBitStreamWriter out(bytes, sizeof(bytes));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&out);
        gcViewport::ReplicateDialogs(write);
        // The reader later gets this size and not the buffer's 4096, so reading more than was
        // written shows up as an underrun.
        size = out.GetNumBytes();
        ASSERT_FALSE(out.IsOverflow());
    }
    gcViewport::ResetAll();
    // Makes sure the reset really moved the camera away; otherwise the final checks would pass
    // without anything having been read.
    EXPECT_NE(gcViewport::Get(2)->GetCamera()->GetPosition().x, 4.0f);
    cBitStreamReader in(bytes, size);
    gcReplication read(gcReplication::RVOP_MEMCARD_READ);
    read.SetInStream(&in);
    gcViewport::ReplicateDialogs(read);
    EXPECT_FALSE(in.IsUnderrun());
    gcViewport::Get(2)->GetCamera()->Update(cTime(20));
    EXPECT_EQ(gcViewport::Get(2)->GetCamera()->GetPosition().x, 4.0f);
    EXPECT_EQ(gcViewport::Get(2)->GetCamera()->GetPosition().z, 6.0f);
}

// Opens a pausing dialog in viewport 4, then viewport 3, then the global layer, and the reported
// one moves along each time. Viewport 4 belongs to no split layout, so its dialog count is checked
// separately to show that closing reaches it.
TEST_F(ViewportTest, PausingDialogsAndClosingReachEveryLayer) {
    gcUIDialog pauseGlobal, pauseView3, pauseView4;
    for (gcUIDialog* d : {&pauseGlobal, &pauseView3, &pauseView4})
        d->SetDialogFlags(gcUIDialog::DLGF_PAUSEGAME);
    EXPECT_EQ(gcViewport::GetPausingDialog(), nullptr);
    gcViewport::Get(4)->GetCamera()->GetUI().OpenDialog(&pauseView4, nullptr);
    gcViewport::Get(3)->GetCamera()->GetUI().OpenDialog(&pauseView3, nullptr);
    EXPECT_EQ(gcViewport::GetPausingDialog(), &pauseView3);
    gcUI::GetGlobal().OpenDialog(&pauseGlobal, nullptr);
    EXPECT_EQ(gcViewport::GetPausingDialog(), &pauseGlobal);
    gcViewport::CloseAndResetDialogs();
    EXPECT_EQ(gcViewport::GetPausingDialog(), nullptr);
    EXPECT_EQ(gcViewport::Get(4)->GetCamera()->GetUI().GetNumOpenDialogs(), 0);
}

// Fixture for tests that need the game object. The viewports are reset while the game still
// exists, before the base fixture takes it down.
class ViewportWorldTest : public GameTest {
protected:
    void TearDown() override {
        gcViewport::ResetAll();
        GameTest::TearDown();
    }
};

// Three effects fit and give no report. With six, the views take the first four, and the report
// appears once for the whole call although five viewports are given the world.
TEST_F(ViewportWorldTest, TheViewsTakeTheWorldAndAtMostFourStaticEffectsWithOneReport) {
    gcViewport::CreateAll();
    eWorld world;
    for (uint32_t i = 1; i <= 3; ++i) Game().m_cameraEffects.Add(cHandle(i));
    {
        cLogCapture log;
        gcViewport::SetWorld(&world);
        gcViewport::SetWorld(&world);  // views that hold the world keep it
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(log.Count("camera-effect list"), 0);
    }
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i)
        EXPECT_EQ(gcViewport::Get(i)->GetCamera()->GetView().GetWorld(), &world) << i;
    for (uint32_t i = 4; i <= 6; ++i) Game().m_cameraEffects.Add(cHandle(i));
    // A new capture starts here, so the count covers the third SetWorld alone.
    cLogCapture log;
    gcViewport::SetWorld(&world);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(log.Count("The game's camera-effect list has 6 entries; the views take the first 4."), 1);
    // The world is a local of this test, so the views must drop it before it is destroyed.
    gcViewport::ResetAll();
    EXPECT_EQ(gcViewport::Get(0)->GetCamera()->GetView().GetWorld(), nullptr);
}

}  // namespace
