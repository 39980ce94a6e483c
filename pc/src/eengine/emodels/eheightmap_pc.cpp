// The drawing half of heightmaps and their templates: the template's vertices, read from its chunk
// or built from the height file; the instance's colour stream; the ordinary passes' quad-tree cull
// of the patches and the draw of one patch.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmap_pc.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/emesh_pc.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/eheightmapmtl.h"
#include "eengine/erender/eheightmapshareddata_pc.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mbox.h"
#include "mmath/mfrustum.h"
#include "mmath/mvector2.h"
#include "win32/winfileio.h"
#include "win32/winhandle.h"

namespace {

constexpr int TILE_VERTICES = eHeightmapShape::TILE_SAMPLES;
constexpr int TILE_SIDE = eHeightmapShape::TILE_SIDE;
// Samples are heights in [0, 1] of this range.
constexpr float HEIGHT_RANGE = 160.0f;
// The accepted sides are powers of two plus one, from 32 + 1 to 2048 + 1.
constexpr int FILE_SIDES[] = {33, 65, 129, 257, 513, 1025, 2049};

// Truncated toward zero into a signed 16-bit value; values beyond its range stop at its ends.
int16_t Short(float value) {
    // The negated comparison is also true for NaN, which becomes 0. Both ends are handled before
    // the cast because converting an out-of-range float to an integer is undefined. So 1.9 gives
    // 1, -1.9 gives -1 and 40000 gives 32767.
    if (!(value > -32768.0f)) return value != value ? 0 : -32768;
    return value >= 32767.0f ? int16_t(32767) : int16_t(value);
}

// Final builds compile the body away, which is why both parameters are marked as possibly unused.
// Text beyond 319 characters is cut by snprintf.
void Report([[maybe_unused]] const char* format, [[maybe_unused]] const char* text) {
#if !defined(KG_FINAL)
    char line[320];
    std::snprintf(line, sizeof(line), format, text);
    cREPORT(line);
#endif
}

// A plain name is not empty and holds no "..", slash, backslash or colon, so it brings no
// directory or drive of its own into the path.
bool IsPlainFileName(const char* name) {
    if (!name[0] || std::strstr(name, "..")) return false;
    return !std::strpbrk(name, "/\\:");
}

bool IsFileSide(int n) {
    return std::find(std::begin(FILE_SIDES), std::end(FILE_SIDES), n) != std::end(FILE_SIDES);
}

// The size of one vertex in the form the current path draws. UploadVertices sizes the buffer with
// it and Draw uses it as the stream stride, so the two must keep agreeing.
uint32_t VertexBytes(bool shaders) {
    return shaders ? uint32_t(sizeof(eHeightmapVertex)) : uint32_t(sizeof(eHeightmapFloatVertex));
}

template <class T>
T* AllocateArray(cMemAllocator* allocator, int count) {
    // The memory is not cleared; its users fill it from the chunk or from BuildPatch, and
    // FreePlatformData gives it back.
    return static_cast<T*>(allocator->Alloc(size_t(count) * sizeof(T), alignof(T), cSOURCE_FILE, __LINE__));
}

// A nested version-1 block of count elements of size bytes, read raw into out; false (the block
// skipped) when it is another version or short of them.
bool ReadVertexBlock(cFile& file, const char* typeName, int32_t count, uint32_t size, void* out) {
    if (!ePlatformBlockFits(file, typeName, 1)) return false;
    cReadBlock block(file, 1, true);
    // The product is formed in 64 bits, so a large count cannot wrap round to a small size and
    // pass the comparison.
    const bool fits =
        ePlatformBlockReadable(block, typeName, 1, 1) && uint64_t(count) * size <= block.GetBytesLeft();
    if (fits)
        block.ReadRaw(int(uint64_t(count) * size), out);
    else
        block.Skip();
    const bool ok = fits && !block.HasFailed();
    block.End();
    return ok;
}

}  // namespace

