// Sprites and text drawn by the OpenGL backend at 640 x 480 through the screen camera and read back
// from the back buffer: an arrow in the three corner modes, a shadowed, a tiled and a turned sprite,
// then wrapped, cut, shadowed, masked, turned text with a caret in DejaVu Sans 16 px, on both paths.
// Each image matches its golden image on either path, and what can be checked without it is checked
// on the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "cpackwriter.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/spritetestkit.h"
#include "efontwriter.h"
#include "platform/d3d9png.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr uint32_t BACKGROUND = 0xFF304050u;

struct Pixel {
    int x, y;
};

class SpriteFrameTest : public cSpriteTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    // Both paths draw the same image.
    const char* CommandLine() const override {
        m_sLine = std::string("/width 640 /height 480 ") + GetParam().options;
        return m_sLine.c_str();
    }

    void SetUp() override {
        cSpriteTest::SetUp();
        if (HasFatalFailure()) return;
        m_camera.Reset();  // over this device's back buffer
        m_camera.SetScreenOrtho(nullptr);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
    }
    // A texture map with the texels, read back through its record.
    eTextureMap* Texture(const eImageRGBA& image, const char* name) {
        eTextureMap source;
        source.SetName(name);
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        const std::string path = Path(name);
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_TRUE(file.Open(path.c_str()));
        eVideoPlatform::Lock(false);  // the read takes the lock to make the device texture
        EXPECT_TRUE(map->Read(file, &m_pool));
        eVideoPlatform::Lock(true);
        file.Close();
        return map;
    }
    eSprite* Sprite(eTexture* texture, float w, float h) {
        eSprite* sprite = Make<eSprite>();
        sprite->m_hMaterial = StandardMaterial(texture);
        sprite->m_vSize.Set(w, h);
        return sprite;
    }
    // The frame so far, as A8R8G8B8 rows from the top.
    std::vector<DWORD> Frame() {
        m_pDevice->EndScene();
        std::vector<DWORD> pixels(size_t(WIDTH) * HEIGHT);
        IDirect3DSurface9* back = nullptr;
        m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4));
        back->Release();
        m_pDevice->BeginScene();
        return pixels;
    }
    // The pixels that pass the test, within the screen rectangle (screen units, z up).
    static std::vector<Pixel> Find(const std::vector<DWORD>& frame,
                                   const std::function<bool(int, int, int)>& test, float x0 = -WIDTH / 2,
                                   float y0 = -HEIGHT / 2, float x1 = WIDTH / 2, float y1 = HEIGHT / 2) {
        std::vector<Pixel> out;
        const int px0 = std::max(0, int(x0 + WIDTH / 2)), px1 = std::min(WIDTH, int(x1 + WIDTH / 2));
        const int py0 = std::max(0, int(HEIGHT / 2 - y1)), py1 = std::min(HEIGHT, int(HEIGHT / 2 - y0));
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x) {
                const DWORD c = frame[size_t(y) * WIDTH + x];
                if (test((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) out.push_back({x, y});
            }
        return out;
    }
    static mMatrix4 At(float x, float y, const mVector2& size, float angle = 0.0f,
                       const mVector2* pivot = nullptr) {
        mMatrix4 m;
        eSprite::BuildTransform(mVector2(x, y), size, angle, 1.0f, pivot, &m);
        return m;
    }

    eCamera m_camera;
    mutable std::string m_sLine;
};

// 32 x 32: a red tip in the top-left corner (x + y < 12), a white shaft along the diagonal.
eImageRGBA Arrow() {
    eImageRGBA image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* t = image.At(x, y);
            const bool tip = x + y < 12, shaft = std::abs(x - y) < 3 && x + y >= 12 && x + y < 56;
            t[0] = 255, t[1] = tip ? 0 : 255, t[2] = tip ? 0 : 255, t[3] = (tip || shaft) ? 255 : 0;
        }
    return image;
}

eImageRGBA SolidImage(uint8_t r, uint8_t g, uint8_t b, int size = 8) {
    eImageRGBA image(size, size);
    for (int i = 0; i < size * size; ++i) {
        uint8_t* t = &image.texels[size_t(i) * 4];
        t[0] = r, t[1] = g, t[2] = b, t[3] = 255;
    }
    return image;
}

// A green tile with a red left column.
eImageRGBA Tile() {
    eImageRGBA image = SolidImage(40, 200, 40, 32);
    for (int y = 0; y < 32; ++y) image.At(0, y)[0] = 255, image.At(0, y)[1] = 0, image.At(0, y)[2] = 0;
    return image;
}

