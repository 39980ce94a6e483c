// The font writer: DejaVu Sans at 16 px, codes 32-126, rasterised, packed and written; the font and
// its page read back with the metrics it rasterised, cells apart and inside their page, sorted; and
// its pack form loads through a pack with a standard sprite material per page.
#include "efontwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/cpackfile.h"
#include "cpackwriter.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/spritetestkit.h"
#include "espritewriter.h"

namespace {

class FontWriterTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        std::string error;
        ASSERT_TRUE(eBakeFont(KG_TEST_TTF, 16, 32, 126, &m_baked, &error)) << error;
    }
    void TearDown() override {
        if (!m_sOldRoot.empty()) {
            cFileSystem::Shutdown();
            cFileSystem::SetDataRoot(m_sOldRoot.c_str());
        }
        cSpriteTest::TearDown();
    }
    // The folder packed into a data root of its own, the folder removed, the pack mounted; the
    // groups the loads need installed.
    void PackAndMount(const std::string& content) {
        cPackWriter pack;
        ASSERT_TRUE(pack.AddFolder(content)) << pack.Error();
        const std::string root = m_dir / "packed";
        std::filesystem::create_directories(root);
        ASSERT_TRUE(pack.WriteFile(root + "/data.pak")) << pack.Error();
        std::filesystem::remove_all(content);
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(root.c_str());
        ASSERT_TRUE(cFileSystem::Init());
        ASSERT_TRUE(cFileSystem::GetPackFile().IsLoaded());
        InstallMaterialGroup();
        m_pFactory->AddGroup<eTextureGroup>(&m_pool);
        m_pFactory->AddGroup<eFontGroup>(&m_pool);
        m_pFactory->AddGroup<eSpriteGroup>(&m_pool);
    }
    // The object of the GUID loaded from its own file, null when it is not there.
    template <class T>
    T* Load(const cGUID& guid) {
        eVideoPlatform::Lock(false);
        cObject* object = m_pFactory->CreateObject(T::Type(), guid, 0, nullptr, true);
        eVideoPlatform::Lock(true);
        EXPECT_TRUE(object && !object->IsPlaceholder());
        return object && !object->IsPlaceholder() ? static_cast<T*>(object) : nullptr;
    }
    // A standard sprite material of the GUID and name, textured with a loaded texture of that name.
    static void ExpectMaterial(eSpriteMtl* material, const cGUID& guid, const std::string& name, int width) {
        ASSERT_NE(material, nullptr) << name;
        EXPECT_TRUE(material->IsA(eStandardSpriteMtl::Type()));
        EXPECT_FALSE(material->IsPlaceholder());
        EXPECT_EQ(material->GetGUID(), guid);
        EXPECT_EQ(material->GetName(), name);
        eTexture* texture = material->m_hTextures[0].Get();
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_FALSE(texture->IsPlaceholder());
        EXPECT_EQ(texture->GetName(), name);
        EXPECT_EQ(texture->m_nWidth, width);
        EXPECT_EQ(texture->m_nFormat, eTexture::FORMAT_A8R8G8B8);
    }

    eBakedFont m_baked;
    std::string m_sOldRoot;
};

