// Fonts: placeholder expansion, line layout (wrapping, cutting, masking, carets, measuring), the
// quads each page's batch receives, the records of every version and the glyph search.
#include "eengine/emodels/efont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/spritetestkit.h"
#include "eengine/eworld/ecamerabins.h"

namespace {

// Checks eFont with glyphs whose metrics are whole numbers, so that widths, pen positions and
// vertex counts can be compared exactly. The fixture builds two recording page materials and then
// a font that refers to them. From there a test either runs the layout alone through LayoutOf, or
// draws through DrawnBy and looks at the vertices written, the material calls and the values Draw
// put back into its parameters. The record tests write font records to a file, by hand for the old
// versions, and read them into a new font. Placeholder expansion is static and needs no font.
eFontGlyph Glyph(char16_t code, int advance, int page = 0, int xOffset = 0, int spacing = 0) {
    eFontGlyph g;
    g.m_nCode = code;
    // Cells lie on a grid of 16 columns, 8 wide, and 8 rows, 16 high, which fills a 128 x 128
    // page. 'A' is 65, so column 1 and row 4 put it at (8, 64). Codes 128 apart share a cell.
    g.m_nX = static_cast<uint16_t>((code % 16) * 8);
    g.m_nY = static_cast<uint16_t>((code / 16 % 8) * 16);
    g.m_nWidth = 8;
    g.m_nHeight = 12;
    g.m_nAdvance = static_cast<uint8_t>(advance);
    g.m_nXOffset = static_cast<int8_t>(xOffset);
    g.m_nSpacing = static_cast<int8_t>(spacing);
    g.m_nPage = static_cast<uint8_t>(page);
    return g;
}

// Whole-number metrics: letters 10 wide, 'W' 30, tab 40, '.' 2 with offset and spacing 1 (an
// ellipsis of 14), digits on page 1.
std::vector<eFontGlyph> TestGlyphs(bool dot = true) {
    std::vector<eFontGlyph> glyphs{Glyph(u'\t', 40), Glyph(u' ', 10), Glyph(u'*', 10), Glyph(u'-', 10)};
    // Each dot moves the pen by offset 1 + advance 2 + spacing 1 = 4. Leaving the dot out gives a
    // font that cannot draw an ellipsis.
    if (dot) glyphs.push_back(Glyph(u'.', 2, 0, 1, 1));
    // Digits sit on the second page so that mixed text has to feed two batches.
    for (char16_t c = u'0'; c <= u'9'; ++c) glyphs.push_back(Glyph(c, 10, 1));
    for (char16_t c = u'A'; c <= u'Z'; ++c) glyphs.push_back(Glyph(c, c == u'W' ? 30 : 10));
    for (char16_t c = u'a'; c <= u'z'; ++c) glyphs.push_back(Glyph(c, 10));
    return glyphs;
}

// Font tests share one font over two page materials. The materials keep their recorded calls until
// a test clears them, so a test that draws several cases clears them in between.
class FontTest : public cSpriteTest {
protected:
    // The order matters: the base fixture comes first because the objects are made through it, and
    // the pages come before the font because MakeFont stores them in it.
    void SetUp() override {
        cSpriteTest::SetUp();
        m_pPages[0] = MakeMaterial(MakeTexture(128, 128));
        m_pPages[1] = MakeMaterial(MakeTexture(64, 32));
        m_pFont = MakeFont(TestGlyphs());
    }
    // The render flags are static state that outlives a test, so they are put back here even if a
    // test returned early with a bit cleared.
    void TearDown() override {
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        cSpriteTest::TearDown();
    }
    // Builds a font on the two shared pages from glyphs in any order. They are sorted by code for
    // FindGlyph's search, and the sort is stable so that equal codes keep their given order.
    eFont* MakeFont(const std::vector<eFontGlyph>& glyphs) {
        std::vector<eFontGlyph> sorted = glyphs;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const eFontGlyph& a, const eFontGlyph& b) { return a.m_nCode < b.m_nCode; });
        eFont* font = Make<eFont>();
        font->m_pages.SetSize(2, cHandleT<eSpriteMtl>());
        font->m_pages[0] = m_pPages[0];
        font->m_pages[1] = m_pPages[1];
        font->m_glyphs.SetSize(static_cast<int>(sorted.size()), eFontGlyph());
        for (size_t i = 0; i < sorted.size(); ++i) font->m_glyphs[static_cast<int>(i)] = sorted[i];
        // Comes after the pages and glyphs are filled in: values derived from them, such as the
        // ellipsis width, are read by the tests straight after this.
        font->Initialize(&m_pool, false);
        return font;
    }
    eFont::Layout LayoutOf(const char16_t* text, uint32_t flags, float limit, const eFont* font = nullptr) {
        eFont::Layout layout;
        (font ? font : m_pFont)->LayoutText(text, flags, limit, &layout);
        return layout;
    }
    // The request drawn; the vertices it wrote.
    std::vector<SpriteVertex> DrawnBy(eFontDrawParams& params, const eFont* font = nullptr) {
        // The mark is taken before drawing so that the vertices returned are those of this one
        // call. The parameters are not const because Draw writes the page counts, and the size
        // when measuring, back into them.
        const int32_t mark = StreamMark();
        (font ? font : m_pFont)->Draw(nullptr, params);
        return WrittenSince(mark);
    }

    TestSpriteMtl* m_pPages[2] = {};
    eFont* m_pFont = nullptr;
};

