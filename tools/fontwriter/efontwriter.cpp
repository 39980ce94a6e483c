/*
 * Turns a font file into glyph metrics and white page images whose alpha is the glyphs' coverage,
 * and writes them as engine objects. eBakeFont rasterises with FreeType, places the glyphs with
 * the shelf packer and fills an eBakedFont, which the writers only read. eWriteFontFiles writes
 * named files and takes the page materials from its caller; eWriteFontPack makes its own textures,
 * materials and font under GUIDs. Both rely on eFillFont for the metrics but set the font's pages
 * themselves, so page i of the font and image i must stay in step. The writers are left out of
 * Final builds.
 */
#include "efontwriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/efont.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "objectfilewriter.h"

namespace {

// A glyph's coverage before it has a place.
struct Raster {
    eFontGlyph glyph;
    int width = 0, height = 0;
    // One byte a texel, row after row, width * height in all; empty for a glyph without ink, such
    // as a space.
    std::vector<uint8_t> coverage;
};

// Shelf packing, one texel between cells: the cells, in the order given, row by row.
class cShelfPacker {
public:
    // Cells of 10 x 12 and 8 x 14 on an empty page land at (0, 0) and (11, 0); the row is then 14
    // high and the next starts at y = 15. A cell larger than a page returns false and leaves the
    // outputs and the cursor alone.
    bool Place(int width, int height, int* page, int* x, int* y) {
        if (width > eBakedFont::PAGE_SIZE || height > eBakedFont::PAGE_SIZE) return false;
        // The width is tested first, because moving to a new row changes the height test that
        // follows. Finished rows and pages are not revisited.
        if (m_nX + width > eBakedFont::PAGE_SIZE) NextRow();
        if (m_nY + height > eBakedFont::PAGE_SIZE) {
            ++m_nPage;
            m_nX = m_nY = m_nRowHeight = 0;
        }
        *page = m_nPage;
        *x = m_nX;
        *y = m_nY;
        m_nX += width + 1;
        m_nRowHeight = std::max(m_nRowHeight, height);
        return true;
    }
    // At least 1, even when nothing was placed.
    int Pages() const { return m_nPage + 1; }

private:
    void NextRow() {
        m_nX = 0;
        m_nY += m_nRowHeight + 1;
        m_nRowHeight = 0;
    }
    int m_nPage = 0, m_nX = 0, m_nY = 0, m_nRowHeight = 0;
};

// Clamped so an outsized metric stays at the limit: 200 becomes 127 where a bare cast would give
// -56.
int8_t ClampS8(long v) { return static_cast<int8_t>(std::clamp<long>(v, -128, 127)); }
uint8_t ClampU8(long v) { return static_cast<uint8_t>(std::clamp<long>(v, 0, 255)); }

bool Rasterise(FT_Face face, int code, Raster* out) {
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // Index 0 is FreeType's missing glyph, so codes the font lacks are left out instead of baked
    // as a placeholder.
    if (index == 0 && code != 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The glyph stores its sizes in a byte each, so larger bitmaps are cut at 255.
    out->width = std::min<int>(static_cast<int>(bitmap.width), 255);
    out->height = std::min<int>(static_cast<int>(bitmap.rows), 255);
    out->coverage.assign(size_t(out->width) * out->height, 0);
    // Source rows are pitch bytes apart, which can be more than the width; the copy is tight and
    // outlives the face.
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x)
            out->coverage[size_t(y) * out->width + x] = bitmap.buffer[y * bitmap.pitch + x];
    eFontGlyph& g = out->glyph;
    g.m_nCode = static_cast<uint16_t>(code);
    g.m_nWidth = static_cast<uint8_t>(out->width);
    g.m_nHeight = static_cast<uint8_t>(out->height);
    g.m_nXOffset = ClampS8(slot->bitmap_left);
    // From the baseline to the bitmap's lower edge: a top of 9 and a height of 12 give -3.
    g.m_nYOffset = ClampS8(static_cast<long>(slot->bitmap_top) - out->height);
    // FreeType's advance is in 64ths of a pixel, and adding 32 rounds it: 610 becomes 642 >> 6 =
    // 10.
    g.m_nAdvance = ClampU8((slot->advance.x + 32) >> 6);
    g.m_nSpacing = 0;
    return true;
}

}  // namespace

