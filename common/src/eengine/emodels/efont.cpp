/*
 * Measures and draws 16-bit text with glyphs taken from one or more texture pages. Read accepts
 * the current format or converts an older table of 256 glyphs, then sorts the glyphs by code,
 * which the binary search in FindGlyph depends on. Draw expands the text, lets LayoutText find
 * line breaks, line widths and the glyph count of each page, and then hands over to Measure or
 * DrawText. DrawText sizes one quad batch per page from those counts and fills it with Walk.
 * LayoutText and Walk must therefore skip, break and count characters by the same rules.
 */
#include "eengine/emodels/efont.h"

#include <algorithm>
#include <cmath>

#include "ccore/cclass.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cstrutil.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"

cCLASS_TYPE(eFont, "Font", 64, cObject);
cCLASS_STARTUP(eFontGroup);

namespace {

constexpr char16_t LINE_FEED = 10, CARRIAGE_RETURN = 13, TAB = 9, SPACE = 32;
constexpr char16_t MASK_CHAR = u'*', HYPHEN = u'-', DOT = u'.';
constexpr int OLD_GLYPHS = 256;
constexpr int OLD_GRID = 16;
// In font units; the drawing code multiplies it by the text scale.
constexpr float SHADOW_OFFSET = 1.5f;

bool IsSpace(char16_t c) { return c == SPACE || c == TAB; }

// A float cut toward zero into a signed or unsigned byte, clamped to its range.
template <class T>
T CutToByte(float value) {
    // The range follows the sign of T: 300.7 becomes 255 as an unsigned byte, and -3.9 becomes -3
    // as a signed one.
    const float lo = std::is_signed_v<T> ? -128.0f : 0.0f, hi = std::is_signed_v<T> ? 127.0f : 255.0f;
    // NaN is the one value that differs from itself. It would pass through the clamp, and casting
    // it to an integer is undefined.
    if (!(value == value)) return 0;
    return static_cast<T>(std::trunc(std::clamp(value, lo, hi)));
}

// A '^' value cut toward zero, clamped to the 32-bit range; NaN prints as 0.
int32_t CutToInt(float value) {
    if (!(value == value)) return 0;
    // As a float this bound is 2147483648, so the test catches the values the cast could not hold;
    // the next float below it, 2147483520, still fits.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

// Stores 13 bytes in the order that Read expects: three 16-bit values, then seven single bytes.
// The cell position is masked on both sides, so bits outside CELL_MASK do not survive a save.
void eFontGlyph::Write(cWriteBlock& block) const {
    block.WriteU16(m_nCode);
    block.WriteU16(m_nX & CELL_MASK);
    block.WriteU16(m_nY & CELL_MASK);
    block.WriteU8(m_nWidth);
    block.WriteU8(m_nHeight);
    block.WriteS8(m_nYOffset);
    block.WriteS8(m_nXOffset);
    block.WriteU8(m_nAdvance);
    block.WriteS8(m_nSpacing);
    block.WriteU8(m_nPage);
}

void eFontGlyph::Read(cReadBlock& block) {
    m_nCode = block.ReadU16();
    m_nX = block.ReadU16() & CELL_MASK;
    m_nY = block.ReadU16() & CELL_MASK;
    m_nWidth = block.ReadU8();
    m_nHeight = block.ReadU8();
    // The byte arrives unsigned and the cast gives it back its sign, so 254 becomes -2.
    m_nYOffset = static_cast<int8_t>(block.ReadU8());
    m_nXOffset = static_cast<int8_t>(block.ReadU8());
    m_nAdvance = block.ReadU8();
    m_nSpacing = static_cast<int8_t>(block.ReadU8());
    m_nPage = block.ReadU8();
}

#if !defined(KG_FINAL)
void eFont::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block << m_pages << m_fScale << m_fSize << m_fLineHeight << m_nReserved << m_fBaseline << m_glyphs;
    block.End();
}
#endif

bool eFont::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The version is tested first, so a block of an unsupported version has nothing of its base
    // class read.
    if (!block.IsVersion(OLDEST) || !cObject::Read(file, pool)) {
        cRecordReadFailed(block, Type(), OLDEST);
        block.End();
        return false;
    }
    const uint32_t version = block.GetVersion();
    if (version == VERSION) {
        block >> m_pages;
    } else {
        // Read in place: a reference resolves in the pool that holds the handle.
        m_pages.SetSize(1, cHandleT<eSpriteMtl>());
        if (m_pages.GetSize() == 1) block >> m_pages[0];
    }
    block >> m_fScale >> m_fSize >> m_fLineHeight >> m_nReserved >> m_fBaseline;
    if (version == VERSION) {
        block >> m_glyphs;
    } else {
        ReadGlyphTable(block, version);
        block.Skip();  // the dropped texture name and whatever else an old block holds
    }
    // A failed block returns before the sort and Initialize, so the derived values are not rebuilt
    // from partial data.
    const bool ok = block.End();
    if (!ok) {
        cRecordReadFailed(block, Type(), OLDEST);
        return false;
    }
    // Must come before Initialize, which looks up the dot with the binary search.
    SortGlyphs();
    Initialize(pool, false);
    return true;
}

