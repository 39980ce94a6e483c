/*
 * Stores a square height grid split into tiles, each with a height range, material and surface,
 * along with the collision shape that holds the heights. Read loads the fields, tiles and shape,
 * then CheckGrid decides whether they agree; a grid that fails is emptied, so later lookups find
 * no tiles. Sound grids without heights get a flat shape from CreateShape. The shape refers back
 * to its template by handle and asks it for grid size and surfaces through the static functions.
 * Position and index lookups all rest on the tiles-across count, which is 0 for an unusable grid.
 */
#include "eengine/emodels/eheightmaptemplate.h"

#include <cmath>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cpath.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/etexture.h"
#include "mmath/mbox.h"

cCLASS_TYPE(eHeightmapTemplate, "Heightmap Template", 84, eStaticGeomTemplate);

namespace {

// A tile on file: two floats, two references of at least 4 bytes each, a u32.
constexpr uint32_t TILE_MIN_BYTES = 20;

int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }

// Gives null both for a handle that no longer leads to an object and for an object of another
// type.
const eHeightmapTemplate* TemplateOf(cHandle hTemplate) {
    cObject* object = hTemplate.Get();
    return object ? DynamicCast<eHeightmapTemplate>(object) : nullptr;
}

}  // namespace

eHeightmapTemplate::~eHeightmapTemplate() {
    delete m_pShape;
    m_pShape = nullptr;
    FreePlatformData();
}

eHeightmapTemplate& eHeightmapTemplate::operator=(const eHeightmapTemplate& source) {
    // Without this test, self-assignment would delete the shape below and then try to clone it.
    if (&source == this) return *this;
    eStaticGeomTemplate::CopyFrom(&source);
    m_dataName = source.m_dataName;
    m_nPlatformA = source.m_nPlatformA;
    m_nPlatformB = source.m_nPlatformB;
    m_nSamples = source.m_nSamples;
    m_nTiles = source.m_nTiles;
    m_fSpacing = source.m_fSpacing;
    m_fMaxHeight = source.m_fMaxHeight;
    m_fMinHeight = source.m_fMinHeight;
    m_tiles = source.m_tiles;
    m_hTexture = source.m_hTexture;
    // Each template owns its shape; the drawing data is built by the copy's own platform read.
    delete m_pShape;
    m_pShape = source.m_pShape ? static_cast<eHeightmapShape*>(cRecordClone(source.m_pShape, this)) : nullptr;
    // The clone must refer to this template; otherwise it would take its grid and surfaces from
    // the source.
    if (m_pShape) m_pShape->SetTemplate(GetHandle());
    return *this;
}

void eHeightmapTemplate::CopyFrom(const cBase* source) {
    if (const eHeightmapTemplate* from = DynamicCast<eHeightmapTemplate>(source)) *this = *from;
}

cType* eHeightmapTemplate::GetInstanceType() const { return eHeightmap::Type(); }

#if !defined(KG_FINAL)
// The order of fields here is the file format and must stay in step with Read and ReadTiles. The
// platform data is written before the block is ended, so it lies inside the block.
void eHeightmapTemplate::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eStaticGeomTemplate::Write(file);
    m_dataName.Write(block);
    block.WriteU32(m_nPlatformA);
    block.WriteU32(m_nPlatformB);
    block.WriteU32(m_nSamples);
    block.WriteU32(m_nTiles);
    block.WriteFloat(m_fSpacing);
    m_hTexture.Write(block);
    block.WriteU32(uint32_t(m_tiles.GetSize()));
    for (int i = 0; i < m_tiles.GetSize(); ++i) {
        const eHeightmapTile& tile = m_tiles[i];
        block.WriteFloat(tile.fMinHeight);
        block.WriteFloat(tile.fMaxHeight);
        tile.hMaterial.Write(block);
        tile.hSurface.Write(block);
        block.WriteU32(tile.nFlags);
    }
    block.WriteFloat(m_fMaxHeight);
    block.WriteFloat(m_fMinHeight);
    block.WriteObjectRef(m_pShape);
    PlatformWrite(file);
    block.End();
}
#endif