// Runs the expansion on its own. The buffer is passed without a length, so ExpandText has to keep
// to MAX_TEXT characters including the terminator; the returned string ends at that terminator.
std::u16string Expand(const char16_t* text, std::vector<float> numbers,
                      std::vector<const char16_t*> strings) {
    eFontDrawParams params;
    params.m_pText = text;
    params.m_pNumbers = numbers.data();
    params.m_nNumbers = static_cast<int32_t>(numbers.size());
    params.m_pStrings = strings.data();
    params.m_nStrings = static_cast<int32_t>(strings.size());
    std::vector<char16_t> buffer(eFont::MAX_TEXT);
    eFont::ExpandText(params, buffer.data());
    return buffer.data();
}

TEST(FontExpansion, PlaceholdersTakeTheirValuesInTurn) {
    // Numbers are cut toward zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(Expand(u"a^b", {-2.7f}, {}), u"a-2b");
    // A null string takes its turn and expands to nothing, so the second placeholder still gets
    // "x".
    EXPECT_EQ(Expand(u"[~|~]", {}, {nullptr, u"x"}), u"[|x]");
    // Placeholders left over once the values run out stay in the text as they are.
    EXPECT_EQ(Expand(u"^^~~", {7.9f}, {u"s"}), u"7^s~");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number becomes 0, and values outside the 32-bit integer range are held at its ends.
    EXPECT_EQ(Expand(u"^ ^ ^", {nan, 1e20f, -1e20f}, {}), u"0 2147483647 -2147483648");
    // Past the buffer the expansion is cut, terminated.
    std::u16string many(eFont::MAX_TEXT, u'~');
    const std::u16string long_(3000, u'y');
    // Two placeholders become 3000 characters each and the others remain, so the full result would
    // be MAX_TEXT + 5998 characters. One place of the buffer goes to the terminator.
    EXPECT_EQ(Expand(many.c_str(), {}, {long_.c_str(), long_.c_str()}).size(), size_t(eFont::MAX_TEXT - 1));
}

// The lines of a layout as the text between breaks and line feeds (spaces at breaks dropped).
std::vector<std::u16string> Lines(const std::u16string& text, const eFont::Layout& layout) {
    std::vector<std::u16string> lines(1);
    int next = 0;
    for (int i = 0; i < layout.nEnd && i < static_cast<int>(text.size()); ++i) {
        // A break index names the character before which a new line starts. A space there is
        // dropped, while any other character opens the new line: "aa bb cc" at 45 breaks at 2 and
        // 5, and "aa-bb" at 35 breaks at 3, keeping the 'b'.
        if (next < layout.nBreaks && i == layout.breaks[next]) {
            ++next;
            lines.emplace_back();
            if (text[i] == u' ') continue;
        }
        // Line feeds are not listed among the breaks, so they start their line here.
        if (text[i] == u'\n') {
            lines.emplace_back();
            continue;
        }
        lines.back() += text[i];
    }
    return lines;
}