// Old tables hold no codes: the position in the table is the character code. Version 7 stores a
// cell for each glyph, while the other old versions imply it by a fixed grid. Version 6 stores its
// metrics as floats, the others as single bytes.
void eFont::ReadGlyphTable(cReadBlock& block, uint32_t version) {
    m_glyphs.SetSize(OLD_GLYPHS, eFontGlyph());
    if (m_glyphs.GetSize() != OLD_GLYPHS) return;
    eFontGlyph* glyphs = m_glyphs.GetData();
    for (int i = 0; i < OLD_GLYPHS; ++i) {
        eFontGlyph& g = glyphs[i];
        g.m_nCode = static_cast<uint16_t>(i);
        if (version == 7) {
            g.m_nX = block.ReadU16() & eFontGlyph::CELL_MASK;
            g.m_nY = block.ReadU16() & eFontGlyph::CELL_MASK;
            g.m_nWidth = block.ReadU8();
            g.m_nHeight = block.ReadU8();
        }
        if (version == 6) {
            // Fractions are dropped and values outside the byte range are clamped, because the
            // current glyph keeps its metrics in bytes.
            g.m_nYOffset = CutToByte<int8_t>(block.ReadFloat());
            g.m_nXOffset = CutToByte<int8_t>(block.ReadFloat());
            g.m_nAdvance = CutToByte<uint8_t>(block.ReadFloat());
            g.m_nSpacing = CutToByte<int8_t>(block.ReadFloat());
        } else {
            g.m_nYOffset = static_cast<int8_t>(block.ReadU8());
            g.m_nXOffset = static_cast<int8_t>(block.ReadU8());
            g.m_nAdvance = block.ReadU8();
            g.m_nSpacing = static_cast<int8_t>(block.ReadU8());
        }
    }
    if (version == 7) return;
    // The grid of 16 x 16 cells; filtered pages keep a texel between the rows.
    const eSpriteMtl* first = m_pages.GetSize() > 0 ? m_pages[0].Get() : nullptr;
    // The page reference was read ahead of this table, so its filter setting can be asked for
    // here. Without a texture the cells keep their full size.
    const eTexture* texture = first ? first->m_hTextures[0].Get() : nullptr;
    const bool inset = texture && texture->m_bFilter != 0;
    for (int i = 0; i < OLD_GLYPHS; ++i) {
        eFontGlyph& g = glyphs[i];
        // Code 65 lies in column 65 % 16 = 1 and row 65 / 16 = 4, so its cell starts at 16, 64.
        // With the inset it starts at 16, 65 and measures 15 x 15.
        g.m_nX = static_cast<uint16_t>((i % OLD_GRID) * OLD_GRID);
        g.m_nY = static_cast<uint16_t>((i / OLD_GRID) * OLD_GRID + (inset ? 1 : 0));
        g.m_nWidth = g.m_nHeight = static_cast<uint8_t>(inset ? OLD_GRID - 1 : OLD_GRID);
    }
}