// Makes the record and both vertex arrays for the current tile count, dropping any earlier ones
// first. 4 tiles a side need 16 * TILE_VERTICES vertices in each form. On failure nothing stays
// attached and the result is false. The vertex buffer is left for UploadVertices to create.
bool eHeightmapTemplate::AllocatePlatformData() {
    FreePlatformData();
    const int tiles = GetTilesAcross();
    if (tiles < 1) return false;
    cMemAllocator* allocator = eVideo::GetVideoPool(this)->GetAllocator();
    auto* data = static_cast<eHeightmapTemplatePCData*>(allocator->Alloc(
        sizeof(eHeightmapTemplatePCData), alignof(eHeightmapTemplatePCData), cSOURCE_FILE, __LINE__));
    if (!data) return false;
    // Zeroing makes the buffer and array pointers null, which FreePlatformData relies on when only
    // part of the record was filled.
    std::memset(data, 0, sizeof(*data));
    data->nVerts = tiles * tiles * TILE_VERTICES;
    data->pPackedVerts = AllocateArray<eHeightmapVertex>(allocator, data->nVerts);
    data->pFloatVerts = AllocateArray<eHeightmapFloatVertex>(allocator, data->nVerts);
    // Attached before the arrays are checked, so that FreePlatformData can release whichever of
    // the two was allocated.
    m_pPlatformData = data;
    if (data->pPackedVerts && data->pFloatVerts) return true;
    FreePlatformData();
    return false;
}

// Can be called at any stage of a load: a null record or null parts are passed over, and the
// member is cleared first so a second call does nothing.
void eHeightmapTemplate::FreePlatformData() {
    eHeightmapTemplatePCData* data = m_pPlatformData;
    m_pPlatformData = nullptr;
    if (!data) return;
    if (data->pVertexBuffer) data->pVertexBuffer->Release();
    if (data->pPackedVerts) cMemFree(data->pPackedVerts);
    if (data->pFloatVerts) cMemFree(data->pFloatVerts);
    cMemFree(data);
}

// Takes the vertices from the chunk when it can and otherwise builds them from the height file.
// The result tells whether the platform block was readable, not whether there are vertices: a
// readable chunk whose flag is false, or whose vertices are refused, still returns true.
bool eHeightmapTemplate::PlatformRead(cFile& file, cMemPool*) {
    FreePlatformData();
    const char* name = Type()->GetTypeName();
    bool readable = ePlatformBlockFits(file, name, PLATFORM_VERSION);
    bool built = false;
    if (readable) {
        cReadBlock chunk(file, PLATFORM_VERSION, true);
        readable = ePlatformBlockReadable(chunk, name, PLATFORM_VERSION, PLATFORM_VERSION);
        // The flag is the one PlatformWrite stores, false when the template had no drawing data to
        // write.
        if (readable && chunk.ReadBool()) built = ReadVertexChunk(chunk);
        chunk.End();
    }
    if (!built) LoadHeightFile();
    return readable;
}

// Reads the vertex count and then the packed and float blocks, in the order PlatformWrite puts
// them. The count must equal what the template's own tiles need, because Draw finds a patch by
// tile number times TILE_VERTICES. When anything is refused, the rest of the chunk is skipped and
// PlatformRead turns to the height file.
bool eHeightmapTemplate::ReadVertexChunk(cReadBlock& chunk) {
    const int32_t count = chunk.ReadInt();
    const int tiles = GetTilesAcross();
    const int32_t expected = tiles * tiles * TILE_VERTICES;
    if (chunk.HasFailed() || count != expected || count < 1) {
        cLogError(
            "Heightmap template [%s] has a platform chunk of %i vertices for %i; it is built from its "
            "height file.",
            cNamed::GetName(), int(count), int(expected));
        chunk.Skip();
        return false;
    }
    const char* name = Type()->GetTypeName();
    // The chain stops at its first failure, so the blocks are read only into arrays that exist.
    // Both forms are kept whichever path draws, since PlatformWrite stores both.
    const bool ok = AllocatePlatformData() &&
                    ReadVertexBlock(chunk.GetFile(), name, count, sizeof(eHeightmapVertex),
                                    m_pPlatformData->pPackedVerts) &&
                    ReadVertexBlock(chunk.GetFile(), name, count, sizeof(eHeightmapFloatVertex),
                                    m_pPlatformData->pFloatVerts);
    if (!ok) {
        cLogError(
            "Heightmap template [%s] has a platform chunk short of its %i vertices; it is built from its "
            "height file.",
            cNamed::GetName(), int(count));
        FreePlatformData();
        chunk.Skip();
        return false;
    }
    UploadVertices();
    return true;
}

