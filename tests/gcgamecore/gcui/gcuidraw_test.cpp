// Drawing the interface: the manager's buckets, the covering rule and its overlays, a dialog's
// background, tiles and transitions, and the pointer that the draw finds over a widget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eengine/einput/einputmouse.h"
#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "uitestkit.h"

namespace {

// The interface draws in the screen's plane: a 640 × 480 surface centred on the origin, y up.
const mVector4 SURFACE(-320.0f, -240.0f, 640.0f, 480.0f);

// The fixture keeps one manager and the dialogs a test makes for it. A test opens dialogs, draws,
// and reads tSpriteWidget's log, to which the widgets and the recording materials both write, so
// one list gives the order of everything drawn.
class UIDraw : public UIVideoTest {
protected:
    // The manager lets go of its dialogs before they are deleted, newest first. The mouse state is
    // shared by the whole program, so it is put back for the tests that follow.
    void TearDown() override {
        m_ui.CloseAllDialogs();
        m_ui.DestroyPendingDialogs();
        for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) delete *it;
        eInputMouse::GetState() = m_savedMouse;
        UIVideoTest::TearDown();
    }
    // A dialog with one widget named "W-<name>", so that it has something to draw.
    gcUIDialog* New(const char* name, uint32_t flags = 0) {
        // The flags replace whatever MakeDialog set, so 0 means a plain dialog. The dialog stays
        // in m_dialogs after it is closed, and only TearDown deletes it.
        gcUIDialog* dialog = MakeDialog(name);
        dialog->SetDialogFlags(flags);
        dialog->GetRoot().SetGridSize(1, 1);
        AddWidget(dialog->GetRoot(), 0, 0, ("W-" + std::string(name)).c_str());
        m_dialogs.push_back(dialog);
        return dialog;
    }
    bool Draw() { return m_ui.Draw(nullptr, mMatrix4::Identity(), 1.0f, SURFACE); }
    // Copies the log in draw order without clearing it; a test that draws twice must clear the log
    // in between, or the first draw's names come back too.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const tSpriteWidget::Drawn& d : tSpriteWidget::Log()) names.push_back(d.name);
        return names;
    }

    gcUI m_ui;
    std::vector<gcUIDialog*> m_dialogs;
    tRecordMtl m_letterbox{"Letterbox"};
    tRecordMtl m_fade{"Fade"};
    tRecordMtl m_background{"Background"};
    // Taken when the fixture is constructed, before a test can move the mouse.
    eInputMouseState m_savedMouse = eInputMouse::GetState();
};

TEST_F(UIDraw, AFrameDrawsTheBucketsInOrderAroundTheOverlays) {
    EXPECT_FALSE(Draw()) << "an idle manager";
    gcUIDialog* hidden = New("Hidden", gcUIDialog::DLGF_HIDDEN);
    m_ui.OpenDialog(hidden);
    // Set again after opening, so that the draw meets a hidden dialog whatever opening does to the
    // flag.
    hidden->SetDialogFlags(gcUIDialog::DLGF_HIDDEN);
    EXPECT_FALSE(Draw()) << "only a hidden dialog";
    EXPECT_TRUE(tSpriteWidget::Log().empty());
    m_ui.CloseDialog(hidden);

    // Opened in the reverse of the order they draw in.
    m_ui.OpenDialog(New("AboveAlways", gcUIDialog::DLGF_ABOVEFADE | gcUIDialog::DLGF_ALWAYSDRAWN));
    m_ui.OpenDialog(New("Above", gcUIDialog::DLGF_ABOVEFADE));
    m_ui.OpenDialog(New("Always", gcUIDialog::DLGF_ALWAYSDRAWN));
    m_ui.OpenDialog(New("Ordinary"));
    // The letterbox gets 0 ticks, so a single update brings it to full level. The fade gets 600,
    // of which the update below spends 10, so it is still there to be drawn.
    m_ui.GetLetterbox().Start(true, true, &m_letterbox, 0.0f, cTime(0), nullptr, cHandle(), 0.0f);
    m_ui.GetScreenFade().Start(false, true, &m_fade, 0.0f, cTime(600), nullptr, cHandle(), 0.0f);
    m_ui.Update(cTime(10));
    tSpriteWidget::Log().clear();
    EXPECT_TRUE(Draw());
    // The letterbox logs one entry for each of its two bars. The four dialogs come out in four
    // buckets: ordinary and always drawn below the fade, then the same pair above it.
    const std::vector<std::string> expected = {"Letterbox", "Letterbox", "W-Ordinary",   "W-Always",
                                               "Fade",      "W-Above",   "W-AboveAlways"};
    EXPECT_EQ(Names(), expected);
    // Without the fade an above-fade dialog is an ordinary one.
    m_ui.ResetFades();
    tSpriteWidget::Log().clear();
    EXPECT_TRUE(Draw());
    // The above-fade dialogs now share the buckets of the others, and inside a bucket the order of
    // opening counts: Above was opened before Ordinary, and AboveAlways before Always. The
    // letterbox is gone as well.
    const std::vector<std::string> unfaded = {"W-Above", "W-Ordinary", "W-AboveAlways", "W-Always"};
    EXPECT_EQ(Names(), unfaded);
}