// Files are not checked for order; the search needs it.
void eFont::SortGlyphs() {
    eFontGlyph* glyphs = m_glyphs.GetData();
    if (!glyphs) return;
    // The stable sort keeps glyphs with equal codes in file order, and FindGlyph returns the first
    // of them, so the earliest duplicate wins.
    std::stable_sort(glyphs, glyphs + m_glyphs.GetSize(),
                     [](const eFontGlyph& a, const eFontGlyph& b) { return a.m_nCode < b.m_nCode; });
}

// Rebuilds the values that are not streamed: the size of a texel on each page, and the width kept
// free for an ellipsis. A page without a usable texture gets a scale of 0 instead of a division by
// 0.
void eFont::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, callBase);
    const int pages = m_pages.GetSize();
    m_pageScales.SetSize(pages, mVector2(0.0f, 0.0f));
    for (int i = 0; i < m_pageScales.GetSize(); ++i) {
        const eSpriteMtl* material = m_pages[i].Get();
        const eTexture* texture = material ? material->m_hTextures[0].Get() : nullptr;
        if (texture && texture->m_nWidth > 0 && texture->m_nHeight > 0)
            m_pageScales[i].Set(1.0f / texture->m_nWidth, 1.0f / texture->m_nHeight);
        else
            m_pageScales[i].Set(0.0f, 0.0f);
    }
    const eFontGlyph* dot = FindGlyph(DOT);
    // With an advance of 5, an offset of 1 and a spacing of 1 this gives 20 + 6 = 26. The three
    // dots move the pen by 21, so one further advance is reserved.
    m_fEllipsisWidth = dot ? 4.0f * dot->m_nAdvance + 3.0f * (dot->m_nXOffset + dot->m_nSpacing) : 0.0f;
}

eFont& eFont::operator=(const eFont& other) {
    if (this == &other) return *this;
    cObject::CopyFrom(&other);
    m_nReserved = other.m_nReserved;
    m_pages = other.m_pages;
    m_fScale = other.m_fScale;
    m_fSize = other.m_fSize;
    m_fLineHeight = other.m_fLineHeight;
    m_fBaseline = other.m_fBaseline;
    // The derived values are copied along with their sources, so the copy needs no Initialize.
    m_fEllipsisWidth = other.m_fEllipsisWidth;
    m_glyphs = other.m_glyphs;
    m_pageScales = other.m_pageScales;
    return *this;
}

void eFont::CopyFrom(const cBase* source) {
    if (const eFont* from = DynamicCast<eFont>(source)) *this = *from;
}

bool eFont::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < m_pages.GetSize(); ++i) visit.Reference(m_pages[i]);
    return result;
}

// Needs the glyphs sorted by code. Returns null for a code the font lacks; layout and drawing both
// skip such characters without moving the pen.
const eFontGlyph* eFont::FindGlyph(uint16_t code) const {
    const eFontGlyph* begin = m_glyphs.GetData();
    if (!begin) return nullptr;
    const eFontGlyph* end = begin + m_glyphs.GetSize();
    const eFontGlyph* found =
        std::lower_bound(begin, end, code, [](const eFontGlyph& g, uint16_t c) { return g.m_nCode < c; });
    return found != end && found->m_nCode == code ? found : nullptr;
}

// Tells whether glyphs of a page end up in a batch. Layout and drawing both ask here, which keeps
// their counts equal, and the test against MAX_PAGES keeps the page a valid index into the count
// arrays.
bool eFont::PageDraws(int page) const {
    if (page < 0 || page >= MAX_PAGES || page >= m_pages.GetSize()) return false;
    const eSpriteMtl* material = m_pages[page].Get();
    const eTexture* texture = material ? material->m_hTextures[0].Get() : nullptr;
    return texture && texture->m_nWidth > 0 && texture->m_nHeight > 0;
}

