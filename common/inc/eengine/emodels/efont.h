#pragma once
// A bitmap font: up to four texture pages, each drawn through a sprite material, and a glyph table
// ascending by 16-bit code. Draw measures or draws one request: placeholders expanded, lines broken
// (explicit, wrapped, or cut with three dots), each line aligned in a box placed in a rectangle, and
// the glyphs drawn as quads batched per page, optionally twice for a drop shadow, with a caret.
// Text is drawn in the sprites' screen plane, laid out in font units (texels) and scaled.
//
// Type "eFont", "Font", id 64, folder "Fonts", extension "fnt", flags 5. Its record is a version-8
// block (5 to 8 read): the cObject part, the page materials (a count, then each reference), scale,
// size and line height (floats), a reserved 32-bit value, the baseline (float) and the glyphs (a
// count, then 13 bytes each). Versions 5 to 7 hold one page and a fixed table of 256 glyphs.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/emodels/efontdrawparams.h"
#include "eengine/emodels/efontglyph.h"
#include "mmath/mvector2.h"

class cReadBlock;
class eCamera;
class ePrimBuilder;
class eSpriteMtl;
class mMatrix4;

class eFont : public cObject {
public:
    static constexpr uint32_t VERSION = 8;
    static constexpr uint32_t OLDEST = 5;
    static constexpr const char* TYPE_DIRECTORY = "Fonts";
    static constexpr const char* TYPE_EXTENSION = "fnt";
    static constexpr uint32_t TYPE_FLAGS = 5;
    // Limits of one request.
    static constexpr int MAX_PAGES = eFontDrawParams::NUM_PAGES;
    static constexpr int MAX_LINES = 1024;
    static constexpr int MAX_BREAKS = 1023;
    static constexpr int MAX_TEXT = 4096;  // the expanded text, its terminator included

    static cType* Type();

    explicit eFont(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 5 to 8; the glyphs sorted by code (stable); initialised after a good read.
    bool Read(cFile& file, cMemPool* pool) override;
    // Page scales from the page textures, (0, 0) without one; the ellipsis width from '.'.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, the reserved value, pages, the five floats, glyphs and page scales.
    eFont& operator=(const eFont& other);
    void CopyFrom(const cBase* source) override;
    // The cObject visit, then each page material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The glyph of the code, or null (binary search).
    const eFontGlyph* FindGlyph(uint16_t code) const;

    // Measures (EFDF_MEASURE: into m_vSize) or draws the request; the camera may be null when
    // measuring. Nothing at all happens without pages or without the sprites' render switch. The
    // caller holds the device lock when drawing.
    void Draw(eCamera* camera, eFontDrawParams& params) const;

    int32_t m_nReserved = 0;
    cArray<cHandleT<eSpriteMtl>> m_pages;  // only the first MAX_PAGES are drawn
    float m_fScale = 1.0f;
    float m_fSize = 16.0f;
    float m_fLineHeight = 16.0f;
    float m_fBaseline = 0.0f;
    float m_fEllipsisWidth = 0.0f;  // set by Initialize
    cArray<eFontGlyph> m_glyphs;
    cArray<mVector2> m_pageScales;  // set by Initialize

    // The per-call layout: line widths in font units, break positions, where the text was cut (or
    // -1) and where the layout stopped, and the glyphs each page draws.
    struct Layout {
        float widths[MAX_LINES];
        int32_t breaks[MAX_BREAKS];
        int32_t nBreaks;
        int32_t nLines;
        int32_t nCut;
        int32_t nEnd;
        uint16_t pageGlyphs[MAX_PAGES];
    };
    // Placeholder expansion into the buffer of MAX_TEXT characters (truncated, terminated).
    static void ExpandText(const eFontDrawParams& params, char16_t* buffer);
    // The layout of the text: wrapping and cutting as the flags ask, at limit font units.
    void LayoutText(const char16_t* text, uint32_t flags, float limit, Layout* out) const;

private:
    struct Pen;
    struct Pass;
    void ReadGlyphTable(cReadBlock& block, uint32_t version);
    void SortGlyphs();
    // Whether a glyph's page can be drawn: 0..3, with a material and a texture.
    bool PageDraws(int page) const;
    void Measure(eFontDrawParams& params, const Layout& layout, float scale) const;
    struct Box;
    void DrawText(eCamera* camera, eFontDrawParams& params, const char16_t* text, const Layout& layout,
                  float scale) const;
    void Walk(Pass& pass, const eFontDrawParams& params, const char16_t* text, const Layout& layout,
              const Box& box) const;
    void DrawGlyph(Pass& pass, uint16_t code, bool lineStart, bool visible) const;
    // Each begun page's batch through its material, with the transform and the pass colour.
    void DrawPages(ePrimBuilder* builders, const bool* begun, eCamera* camera, const mMatrix4& transform,
                   const mColor& color) const;
};

// The group of eFont: id 65, "FontGroup".
cGROUP_CLASS(eFontGroup, eFont, 65);