TEST_F(FontTest, WrappingBreaksAtSpacesHyphensAndLongWords) {
    // With letters 10 wide, "aa bb" is 50 and fits 75, but adding " cc" would make 80. Widths
    // leave out the space at a break, and a hyphen stays on the line it ends. A word too long is
    // split between letters, and a glyph wider than the limit, the 30 of 'W' against 20, still
    // gets a line to itself.
    const struct {
        const char16_t* text;
        float limit;
        std::vector<std::u16string> lines;
        std::vector<float> widths;
    } cases[] = {
        {u"aa bb cc", 45, {u"aa", u"bb", u"cc"}, {20, 20, 20}},
        {u"aa bb cc", 75, {u"aa bb", u"cc"}, {50, 20}},
        {u"aa-bb", 35, {u"aa-", u"bb"}, {30, 20}},
        {u"aaaaaa", 35, {u"aaa", u"aaa"}, {30, 30}},
        {u"W", 20, {u"W"}, {30}},
        {u"aWa", 20, {u"a", u"W", u"a"}, {10, 30, 10}},
        {u"aa bbb", 45, {u"aa", u"bbb"}, {20, 30}},
        {u"ab\ncd ef", 45, {u"ab", u"cd", u"ef"}, {20, 20, 20}},
    };
    for (const auto& c : cases) {
        const eFont::Layout layout = LayoutOf(c.text, EFDF_WRAP, c.limit);
        EXPECT_EQ(Lines(c.text, layout), c.lines)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        // Must stop the test on a mismatch, because the loop below indexes the expected widths by
        // the layout's line count.
        ASSERT_EQ(layout.nLines, static_cast<int>(c.widths.size()));
        for (int i = 0; i < layout.nLines; ++i) EXPECT_EQ(layout.widths[i], c.widths[i]) << i;
    }
}

TEST_F(FontTest, MaskCarriageReturnsAndTabs) {
    eFont::Layout masked = LayoutOf(u"a b\nc", EFDF_MASK, 1000);
    EXPECT_EQ(masked.nLines, 1);
    // Under the mask the space and the line feed count as glyphs like the letters: 5 x 10 on a
    // single line.
    EXPECT_EQ(masked.widths[0], 50.0f);
    EXPECT_EQ(masked.pageGlyphs[0], 5);
    eFont::Layout plain = LayoutOf(u"a\rb\tc", EFDF_MEASURE, 1000);
    // The carriage return takes no room and the tab takes 40: 10 + 10 + 40 + 10. The tab is not
    // counted as a glyph to draw, which leaves 3.
    EXPECT_EQ(plain.widths[0], 70.0f);
    EXPECT_EQ(plain.pageGlyphs[0], 3);
    EXPECT_EQ(LayoutOf(u"", EFDF_WRAP, 10).widths[0], 0.0f);
}

TEST_F(FontTest, LiteralTextBreaksNeitherAtSpacesNorAtLineFeeds) {
    // The same text under wrapping gives three lines, one from the feed and one from the space, as
    // a contrast to the literal layout.
    EXPECT_EQ(LayoutOf(u"ab\ncd ef", EFDF_WRAP, 45).nLines, 3);
    const eFont::Layout literal = LayoutOf(u"ab\ncd ef", EFDF_LITERAL, 1000);
    EXPECT_EQ(literal.nLines, 1);
    EXPECT_EQ(literal.nBreaks, 0);
    EXPECT_EQ(LayoutOf(u"a\rb", EFDF_LITERAL, 1000).nLines, 1);
}

