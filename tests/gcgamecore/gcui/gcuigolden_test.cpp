// Dialogs drawn by the OpenGL backend at 640 × 480 through the real sprite path and read back from
// the back buffer: a framed dialog over tiles and its background, the letterbox under the screen
// fade with a dialog above the fade, and the scale and slide transitions half way. Each frame matches
// its golden image, and what can be checked without the image is checked on the pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "etexturewriter.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "platform/d3d9png.h"
#include "uitestkit.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr uint32_t CLEAR = 0xFF202020u;
const mVector4 GOLDEN_SURFACE(-320.0f, -240.0f, 640.0f, 480.0f);

// The nine frame colours, in reading order from the top-left.
constexpr uint32_t FRAME_COLOURS[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu,
                                       0xFF00FFFFu, 0xFFFF8000u, 0xFF8000FFu, 0xFF008080u};

class UIGolden : public UIVideoTest {
protected:
    const char* Backend() const override { return "gl"; }
    void SetUp() override {
        UIVideoTest::SetUp();
        if (HasFatalFailure()) return;
        m_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_videoPool);
        m_camera.Reset();
        m_camera.SetScreenOrtho(nullptr);
        eVideoPlatform::GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
    }
    void TearDown() override {
        m_ui.CloseAllDialogs();
        m_ui.DestroyPendingDialogs();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        UIVideoTest::TearDown();
    }
    template <class T>
    T* Keep(T* object) {
        object->SetGUID(cGUID(0x601D, uint32_t(m_made.size() + 1)));
        EXPECT_TRUE(cManager::Add(object));
        m_made.push_back(object);
        return object;
    }
    // A material of one flat colour (A8R8G8B8).
    eStandardSpriteMtl* Colour(uint32_t argb) {
        eImageRGBA image(4, 4);
        for (int i = 0; i < 16; ++i) {
            uint8_t* t = &image.texels[size_t(i) * 4];
            t[0] = uint8_t(argb >> 16), t[1] = uint8_t(argb >> 8), t[2] = uint8_t(argb),
            t[3] = uint8_t(argb >> 24);
        }
        eTextureMap source;
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        const std::string path = m_dir / ("colour" + std::to_string(m_made.size()));
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        eTextureMap* map = Keep(Make<eTextureMap>());
        EXPECT_TRUE(file.Open(path.c_str()));
        eVideoPlatform::Lock(false);  // the read takes the lock to make the device texture
        EXPECT_TRUE(map->Read(file, &m_pool));
        eVideoPlatform::Lock(true);
        file.Close();
        eStandardSpriteMtl* material = Keep(Make<eStandardSpriteMtl>());
        material->m_hTextures[0] = map;
        return material;
    }
    eSprite* Sprite(uint32_t argb, float w, float h) {
        eSprite* sprite = Keep(Make<eSprite>());
        sprite->m_hMaterial = Colour(argb);
        sprite->m_vSize.Set(w, h);
        return sprite;
    }
    gcUIDialog* New(const char* name, uint32_t flags) {
        gcUIDialog* dialog = MakeDialog(name);
        dialog->SetDialogFlags(flags);
        m_made.push_back(dialog);
        return dialog;
    }
    tSpriteWidget* Widget(gcUIWidgetGroup& group, int row, int column, uint32_t argb, float size) {
        tSpriteWidget* widget = AddWidget(group, row, column, "W", size, size);
        widget->m_hSprite = Sprite(argb, size, size);
        return widget;
    }
    void Draw() { m_ui.Draw(&m_camera, mMatrix4::Identity(), 1.0f, GOLDEN_SURFACE); }
    // The frame so far, as A8R8G8B8 rows from the top.
    std::vector<DWORD> Frame() {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        device->EndScene();
        std::vector<DWORD> pixels(size_t(WIDTH) * HEIGHT);
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4));
        back->Release();
        device->BeginScene();
        return pixels;
    }
    // The pixel at the point of the sprite plane (centred, y up).
    static DWORD At(const std::vector<DWORD>& frame, float x, float y) {
        const int px = int(x + WIDTH / 2), py = int(HEIGHT / 2 - y);
        return frame[size_t(std::clamp(py, 0, HEIGHT - 1)) * WIDTH + size_t(std::clamp(px, 0, WIDTH - 1))];
    }
    static bool Near(DWORD actual, uint32_t expected, int tolerance = 4) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    cStaticMemPool m_videoPool{"UIGoldenVideo", 0x4000, 0};
    eCamera m_camera;
    gcUI m_ui;
    std::vector<cBase*> m_made;
};

