#pragma once
// The font writer: rasterises a TrueType font's glyphs at a pixel size (FreeType), packs their
// cells into 256 x 256 A8R8G8B8 pages (white, coverage in alpha) and writes the pages as texture
// maps and the font as a version-8 eFont record whose glyph table is sorted by code. A library for
// tests, benchmarks and demo content, never linked into the program.

#include <string>
#include <vector>

#include "eengine/emodels/efontglyph.h"
#include "etexturewriter.h"

class cFile;
class eFont;
class eSpriteMtl;

struct eBakedFont {
    static constexpr int PAGE_SIZE = 256;

    std::vector<eImageRGBA> pages;
    std::vector<eFontGlyph> glyphs;  // ascending by code
    float fSize = 0.0f;
    float fLineHeight = 0.0f;
    float fBaseline = 0.0f;  // the descent: the pen's baseline sits this far above a line's bottom
};

// Codes first..last (those the font has) at the pixel size; false with the reason in error.
bool eBakeFont(const char* ttfPath, int pixels, int first, int last, eBakedFont* out, std::string* error);
// The font's fields and glyphs from the baked font; the pages are left to the caller.
void eFillFont(const eBakedFont& baked, eFont* font);

#if !defined(KG_FINAL)
// Page i as the texture map "<name>_page<i>".
void eWriteFontPage(cFile& file, const eBakedFont& baked, int page, const std::string& name);
// The eFont record named name, one page-material handle per page (null entries write none).
void eWriteFontRecord(cFile& file, const eBakedFont& baked, const std::string& name,
                      const std::vector<eSpriteMtl*>& pageMaterials);
// Both into the folder: <folder>/Textures/<name>_page<i>.txr and <folder>/Fonts/<name>.fnt, the
// folders made when missing; false with the reason in error.
bool eWriteFontFiles(const std::string& folder, const eBakedFont& baked, const std::string& name,
                     const std::vector<eSpriteMtl*>& pageMaterials, std::string* error);

// GUIDs of the objects eWriteFontPack writes: (first, FONT_GUID) for the font, and for page i
// (first, PAGE_TEXTURE_GUID + i) its texture and (first, PAGE_MATERIAL_GUID + i) its material.
constexpr uint32_t FONT_GUID = 1;
constexpr uint32_t PAGE_TEXTURE_GUID = 0x100;
constexpr uint32_t PAGE_MATERIAL_GUID = 0x200;
// The font as a pack loads it, each object in its own file named for its GUID: the pages as
// point-sampled, clamped textures (<folder>/Textures/<guid>.txr), an eStandardSpriteMtl per page textured with it
// (<folder>/Materials/<guid>.mtl), and the font record carrying those materials' handles
// (<folder>/Fonts/<guid>.fnt); all named "<name>" or "<name>_page<i>". False with the reason in error.
bool eWriteFontPack(const std::string& folder, const eBakedFont& baked, const std::string& name,
                    uint32_t guidFirst, std::string* error);
#endif