TEST_F(FontTest, TheEllipsisCutKeepsRoomForThreeDots) {
    // Three dots take four advances and three times offset plus spacing: 8 + 6 = 14.
    ASSERT_EQ(m_pFont->m_fEllipsisWidth, 4 * 2 + 3 * (1 + 1));
    eFont::Layout cut = LayoutOf(u"aaaaaaaa", EFDF_ELLIPSIS, 50);
    EXPECT_EQ(cut.nCut, 3);  // 30 + 10 + 14 passes 50
    EXPECT_EQ(cut.pageGlyphs[0], 3 + 3);
    eFontDrawParams params;
    params.m_nFlags = EFDF_ELLIPSIS;
    params.m_fMaxWidth = 50;
    params.m_pText = u"aaaaaaaa";
    params.m_vSize.Set(200, 16);
    std::vector<SpriteVertex> v = DrawnBy(params);
    ASSERT_EQ(v.size(), 6u * 4u);
    // The dots: '.' cells at pens 30 + 1, 34 + 1, 38 + 1 from the line start.
    const float left = v[0].x;
    // There are four vertices to a quad, so quad 3 is the first dot. The first letter has no
    // offset, so its left edge marks the line start.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v[(3 + k) * 4].x - left, 31.0f + 4.0f * k) << k;
    // With wrapping too the text still ends at the cut.
    params.m_nFlags = EFDF_ELLIPSIS | EFDF_WRAP;
    EXPECT_EQ(DrawnBy(params).size(), 6u * 4u);

    std::vector<eFontGlyph> noDot = TestGlyphs(false);
    eFont* plain = MakeFont(noDot);
    EXPECT_EQ(plain->m_fEllipsisWidth, 0.0f);
    // Without a dot glyph no room is kept back: five letters fill the 50 exactly, which still
    // fits, and the sixth would pass it.
    EXPECT_EQ(LayoutOf(u"aaaaaaaa", EFDF_ELLIPSIS, 50, plain).nCut, 5);
    params.m_nFlags = EFDF_ELLIPSIS;
    EXPECT_EQ(DrawnBy(params, plain).size(), 5u * 4u);
}

TEST_F(FontTest, MeasuringAddsThePaddingAtTheScale) {
    // The incoming width acts as a minimum. The longest line is 3 x 10 at scale 2 = 60, so 5 grows
    // to 60 while 100 stays, and then the horizontal padding (1 + 3) x 2 = 8 is added. The height
    // is two lines of 16 at scale 2 plus (2 + 4) x 2 = 12, which gives 76.
    for (float previous : {5.0f, 100.0f}) {
        eFontDrawParams params;
        params.m_nFlags = EFDF_MEASURE;
        params.m_pText = u"a\naaa";
        params.m_fScale = 2.0f;
        params.m_vPadding = mVector4(1, 2, 3, 4);
        params.m_vSize.Set(previous, 0);
        EXPECT_TRUE(DrawnBy(params).empty());
        EXPECT_EQ(params.m_vSize.x, std::max(previous, 60.0f) + 8.0f);
        EXPECT_EQ(params.m_vSize.y, 2 * 16.0f * 2 + 12.0f);
    }
    // Without pages, or with the sprites' switch clear, nothing at all happens.
    eFontDrawParams params;
    params.m_nFlags = EFDF_MEASURE;
    params.m_pText = u"abc";
    params.m_vSize.Set(1, 2);
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS & ~eSprite::RENDER_SPRITES);
    m_pFont->Draw(nullptr, params);
    EXPECT_EQ(params.m_vSize.x, 1.0f);
    // The switch is set again before the next draw, so that the missing pages alone account for
    // the unchanged size.
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    eFont empty;
    empty.Draw(nullptr, params);
    EXPECT_EQ(params.m_vSize.y, 2.0f);
}