TEST_P(SpriteFrameTest, SpritesInTheirModesShadowedTiledAndTurned) {
    eSprite* arrow = Sprite(Texture(Arrow(), "arrow.txr"), 64, 64);
    const mVector2 size(64, 64);
    const float xs[3] = {-280, -180, -80};
    for (int mode = 0; mode < 3; ++mode) {
        arrow->m_nMode = mode;
        ASSERT_TRUE(arrow->Draw(&m_camera, At(xs[mode], 120, size), nullptr, 1.0f, 1.0f));
    }
    arrow->m_nMode = 0;
    eSprite* white = Sprite(Texture(SolidImage(255, 255, 255), "white.txr"), 48, 48);
    ASSERT_TRUE(white->DrawWithShadow(&m_camera, At(60, 120, mVector2(48, 48)), nullptr, 1.0f, 1.0f));
    eSprite* tile = Sprite(Texture(Tile(), "tile.txr"), 32, 32);
    const mVector2 tiled(2.5f * 32, 1.5f * 32);
    ASSERT_TRUE(tile->DrawTiled(&m_camera, At(-280, -120, tiled), &tiled, 1.0f, 1.0f));
    const mVector2 pivot(20, 20);
    ASSERT_TRUE(arrow->Draw(&m_camera, At(100, -150, size, 30.0f, &pivot), nullptr, 1.0f, 1.0f));
    const std::vector<DWORD> frame = Frame();

    // The tip's red lands in the quarter each mode maps the image's top-left to.
    auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
    const struct { bool right, top; } quarters[3] = {{false, true}, {true, true}, {false, false}};
    for (int mode = 0; mode < 3; ++mode) {
        const float cx = xs[mode] + 32, cy = 152;
        const std::vector<Pixel> tip = Find(frame, red, xs[mode], 120, xs[mode] + 64, 184);
        ASSERT_GT(tip.size(), 20u) << mode;
        for (const Pixel& p : tip) {
            EXPECT_EQ(p.x - WIDTH / 2 > cx, quarters[mode].right) << mode;
            EXPECT_EQ(HEIGHT / 2 - p.y > cy, quarters[mode].top) << mode;
        }
    }
    // The shadow's black lies 1 to 2 pixels right of and below the white.
    auto whiteTest = [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; };
    auto blackTest = [](int r, int g, int b) { return r < 20 && g < 20 && b < 20; };
    const std::vector<Pixel> whites = Find(frame, whiteTest, 40, 100, 130, 190);
    const std::vector<Pixel> blacks = Find(frame, blackTest, 40, 100, 130, 190);
    ASSERT_FALSE(whites.empty());
    ASSERT_FALSE(blacks.empty());
    auto maxX = [](const std::vector<Pixel>& v) {
        int m = INT_MIN;
        for (const Pixel& p : v) m = std::max(m, p.x);
        return m;
    };
    auto maxY = [](const std::vector<Pixel>& v) {
        int m = INT_MIN;
        for (const Pixel& p : v) m = std::max(m, p.y);
        return m;
    };
    EXPECT_GE(maxX(blacks) - maxX(whites), 1);
    EXPECT_LE(maxX(blacks) - maxX(whites), 2);
    EXPECT_GE(maxY(blacks) - maxY(whites), 1);
    EXPECT_LE(maxY(blacks) - maxY(whites), 2);
    // The tiles: red left edges every 32 pixels, the last column half as wide.
    const int row = HEIGHT / 2 - (-120 + 16);
    std::vector<int> edges;
    int right = -1;
    for (int x = 0; x < WIDTH / 2; ++x) {  // the tiles' half of the screen
        const DWORD c = frame[size_t(row) * WIDTH + x];
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF;
        if (r > 200 && g < 60) edges.push_back(x);
        if (g > 150 || r > 200) right = x;
    }
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[1] - edges[0], 32);
    EXPECT_EQ(edges[2] - edges[1], 32);
    EXPECT_EQ(right + 1 - edges[2], 16);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "sprites"));
}