#if !defined(KG_FINAL)
// Writes the flag, the vertex count and one nested version 1 block for each vertex form.
// ReadVertexChunk depends on this order.
void eHeightmapTemplate::PlatformWrite(cFile& file) const {
    cWriteBlock chunk(file, PLATFORM_VERSION);
    const eHeightmapTemplatePCData* data = m_pPlatformData;
    chunk.WriteBool(data != nullptr);
    if (data) {
        chunk.WriteInt(data->nVerts);
        cWriteBlock packed(file, 1);
        packed.WriteRaw(data->nVerts * int(sizeof(eHeightmapVertex)), data->pPackedVerts);
        packed.End();
        cWriteBlock floats(file, 1);
        floats.WriteRaw(data->nVerts * int(sizeof(eHeightmapFloatVertex)), data->pFloatVerts);
        floats.End();
    }
    chunk.End();
}
#endif

// Replaces the vertex buffer with one holding the form the current path draws. Without a device
// the old buffer is gone and no new one is made, while the arrays in memory stay; Draw then leaves
// out the patch because the buffer is null.
void eHeightmapTemplate::UploadVertices() {
    eHeightmapTemplatePCData* data = m_pPlatformData;
    if (!data) return;
    eVideoLockScope lock;
    // Done ahead of the device check, so the shared data is asked to cover this tile count even
    // when no buffer can be made.
    eHeightmapSharedData::Reserve(GetTilesAcross());
    if (data->pVertexBuffer) data->pVertexBuffer->Release();
    data->pVertexBuffer = nullptr;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (!device) return;
    const bool shaders = eVideoPlatform::HasVertexShaders();
    const uint32_t bytes = uint32_t(data->nVerts) * VertexBytes(shaders);
    // The shader path passes a vertex format of 0, meaning the buffer is not tied to a
    // fixed-function format; the other path names its float layout.
    if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY,
                                          shaders ? 0 : eHeightmapTemplatePCData::FVF_FLOAT, D3DPOOL_MANAGED,
                                          &data->pVertexBuffer, nullptr)))
        data->pVertexBuffer = nullptr;
    cASSERTEXPR(data->pVertexBuffer != nullptr, "pVisData->pVertexBuffer != NULL", nullptr);
    void* locked = nullptr;
    if (!data->pVertexBuffer || FAILED(data->pVertexBuffer->Lock(0, 0, &locked, 0)) || !locked) return;
    std::memcpy(locked, shaders ? static_cast<const void*>(data->pPackedVerts) : data->pFloatVerts, bytes);
    data->pVertexBuffer->Unlock();
}