TEST_F(FontTest, TheCaretFollowsThePen) {
    TestSpriteMtl* caretMaterial = MakeMaterial(MakeTexture(8, 8));
    eSprite* caret = Make<eSprite>();
    caret->m_hMaterial = caretMaterial;
    caret->m_vSize.Set(2, 12);
    // The caret stands at the pen before the character of its index, and an index equal to the
    // length puts it after the text. On a line feed it already stands at the start of the next
    // line, 16 lower. An index past the end draws no caret, which the table marks with a negative
    // x.
    const struct {
        const char16_t* text;
        int32_t index;
        float x, y;  // from the box's lower-left corner
    } cases[] = {
        {u"ab", 2, 20, 0}, {u"ab", 1, 10, 0}, {u"a\nb", 1, 0, -16}, {u"", 0, 0, 0}, {u"ab", 3, -1, -1},
    };
    for (const auto& c : cases) {
        caretMaterial->m_calls.clear();
        eFontDrawParams params;
        params.m_pText = c.text;
        params.m_nCaret = c.index;
        params.m_hCaretSprite = caret;
        params.m_vSize.Set(200, 16);
        DrawnBy(params);
        if (c.x < 0) {
            EXPECT_TRUE(caretMaterial->m_calls.empty());
            continue;
        }
        ASSERT_EQ(caretMaterial->m_calls.size(), 1u) << c.index;
        const mVector3& at = caretMaterial->m_calls[0].world.m_pos;
        // The sprite's position is its centre, so half of its 2 x 12 size is taken off to get its
        // lower-left corner. Height runs along z.
        EXPECT_EQ(at.x - 1.0f, c.x) << c.index;
        EXPECT_EQ(at.z - 6.0f, c.y) << c.index;
    }
}

TEST_F(FontTest, EveryPageBatchGetsItsCountOfQuads) {
    std::u16string big;
    for (int i = 0; i < 500; ++i) big += u"ab 12 c-d\n";
    const struct {
        const char16_t* text;
        uint32_t flags;
        float maxWidth;
    } cases[] = {
        {u"Hello 42 world", 0, 2048},           {u"Hello 42 world", EFDF_WRAP, 60},
        {u"a1b2c3d4e5f6g7", EFDF_ELLIPSIS, 90}, {u"pass word 99", EFDF_MASK | EFDF_WRAP, 40},
        {u"x\r\ty\n\nz 7", EFDF_SHADOW, 2048},  {u"aa 11 bb 22 cc", EFDF_WRAP | EFDF_ELLIPSIS, 45},
        {big.c_str(), EFDF_WRAP, 30},
    };
    for (const auto& c : cases) {
        eFontDrawParams params;
        params.m_nFlags = c.flags;
        params.m_pText = c.text;
        params.m_fMaxWidth = c.maxWidth;
        params.m_vSize.Set(300, 100);
        const std::vector<SpriteVertex> v = DrawnBy(params);
        const int counts[2] = {params.m_nPageGlyphs[0], params.m_nPageGlyphs[1]};
        // The parameters have four page slots; the two beyond this font's pages must stay at zero.
        EXPECT_EQ(params.m_nPageGlyphs[2] + params.m_nPageGlyphs[3], 0);
        ASSERT_EQ(v.size(), size_t(counts[0] + counts[1]) * 4);
        // Page 0's batch first, then page 1's; no quad of either was left empty.
        for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i].color, 0xFFFFFFFFu) << i;
        // A shadow draws the same vertices a second time: the material calls double, but the
        // vertex count checked above does not. A page without glyphs gets no call at all.
        const int passes = (c.flags & EFDF_SHADOW) ? 2 : 1;
        for (int p = 0; p < 2; ++p) EXPECT_EQ(m_pPages[p]->m_calls.size(), size_t(counts[p] ? passes : 0));
        m_pPages[0]->m_calls.clear();
        m_pPages[1]->m_calls.clear();
    }
}