class TextFrameTest : public SpriteFrameTest {
protected:
    void SetUp() override {
        SpriteFrameTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(eBakeFont(KG_TEST_TTF, 16, 32, 126, &m_baked, &error)) << error;
        if (FromPack()) {
            LoadFromPack();
            if (HasFatalFailure()) return;
        } else {
            m_pFont = Make<eFont>();
            eFillFont(m_baked, m_pFont);
            m_pFont->m_pages.SetSize(static_cast<int>(m_baked.pages.size()), cHandleT<eSpriteMtl>());
            for (size_t i = 0; i < m_baked.pages.size(); ++i) {
                eTextureMap* page = Texture(m_baked.pages[i], ("page" + std::to_string(i) + ".txr").c_str());
                m_pFont->m_pages[static_cast<int>(i)] = StandardMaterial(page);
            }
        }
        m_pFont->Initialize(&m_pool, false);
    }
    void TearDown() override {
        if (!m_sOldRoot.empty()) {
            cFileSystem::Shutdown();
            cFileSystem::SetDataRoot(m_sOldRoot.c_str());
        }
        SpriteFrameTest::TearDown();
    }
    virtual bool FromPack() const { return false; }
    // The font writer's pack form of the font, packed, and the font loaded through the pack alone
    // with its page materials and their textures.
    void LoadFromPack() {
        constexpr uint32_t GUID_FIRST = 0x54585400;
        const std::string content = m_dir / "content", root = m_dir / "packed";
        std::string error;
        ASSERT_TRUE(eWriteFontPack(content, m_baked, "Body", GUID_FIRST, &error)) << error;
        cPackWriter pack;
        ASSERT_TRUE(pack.AddFolder(content)) << pack.Error();
        std::filesystem::create_directories(root);
        ASSERT_TRUE(pack.WriteFile(root + "/data.pak")) << pack.Error();
        std::filesystem::remove_all(content);
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(root.c_str());
        ASSERT_TRUE(cFileSystem::Init());
        InstallMaterialGroup();
        m_pFactory->AddGroup<eTextureGroup>(&m_pool);
        m_pFactory->AddGroup<eFontGroup>(&m_pool);
        eVideoPlatform::Lock(false);
        cObject* font =
            m_pFactory->CreateObject(eFont::Type(), cGUID(GUID_FIRST, FONT_GUID), 0, nullptr, true);
        eVideoPlatform::Lock(true);
        ASSERT_TRUE(font && !font->IsPlaceholder());
        m_pFont = static_cast<eFont*>(font);
        for (int i = 0; i < m_pFont->m_pages.GetSize(); ++i) {
            ASSERT_NE(m_pFont->m_pages[i].Get(), nullptr);
            ASSERT_TRUE(m_pFont->m_pages[i].Get()->IsA(eStandardSpriteMtl::Type()));
        }
    }
    // The requests drawn, checked on the pixels and against the golden image.
    void DrawAndCheck();
    // The box the request measures, in screen units: lower-left and size.
    mVector4 Box(const eFontDrawParams& request) {
        eFontDrawParams measure = request;
        measure.m_nFlags |= EFDF_MEASURE;
        measure.m_vSize.Set(0, 0);
        m_pFont->Draw(nullptr, measure);
        mVector2 corner;
        const float s = m_pFont->m_fScale * request.m_fScale;
        eSprite::AlignInRect(&m_camera, request.m_nAlignment,
                             mVector2(request.m_vPadding.x * s, request.m_vPadding.w * s), measure.m_vSize,
                             &corner, &request.m_rect);
        return mVector4(corner.x, corner.y, measure.m_vSize.x, measure.m_vSize.y);
    }

    eBakedFont m_baked;
    eFont* m_pFont = nullptr;
    std::string m_sOldRoot;
};

// The same text from the font as the font writer packs it.
class PackTextFrameTest : public TextFrameTest {
protected:
    bool FromPack() const override { return true; }
};