// Reads a square window of the height file and builds the patches from it. Until the window has
// been read in full, the tile count, tile records and vertices are untouched, so a file that
// cannot be used leaves them as they were.
void eHeightmapTemplate::LoadHeightFile() {
    if (!NeedsDataFile()) return;
    cFixedString path;
    GetFullDataFilePath(path);
    HANDLE file =
        IsPlainFileName(m_dataName.GetString())
            ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
            : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        Report("Unable to open heightmap [%s]", path.c_str());
        return;
    }
    const DWORD size = GetFileSize(file, nullptr);
    // The file is a bare square of 4-byte samples, so its side follows from its size: 4356 bytes
    // are 1089 samples, a side of 33. A failed GetFileSize returns 0xFFFFFFFF, which comes out as
    // 32767 and is refused by IsFileSide.
    const int n = int(std::sqrt(double(size / 4)));
    // Neighbouring tiles share their edge samples, so a window of 129 samples makes 32 tiles, not
    // 33. The checks below insist that the window less one divides by 4.
    const int samples = int(m_nSamples), tiles = (samples - 1) / 4;
    float* window = nullptr;
    if (!IsFileSide(n)) {
        Report("%s", "Heightmap is not a power of 2 + 1");
    } else if (samples < TILE_SIDE || samples > n || tiles > int(MAX_TILES) || (samples - 1) % 4 != 0) {
        cLogError("Heightmap [%s] has a window of %i samples that its file of %i cannot hold.", path.c_str(),
                  samples, n);
    } else if ((window = static_cast<float*>(cMemNew(size_t(samples + 2) * size_t(samples + 2) * 4)))) {
        // The window has one extra sample on every side for the normals at its edges. Zeroing it
        // gives height 0 to places that lie outside the file, which ReadHeightWindow leaves alone.
        std::memset(window, 0, size_t(samples + 2) * size_t(samples + 2) * 4);
        if (!ReadHeightWindow(file, n, window)) {
            Report("Unable to open heightmap [%s]", path.c_str());
            cMemFree(window);
            window = nullptr;
        }
    }
    CloseHandle(file);
    if (!window) return;
    m_nTiles = uint32_t(tiles);
    // Existing tile records are kept when their number already fits, because they carry the flags
    // and materials that the patches use.
    if (m_tiles.GetSize() != tiles * tiles) m_tiles.SetSize(tiles * tiles, eHeightmapTile());
    if (AllocatePlatformData()) BuildPatches(window, samples + 2);
    cMemFree(window);
}

// Copies the part of the file under the window and its border, row by row, leaving places outside
// the file at zero. Returns false when a seek or read fails or comes up short. A window wholly to
// one side of the file is not an error and stays flat.
bool eHeightmapTemplate::ReadHeightWindow(void* file, int n, float* window) const {
    const int64_t samples = m_nSamples, stride = samples + 2;
    const int64_t x0 = int32_t(m_nPlatformA), y0 = int32_t(m_nPlatformB);
    const int64_t first = x0 - 1, end = x0 + samples + 1;
    if (first >= n || end < 0) return true;
    // Clamped to the file, the row keeps its place in the window.
    const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(end, n);
    // The number of window columns to the left of the file. With x0 at 0 the border column lies
    // outside, so from is 0, first is -1 and copying starts at column 1.
    const int64_t column = from - first;
    for (int64_t i = -1; i <= samples; ++i) {
        // y0 counts up from the file's last row. With n 129, 65 samples and y0 0, i runs over file
        // rows 64 to 128 for 0 to 64; i -1 reads row 63 for the border, and i 65 gives row 129,
        // which is outside and is skipped.
        const int64_t row = n + i - samples - y0;
        if (row < 0 || row >= n || to <= from) continue;
        const DWORD bytes = DWORD((to - from) * 4);
        DWORD read = 0;
        if (SetFilePointer(file, LONG((row * n + from) * 4), nullptr, FILE_BEGIN) ==
                INVALID_SET_FILE_POINTER ||
            !ReadFile(file, window + (i + 1) * stride + column, bytes, &read, nullptr) || read != bytes)
            return false;
    }
    return true;
}