bool eBakeFont(const char* ttfPath, int pixels, int first, int last, eBakedFont* out, std::string* error) {
    if (pixels <= 0 || pixels > 255 || first < 0 || last > 0xFFFF || first > last) {
        *error = "size must be 1..255 and the codes a range within 0..65535";
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType did not start";
        return false;
    }
    FT_Face face = nullptr;
    // face stays null if the file does not open, which the release below tests for.
    bool ok = FT_New_Face(library, ttfPath, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, pixels) == 0;
    if (!ok) *error = std::string("cannot open the font ") + ttfPath;
    std::vector<Raster> rasters;
    for (int code = first; ok && code <= last; ++code) {
        Raster r;
        // A code that fails is skipped without an error, so the glyph list can have gaps.
        if (Rasterise(face, code, &r)) rasters.push_back(std::move(r));
    }
    if (ok) {
        out->fSize = static_cast<float>(pixels);
        out->fLineHeight = static_cast<float>((face->size->metrics.height + 32) >> 6);
        out->fBaseline = static_cast<float>(-((face->size->metrics.descender - 32) >> 6));
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Up to here out is written only on success, so a failed call leaves it as it was.
    if (!ok) return false;

    cShelfPacker packer;
    out->glyphs.clear();
    for (Raster& r : rasters) {
        // Rasters are at most 255 texels a side, so every one fits a page.
        int page = 0, x = 0, y = 0;
        packer.Place(r.width, r.height, &page, &x, &y);
        r.glyph.m_nPage = static_cast<uint8_t>(page);
        r.glyph.m_nX = static_cast<uint16_t>(x);
        r.glyph.m_nY = static_cast<uint16_t>(y);
    }
    // The page count is known only once each glyph has been placed.
    out->pages.assign(packer.Pages(), eImageRGBA(eBakedFont::PAGE_SIZE, eBakedFont::PAGE_SIZE));
    for (eImageRGBA& page : out->pages)
        for (size_t i = 0; i < page.texels.size(); i += 4)
            page.texels[i] = page.texels[i + 1] = page.texels[i + 2] = 255;
    for (const Raster& r : rasters) {
        eImageRGBA& page = out->pages[r.glyph.m_nPage];
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                page.At(r.glyph.m_nX + x, r.glyph.m_nY + y)[3] = r.coverage[size_t(y) * r.width + x];
        out->glyphs.push_back(r.glyph);
    }
    std::stable_sort(out->glyphs.begin(), out->glyphs.end(),
                     [](const eFontGlyph& a, const eFontGlyph& b) { return a.m_nCode < b.m_nCode; });
    return true;
}

void eFillFont(const eBakedFont& baked, eFont* font) {
    font->m_fSize = baked.fSize;
    font->m_fLineHeight = baked.fLineHeight;
    font->m_fBaseline = baked.fBaseline;
    font->m_glyphs.SetSize(static_cast<int>(baked.glyphs.size()), eFontGlyph());
    for (int i = 0; i < font->m_glyphs.GetSize(); ++i) font->m_glyphs[i] = baked.glyphs[size_t(i)];
}

#if !defined(KG_FINAL)
void eWriteFontPage(cFile& file, const eBakedFont& baked, int page, const std::string& name) {
    eTextureMap map;
    map.SetName((name + "_page" + std::to_string(page)).c_str());
    map.m_nFormat = eTexture::FORMAT_A8R8G8B8;
    map.m_nAddressMode = 1;  // clamped
    map.m_bMipMapped = false;
    eWriteTextureMap(file, map, baked.pages[size_t(page)]);
}

void eWriteFontRecord(cFile& file, const eBakedFont& baked, const std::string& name,
                      const std::vector<eSpriteMtl*>& pageMaterials) {
    // Arrays live in a pool.
    cStaticMemPool pool("FontWriter", 0x80000, 0);
    void* memory = pool.GetAllocator()->Alloc(sizeof(eFont), alignof(eFont), __FILE__, __LINE__);
    eFont* font = new (memory) eFont();
    font->SetName(name.c_str());
    eFillFont(baked, font);
    font->m_pages.SetSize(static_cast<int>(baked.pages.size()), cHandleT<eSpriteMtl>());
    // Pages without a material from the caller keep a default handle, so the font still has one
    // entry a page.
    for (int i = 0; i < font->m_pages.GetSize(); ++i)
        if (size_t(i) < pageMaterials.size()) font->m_pages[i] = pageMaterials[size_t(i)];
    font->Write(file);
    // Deleted while pool still exists, as the font's memory comes from it.
    delete font;
}

bool eWriteFontFiles(const std::string& folder, const eBakedFont& baked, const std::string& name,
                     const std::vector<eSpriteMtl*>& pageMaterials, std::string* error) {
    const std::string textures = folder + "/" + eTexture::TYPE_DIRECTORY;
    const std::string fonts = folder + "/" + eFont::TYPE_DIRECTORY;
    // Results are ignored because the folders may exist already; a real failure shows when a file
    // cannot be created. mkdir makes one level, so the parent of folder must exist.
    mkdir(folder.c_str(), 0755);
    mkdir(textures.c_str(), 0755);
    mkdir(fonts.c_str(), 0755);
    for (size_t i = 0; i < baked.pages.size(); ++i) {
        const std::string path =
            textures + "/" + name + "_page" + std::to_string(i) + "." + eTexture::TYPE_EXTENSION;
        cFile file;
        if (!file.Create(path.c_str())) {
            *error = "cannot write " + path;
            return false;
        }
        eWriteFontPage(file, baked, static_cast<int>(i), name);
        file.Close();
    }
    const std::string path = fonts + "/" + name + "." + eFont::TYPE_EXTENSION;
    cFile file;
    if (!file.Create(path.c_str())) {
        *error = "cannot write " + path;
        return false;
    }
    eWriteFontRecord(file, baked, name, pageMaterials);
    file.Close();
    return true;
}

bool eWriteFontPack(const std::string& folder, const eBakedFont& baked, const std::string& name,
                    uint32_t guidFirst, std::string* error) {
    // Materials prepare their state blocks in the video child of their pool.
    cObjectFileWriter writer(folder, "FontWriterPack");
    std::vector<eSpriteMtl*> materials;
    for (size_t i = 0; i < baked.pages.size(); ++i) {
        const std::string page = name + "_page" + std::to_string(i);
        // Texture, material and font are made in that order, since each refers to the one before.
        eTextureMap* texture =
            writer.Make<eTextureMap>(cGUID(guidFirst, PAGE_TEXTURE_GUID + uint32_t(i)), page);
        texture->m_nFormat = eTexture::FORMAT_A8R8G8B8;
        texture->m_nAddressMode = 1;  // clamped
        texture->m_bMipMapped = false;
        // Glyph cells are drawn texel for pixel: point sampling keeps their edges as rasterised.
        texture->m_bFilter = 0;
        if (!writer.WriteTexture(*texture, baked.pages[i], error)) return false;
        auto* material =
            writer.Make<eStandardSpriteMtl>(cGUID(guidFirst, PAGE_MATERIAL_GUID + uint32_t(i)), page);
        material->m_hTextures[0] = texture;
        if (!writer.Write(*material, error)) return false;
        materials.push_back(material);
    }
    eFont* font = writer.Make<eFont>(cGUID(guidFirst, FONT_GUID), name);
    eFillFont(baked, font);
    font->m_pages.SetSize(static_cast<int>(materials.size()), cHandleT<eSpriteMtl>());
    for (int i = 0; i < font->m_pages.GetSize(); ++i) font->m_pages[i] = materials[size_t(i)];
    return writer.Write(*font, error);
}
#endif