void TextFrameTest::DrawAndCheck() {
    struct Request {
        const char16_t* text;
        uint32_t flags;
        uint32_t color;
        mVector4 rect;
        uint32_t alignment;
        float maxWidth;
        float angle;
        std::function<bool(int, int, int)> test;
    };
    auto red = [](int r, int g, int b) { return r > g + 60 && r > b + 60; };
    auto green = [](int r, int g, int b) { return g > r + 60 && g > b + 60; };
    auto yellow = [](int r, int g, int b) { return r > b + 80 && g > b + 80; };
    auto cyan = [](int r, int g, int b) { return g > r + 60 && b > r + 60; };
    auto magenta = [](int r, int g, int b) { return r > g + 60 && b > g + 60; };
    const Request requests[] = {
        {u"The quick brown fox jumps over the lazy dog, and then it wraps to a second-line and a third.",
         EFDF_WRAP, 0xFFFF4040u, mVector4(-300, 40, 280, 180), 5, 260, 0, red},
        {u"A line that is far too long for its width", EFDF_ELLIPSIS, 0xFF40FF40u, mVector4(20, 190, 0, 0), 7,
         200, 0, green},
        {u"Shadowed line", EFDF_SHADOW, 0xFFFFFF40u, mVector4(20, 140, 0, 0), 7, 2048, 0, yellow},
        {u"secret pass", EFDF_MASK, 0xFF40FFFFu, mVector4(20, 90, 0, 0), 7, 2048, 0, cyan},
        {u"Turned block\nof two lines", 0, 0xFFFF40FFu, mVector4(60, -180, 0, 0), 7, 2048, 30, magenta},
    };
    std::vector<mVector4> boxes;
    for (const Request& r : requests) {
        eFontDrawParams params;
        params.m_pText = r.text;
        params.m_nFlags = r.flags;
        params.m_cText = mColor(r.color);
        params.m_rect = r.rect;
        params.m_nAlignment = r.alignment;
        params.m_fMaxWidth = r.maxWidth;
        params.m_fAngle = r.angle;
        boxes.push_back(Box(params));
        params.m_vSize.Set(boxes.back().z, boxes.back().w);
        m_pFont->Draw(&m_camera, params);
    }
    // The caret after the masked line.
    eStandardSpriteMtl* caretMaterial = StandardMaterial(Texture(SolidImage(255, 255, 255), "caret.txr"));
    caretMaterial->m_color = mColor(0xFFFFFFFFu);
    eSprite* caret = Make<eSprite>();
    caret->m_hMaterial = caretMaterial;
    caret->m_vSize.Set(2, 16);
    {
        eFontDrawParams params;
        params.m_pText = u"caret";
        params.m_cText = mColor(0xFF4040FFu);
        params.m_rect = mVector4(20, 40, 0, 0);
        params.m_nCaret = 5;
        params.m_hCaretSprite = caret;
        params.m_vSize.Set(200, 16);
        m_pFont->Draw(&m_camera, params);
    }
    const std::vector<DWORD> frame = Frame();

    // Every pixel of a request's colour lies in its measured box, grown by a pixel (the turned
    // block aside).
    for (size_t i = 0; i + 1 < std::size(requests); ++i) {
        const mVector4& box = boxes[i];
        const std::vector<Pixel> all = Find(frame, requests[i].test);
        const std::vector<Pixel> inside =
            Find(frame, requests[i].test, box.x - 1, box.y - 1, box.x + box.z + 1, box.y + box.w + 1);
        EXPECT_GT(all.size(), 20u) << i;
        EXPECT_EQ(all.size(), inside.size()) << i;
    }
    // The cut line ends in three separate dots: the last three runs of green columns are narrow.
    const mVector4& cut = boxes[1];
    std::vector<bool> columns(WIDTH, false);
    for (const Pixel& p : Find(frame, green, cut.x - 1, cut.y - 1, cut.x + cut.z + 1, cut.y + cut.w + 1))
        columns[size_t(p.x)] = true;
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < WIDTH; ++x)
        if (columns[size_t(x)] && (x == 0 || !columns[size_t(x - 1)]))
            runs.push_back({x, x});
        else if (columns[size_t(x)])
            runs.back().second = x;
    ASSERT_GE(runs.size(), 4u);
    for (size_t k = runs.size() - 3; k < runs.size(); ++k) EXPECT_LE(runs[k].second - runs[k].first, 2) << k;
    // The caret stands right of the last glyph.
    auto blue = [](int r, int g, int b) { return b > r + 60 && b > g + 60; };
    auto bright = [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; };
    const std::vector<Pixel> glyphs = Find(frame, blue, 0, 30, 320, 80);
    const std::vector<Pixel> bar = Find(frame, bright, 0, 30, 320, 80);
    ASSERT_FALSE(glyphs.empty());
    ASSERT_FALSE(bar.empty());
    int lastGlyph = 0, firstBar = WIDTH;
    for (const Pixel& p : glyphs) lastGlyph = std::max(lastGlyph, p.x);
    for (const Pixel& p : bar) firstBar = std::min(firstBar, p.x);
    EXPECT_GT(firstBar, lastGlyph);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "text"));
}

TEST_P(TextFrameTest, WrappedCutShadowedMaskedAndTurnedText) { DrawAndCheck(); }

TEST_P(PackTextFrameTest, TheWritersPackedFontDrawsTheSameText) { DrawAndCheck(); }

INSTANTIATE_TEST_SUITE_P(Paths, SpriteFrameTest, DrawPaths(), DrawPathName);
INSTANTIATE_TEST_SUITE_P(Paths, TextFrameTest, DrawPaths(), DrawPathName);
INSTANTIATE_TEST_SUITE_P(Paths, PackTextFrameTest, DrawPaths(), DrawPathName);

}  // namespace