// Fills both vertex arrays patch by patch, uploads them and hands the heights to the shape. The
// record must already be allocated for the current tile count; otherwise nothing is built.
void eHeightmapTemplate::BuildPatches(const float* samples, int stride) {
    eHeightmapTemplatePCData* data = m_pPlatformData;
    const int tiles = GetTilesAcross();
    if (tiles > int(MAX_TILES) || stride < 4 * tiles + 2) {
        cLogError("Heightmap template [%s] cannot build %i tiles a side from a window of %i samples.",
                  cNamed::GetName(), tiles, stride);
        return;
    }
    if (!data || data->nVerts != tiles * tiles * TILE_VERTICES) return;
    // BuildPatch widens this range as it goes. Heights are clamped to 0 or more, so 0 serves as
    // the starting maximum. CullPatches uses the finished range for its boxes.
    m_fMaxHeight = 0.0f;
    m_fMinHeight = FLT_MAX;
    for (int y = 0; y < tiles; ++y)
        for (int x = 0; x < tiles; ++x) BuildPatch(x, y, samples, stride);
    UploadVertices();
    CreateShape();
    if (!m_pShape) return;
    cArray<float>& heights = m_pShape->GetHeights();
    heights.SetSize(data->nVerts, 0.0f);
    // The heights come back from the packed vertices, so the shape has the same rounded values as
    // the drawn patch, in steps of 1/128.
    for (int i = 0; i < heights.GetSize(); ++i) heights[i] = float(data->pPackedVerts[i].height) / 128.0f;
}

namespace {

// One vertex of a patch: its place in the patch's frame, its raw normal and clamped height.
struct cPatchPoint {
    float x, y, height;
    mVector3 normal;
    int column, row;
};

// Keeps texture coordinates 1/256 away from both edges of the patch's 0 to 1 range.
constexpr float UV_INSET = 1.0f / 256.0f;

void WritePackedVertex(const cPatchPoint& p, float spacing, uint32_t flags, eHeightmapVertex& out) {
    // Here the whole range is squeezed between the insets: column 0 gives 1/256, stored as 64,
    // column 2 gives 0.5, stored as 8192, and column 4 gives 255/256, stored as 16320.
    const float span = 1.0f - 2.0f * UV_INSET;
    const float u = UV_INSET + float(p.column) / 4.0f * span, v = UV_INSET + float(p.row) / 4.0f * span;
    // Fixed-point storage: normals are scaled by 16384, so 1.0 becomes 16384, and heights and
    // positions by 128, so the top height of 160 becomes 20480. BuildPatches and WriteFloatVertex
    // divide heights by the same 128.
    out = {Short(p.normal.x * 16384.0f),
           Short(p.normal.y * 16384.0f),
           Short(p.normal.z * 16384.0f),
           Short(p.height * 128.0f),
           Short(p.x * 128.0f),
           Short(p.y * 128.0f),
           Short(spacing),
           int16_t(flags & eHeightmapTile::LEVEL_MASK),
           Short(u * 16384.0f),
           Short(v * 16384.0f)};
}

// The fixed-function path draws what the shader path does: the packed vertex's stored height and
// the coordinates of the shader path's grid entry.
void WriteFloatVertex(const cPatchPoint& p, const eHeightmapVertex& packed, eHeightmapFloatVertex& out) {
    // The ends are clamped here, not rescaled, so column 1 stays at exactly 0.25. v runs against
    // the rows: row 0 gives 255/256 and row 4 gives 1/256.
    const float u = std::clamp(float(p.column) / 4.0f, UV_INSET, 1.0f - UV_INSET);
    const float v = std::clamp(1.0f - float(p.row) / 4.0f, UV_INSET, 1.0f - UV_INSET);
    out = {{p.x, p.y, float(packed.height) / 128.0f, 0.0f},
           {p.normal.x, p.normal.y, p.normal.z, 0.0f},
           {u, v},
           {0u, 0u}};
}

}  // namespace