TEST_F(UIGolden, AFramedDialogOverItsTilesAndBackground) {
    gcUIDialog* dialog = New("Framed", gcUIDialog::DLGF_FRAME | gcUIDialog::DLGF_BACKGROUND);
    dialog->SyncFrameSprites();
    for (int i = 0; i < 9; ++i) dialog->GetFrameSprites()[i] = Sprite(FRAME_COLOURS[i], 16.0f, 16.0f);
    dialog->SetBackground(Colour(0xFFFFFFFFu));
    dialog->SetTiles(2, 3);
    dialog->SyncTileSprites();
    for (int i = 0; i < 6; ++i)
        dialog->GetTileSprites()[i] = Sprite(i % 2 ? 0xFF404080u : 0xFF408040u, 8.0f, 8.0f);
    dialog->GetWidgetFrameSprites().SetSize(9, cHandleT<eSprite>());
    for (int i = 0; i < 9; ++i)
        dialog->GetWidgetFrameSprites()[i] = Sprite(i == 4 ? 0xFF000000u : 0xFFC0C0C0u, 4.0f, 4.0f);
    gcUIWidgetGroup& root = dialog->GetRoot();
    root.SetGridSize(2, 2);
    const uint32_t colours[4] = {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u};
    for (int cell = 0; cell < 4; ++cell) {
        gcUIWidgetGroup* group = AddGroup(root, cell / 2, cell % 2, 1, 1);
        group->SetFlag(gcUIWidget::UIWF_FRAMED, true);
        Widget(*group, 0, 0, colours[cell], 60.0f);
        if (cell == 3) {
            // It keeps its minimum size and shows its contents 10 to the right.
            group->SetGroupFlags(group->GetGroupFlags() | gcUIWidgetGroup::UIGF_CLIPCHILDREN);
            group->SetMinSize(mVector2(60.0f, 60.0f));
            group->SetContentOffset(0, 10.0f);
        }
    }
    m_ui.OpenDialog(dialog);
    Draw();
    const std::vector<DWORD> frame = Frame();

    mVector4 box, content;
    dialog->Layout(&m_camera, GOLDEN_SURFACE, 0, box, content);
    // The eight outer pieces: row 0 along the top edge, column 0 along the left, in reading order.
    const float xs[3] = {box.x + 8.0f, content.x + content.z * 0.5f, box.x + box.z - 8.0f};
    const float ys[3] = {box.y + box.w - 8.0f, content.y + content.w * 0.5f, box.y + 8.0f};
    for (int i = 0; i < 9; ++i) {
        if (i == 4) continue;  // under the groups
        EXPECT_TRUE(Near(At(frame, xs[i % 3], ys[i / 3]), FRAME_COLOURS[i]))
            << i << ": " << std::hex << At(frame, xs[i % 3], ys[i / 3]);
    }
    // Outside the box only the background shows: white at half over the clear colour.
    EXPECT_TRUE(Near(At(frame, -310.0f, 230.0f), 0xFF8F8F8Fu, 8)) << std::hex << At(frame, -310.0f, 230.0f);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "ui_framed"));
}