// Replaces '^' by the next number and '~' by the next string, and leaves the marks as they are
// once the values run out. "^/^" with the single number 3.9 gives "3/^". Inserted text is not
// searched for marks again. The buffer must hold MAX_TEXT characters; longer results are cut.
void eFont::ExpandText(const eFontDrawParams& params, char16_t* buffer) {
    const char16_t* text = params.m_pText ? params.m_pText : u"";
    int32_t out = 0, number = 0, string = 0;
    auto put = [&](char16_t c) {
        // The last place is kept free for the terminator.
        if (out < MAX_TEXT - 1) buffer[out++] = c;
    };
    for (; *text && out < MAX_TEXT - 1; ++text) {
        if (*text == u'^' && params.m_pNumbers && number < params.m_nNumbers) {
            // Fits the longest result, "-2147483648", with its 11 characters and a terminator.
            char16_t digits[12];
            const int n = cStrFromIntW(CutToInt(params.m_pNumbers[number++]), digits);
            for (int i = 0; i < n; ++i) put(digits[i]);
        } else if (*text == u'~' && params.m_pStrings && string < params.m_nStrings) {
            const char16_t* value = params.m_pStrings[string++];
            // A null string uses up its mark and inserts nothing.
            for (; value && *value; ++value) put(*value);
        } else {
            put(*text);
        }
    }
    buffer[out] = 0;
}

// Works in font units, so the limit must already be divided by the scale. Fills in the breaks, the
// line widths, the glyphs to draw per page, the index where the layout stopped and the index of
// the ellipsis cut, or -1 for no cut.
void eFont::LayoutText(const char16_t* text, uint32_t flags, float limit, Layout* out) const {
    const bool mask = (flags & EFDF_MASK) != 0, wrap = (flags & EFDF_WRAP) != 0;
    // Literal text breaks nowhere: spaces, tabs and line breaks are characters like the others.
    const bool literal = mask || (flags & EFDF_LITERAL) != 0;
    const bool ellipsis = (flags & EFDF_ELLIPSIS) != 0;
    for (uint16_t& count : out->pageGlyphs) count = 0;
    out->nBreaks = 0;
    out->nLines = 1;
    out->nCut = -1;
    out->widths[0] = 0.0f;
    // s is the start of the line and n the last place it may break, or -1. t is the width of the
    // line so far, o its width up to the break place, and g the width gathered since then, which
    // moves to the next line on a break.
    int32_t s = 0, n = -1, i = 0;
    float t = 0.0f, o = 0.0f, g = 0.0f, lastSpacing = 0.0f;
    // Closes the current line with its width and opens the next one. The callers check for
    // MAX_LINES first, as this writes to the widths unchecked.
    auto newLine = [&](float width, int32_t start) {
        out->widths[out->nLines - 1] = width;
        out->widths[out->nLines++] = 0.0f;
        s = start;
        n = -1;
    };
    for (; text[i]; ++i) {
        const char16_t c = mask ? MASK_CHAR : text[i];
        // Carriage returns take no part, so a CR LF pair makes one line break.
        if (!literal && c == CARRIAGE_RETURN) continue;
        const bool lineFeed = !literal && c == LINE_FEED, space = !literal && IsSpace(c);
        if (lineFeed) {
            // With no line left the layout stops here, and nEnd tells Walk to stop at the same
            // character.
            if (out->nLines == MAX_LINES) break;
            newLine(t, i + 1);
            t = lastSpacing = 0.0f;
            continue;
        }
        const eFontGlyph* glyph = FindGlyph(c);
        if (!glyph) continue;
        if (space) {
            // A space ends a word: a later break drops the space and gives the line the width it
            // had before it.
            o = t;
            g = 0.0f;
            n = i;
        } else {
            // After a space, the first character would begin the new line on a break, so its
            // offset is left out of the carried width.
            if (n >= 0) g += (i == n + 1 ? 0.0f : glyph->m_nXOffset) + glyph->m_nAdvance;
            // Spaces draw nothing and are not counted. Walk adds a quad under the same conditions.
            if (PageDraws(glyph->m_nPage)) ++out->pageGlyphs[glyph->m_nPage];
        }
        if (out->nBreaks + 1 >= MAX_LINES) continue;  // the rest adds neither width nor breaks
        const float e = glyph->m_nAdvance + (i == s ? 0.0f : glyph->m_nXOffset);
        if (c == HYPHEN && !literal) {
            // Unlike a space, the hyphen stays on its line, so its own width is part of o and the
            // break falls on the character after it.
            o = t + e;
            g = 0.0f;
            n = i + 1;
        }
        // A character too wide for the limit is still placed when the line is empty; breaking
        // before it would only yield an empty line.
        if (wrap && !space && t + e > limit && out->nLines < MAX_LINES && (n >= 0 || t > 0.0f)) {
            if (n >= 0) {
                out->breaks[out->nBreaks++] = n;
                // g already includes the current character. With a limit of 50 and letters 10
                // wide, "ab cdef" overflows at the e: the first line closes with 20, and the
                // second starts with 30 for "cde".
                const float carried = g;
                newLine(o, n + 1);
                t = carried;
            } else {
                // With no break place on the line, the word itself is split before this character.
                out->breaks[out->nBreaks++] = i;
                newLine(t, i);
                t = e;
            }
        } else if (ellipsis && t + e + m_fEllipsisWidth > limit) {
            // The cut character is not drawn; the dots are.
            if (!space && PageDraws(glyph->m_nPage)) --out->pageGlyphs[glyph->m_nPage];
            const eFontGlyph* dot = FindGlyph(DOT);
            // Walk draws the dot three times, so its page needs room for three more quads.
            if (dot && PageDraws(dot->m_nPage)) out->pageGlyphs[dot->m_nPage] += 3;
            out->nCut = i;
            t += m_fEllipsisWidth;  // the line ends in the dots: its width holds them
            lastSpacing = 0.0f;
            break;
        } else {
            t += e;
        }
        t += glyph->m_nSpacing;
        if (n >= 0) g += glyph->m_nSpacing;
        lastSpacing = glyph->m_nSpacing;
    }
    // The index of the first character that was not laid out. After a cut it equals nCut, which is
    // why Walk tests for the cut separately.
    out->nEnd = i;
    // A negative spacing pulls the following glyph closer, but nothing follows the last one. A
    // width of 30 that ends in a spacing of -2 is really 32.
    if (lastSpacing < 0.0f) t -= lastSpacing;
    out->widths[out->nLines - 1] = std::ceil(t);
}