TEST_F(UIDraw, ADialogUnderACoveringOneIsSkippedUnlessAlwaysDrawn) {
    // Opened from P at the bottom to U on top, so each dialog is covered or not by the one listed
    // after it.
    for (const auto& [name, flags] :
         std::vector<std::pair<const char*, uint32_t>>{{"P", 0},
                                                       {"Q", gcUIDialog::DLGF_ALWAYSDRAWN},
                                                       {"R", gcUIDialog::DLGF_COVERBELOW},
                                                       {"T", 0},
                                                       {"U", gcUIDialog::DLGF_COVERBELOW}})
        m_ui.OpenDialog(New(name, flags));
    // Index 4 of five dialogs: the last one opened is the top of the stack.
    ASSERT_EQ(m_ui.FindOpenDialog(m_dialogs.back()), 4);
    EXPECT_TRUE(Draw());
    // T lies under U; R lies under T, which does not cover, and draws again.
    const std::vector<std::string> expected = {"W-P", "W-R", "W-U", "W-Q"};
    EXPECT_EQ(Names(), expected);
}

TEST_F(UIDraw, TheLetterboxBarsLieAlongTheTopAndBottomEdges) {
    // A bar size of 0 asks for the default share of the surface's height.
    m_ui.GetLetterbox().Start(true, true, &m_letterbox, 0.0f, cTime(0), nullptr, cHandle(), 0.0f);
    m_ui.Update(cTime(10));
    EXPECT_TRUE(Draw());
    ASSERT_EQ(tSpriteWidget::Log().size(), 2u);
    // 10% of 480 is 48: the bars' centres lie 24 inside each edge.
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.y, -240.0f + 24.0f);
    // The first entry is the bottom bar and the second the top one, since y points up: the top
    // edge is -240 + 480 = 240, and the bar's centre is at 216. The log's rect holds the centre in
    // x and y and the opacity in z.
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[1].rect.y, 240.0f - 24.0f);
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.x, 0.0f);
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.z, 1.0f) << "the level as opacity";
    // A bar size is kept, up to the surface's height.
    m_ui.GetLetterbox().Start(true, true, &m_letterbox, 100.0f, cTime(0), nullptr, cHandle(), 0.0f);
    m_ui.Update(cTime(10));
    tSpriteWidget::Log().clear();
    Draw();
    ASSERT_EQ(tSpriteWidget::Log().size(), 2u);
    // A bar 100 high has its centre 50 inside the edge, at -190.
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.y, -240.0f + 50.0f);
}

TEST_F(UIDraw, TheBackgroundCoversTheSurfaceAndTransitionsCanHideEverything) {
    gcUIDialog* dialog = New("Back", gcUIDialog::DLGF_BACKGROUND);
    dialog->GetSize().Set(100.0f, 100.0f);
    dialog->SetBackground(&m_background);
    m_ui.OpenDialog(dialog);
    // This surface starts at the origin instead of being centred on it, so its centre is (1280 /
    // 2, 720 / 2) = (640, 360).
    const mVector4 surface(0.0f, 0.0f, 1280.0f, 720.0f);
    EXPECT_TRUE(m_ui.Draw(nullptr, mMatrix4::Identity(), 1.0f, surface));
    ASSERT_EQ(Names(), (std::vector<std::string>{"Background", "W-Back"}));
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.x, 640.0f) << "centred on the whole surface";
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.y, 360.0f);
    EXPECT_FLOAT_EQ(tSpriteWidget::Log()[0].rect.z, 0.5f) << "half opacity by default";

    // Opacity 0 draws nothing, not even the background.
    dialog->SetOpacity(0.0f);
    tSpriteWidget::Log().clear();
    // Drawn directly, without the manager, so that the empty log is the dialog's own doing.
    dialog->DrawInto(nullptr, surface, 0);
    EXPECT_TRUE(tSpriteWidget::Log().empty());
    dialog->SetOpacity(1.0f);

    // A scale transition at level 0 draws nothing either: shown with one, before its first step.
    m_ui.CloseDialog(dialog);
    dialog = New("Scaled", gcUIDialog::DLGF_BACKGROUND);
    dialog->SetBackground(&m_background);
    // The transition and its time are set before the dialog opens, because opening is what starts
    // it: it is already active in the check right after OpenDialog.
    dialog->SetTransition(gcUIDialog::TRANSITION_SCALE);
    auto* seconds = Make<tSeconds>(dialog);
    seconds->m_fSeconds = 10.0f;
    dialog->GetTransitionTime().Set(seconds);
    m_ui.OpenDialog(dialog);
    ASSERT_EQ(dialog->GetActiveTransition(), gcUIDialog::TRANSITION_SCALE);
    // No update has run since the opening, so the level is still 0. The check makes sure that the
    // empty log below comes from the level.
    ASSERT_EQ(dialog->GetTransitionLevel(), 0.0f);
    tSpriteWidget::Log().clear();
    dialog->DrawInto(nullptr, surface, 0);
    EXPECT_TRUE(tSpriteWidget::Log().empty());
}