// Builds one tile's vertices in both forms and its height range, and widens the template's range.
// The tile's vertices start at its index times TILE_VERTICES, the base vertex that Draw uses.
// m_pPlatformData must be allocated, and the window must have its border.
void eHeightmapTemplate::BuildPatch(int x, int y, const float* samples, int stride) {
    const int index = GetTileIndex(x, y), half = GetTilesAcross() / 2;
    eHeightmapTile& tile = m_tiles[index];
    tile.fMinHeight = FLT_MAX;
    tile.fMaxHeight = 0.0f;
    // Window rows run bottom-up; the border makes every neighbour exist.
    const auto h = [&](int sx, int sy) { return samples[sx + (stride - sy - 1) * stride]; };
    const float spacing = m_fSpacing;
    for (int r = 0; r < TILE_SIDE; ++r)
        for (int c = 0; c < TILE_SIDE; ++c) {
            // The 1 steps over the border. Tile 1 at column 0 reads sx 5, the same sample as tile
            // 0 at column 4, so adjoining patches meet without a gap.
            const int sx = 4 * x + c + 1, sy = 4 * y + r + 1;
            // Subtracting half the tile count puts the middle of the map at the origin. The normal
            // comes from the height differences across both neighbours, over a distance of two
            // spacings: level ground gives (0, 0, 2 * spacing), which normalizes to straight up.
            // Those differences use the samples before clamping.
            cPatchPoint p{float(c) * spacing + float(x - half) * 4.0f * spacing,
                          float(r) * spacing + float(y - half) * 4.0f * spacing,
                          std::clamp(h(sx, sy), 0.0f, 1.0f) * HEIGHT_RANGE,
                          mVector3((h(sx - 1, sy) - h(sx + 1, sy)) * HEIGHT_RANGE,
                                   (h(sx, sy - 1) - h(sx, sy + 1)) * HEIGHT_RANGE, 2.0f * spacing),
                          c,
                          r};
            p.normal.Normalize();
            tile.fMinHeight = std::min(tile.fMinHeight, p.height);
            tile.fMaxHeight = std::max(tile.fMaxHeight, p.height);
            m_fMinHeight = std::min(m_fMinHeight, p.height);
            m_fMaxHeight = std::max(m_fMaxHeight, p.height);
            const int i = index * TILE_VERTICES + r * TILE_SIDE + c;
            WritePackedVertex(p, spacing, tile.nFlags, m_pPlatformData->pPackedVerts[i]);
            // Must follow the packed write, because the float vertex takes its height from the
            // packed one.
            WriteFloatVertex(p, m_pPlatformData->pPackedVerts[i], m_pPlatformData->pFloatVerts[i]);
        }
}

// Reads the instance's own colours. A stream whose count differs from the template's vertices is
// dropped, and Draw falls back to the shared default colours; the result still reports only
// whether the block was readable.
bool eHeightmap::PlatformRead(cFile& file, cMemPool*) {
    FreeColorStream();
    bool readable = true;
    m_pPlatformData =
        eModelColorStream::Read<eHeightmapPCData>(file, Type()->GetTypeName(), this, 0, readable);
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    const int tiles = heightmapTemplate ? heightmapTemplate->GetTilesAcross() : 0;
    if (m_pPlatformData && heightmapTemplate && m_pPlatformData->nColors != tiles * tiles * TILE_VERTICES) {
        cLogError("A heightmap has %i colours for %i vertices; it draws with the default colours.",
                  int(m_pPlatformData->nColors), tiles * tiles * TILE_VERTICES);
        FreeColorStream();
    }
    return readable;
}

#if !defined(KG_FINAL)
void eHeightmap::PlatformWrite(cFile& file) const { eModelColorStream::Write(file, m_pPlatformData); }
#endif

// Brings the colour stream into line with the template: one that no longer fits is freed, one that
// fits is kept with its colours, and a new one with default colours is made when there is none.
void eHeightmap::UpdateColorStream(cMemPool*) {
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    const int tiles = heightmapTemplate ? heightmapTemplate->GetTilesAcross() : 0;
    const int count = tiles * tiles * TILE_VERTICES;
    if (m_pPlatformData && !eModelColorStream::Fits(m_pPlatformData, count)) FreeColorStream();
    // Colours are only made for a template with vertices to draw.
    if (!HasDrawData() || count < 1 || m_pPlatformData) return;
    m_pPlatformData =
        eModelColorStream::Make<eHeightmapPCData>(this, count, 0, &eHeightmapSharedData::GetDefaultColor);
}