// One walk over the laid-out text: the pen, and the batch of the one page it draws (the dynamic
// stream takes one lock at a time, so each page has its own walk).
struct eFont::Pass {
    mVector2 pen{0.0f, 0.0f};
    // With -1 the walk adds no quads and just moves the pen, which is enough to find the caret.
    int page = -1;
    ePrimBuilder* builder = nullptr;
    // The quads added so far; stays at or below wanted, the number the batch was opened for.
    int32_t added = 0;
    int32_t wanted = 0;
    mVector2 texelScale{0.0f, 0.0f};
    bool caretSet = false;
    mVector2 caret{0.0f, 0.0f};
};

// Besides drawing, this writes the glyph counts per page back to params, and the box size as well
// when measuring. With no pages, or with sprites switched off, it returns before either happens.
void eFont::Draw(eCamera* camera, eFontDrawParams& params) const {
    static cProfileGroup s_profile("FontDraw");
    cProfileScope scope(&s_profile);
    if (m_pages.GetSize() == 0 || (eCameraBins::GetRenderFlags() & eSprite::RENDER_SPRITES) == 0) return;
    const float scale = m_fScale * params.m_fScale;
    const char16_t* text = params.m_pText ? params.m_pText : u"";
    char16_t expanded[MAX_TEXT];
    const bool substitute =
        (params.m_nFlags & EFDF_SUBSTITUTE) != 0 &&
        ((params.m_pNumbers && params.m_nNumbers > 0) || (params.m_pStrings && params.m_nStrings > 0));
    if (substitute) {
        // The expanded text lives in this stack buffer, so the layout and the drawing have to
        // finish before the function returns.
        ExpandText(params, expanded);
        text = expanded;
    }
    Layout layout;
    const uint32_t laidOut = EFDF_MEASURE | EFDF_WRAP | EFDF_ELLIPSIS;
    const bool layoutWanted = (params.m_nFlags & laidOut) != 0;
    // Without a layout the lines are counted, not broken, and take the box's width.
    const uint32_t flags = layoutWanted ? params.m_nFlags : params.m_nFlags & ~(EFDF_WRAP | EFDF_ELLIPSIS);
    // The layout works in font units, so a maximum width of 300 at a scale of 2 becomes 150.
    const float limit = scale != 0.0f ? params.m_fMaxWidth / scale : 0.0f;
    LayoutText(text, flags, limit, &layout);
    if (!layoutWanted)
        for (int i = 0; i < layout.nLines; ++i)
            layout.widths[i] = scale != 0.0f ? params.m_vSize.x / scale : 0.0f;
    for (int p = 0; p < MAX_PAGES; ++p) params.m_nPageGlyphs[p] = layout.pageGlyphs[p];
    if (params.m_nFlags & EFDF_MEASURE) {
        Measure(params, layout, scale);
        return;
    }
    DrawText(camera, params, text, layout, scale);
}