TEST_F(UIDraw, TilesFillTheBoxWithRowZeroOnTop) {
    gcUIDialog* dialog = New("Tiles");
    dialog->GetSize().Set(300.0f, 200.0f);
    // Two rows of three columns. The grid is set and synced before the loop below writes to its
    // six slots.
    dialog->SetTiles(2, 3);
    dialog->SyncTileSprites();
    std::vector<std::unique_ptr<tRecordMtl>> materials;
    std::vector<eSprite*> sprites;
    for (int i = 0; i < 6; ++i) {
        materials.push_back(std::make_unique<tRecordMtl>(("Tile" + std::to_string(i)).c_str()));
        auto* sprite = Make<eSprite>();
        // The second part of the GUID runs from 1 to 6, so each sprite is registered under an
        // identity of its own.
        sprite->SetGUID(cGUID(0x3D2, uint32_t(i + 1)));
        cManager::Add(sprite);
        sprite->m_hMaterial = materials.back().get();
        dialog->GetTileSprites()[i] = sprite;
        sprites.push_back(sprite);
    }
    // Slot 4 is row 1, column 1, the middle of the lower row, as slots count along a row first: 1
    // * 3 + 1.
    dialog->GetTileSprites()[4] = cHandleT<eSprite>();  // a missing tile draws nothing
    m_ui.OpenDialog(dialog);
    Draw();
    // The 300 × 200 box is centred: cells of 100 × 100 from (-150, -100).
    const struct {
        const char* name;
        // The centre of a cell. Column c lies at -150 + 100c + 50, and row 0 is the upper one, at
        // y = 50. Tile5 is row 1, column 2: x = -150 + 200 + 50 = 100 and y = -50.
        float x, y;
    } expected[] = {{"Tile0", -100.0f, 50.0f},  {"Tile1", 0.0f, 50.0f},    {"Tile2", 100.0f, 50.0f},
                    {"Tile3", -100.0f, -50.0f}, {"Tile5", 100.0f, -50.0f}, {"W-Tiles", 0.0f, 0.0f}};
    ASSERT_EQ(tSpriteWidget::Log().size(), std::size(expected));
    // Stops before the last entry: the widget only counts towards the size checked above.
    for (size_t i = 0; i + 1 < std::size(expected); ++i) {
        EXPECT_EQ(tSpriteWidget::Log()[i].name, expected[i].name);
        EXPECT_FLOAT_EQ(tSpriteWidget::Log()[i].rect.x, expected[i].x) << expected[i].name;
        EXPECT_FLOAT_EQ(tSpriteWidget::Log()[i].rect.y, expected[i].y) << expected[i].name;
    }
    // The dialog's tile slots refer to the sprites, so it leaves the manager before they are
    // deleted. TearDown knows only the dialogs, so the test deletes the sprites itself.
    m_ui.CloseDialog(dialog);
    for (eSprite* sprite : sprites) delete sprite;
}

