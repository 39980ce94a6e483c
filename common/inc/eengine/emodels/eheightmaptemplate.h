#pragma once
// The shared part of a terrain: a square grid of n x n height samples cut into t x t tiles of 4 x 4
// cells (t = (n - 1) / 4), s apart, centred on the heightmap's origin; per tile a height span, a
// material and a surface; the name of the raw height file; and the collision shape holding the
// heights. Tile (x, y) spans x from (x - t/2) 4s to (x + 1 - t/2) 4s, likewise in y, and is
// numbered x + y t.
//
// Type "eHeightmapTemplate", "Heightmap Template", id 84, parent eStaticGeomTemplate. Record, block
// version 6 (5 and 6 read): the eStaticGeomTemplate record; the data name; u32 window origin x and
// y (the drawing's), u32 samples and tiles per side; f32 spacing; the texture reference; the tiles
// (u32 count, then per tile two floats, two references and a u32); f32 highest and lowest sample;
// from version 6 the shape (an owned eHeightmapShape, -1 for none); then the drawing's platform
// chunk. A grid whose counts disagree (t not (n - 1) / 4 or above 256, other than t x t tiles,
// heights other than 25 per tile, a spacing not above 0) is a data error: it is reported and the
// template keeps no tiles and no heights, so that it draws and collides as empty. Without a shape,
// or with an empty one, the read makes a zeroed shape; the shape always names the template.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "eengine/emodels/eheightmaptile.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/eworld/egeomtemplate.h"

class cFixedString;
class cReadBlock;
class eTexture;
class mBox;
struct eHeightmapTemplatePCData;

class eHeightmapTemplate : public eStaticGeomTemplate {
public:
    static constexpr uint32_t VERSION = 6;
    static constexpr uint32_t OLDEST_VERSION = 5;
    // The drawing's chunk at the record's end.
    static constexpr uint32_t PLATFORM_VERSION = 2;
    // Tile indices travel as 16-bit values.
    static constexpr uint32_t MAX_TILES = 256;
    static constexpr const char* DATA_DIRECTORY = "Heightmaps";

    static cType* Type();

    // 65 samples, 16 tiles, spacing 4; no tiles, shape or data name.
    explicit eHeightmapTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}
    eHeightmapTemplate(const eHeightmapTemplate&) = delete;
    // Every field; the shape cloned for the copy, naming it; the drawing data left to the copy's
    // own platform read.
    eHeightmapTemplate& operator=(const eHeightmapTemplate& source);
    // Deletes the shape and the drawing data.
    ~eHeightmapTemplate() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The base visit, then each tile's material and surface, then the texture.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    cType* GetInstanceType() const override;

    // "Heightmaps/<name>.raw"; empty without a name.
    void GetDataFilePath(cFixedString& out) const;
    // The data root, then that path; empty without a name.
    void GetFullDataFilePath(cFixedString& out) const;
    bool NeedsDataFile() const { return !m_dataName.IsEmpty(); }
    // The path's file title: no folders, no extension, never "." or "..".
    void SetDataFileName(const char* path);
    // Makes sure the shape exists, names the template and holds 25 heights per tile (zeroed when it
    // had none).
    void CreateShape();
    // x + y t; asserts that both lie inside the grid.
    int GetTileIndex(int x, int y) const;
    // The tile, or null past the tiles (indices come from pairs and queries).
    const eHeightmapTile* GetTile(uint32_t index) const;
    // Tiles per side that the tiles cover (0 for a template without tiles).
    int GetTilesAcross() const { return m_tiles.GetSize() ? int(m_nTiles) : 0; }
    // Tiles per side of the grid that the sample and tile counts describe, tile records or not (0
    // when the counts disagree or exceed MAX_TILES): the shape's grid.
    int GetGridTilesAcross() const;
    // The tiles whose columns and rows the local box reaches: x in [x0, x1), y in [y0, y1).
    void GetTileRange(const mBox& box, int& x0, int& x1, int& y0, int& y1) const;

    // The drawing half. The platform chunk follows the record: its vertices, or without them the
    // height file's (false for a chunk that could not be read, reported).
    bool PlatformRead(cFile& file, cMemPool* pool);
#if !defined(KG_FINAL)
    // The chunk of the vertices built (has-data false without them).
    void PlatformWrite(cFile& file) const;
#endif
    // The data root's "Heightmaps/<name>.raw", n x n little-endian floats (n one of 33, 65, ...,
    // 2049): its window of samples per side from the origin, with a one-sample border, built into
    // the tiles' vertices. Reports "Unable to open heightmap [%s]" for a name that is not a plain
    // file name or a file that cannot be opened or read, "Heightmap is not a power of 2 + 1" for
    // another size, and a window that the file or 256 tiles a side cannot hold; nothing is built
    // then.
    void LoadHeightFile();
    // Every tile's vertices from a window of stride x stride samples (rows bottom-up, a border of
    // one sample round the grid), uploaded, and the shape's heights; heights are the samples clamped
    // to [0, 1] times 160. Needs the platform record of the tiles' vertices.
    void BuildPatches(const float* samples, int stride);
    // The 25 vertices of one tile, and the tile's and template's height spans.
    void BuildPatch(int x, int y, const float* samples, int stride);
    // Deletes the platform record: arrays freed, buffer released.
    void FreePlatformData();
    // A new platform record in the video pool for the tiles (both vertex arrays, no buffer yet);
    // false, without one, when it cannot be made.
    bool AllocatePlatformData();

    cName m_dataName;
    uint32_t m_nPlatformA = 0;  // the drawing's window origin, in samples
    uint32_t m_nPlatformB = 0;
    uint32_t m_nSamples = 65;
    uint32_t m_nTiles = 16;
    float m_fSpacing = 4.0f;
    float m_fMaxHeight = 0.0f;
    float m_fMinHeight = 0.0f;
    cArray<eHeightmapTile> m_tiles;
    eHeightmapTemplatePCData* m_pPlatformData = nullptr;
    eHeightmapShape* m_pShape = nullptr;
    cHandleT<eTexture> m_hTexture;

    // The shape's view of a template: its grid and tile surfaces (installed at start-up).
    static bool GetShapeGrid(cHandle hTemplate, eHeightmapShape::Grid& grid);
    static eSurface* GetShapeTileSurface(cHandle hTemplate, uint32_t tile);

private:
    bool ReadTiles(cReadBlock& block, cMemPool* pool);
    // Empties the grid of a template whose counts disagree, with the report; false then.
    bool CheckGrid();
    // Only the file title of a stored name, so that it cannot leave the heightmap folder.
    void CleanDataName();
    // The chunk's vertices into a new record; false (the chunk skipped) when they do not fit.
    bool ReadVertexChunk(cReadBlock& chunk);
    // Reads the height file's window of samples into the zeroed (S + 2) x (S + 2) window.
    bool ReadHeightWindow(void* file, int n, float* window) const;
    // The vertex buffer of the record made again from its vertices, for the device's path.
    void UploadVertices();
};