// The incoming width acts as a minimum and the padding comes on top. Lines of 100 and 80 at a
// scale of 2, with 3 of padding on both sides, give 200 + 12 = 212. Measuring again without
// resetting the width would add the padding twice.
void eFont::Measure(eFontDrawParams& params, const Layout& layout, float scale) const {
    float width = params.m_vSize.x;
    for (int i = 0; i < layout.nLines; ++i) width = std::fmax(width, layout.widths[i] * scale);
    const mVector4& pad = params.m_vPadding;
    params.m_vSize.Set(width + (pad.x + pad.z) * scale,
                       static_cast<float>(layout.nLines) * m_fLineHeight * scale + (pad.y + pad.w) * scale);
}

// The box in font units and where its lines start.
struct eFont::Box {
    mVector2 size;  // A: the box size over the scale
    int column;     // 0 left, 1 centred, 2 right
    float padLeft, padRight;

    // The origin is the centre of the box, and side padding applies to the first line only. In a
    // box 200 wide, a line of 60 without padding starts at -100 on the left, -30 centred and 40 on
    // the right.
    float LineX(int line, float width) const {
        const float left = -size.x / 2.0f;
        if (column == 2) return line == 0 ? left + size.x - width - padRight : left + size.x - width;
        const float pad = line == 0 ? padLeft : 0.0f;
        return left + pad + (column == 1 ? (size.x - width) / 2.0f : 0.0f);
    }
};