void eHeightmap::FreeColorStream() { eModelColorStream::Free(m_pPlatformData); }

bool eHeightmap::HasDrawData() const {
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    return heightmapTemplate && heightmapTemplate->m_tiles.GetSize() > 0 &&
           heightmapTemplate->m_pPlatformData;
}

namespace {

// A node of the patch cull: tiles [x, x + w) x [y, y + h) and the clip flags they passed.
struct cPatchNode {
    int x, y, w, h;
    uint32_t nClipFlags;
};

}  // namespace

// Walks the tiles as a quad tree, dropping whole blocks outside the frustum and submitting the
// single tiles that remain. With redraw materials given, one of them must suit heightmaps or
// nothing is submitted.
void eHeightmap::CullPatches(eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
                             int redrawCount, eMaterial* const* redrawMaterials, float depth, float alpha) {
    eGeomMtl* override = nullptr;
    if (redrawCount > 0 && redrawMaterials &&
        !(override = FindHeightmapMaterial(redrawCount, redrawMaterials)))
        return;
    const eHeightmapTemplate* t = GetHeightmapTemplate();
    const int tiles = t ? t->GetTilesAcross() : 0;
    if (tiles < 1) return;
    // The frustum is brought into the heightmap's space once, so that node boxes can stay aligned
    // to the axes and need no transform of their own.
    mMatrix4 worldToLocal;
    worldToLocal.SetInverseAffine(GetLocalToWorld());
    mFrustum local;
    local.Transform(*frustum, worldToLocal);
    const float side = 4.0f * t->m_fSpacing, scale = GetScale();
    const int half = tiles / 2;
    // Each split pushes four nodes and the tiles halve: 4 per level of a 256-tile side is enough.
    cPatchNode stack[64];
    int count = 0;
    stack[count++] = {0, 0, tiles, tiles, clipFlags};
    while (count > 0) {
        cPatchNode node = stack[--count];
        cASSERTEXPR(node.nClipFlags != mFrustum::CLIP_OUTSIDE, "cse.nClipFlags != mFrustum::CLIP_OUTSIDE",
                    nullptr);
        // A node wholly inside skips the test, and so do its descendants, which inherit its flags.
        // For others, the flags returned by the test narrow the work for the children.
        if (node.nClipFlags != mFrustum::CLIP_INSIDE) {
            // The box uses the height range of the whole template for every node, so it may be
            // taller than the ground in it but does not cut any off. The scale is applied to the
            // box because the template's sizes are unscaled.
            mBox box(mVector3(float(node.x - half) * side, float(node.y - half) * side, t->m_fMinHeight),
                     mVector3(float(node.x + node.w - half) * side, float(node.y + node.h - half) * side,
                              t->m_fMaxHeight));
            if (scale != 1.0f)
                box = mBox(mVector3(box.m_min.x * scale, box.m_min.y * scale, box.m_min.z * scale),
                           mVector3(box.m_max.x * scale, box.m_max.y * scale, box.m_max.z * scale));
            node.nClipFlags = uint32_t(local.ClipBox(box, int(node.nClipFlags)));
            if (node.nClipFlags == mFrustum::CLIP_OUTSIDE) continue;
        }
        if (node.w == 1 && node.h == 1) {
            SubmitPatch(camera, bins, override, t->GetTileIndex(node.x, node.y), depth, alpha);
            continue;
        }
        // The first half takes the odd tile: a width of 5 splits into 3 and 2. A width of 1 splits
        // into 1 and 0, and the empty children are not pushed, so narrow nodes still reach single
        // tiles.
        const int w0 = (node.w + 1) / 2, h0 = (node.h + 1) / 2;
        const cPatchNode children[4] = {
            {node.x, node.y, w0, h0, node.nClipFlags},
            {node.x + w0, node.y, node.w - w0, h0, node.nClipFlags},
            {node.x, node.y + h0, w0, node.h - h0, node.nClipFlags},
            {node.x + w0, node.y + h0, node.w - w0, node.h - h0, node.nClipFlags}};
        for (const cPatchNode& child : children)
            if (child.w > 0 && child.h > 0 && count < int(sizeof(stack) / sizeof(stack[0])))
                stack[count++] = child;
    }
}