TEST_F(FontWriterTest, CellsArePackedApartInsideTheirPagesAndSorted) {
    ASSERT_EQ(m_baked.glyphs.size(), 95u);
    ASSERT_FALSE(m_baked.pages.empty());
    EXPECT_EQ(m_baked.fSize, 16.0f);
    EXPECT_GT(m_baked.fLineHeight, 16.0f);
    const auto& g = m_baked.glyphs;
    for (size_t i = 0; i < g.size(); ++i) {
        if (i) {
            EXPECT_LT(g[i - 1].m_nCode, g[i].m_nCode);
        }
        EXPECT_LT(g[i].m_nPage, m_baked.pages.size());
        EXPECT_LE(g[i].m_nX + g[i].m_nWidth, eBakedFont::PAGE_SIZE) << g[i].m_nCode;
        EXPECT_LE(g[i].m_nY + g[i].m_nHeight, eBakedFont::PAGE_SIZE) << g[i].m_nCode;
        for (size_t j = i + 1; j < g.size(); ++j) {
            if (g[i].m_nPage != g[j].m_nPage || !g[i].m_nWidth || !g[j].m_nWidth) continue;
            const bool apart =
                g[i].m_nX + g[i].m_nWidth <= g[j].m_nX || g[j].m_nX + g[j].m_nWidth <= g[i].m_nX ||
                g[i].m_nY + g[i].m_nHeight <= g[j].m_nY || g[j].m_nY + g[j].m_nHeight <= g[i].m_nY;
            EXPECT_TRUE(apart) << g[i].m_nCode << " " << g[j].m_nCode;
        }
    }
    // 'W' is wider than 'i', the space draws nothing and 'g' reaches below the baseline.
    auto find = [&](char16_t c) {
        return std::find_if(g.begin(), g.end(), [c](const eFontGlyph& x) { return x.m_nCode == c; });
    };
    EXPECT_GT(find(u'W')->m_nAdvance, find(u'i')->m_nAdvance);
    EXPECT_EQ(find(u' ')->m_nWidth, 0);
    EXPECT_LT(find(u'g')->m_nYOffset, 0);
    // A cell holds its glyph's coverage.
    const eFontGlyph& m = *find(u'M');
    int covered = 0;
    for (int y = 0; y < m.m_nHeight; ++y)
        for (int x = 0; x < m.m_nWidth; ++x)
            covered += m_baked.pages[m.m_nPage].At(m.m_nX + x, m.m_nY + y)[3] > 128;
    EXPECT_GT(covered, m.m_nWidth * m.m_nHeight / 4);
    std::string error;
    eBakedFont none;
    EXPECT_FALSE(eBakeFont("/nonexistent.ttf", 16, 32, 126, &none, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FontWriterTest, TheFilesReadBackWithTheRasterisedMetrics) {
    InstallMaterialGroup();
    TestSpriteMtl* page = GroupedMaterial(nullptr);
    const std::string folder = m_dir / "out";
    std::string error;
    ASSERT_TRUE(eWriteFontFiles(folder, m_baked, "Body", {page}, &error)) << error;

    eTextureMap* texture = Make<eTextureMap>();
    cFile file;
    ASSERT_TRUE(file.Open((folder + "/Textures/Body_page0.txr").c_str()));
    eVideoPlatform::Lock(false);
    ASSERT_TRUE(texture->Read(file, &m_pool));
    eVideoPlatform::Lock(true);
    file.Close();
    EXPECT_EQ(texture->m_nWidth, eBakedFont::PAGE_SIZE);
    EXPECT_EQ(texture->m_nFormat, eTexture::FORMAT_A8R8G8B8);
    EXPECT_STREQ(texture->GetName(), "Body_page0");
    page->m_hTextures[0] = texture;

    eFont* font = Make<eFont>();
    ASSERT_TRUE(file.Open((folder + "/Fonts/Body.fnt").c_str()));
    ASSERT_TRUE(font->Read(file, &m_pool));
    file.Close();
    EXPECT_STREQ(font->GetName(), "Body");
    EXPECT_EQ(font->m_fLineHeight, m_baked.fLineHeight);
    EXPECT_EQ(font->m_fBaseline, m_baked.fBaseline);
    ASSERT_EQ(font->m_pages.GetSize(), static_cast<int>(m_baked.pages.size()));
    EXPECT_EQ(font->m_pages[0].Get(), page);
    ASSERT_EQ(font->m_glyphs.GetSize(), static_cast<int>(m_baked.glyphs.size()));
    for (const eFontGlyph& want : m_baked.glyphs) {
        const eFontGlyph* got = font->FindGlyph(want.m_nCode);
        ASSERT_NE(got, nullptr);
        // Field by field: the structure's padding byte holds whatever its storage held.
        auto fields = [](const eFontGlyph& x) {
            return std::make_tuple(x.m_nCode, x.m_nX, x.m_nY, x.m_nWidth, x.m_nHeight, x.m_nYOffset,
                                   x.m_nXOffset, x.m_nAdvance, x.m_nSpacing, x.m_nPage);
        };
        EXPECT_EQ(fields(*got), fields(want)) << want.m_nCode;
    }
}

// The pack form: the font, each page's texture and each page's standard sprite material in files
// named for their GUIDs, packed, and the font loaded by its GUID through the pack alone, its page
// handles bringing in the materials and those their textures.
TEST_F(FontWriterTest, ThePackFormLoadsThroughThePackWithItsPageMaterials) {
    constexpr uint32_t GUID_FIRST = 0x464E5400;
    const std::string content = m_dir / "content";
    std::string error;
    ASSERT_TRUE(eWriteFontPack(content, m_baked, "Body", GUID_FIRST, &error)) << error;
    PackAndMount(content);
    eFont* font = Load<eFont>(cGUID(GUID_FIRST, FONT_GUID));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Body");
    EXPECT_EQ(font->m_glyphs.GetSize(), static_cast<int>(m_baked.glyphs.size()));
    ASSERT_EQ(font->m_pages.GetSize(), static_cast<int>(m_baked.pages.size()));
    for (int i = 0; i < font->m_pages.GetSize(); ++i)
        ExpectMaterial(font->m_pages[i].Get(), cGUID(GUID_FIRST, PAGE_MATERIAL_GUID + uint32_t(i)),
                       "Body_page" + std::to_string(i), eBakedFont::PAGE_SIZE);
}

// The demo content's font and sprite, from the same writers.
TEST_F(FontWriterTest, TheDemoFontAndSpriteLoadThroughThePack) {
    const std::string content = m_dir / "demo";
    std::string error;
    ASSERT_TRUE(eWriteDemoFontAndSprite(content, KG_TEST_TTF, &error)) << error;
    PackAndMount(content);
    eFont* font = Load<eFont>(cGUID(DEMO_FONT_GUID_FIRST, FONT_GUID));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_fSize, 16.0f);
    EXPECT_NE(font->FindGlyph(u'~'), nullptr);
    ASSERT_GE(font->m_pages.GetSize(), 1);
    ExpectMaterial(font->m_pages[0].Get(), cGUID(DEMO_FONT_GUID_FIRST, PAGE_MATERIAL_GUID), "DemoFont_page0",
                   eBakedFont::PAGE_SIZE);
    eSprite* sprite = Load<eSprite>(cGUID(DEMO_SPRITE_GUID_FIRST, SPRITE_GUID));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_vSize.x, 64.0f);
    EXPECT_EQ(sprite->m_vSize.y, 64.0f);
    ExpectMaterial(sprite->m_hMaterial.Get(), cGUID(DEMO_SPRITE_GUID_FIRST, SPRITE_MATERIAL_GUID),
                   "DemoSprite", 64);
    // The badge: opaque white at its centre, transparent in its corners.
    const eImageRGBA badge = eDemoSpriteImage();
    EXPECT_EQ(badge.At(32, 32)[3], 255);
    EXPECT_GT(badge.At(32, 32)[0], 240);
    EXPECT_EQ(badge.At(0, 0)[3], 0);
}