void eFont::DrawText(eCamera* camera, eFontDrawParams& params, const char16_t* text, const Layout& layout,
                     float scale) const {
    // The box is divided by the scale below, and text of no size shows nothing anyway.
    if (scale == 0.0f) return;
    const uint32_t flags = params.m_nFlags;
    const float lineHeight = m_fLineHeight * scale;
    mVector4 rect = params.m_rect;
    if (flags & EFDF_SHADOW) {
        // The whole layout is placed at the shadow's position first; the text is moved back by the
        // same offset when its turn comes.
        rect.x += SHADOW_OFFSET * scale;
        rect.y -= SHADOW_OFFSET * scale;
    }
    params.m_vSize.y = std::fmax(params.m_vSize.y, lineHeight);
    rect.w = std::fmax(rect.w, lineHeight);
    const mVector4& pad = params.m_vPadding;
    mVector2 corner;
    eSprite::AlignInRect(camera, params.m_nAlignment, mVector2(pad.x * scale, pad.w * scale), params.m_vSize,
                         &corner, &rect);
    mMatrix4 transform;
    eSprite::BuildTransform(corner, params.m_vSize, params.m_fAngle, scale, nullptr, &transform);
    const uint32_t alignment = params.m_nAlignment;
    // The transform applies the scale, so the walk needs the box in font units.
    const Box box{mVector2(params.m_vSize.x / scale, params.m_vSize.y / scale),
                  alignment >= 1 && alignment <= 9 ? static_cast<int>((alignment - 1) % 3) : 0, pad.x, pad.z};

    // The builders outlive the loop because a shadowed text draws the same batches twice.
    ePrimBuilder builders[MAX_PAGES];
    bool begun[MAX_PAGES] = {};
    Pass pass;
    for (int page = 0; page < MAX_PAGES; ++page) {
        const int32_t wanted = layout.pageGlyphs[page];
        if (wanted == 0 || !PageDraws(page) || !builders[page].BeginQuads(wanted)) continue;
        const eTexture* texture = m_pages[page].Get()->m_hTextures[0].Get();
        // A fresh pass puts the pen back at the start. The pen takes the same path for each page,
        // so the caret found by the last walk is as good as that of the first.
        pass = Pass();
        pass.page = page;
        pass.builder = &builders[page];
        pass.wanted = wanted;
        pass.texelScale.Set(1.0f / texture->m_nWidth, 1.0f / texture->m_nHeight);
        Walk(pass, params, text, layout, box);
        // A batch is drawn whole: quads the walk did not fill are empty.
        const mColor none(0u);
        const mVector3 origin(0.0f, 0.0f, 0.0f);
        for (; pass.added < pass.wanted; ++pass.added)
            for (int v = 0; v < 4; ++v) pass.builder->AddVertex(origin, none, mVector2(0.0f, 0.0f));
        builders[page].End();
        begun[page] = true;
    }
    // With no batch, as for an empty text, the walk still has to run once to place the caret.
    if (pass.page < 0) {
        pass = Pass();
        Walk(pass, params, text, layout, box);
    }

    mColor color = (flags & EFDF_SHADOW) ? params.m_cShadow : params.m_cText;
    color.ScaleAlpha(params.m_fAlpha);
    DrawPages(builders, begun, camera, transform, color);
    // The shadow is already drawn, so the text lands on top of it.
    if (flags & EFDF_SHADOW) {
        mMatrix4 back = transform;
        back.m_pos.x -= SHADOW_OFFSET * scale;
        back.m_pos.z += SHADOW_OFFSET * scale;
        color = params.m_cText;
        color.ScaleAlpha(params.m_fAlpha);
        DrawPages(builders, begun, camera, back, color);
    }

    eSprite* caret = params.m_hCaretSprite.Get();
    if (params.m_nCaret < 0 || !caret || !pass.caretSet) return;
    const mVector2 at(transform.m_pos.x + pass.caret.x * scale, transform.m_pos.z + pass.caret.y * scale);
    mMatrix4 caretTransform;
    eSprite::BuildTransform(at, caret->m_vSize, params.m_fAngle, scale, nullptr, &caretTransform);
    caret->Draw(camera, caretTransform, nullptr, params.m_fAlpha, 1.0f);
}