TEST_F(FontTest, GlyphsOfMissingPagesTakeRoomButAreNotDrawn) {
    std::vector<eFontGlyph> glyphs = TestGlyphs();
    glyphs.push_back(Glyph(u'#', 10, 7));  // no such page
    glyphs.push_back(Glyph(u'$', 10, 2));  // a page without a material
    eFont* font = MakeFont(glyphs);
    // Adds a third page with an empty handle, so '$' names a page that exists but has no material,
    // while page 7 of '#' stays out of range.
    font->m_pages.SetSize(3, cHandleT<eSpriteMtl>());
    eFont::Layout layout = LayoutOf(u"a#$b", EFDF_MEASURE, 1000, font);
    EXPECT_EQ(layout.widths[0], 40.0f);
    EXPECT_EQ(layout.pageGlyphs[0], 2);
    eFontDrawParams params;
    params.m_pText = u"a#$b";
    params.m_vSize.Set(100, 16);
    const std::vector<SpriteVertex> v = DrawnBy(params, font);
    ASSERT_EQ(v.size(), 8u);
    // 'b' is the second quad written, yet it lies 30 to the right of 'a', because the two glyphs
    // not drawn still move the pen by 10 each.
    EXPECT_EQ(v[4].x - v[0].x, 30.0f);
}

TEST_F(FontTest, LongTextsStayInsideTheTables) {
    std::u16string words;
    for (int i = 0; i < 3000; ++i) words += u"ab ";
    // A limit of 25 holds one "ab" of 20, so the text asks for 3000 lines and the count has to
    // stop at the table's size.
    eFont::Layout layout = LayoutOf(words.c_str(), EFDF_WRAP, 25);
    EXPECT_EQ(layout.nLines, eFont::MAX_LINES);
    EXPECT_LE(layout.nBreaks, eFont::MAX_BREAKS);
    std::u16string feeds(3000, u'\n');
    feeds += u"a";
    layout = LayoutOf(feeds.c_str(), EFDF_MEASURE, 25);
    EXPECT_EQ(layout.nLines, eFont::MAX_LINES);
    // The feeds use up the line table before the 'a' is reached, so it is not counted.
    EXPECT_EQ(layout.pageGlyphs[0], 0);
    eFontDrawParams params;
    params.m_nFlags = EFDF_WRAP;
    params.m_fMaxWidth = 25;
    params.m_pText = words.c_str();
    params.m_vSize.Set(100, 100);
    const size_t drawn = DrawnBy(params).size();
    // Drawing has to stop at the same character as the layout; otherwise the vertices would not
    // match the counts.
    EXPECT_EQ(drawn, size_t(params.m_nPageGlyphs[0]) * 4);
}

// Adds the material group, so that the page handles stored in a record can be resolved to
// materials again on reading.
class FontRecordTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        InstallMaterialGroup();
    }
    // An old record: one page, scale 2, size 12, line height 18, reserved 5, baseline -3 and the
    // fixed table, glyph i with metrics from i.
    void WriteOld(const char* name, uint32_t version, eSpriteMtl* page) {
        WriteRecord(name, [&](cFile& file) {
            eFont named;
            named.SetName("Old");
            cWriteBlock block(file, version);
            // The qualified call writes the base object's part alone, including the name, and
            // leaves out eFont's own record. The font fields then follow by hand in the order the
            // reader expects.
            named.cObject::Write(file);
            cHandleT<eSpriteMtl> handle = page;
            block << handle << 2.0f << 12.0f << 18.0f << int32_t(5) << -3.0f;
            for (int i = 0; i < 256; ++i) {
                if (version == 7) {
                    // The top four bits are set on purpose and must be dropped on reading: for
                    // glyph 65, 0xF041 becomes 65.
                    block.WriteU16(static_cast<uint16_t>(0xF000 | i));
                    block.WriteU16(static_cast<uint16_t>(i * 2));
                    block.WriteU8(7);
                    block.WriteU8(9);
                }
                if (version == 6) {
                    // Version 6 keeps the metrics as floats, which are cut toward zero: -1.7 to
                    // -1, 2.9 to 2 and -0.5 to 0. Glyph 65 has 65 % 3 = 2, so its 12.5 becomes an
                    // advance of 12.
                    for (float f : {-1.7f, 2.9f, 10.5f + (i % 3), -0.5f}) block.WriteFloat(f);
                } else if (version <= 7) {
                    block.WriteS8(-1);
                    block.WriteS8(2);
                    block.WriteU8(static_cast<uint8_t>(10 + i % 3));
                    block.WriteS8(-1);
                }
            }
            // Up to version 6 a fixed 256-byte name follows the glyph table.
            if (version <= 6) {
                char name256[256] = "old texture";
                block.WriteRaw(256, name256);
            }
            block.End();
        });
    }
};