// Adds one patch to the camera's bins. The bin bits come from the patch's own material even when
// an override draws it, so a patch without a geometry material of its own is left out in both
// cases.
void eHeightmap::SubmitPatch(eCamera* camera, eCameraBins* bins, eGeomMtl* override, int tile, float depth,
                             float alpha) {
    const eHeightmapTile& record = GetHeightmapTemplate()->m_tiles[tile];
    eMaterial* own = record.hMaterial.Get();
    eGeomMtl* patchMaterial = own ? DynamicCast<eGeomMtl>(own) : nullptr;
    eGeomMtl* material = override ? override : patchMaterial;
    if (!patchMaterial || !material) return;
    bins->AddDrawInfo(material, material->m_pVertexShader, patchMaterial->m_nBinBits, 0, camera, this,
                      uint16_t(tile), depth, alpha, 1.0f);
}

// Draws the one patch named by the draw info's sub-index; an index past the last tile, or a
// material of another kind, draws nothing.
void eHeightmap::Draw(const eDrawInfo& info) {
    const eHeightmapTemplate* t = GetHeightmapTemplate();
    cASSERTEXPR(t != nullptr, "pTemplate != NULL", nullptr);
    const eHeightmapTemplatePCData* data = t ? t->m_pPlatformData : nullptr;
    eHeightmapMtl* material = info.m_pMaterial ? DynamicCast<eHeightmapMtl>(info.m_pMaterial) : nullptr;
    const int tiles = t ? t->GetTilesAcross() : 0;
    if (!data || !material || int(info.m_nSubIndex) >= tiles * tiles) return;
    // Sub-index 37 on a side of 32 tiles is x 5, y 1, whose corner lies at -11 and -15 tile sides
    // from the centre.
    const int x = info.m_nSubIndex % tiles, y = info.m_nSubIndex / tiles, half = tiles / 2;
    const int tile = t->GetTileIndex(x, y);
    const float side = 4.0f * t->m_fSpacing;
    material->DrawPatch(info.m_pCamera, GetWorld(), GetLocalToWorld(), GetScale(), info.m_fAlpha,
                        mVector2(float(x - half) * side, float(y - half) * side), side,
                        int(t->m_tiles[tile].nFlags & eHeightmapTile::LEVEL_MASK), t->m_hTexture.Get(),
                        eCameraBinsDraw::GetLastGeom() != this);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetStreamSource(0, data->pVertexBuffer, 0, VertexBytes(eVideoPlatform::HasVertexShaders()));
    // An instance without its own colours reads the shared default stream instead; its 4-byte
    // stride is the same.
    IDirect3DVertexBuffer9* colors = m_pPlatformData && m_pPlatformData->pColorBuffer
                                         ? m_pPlatformData->pColorBuffer
                                         : eHeightmapSharedData::GetDefaultColorStream();
    device->SetStreamSource(1, colors, 0, 4);
    device->SetIndices(eHeightmapSharedData::GetIndexBuffer());
    if (!data->pVertexBuffer || !colors || !eHeightmapSharedData::GetIndexBuffer()) return;
    // The index buffer describes a single patch and serves all of them; the base vertex moves it
    // to this tile's vertices.
    DrawIndexedPrimitiveCounted(D3DPT_TRIANGLESTRIP, tile * TILE_VERTICES, 0, TILE_VERTICES, 0,
                                eHeightmapSharedData::NUM_TRIANGLES, true);
}