TEST_F(UIDraw, TheMouseOverAWidgetMakesItTheCandidate) {
    // New would put a plain widget in the root's only cell, which here has to hold a group. The
    // dialog is therefore listed for TearDown by hand.
    gcUIDialog* dialog = MakeDialog("Pointer");
    m_dialogs.push_back(dialog);
    dialog->GetSize().Set(40.0f, 20.0f);
    dialog->GetRoot().SetGridSize(1, 1);
    gcUIWidgetGroup* group = AddGroup(dialog->GetRoot(), 0, 0, 1, 1);
    tSpriteWidget* inner = AddWidget(*group, 0, 0, "Inner", 40.0f, 20.0f);
    inner->SetFlag(gcUIWidget::UIWF_NOPOINTER, true);
    m_ui.OpenDialog(dialog);
    eInputMouseState& mouse = eInputMouse::GetState();
    mouse.m_bPresent = true;
    mouse.m_bDragging = false;
    const auto drawAt = [&](int x, int y) {
        mouse.m_nX = x;
        mouse.m_nY = y;
        // Cleared so that a candidate read afterwards was found by this very draw and is not left
        // over from the one before.
        dialog->GetMousePointer().m_pCandidate = nullptr;
        m_ui.Update(cTime(10));
        Draw();
    };
    drawAt(5, 3);
    ASSERT_TRUE(m_ui.IsPointerActive());
    EXPECT_EQ(dialog->GetMousePointer().m_pCandidate, group) << "the inner widget takes no pointer";
    EXPECT_TRUE(group->HasFlags(gcUIWidget::UIWF_POINTEROVER));
    EXPECT_FALSE(inner->HasFlags(gcUIWidget::UIWF_POINTEROVER));
    // The 40 × 20 group is centred on the surface: its lower-left corner is (-20, -10).
    EXPECT_FLOAT_EQ(group->GetScreenPos().x, -20.0f);
    EXPECT_FLOAT_EQ(group->GetScreenPos().y, -10.0f);
    // Relative to the group's lower-left corner: 5 - (-20) = 25 and 3 - (-10) = 13.
    EXPECT_FLOAT_EQ(dialog->GetMousePointer().m_vRelative.x, 25.0f);
    EXPECT_FLOAT_EQ(dialog->GetMousePointer().m_vRelative.y, 13.0f);
    EXPECT_FLOAT_EQ(dialog->GetPointer().x, 5.0f);

    // The group ends at x = 20, so the pointer misses it in x only; y = 3 is still inside.
    drawAt(100, 3);
    EXPECT_EQ(dialog->GetMousePointer().m_pCandidate, nullptr);
    EXPECT_FALSE(group->HasFlags(gcUIWidget::UIWF_POINTEROVER)) << "off the group the flag clears";

    // Without a usable pointer nothing is hovered.
    mouse.m_bDragging = true;
    // The same point that hit the group at first, so only the dragging state can make the
    // difference.
    drawAt(5, 3);
    EXPECT_FALSE(m_ui.IsPointerActive());
    EXPECT_EQ(dialog->GetMousePointer().m_pCandidate, nullptr);
    EXPECT_FALSE(group->HasFlags(gcUIWidget::UIWF_POINTEROVER));
}

TEST_F(UIDraw, AnInWorldManagerProjectsThePointerOntoItsQuad) {
    // The quad stands 10 ahead of a camera at the origin looking along y; it lies in its local x-z
    // plane, facing the camera.
    eCamera camera;
    const eViewport viewport{0, 0, 640, 480};
    camera.SetViewport(&viewport, false);
    camera.SetPerspective(75.0f, 0.05f, 600.0f);
    mMatrix4 quad = mMatrix4::Identity();
    quad.m_pos.Set(0.0f, 10.0f, 0.0f);
    gcUI inWorld(nullptr, gcUI::UIF_INWORLD);
    gcUIDialog* dialog = New("Quad");
    inWorld.OpenDialog(dialog);
    eInputMouseState& mouse = eInputMouse::GetState();
    mouse.m_bPresent = true;
    mouse.m_bDragging = false;
    // The pixel lies right of and above the centre of the view, so that a flipped axis would show
    // in the signs checked at the end.
    mouse.m_nX = 64;
    mouse.m_nY = 32;
    inWorld.Update(cTime(10));
    mVector3 near;
    camera.ScreenToWorld(mVector2(64.0f, 32.0f), &near);
    // One update serves both passes: the projection onto the quad belongs to the draw, which alone
    // gets the camera, the matrix and the scale.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        inWorld.Draw(&camera, quad, scale, SURFACE);
        // The ray starts at the origin and passes through the near point, so multiplying by 10 /
        // near.y carries it to the quad's plane at y = 10. There x runs along the quad and z up
        // it. Dividing by the scale gives the quad's own units: a hit 4 to the right is 2 at scale
        // 2.
        EXPECT_NEAR(inWorld.GetMousePointer().x, near.x * 10.0f / near.y / scale, 1e-3f);
        EXPECT_NEAR(inWorld.GetMousePointer().y, near.z * 10.0f / near.y / scale, 1e-3f);
    }
    EXPECT_GT(inWorld.GetMousePointer().x, 0.0f) << "right of the centre is right on the quad";
    EXPECT_GT(inWorld.GetMousePointer().y, 0.0f) << "and above it is up";
    // TearDown closes only the dialogs of m_ui. This manager is a local that ends with the test,
    // so it must give up its dialog here, before TearDown deletes it.
    inWorld.CloseAllDialogs();
}

}  // namespace