TEST(FontWriterTool, WritesTheFontAndRefusesBadArguments) {
    cScratchDir dir;
    const std::string tool = KG_FONTWRITER;
    const std::string out = dir / "tool";
    const std::string ok =
        tool + " --ttf " KG_TEST_TTF " --size 16 --first 32 --last 126 --out " + out + " > /dev/null";
    EXPECT_EQ(std::system(ok.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(out + "/Fonts/Font.fnt"));
    EXPECT_TRUE(std::filesystem::exists(out + "/Textures/Font_page0.txr"));
    const std::string demo = tool + " --ttf " KG_TEST_TTF " --demo " + out + "/demo > /dev/null";
    EXPECT_EQ(std::system(demo.c_str()), 0);
    char guid[CGUID_TEXT_SIZE];
    cGUID(DEMO_SPRITE_GUID_FIRST, SPRITE_GUID).Format(guid);
    EXPECT_TRUE(std::filesystem::exists(out + "/demo/Sprites/" + guid + ".spr"));
    for (const char* bad : {" --size 0 --first 32 --last 126", " --size 16 --first 50 --last 40", " --size x",
                            " --size 16 --first 32 --last 126 --demo d"}) {
        const std::string line = tool + " --ttf " KG_TEST_TTF + bad + " --out " + out + " 2> /dev/null";
        EXPECT_NE(std::system(line.c_str()), 0) << bad;
    }
}

}  // namespace