TEST_F(FontRecordTest, OldVersionsReadTheirFixedTables) {
    TestSpriteMtl* filtered = GroupedMaterial(MakeTexture(256, 256, 1));
    TestSpriteMtl* sharp = GroupedMaterial(MakeTexture(256, 256, 0));
    // Versions 5 and 6 store no cells, so these come from a 16 x 16 grid over the 256-pixel page:
    // 65 is column 1, row 4, at (16, 64). On the filtered texture the cell starts one pixel
    // further along y and is 15 wide instead of 16.
    const struct {
        uint32_t version;
        eSpriteMtl* page;
        int x65, y65, size;
        int yOffset, xOffset, spacing;
    } cases[] = {
        {7, sharp, 65, 130, 7, -1, 2, -1},  // cells as stored, upper bits dropped
        {6, filtered, 16, 64 + 1, 15, -1, 2, 0},
        {6, sharp, 16, 64, 16, -1, 2, 0},
        {5, filtered, 16, 65, 15, -1, 2, -1},
    };
    for (const auto& c : cases) {
        WriteOld("old.fnt", c.version, c.page);
        eFont& font = *Make<eFont>();
        ASSERT_TRUE(ReadRecord("old.fnt", font)) << c.version;
        ASSERT_EQ(font.m_glyphs.GetSize(), 256);
        ASSERT_EQ(font.m_pages.GetSize(), 1);
        EXPECT_EQ(font.m_fScale, 2.0f);
        EXPECT_EQ(font.m_fLineHeight, 18.0f);
        EXPECT_EQ(font.m_nReserved, 5);
        EXPECT_EQ(font.m_fBaseline, -3.0f);
        const eFontGlyph* a = font.FindGlyph(65);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nX, c.x65) << c.version;
        EXPECT_EQ(a->m_nY, c.y65) << c.version;
        EXPECT_EQ(a->m_nWidth, c.size) << c.version;
        EXPECT_EQ(a->m_nYOffset, c.yOffset) << c.version;
        EXPECT_EQ(a->m_nXOffset, c.xOffset) << c.version;
        EXPECT_EQ(a->m_nAdvance, 10 + 65 % 3) << c.version;
        EXPECT_EQ(a->m_nSpacing, c.spacing) << c.version;
        EXPECT_EQ(a->m_nPage, 0);
        EXPECT_EQ(font.m_pageScales[0].x, 1.0f / 256);
    }
}