// Reads the tile count and then the tiles, and returns false on any failure so that Read can empty
// the grid.
bool eHeightmapTemplate::ReadTiles(cReadBlock& block, cMemPool* pool) {
    const uint32_t count = block.ReadU32();
    // The count is tested against the bytes left before memory is set aside: 100 tiles need at
    // least 2000 bytes. The product is taken in 64 bits so that a huge count cannot wrap and pass.
    if (block.HasFailed() || count > MAX_TILES * MAX_TILES ||
        uint64_t(count) * TILE_MIN_BYTES > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    m_tiles.SetSize(int(count), eHeightmapTile());
    // A size other than the one asked for means the array could not grow, and the loop would write
    // past its end.
    if (m_tiles.GetSize() != int(count)) return false;
    for (int i = 0; i < int(count) && !block.HasFailed(); ++i) {
        eHeightmapTile& tile = m_tiles[i];
        tile.fMinHeight = block.ReadFloat();
        tile.fMaxHeight = block.ReadFloat();
        tile.hMaterial.Clear();
        tile.hMaterial.Read(block, pool);
        tile.hSurface.Clear();
        tile.hSurface.Read(block, pool);
        tile.nFlags = block.ReadU32();
    }
    return !block.HasFailed();
}

bool eHeightmapTemplate::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The base class is read only when the version is accepted, as the layout of an unknown
    // version cannot be followed.
    bool ok = block.IsVersion(OLDEST_VERSION) && eStaticGeomTemplate::Read(file, pool);
    if (ok) {
        block.ReadName(m_dataName);
        CleanDataName();
        m_nPlatformA = block.ReadU32();
        m_nPlatformB = block.ReadU32();
        m_nSamples = block.ReadU32();
        m_nTiles = block.ReadU32();
        m_fSpacing = block.ReadFloat();
        m_hTexture.Clear();
        m_hTexture.Read(block, pool);
        ok = ReadTiles(block, pool);
    }
    if (ok) {
        m_fMaxHeight = block.ReadFloat();
        m_fMinHeight = block.ReadFloat();
        // Files before version 6 carry no shape; one is made further down.
        if (block.GetVersion() >= 6) ok = block.ReadObject(pool, this, m_pShape);
    }
    ok = ok && !block.HasFailed();
    // CheckGrid has to run first, because CreateShape sizes the heights from the grid. A grid that
    // fails the check still counts as a successful read: the template loads, but empty.
    if (ok) {
        // A grid with a data error stays empty: no zeroed heights to stand on.
        if (CheckGrid() && (!m_pShape || m_pShape->GetHeights().GetSize() == 0)) CreateShape();
        // The handle is not part of what is read here, so a shape loaded from the file has to be
        // given it before its first query.
        if (m_pShape) m_pShape->SetTemplate(GetHandle());
        PlatformRead(file, pool);
    } else {
        // What was read before the failure does not describe a grid: nothing is drawn or hit.
        m_tiles.SetSize(0, eHeightmapTile());
        if (m_pShape) m_pShape->GetHeights().SetSize(0, 0.0f);
        block.ReadFailed(Type()->GetTypeName(), OLDEST_VERSION);
    }
    block.End();
    return ok;
}

// Checks that samples, tiles, records and heights describe one grid. With 9 samples there must be
// 2 tiles across, 4 records, and either no heights or 4 * TILE_SAMPLES of them. No heights is
// accepted because CreateShape can supply them. The spacing test is written as a negation so that
// NaN fails too. On a fault it logs the first one found and empties both the tiles and the
// heights.
bool eHeightmapTemplate::CheckGrid() {
    const char* fault = nullptr;
    const int heights = m_pShape ? m_pShape->GetHeights().GetSize() : 0;
    const uint64_t tiles = uint64_t(m_nTiles) * m_nTiles;
    if (GetGridTilesAcross() == 0)
        fault = "its tile count does not match its samples";
    else if (uint64_t(m_tiles.GetSize()) != tiles)
        fault = "its tile records do not cover its tiles";
    else if (heights != 0 && uint64_t(heights) != tiles * eHeightmapShape::TILE_SAMPLES)
        fault = "its heights do not cover its tiles";
    else if (!(m_fSpacing > 0.0f))
        fault = "its spacing is not above 0";
    if (!fault) return true;
    cLogWarning("Heightmap template [%s] has a data error: %s.", cNamed::GetName(), fault);
    m_tiles.SetSize(0, eHeightmapTile());
    if (m_pShape) m_pShape->GetHeights().SetSize(0, 0.0f);
    return false;
}

int eHeightmapTemplate::GetGridTilesAcross() const {
    // A tile spans 4 spacings, so 9 samples make 2 tiles. Fewer than 5 cannot fill one tile, and
    // testing that first also keeps nSamples - 1 from wrapping at 0.
    if (m_nSamples < 5 || m_nTiles != (m_nSamples - 1) / 4 || m_nTiles > MAX_TILES) return 0;
    return int(m_nTiles);
}

// Makes a flat shape with every height 0, in the pool the template itself lives in. Heights that
// already exist are kept. Expects a grid that passed CheckGrid, since the size comes from it.
void eHeightmapTemplate::CreateShape() {
    if (!m_pShape)
        m_pShape = static_cast<eHeightmapShape*>(cNewObject<eHeightmapShape>(cMemPool::GetPool(this), this));
    if (!m_pShape) return;
    m_pShape->SetTemplate(GetHandle());
    if (m_pShape->GetHeights().GetSize() != 0) return;
    const int tiles = GetGridTilesAcross();
    m_pShape->GetHeights().SetSize(tiles * tiles * eHeightmapShape::TILE_SAMPLES, 0.0f);
    for (int i = 0; i < m_pShape->GetHeights().GetSize(); ++i) m_pShape->GetHeights()[i] = 0.0f;
}