// Follows the text with the pen along the breaks of LayoutText and adds the quads of the pass's
// page. Skipped characters and line starts must match the layout, or lines would drift from their
// widths and batches would not fit their counts.
void eFont::Walk(Pass& pass, const eFontDrawParams& params, const char16_t* text, const Layout& layout,
                 const Box& box) const {
    const bool mask = (params.m_nFlags & EFDF_MASK) != 0, wrap = (params.m_nFlags & EFDF_WRAP) != 0;
    const bool literal = mask || (params.m_nFlags & EFDF_LITERAL) != 0;
    int32_t line = 0, lineStart = 0, nextBreak = 0, i = 0;
    // The pen starts one line height below the top: in a box 40 high with lines of 20, the first
    // line lies at 0 and the second at -20.
    pass.pen.Set(box.LineX(0, layout.widths[0]), box.size.y / 2.0f - m_fLineHeight);
    auto newLine = [&](int32_t start) {
        if (line + 1 < layout.nLines) ++line;
        pass.pen.Set(box.LineX(line, layout.widths[line]), pass.pen.y - m_fLineHeight);
        lineStart = start;
    };
    auto caretAt = [&](int32_t index) {
        // Just the first match counts, so the caret stays where its character was first reached.
        if (index != params.m_nCaret || pass.caretSet) return;
        pass.caretSet = true;
        pass.caret = pass.pen;
    };
    for (; text[i] && (i < layout.nEnd || i == layout.nCut); ++i) {
        if (i == layout.nCut) {
            caretAt(i);
            // The dots replace the rest of the text, so a caret beyond the cut is not placed.
            for (int k = 0; k < 3; ++k) DrawGlyph(pass, DOT, k == 0 && i == lineStart, true);
            return;
        }
        if (nextBreak < layout.nBreaks && i == layout.breaks[nextBreak] && wrap) {
            ++nextBreak;
            // A space at the break is dropped; the line begins with what follows it.
            if (!literal && IsSpace(text[i]) && !(text[++i] && i < layout.nEnd)) break;
            newLine(i);
        }
        const char16_t c = mask ? MASK_CHAR : text[i];
        if (!literal && c == CARRIAGE_RETURN) continue;
        if (!literal && c == LINE_FEED) {
            newLine(i + 1);
            // The new line was begun first, so a caret on a line feed appears at the start of the
            // next line.
            caretAt(i);
            continue;
        }
        caretAt(i);
        // A space moves the pen without a quad, just as the layout left it out of the count.
        DrawGlyph(pass, c, i == lineStart, literal || !IsSpace(c));
    }
    // Places a caret that stands behind the last character, such as index 3 in "abc".
    caretAt(i);
}

// Moves the pen even for glyphs of other pages or invisible ones, so the positions agree between
// the walks.
void eFont::DrawGlyph(Pass& pass, uint16_t code, bool lineStart, bool visible) const {
    const eFontGlyph* g = FindGlyph(code);
    if (!g) return;
    const float x = pass.pen.x + (lineStart ? 0.0f : g->m_nXOffset);
    const float y = pass.pen.y + g->m_nYOffset + m_fBaseline;
    if (visible && g->m_nPage == pass.page && pass.added < pass.wanted) {
        const float w = g->m_nWidth, h = g->m_nHeight;
        const float uMin = g->m_nX * pass.texelScale.x, uMax = (g->m_nX + w) * pass.texelScale.x;
        const float vMin = g->m_nY * pass.texelScale.y, vMax = (g->m_nY + h) * pass.texelScale.y;
        const mColor white(0xFFFFFFFFu);
        // The quad lies in the xz plane with z pointing up, while v grows down the texture, so the
        // lower corners take vMax.
        pass.builder->AddQuadVertex0(mVector3(x, 0.0f, y), white, mVector2(uMin, vMax));
        pass.builder->AddQuadVertex1(mVector3(x + w, 0.0f, y), white, mVector2(uMax, vMax));
        pass.builder->AddQuadVertex2(mVector3(x, 0.0f, y + h), white, mVector2(uMin, vMin));
        pass.builder->AddQuadVertex3(mVector3(x + w, 0.0f, y + h), white, mVector2(uMax, vMin));
        ++pass.added;
    }
    pass.pen.x = x + g->m_nAdvance + g->m_nSpacing;
}

void eFont::DrawPages(ePrimBuilder* builders, const bool* begun, eCamera* camera, const mMatrix4& transform,
                      const mColor& color) const {
    // Runs once for the text and once more for a shadow; the vertices are white, so the two differ
    // just in the transform and the colour passed here.
    mMatrix4 world;
    world.Multiply(transform, eSprite::s_mScreenTransform);
    for (int page = 0; page < MAX_PAGES; ++page) {
        if (!begun[page]) continue;
        eSpriteMtl* material = m_pages[page].Get();
        if (!material) continue;
        material->Select(camera, nullptr);
        material->BeginSprite(camera, world, color, 1.0f);
        builders[page].Draw();
    }
}