TEST_F(FontRecordTest, VersionEightRoundTripsSortedAndOthersFail) {
    eFont& font = *Make<eFont>();
    font.SetName("Body");
    font.m_pages.SetSize(2, cHandleT<eSpriteMtl>());
    font.m_pages[0] = GroupedMaterial(MakeTexture(128, 64));
    font.m_pages[1] = GroupedMaterial(nullptr);
    font.m_fScale = 1.5f;
    font.m_fLineHeight = 20.0f;
    font.m_fBaseline = 2.0f;
    font.m_nReserved = -9;
    // Written out of order, with a duplicate: the first of equal codes is found.
    const std::vector<eFontGlyph> glyphs{Glyph(u'z', 11), Glyph(u'.', 3, 0, 1, 2), Glyph(u'b', 12, 1),
                                         Glyph(u'z', 99), Glyph(u'a', 13)};
    font.m_glyphs.SetSize(5, eFontGlyph());
    for (int i = 0; i < 5; ++i) font.m_glyphs[i] = glyphs[i];
    // This is the first 'z'. Bits above the low twelve do not survive the round trip, so 0x123 is
    // expected back.
    font.m_glyphs[0].m_nX = 0xF123;
    WriteRecord("v8.fnt", [&](cFile& file) { font.Write(file); });
    eFont& read = *Make<eFont>();
    ASSERT_TRUE(ReadRecord("v8.fnt", read));
    EXPECT_STREQ(read.GetName(), "Body");
    EXPECT_EQ(read.m_fScale, 1.5f);
    EXPECT_EQ(read.m_nReserved, -9);
    ASSERT_EQ(read.m_glyphs.GetSize(), 5);
    // Equal neighbours are allowed because both 'z' glyphs are kept. The search must find the one
    // written first, with advance 11 and not 99.
    for (int i = 1; i < 5; ++i) EXPECT_LE(read.m_glyphs[i - 1].m_nCode, read.m_glyphs[i].m_nCode);
    for (char16_t c : {u'a', u'b', u'z', u'.'}) EXPECT_NE(read.FindGlyph(c), nullptr);
    EXPECT_EQ(read.FindGlyph(u'z')->m_nAdvance, 11);
    EXPECT_EQ(read.FindGlyph(u'z')->m_nX, 0x123);
    EXPECT_EQ(read.FindGlyph(u'b')->m_nPage, 1);
    EXPECT_EQ(read.m_pages[0].Get(), font.m_pages[0].Get());
    ASSERT_EQ(read.m_pageScales.GetSize(), 2);
    EXPECT_EQ(read.m_pageScales[0].x, 1.0f / 128);
    EXPECT_EQ(read.m_pageScales[0].y, 1.0f / 64);
    // A page without a texture has no size to invert, so its scale is zero.
    EXPECT_EQ(read.m_pageScales[1].x, 0.0f);
    EXPECT_EQ(read.m_fEllipsisWidth, 4 * 3 + 3 * (1 + 2));
    eFont& copy = *Make<eFont>();
    copy.CopyFrom(&read);
    EXPECT_EQ(copy.m_glyphs.GetSize(), 5);
    // The copy is not initialised here, so CopyFrom itself has to leave it with the derived width.
    EXPECT_EQ(copy.m_fEllipsisWidth, read.m_fEllipsisWidth);

    // These are the versions just outside the readable range of 5 to 8. Both fail with the logged
    // message, but the one that is too new also raises an assertion.
    for (uint32_t version : {4u, 9u}) {
        cLogCapture log;
        WriteRecord("bad.fnt", [&](cFile& file) {
            cWriteBlock block(file, version);
            font.cObject::Write(file);
            block.WriteU32(0);
            block.End();
        });
        eFont& bad = *Make<eFont>();
        EXPECT_FALSE(ReadRecord("bad.fnt", bad));
        const std::string message =
            "Read failed for object of type: [eFont]. FileVersion: [" + std::to_string(version) + "/5]";
        EXPECT_TRUE(log.Contains(message)) << message;
        EXPECT_EQ(log.Assertions().size(), version > 8 ? 1u : 0u);
    }
}

TEST_F(FontTest, FindGlyphIsTheBinarySearch) {
    // A fixed seed makes the same codes and queries come up on each run.
    std::mt19937 random(64);
    std::vector<eFontGlyph> glyphs;
    // Steps of 1 to 40 give ascending codes without duplicates but with gaps, so the queries meet
    // both present and absent codes.
    for (int code = 0; code < 0x10000; code += 1 + static_cast<int>(random() % 40))
        glyphs.push_back(Glyph(char16_t(code), 5));
    eFont* font = MakeFont(glyphs);
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    for (int i = 0; i < 10000; ++i) {
        const uint16_t code = static_cast<uint16_t>(any(random));
        auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                                   [](const eFontGlyph& g, uint16_t c) { return g.m_nCode < c; });
        const bool present = it != glyphs.end() && it->m_nCode == code;
        const eFontGlyph* found = font->FindGlyph(code);
        ASSERT_EQ(found != nullptr, present) << code;
        if (found) {
            // The codes were already in order, so sorting in MakeFont moved nothing and positions
            // in the font and in the vector can be compared directly.
            EXPECT_EQ(found - font->m_glyphs.GetData(), it - glyphs.begin());
        }
    }
}

}  // namespace