bool eHeightmapTemplate::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                 uint32_t options) {
    // The base visits its own references first and its result is what the caller gets. The handles
    // in the tiles and the texture are visited by hand, so a new handle member has to be added
    // here as well.
    const bool result = eStaticGeomTemplate::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < m_tiles.GetSize(); ++i) {
        visit.Reference(m_tiles[i].hMaterial);
        visit.Reference(m_tiles[i].hSurface);
    }
    visit.Reference(m_hTexture);
    return result;
}

void eHeightmapTemplate::GetDataFilePath(cFixedString& out) const {
    out.Clear();
    // The path stays empty when no data file is needed, which callers can test for. A data name of
    // hills gives hills.raw under DATA_DIRECTORY.
    if (NeedsDataFile()) out.Format("%s/%s.raw", DATA_DIRECTORY, m_dataName.GetString());
}

void eHeightmapTemplate::GetFullDataFilePath(cFixedString& out) const {
    out.Clear();
    if (!NeedsDataFile()) return;
    cFixedString path;
    GetDataFilePath(path);
    out.Format("%s/%s", cFileSystem::GetDataRoot(), path.c_str());
}

void eHeightmapTemplate::SetDataFileName(const char* path) {
    cFixedString title;
    cPathGetFileTitle(path, &title);
    m_dataName = cName(title.c_str());
    CleanDataName();
}

// Keeps the data name a bare file title, because it is pasted into a path. A name containing two
// dots in a row, or made of a single dot, becomes empty. It runs after loading and after
// SetDataFileName, and replaces the name only if it changed.
void eHeightmapTemplate::CleanDataName() {
    cFixedString title;
    cPathGetFileTitle(m_dataName.GetString(), &title);
    const char* text = title.c_str();
    if (std::strstr(text, "..") || std::strcmp(text, ".") == 0) text = "";
    if (std::strcmp(text, m_dataName.GetString()) != 0) m_dataName = cName(text);
}

// Tiles are numbered row by row: with 3 across, x = 1 and y = 2 give 7.
int eHeightmapTemplate::GetTileIndex(int x, int y) const {
    const int nTilesAcross = GetGridTilesAcross();
    cASSERTEXPR(x >= 0 && x < nTilesAcross && y >= 0 && y < nTilesAcross,
                "nX >= 0 && nX < nTilesAcross && nY >= 0 && nY < nTilesAcross", nullptr);
    return x + y * nTilesAcross;
}

// The index is unsigned, so one comparison covers the whole range, and an index past the end gives
// null.
const eHeightmapTile* eHeightmapTemplate::GetTile(uint32_t index) const {
    return index < uint32_t(m_tiles.GetSize()) ? &m_tiles[int(index)] : nullptr;
}

// Finds the tiles under a local-space box as half-open ranges, x0 up to but not including x1. With
// 4 tiles at spacing 1, x from -3 to 5 maps to columns 1.25 and 3.25, so the range is 1 to 4 and
// covers tiles 1, 2 and 3. A box wholly outside gives an empty range, as both ends clamp to 0 or
// to t.
void eHeightmapTemplate::GetTileRange(const mBox& box, int& x0, int& x1, int& y0, int& y1) const {
    const int t = GetTilesAcross(), h = t / 2;
    // With no tiles the scale is 0 instead of a division by a spacing that may be 0, and all
    // ranges come out empty.
    const float k = t ? 1.0f / (4.0f * m_fSpacing) : 0.0f;
    // Rounded down, so that a box left of the grid reaches no tile; far-away (or not finite) boxes
    // are cut before the conversion to int.
    auto column = [&](float v) {
        const float c = v * k + float(h);
        // The negated comparison also sends NaN to -1, which a plain c < -1 would let through to
        // the int conversion.
        if (!(c >= -1.0f)) return -1;
        return c > float(t) + 1.0f ? t + 1 : int(std::floor(c));
    };
    x0 = Clamp(column(box.m_min.x), 0, t);
    x1 = Clamp(column(box.m_max.x) + 1, 0, t);
    y0 = Clamp(column(box.m_min.y), 0, t);
    y1 = Clamp(column(box.m_max.y) + 1, 0, t);
}

// False means the template is gone and grid is untouched. True can still come with 0 tiles, when
// the sample and tile counts do not agree.
bool eHeightmapTemplate::GetShapeGrid(cHandle hTemplate, eHeightmapShape::Grid& grid) {
    const eHeightmapTemplate* heightmapTemplate = TemplateOf(hTemplate);
    if (!heightmapTemplate) return false;
    grid.nTiles = heightmapTemplate->GetGridTilesAcross();
    grid.fSpacing = heightmapTemplate->m_fSpacing;
    return true;
}

eSurface* eHeightmapTemplate::GetShapeTileSurface(cHandle hTemplate, uint32_t tile) {
    const eHeightmapTemplate* heightmapTemplate = TemplateOf(hTemplate);
    const eHeightmapTile* entry = heightmapTemplate ? heightmapTemplate->GetTile(tile) : nullptr;
    return entry ? entry->hSurface.Get() : nullptr;
}