TEST_F(UIGolden, TheLetterboxUnderTheFadeAndADialogAboveIt) {
    gcUIDialog* below = New("Below", 0);
    below->GetRoot().SetGridSize(1, 1);
    Widget(below->GetRoot(), 0, 0, 0xFF4080FFu, 200.0f);
    below->SetAnchor(4);
    below->GetSize().Set(200.0f, 200.0f);
    gcUIDialog* above = New("Above", gcUIDialog::DLGF_ABOVEFADE);
    above->GetRoot().SetGridSize(1, 1);
    Widget(above->GetRoot(), 0, 0, 0xFF40FF40u, 200.0f);
    above->SetAnchor(6);
    above->GetSize().Set(200.0f, 200.0f);
    m_ui.OpenDialog(below);
    m_ui.OpenDialog(above);
    m_ui.GetLetterbox().Start(true, true, Colour(0xFFFF4000u), 0.0f, cTime(0), nullptr, cHandle(), 0.0f);
    const int step = cTime::GetFrameStep().GetTicks();
    m_ui.GetScreenFade().Start(true, true, Colour(0xFF000000u), 0.0f, cTime(100 + 2 * step), nullptr,
                               cHandle(), 0.0f);
    m_ui.Update(cTime(50));
    ASSERT_FLOAT_EQ(m_ui.GetScreenFade().GetLevel(), 0.5f);
    ASSERT_EQ(m_ui.GetLetterbox().GetLevel(), 1.0f);
    Draw();
    const std::vector<DWORD> frame = Frame();

    // The bars are 48 rows each: the colour of the top row runs 48 rows down and up from the bottom.
    const auto rowsLike = [&frame](int from, int direction) {
        const DWORD edge = frame[size_t(from) * WIDTH + 4];
        int n = 0;
        for (int y = from; y >= 0 && y < HEIGHT && Near(frame[size_t(y) * WIDTH + 4], edge, 2);
             y += direction)
            ++n;
        return n;
    };
    EXPECT_EQ(rowsLike(0, 1), 48);
    EXPECT_EQ(rowsLike(HEIGHT - 1, -1), 48);
    // The dialog below is faded to half; the one above is not.
    EXPECT_TRUE(Near(At(frame, -220.0f, 0.0f), 0xFF204080u, 6)) << std::hex << At(frame, -220.0f, 0.0f);
    EXPECT_TRUE(Near(At(frame, 220.0f, 0.0f), 0xFF40FF40u)) << std::hex << At(frame, 220.0f, 0.0f);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "ui_letterbox"));
}

TEST_F(UIGolden, ScaleAndSlideTransitionsHalfWay) {
    gcUIDialog* scaled = New("Scaled", 0);
    scaled->GetRoot().SetGridSize(1, 1);
    Widget(scaled->GetRoot(), 0, 0, 0xFFFF8040u, 100.0f);
    scaled->SetAnchor(4);
    scaled->GetSize().Set(200.0f, 200.0f);
    scaled->SetTransition(gcUIDialog::TRANSITION_SCALE);
    scaled->GetTransitionTime().Set(Make<tSeconds>(scaled));
    gcUIDialog* slid = New("Slid", 0);
    slid->GetRoot().SetGridSize(1, 1);
    Widget(slid->GetRoot(), 0, 0, 0xFF40C0FFu, 100.0f);
    slid->SetAnchor(6);
    slid->GetSize().Set(200.0f, 200.0f);
    slid->SetTransition(gcUIDialog::TRANSITION_SLIDE);
    slid->GetTransitionTime().Set(Make<tSeconds>(slid));
    slid->SetSlide(mVector2(0.0f, -100.0f), mVector2(0.0f, 0.0f));
    m_ui.OpenDialog(scaled);
    m_ui.OpenDialog(slid);
    // One second less two steps of 10 ticks: 29 steps are half of it.
    for (int i = 0; i < 29; ++i) m_ui.Update(cTime(10));
    ASSERT_FLOAT_EQ(scaled->GetTransitionLevel(), 0.5f);
    ASSERT_FLOAT_EQ(slid->GetTransitionLevel(), 0.5f);
    Draw();
    const std::vector<DWORD> frame = Frame();

    // The scaled square is 50 wide about its centre, 100 in from the left edge.
    int width = 0;
    for (int x = -320; x < 0; ++x) width += Near(At(frame, float(x), 0.0f), 0xFFFF8040u);
    EXPECT_EQ(width, 50);
    // The slid square sits 50 below the middle: from -100 to 0.
    int top = -240, bottom = 240;
    for (int y = -240; y < 240; ++y)
        if (Near(At(frame, 220.0f, float(y)), 0xFF40C0FFu))
            top = std::max(top, y), bottom = std::min(bottom, y);
    EXPECT_NEAR(top, -1, 1);
    EXPECT_NEAR(bottom, -100, 1);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "ui_transitions"));
}

}  // namespace
