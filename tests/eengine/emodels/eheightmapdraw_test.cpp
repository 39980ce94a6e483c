// Heightmap drawing: height files and their windows, the built vertices, the platform chunks of
// templates and instances, the shared strip and colour stream, the quad-tree patch cull against a
// brute-force one, and the draw of one patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/edynamiclightheightmapmtl.h"
#include "eengine/erender/eheightmapshareddata_pc.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/eprojectedheightmapmtl.h"
#include "heightmapdrawkit.h"
#include "mmath/mfrustum.h"
#include "support/testasserts.h"
#include "win32/winfileio.h"

namespace {

// The samples of the test files: distinct per column and row, inside [0, 1].
float Ramp(int c, int r) { return float(c + 37 * r) / 4096.0f; }

// The height a vertex of the window gets: the file's sample under it clamped to [0, 1] x 160, 0
// outside the file.
float Expected(int n, int x0, int y0, int sx, int sy, const std::function<float(int, int)>& f) {
    // sx and sy count from 1 at the window's first vertex, as 0 is a border sample used for
    // normals. File rows run against y: for n = 33 and origin (0, 0), sample (1, 1) is column 0,
    // row 32.
    const int column = x0 - 1 + sx, row = n - sy - y0;
    if (column < 0 || column >= n || row < 0 || row >= n) return 0.0f;
    return std::clamp(f(column, row), 0.0f, 1.0f) * 160.0f;
}

using HeightmapDraw = cHeightmapDrawTest;

TEST_F(HeightmapDraw, HeightFilesLoadOrReport) {
    // The file named short has 32 samples a side, which is not 2^k + 1. The one named small is
    // valid at 33 and fails later for being narrower than the 65 asked for.
    WriteHeightFile("good", 33, Ramp);
    WriteHeightFile("short", 32, Ramp);
    WriteHeightFile("small", 33, Ramp);
    const struct {
        const char* name;
        int samples;
        const char* message;  // null: loads
    } cases[] = {
        {"good", 33, nullptr},
        {"short", 33, "Heightmap is not a power of 2 + 1"},
        {"missing", 33, "Unable to open heightmap ["},
        {"a/../good", 33, "Unable to open heightmap ["},
        {"small", 65, "has a window of 65 samples that its file of 33 cannot hold"},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        // The name goes in as given. The one with a folder step is refused even though it would
        // lead to the good file, so the refusal rests on the name.
        eHeightmapTemplate* t = Template(c.name, c.samples);
        t->LoadHeightFile();
        if (!c.message) {
            ASSERT_NE(t->m_pPlatformData, nullptr) << c.name;
            EXPECT_EQ(t->GetTilesAcross(), 8);
            // A window of 33 samples makes (33 - 1) / 4 = 8 tiles a side, with 25 vertices each:
            // 1600.
            EXPECT_EQ(t->m_pPlatformData->nVerts, 8 * 8 * 25);
            EXPECT_NE(t->m_pPlatformData->pVertexBuffer, nullptr);
            continue;
        }
        // A load that fails leaves the platform data null, so a caller can test the pointer
        // instead of a return value.
        EXPECT_EQ(t->m_pPlatformData, nullptr) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
    // The path is reported whole.
    cLogCapture log;
    Template("missing", 33)->LoadHeightFile();
    EXPECT_TRUE(log.Contains("Unable to open heightmap [" + Path("data") + "/Heightmaps/missing.raw]"));
    // A read that fails reports the path as well and builds nothing.
    eHeightmapTemplate* t = Template("good", 33);
    // The fault hits the next read, so it is armed right before the load. The file opens here, but
    // a failed read is reported with the same text as a failed open.
    PlatFailNextRead();
    t->LoadHeightFile();
    EXPECT_EQ(t->m_pPlatformData, nullptr);
    EXPECT_TRUE(log.Contains("Unable to open heightmap [" + Path("data") + "/Heightmaps/good.raw]"));
}

// Rows and columns outside the file stay 0, and the window keeps its alignment at every origin
// (one left of the file included, and further out).
TEST_F(HeightmapDraw, WindowsKeepTheirPlaceAtEveryOrigin) {
    WriteHeightFile("ramp", 33, Ramp);
    const struct {
        int samples, x0, y0;
    } cases[] = {{33, 0, 0}, {33, -1, -1}, {17, -3, 2}, {17, 20, -5}, {17, 5, 7}, {33, 40, 0}, {17, -30, 0}};
    for (const auto& c : cases) {
        eHeightmapTemplate* t = Loaded("ramp", c.samples, c.x0, c.y0);
        ASSERT_NE(t->m_pPlatformData, nullptr);
        ASSERT_NE(t->m_pShape, nullptr);
        const int tiles = t->GetTilesAcross();
        ASSERT_EQ(t->m_pShape->GetHeights().GetSize(), tiles * tiles * 25);
        for (int y = 0; y < tiles; ++y)
            for (int x = 0; x < tiles; ++x)
                for (int i = 0; i < 25; ++i) {
                    // Vertices are stored tile by tile, 25 to a tile, with x running first both
                    // among the tiles and inside one.
                    const int index = (x + y * tiles) * 25 + i;
                    // Neighbouring tiles repeat their shared edge: column 4 of tile 0 and column 0
                    // of tile 1 are both window sample 5. With x0 = -3, sample 1 falls on file
                    // column -3 and gives 0, and sample 4 is the first inside the file.
                    const float want = Expected(33, c.x0, c.y0, 4 * x + i % 5 + 1, 4 * y + i / 5 + 1, Ramp);
                    const eHeightmapVertex& v = t->m_pPlatformData->pPackedVerts[index];
                    // Heights are held as 16-bit steps of 1/128 and truncated. The tallest, 160 x
                    // 128 = 20480, fits the signed range.
                    ASSERT_EQ(v.height, int16_t(want * 128.0f)) << c.samples << " at " << c.x0 << "," << c.y0
                                                                << " tile " << x << "," << y << " " << i;
                    // The shape holds the stored height / 128.
                    ASSERT_EQ(t->m_pShape->GetHeights()[index], float(v.height) / 128.0f);
                }
    }
}

// One patch computed by hand, field by field, from samples beyond [0, 1]: heights clamp, normals
// take the raw samples.
TEST_F(HeightmapDraw, APatchEqualsItsHandComputedVertices) {
    std::mt19937 rng(162);
    // The range runs past both ends of [0, 1], so the patch has samples where the clamped height
    // and the raw value used for normals differ.
    std::uniform_real_distribution<float> sample(-0.5f, 1.5f);
    std::vector<float> values(33 * 33);
    for (float& v : values) v = sample(rng);
    const auto f = [&](int c, int r) { return values[size_t(r) * 33 + c]; };
    WriteHeightFile("rough", 33, f);
    eHeightmapTemplate* t = Template("rough", 17, 4, 8, 2.5f);
    // Index 1 + 2 x 4 = 9 is tile (1, 2) of the 4 x 4 grid. The flags are set before
    // LoadHeightFile, since that is when the vertices are built.
    t->m_tiles[1 + 2 * 4].nFlags = 0x13;
    t->LoadHeightFile();
    ASSERT_NE(t->m_pPlatformData, nullptr);
    const int tile = 1 + 2 * 4;
    // The same mapping as Expected for origin (4, 8), but without clamp or scale, because the
    // normals need the raw samples.
    const auto h = [&](int sx, int sy) {
        const int column = 4 - 1 + sx, row = 33 - sy - 8;
        return column >= 0 && column < 33 && row >= 0 && row < 33 ? f(column, row) : 0.0f;
    };
    // Zero is a sound start for the highest value, as clamped heights can't be below it.
    float lowest = FLT_MAX, highest = 0.0f;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            // The tile's first vertex is 4 samples along and 8 up in the window, plus 1 for the
            // border. That border lets the difference below reach one sample beyond the window's
            // edge.
            const int sx = 4 + c + 1, sy = 8 + r + 1;
            // The normal comes from central differences, left minus right and below minus above.
            // The neighbours are two cells apart, so z is 2 x 2.5 = 5 before normalizing.
            double nx = (h(sx - 1, sy) - h(sx + 1, sy)) * 160.0, ny = (h(sx, sy - 1) - h(sx, sy + 1)) * 160.0,
                   nz = 5.0;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length, ny /= length, nz /= length;
            const double height = std::clamp(h(sx, sy), 0.0f, 1.0f) * 160.0;
            lowest = std::min(lowest, float(height));
            highest = std::max(highest, float(height));
            // A tile is 4 x 2.5 = 10 units wide and the grid of 4 is centred on the origin, so
            // tile (1, 2) covers x from -10 to 0 and y from 0 to 10.
            const double px = c * 2.5 + (1 - 2) * 10.0, py = r * 2.5 + (2 - 2) * 10.0;
            // Packed coordinates are squeezed evenly into 1/256 to 255/256, so column 1 gets about
            // 0.252. The float vertices checked below clamp instead and keep 0.25 there, and their
            // v runs the other way.
            const double u = 1.0 / 256 + c / 4.0 * 254.0 / 256, v = 1.0 / 256 + r / 4.0 * 254.0 / 256;
            const eHeightmapVertex& got = t->m_pPlatformData->pPackedVerts[tile * 25 + r * 5 + c];
            // Normals and texture coordinates are scaled by 16384, heights and positions by 128.
            // The casts truncate towards zero, as the packing must.
            const int16_t want[10] = {int16_t(nx * 16384),
                                      int16_t(ny * 16384),
                                      int16_t(nz * 16384),
                                      int16_t(height * 128),
                                      int16_t(px * 128),
                                      int16_t(py * 128),
                                      2,
                                      3,
                                      int16_t(u * 16384),
                                      int16_t(v * 16384)};
            // The loop walks ten consecutive int16 values from nx, so it depends on the vertex
            // being exactly these fields, in this order and without padding. A new or moved field
            // has to be matched here.
            const int16_t* fields = &got.nx;
            // The three normal fields may be off by one step, because rounding in the
            // normalization can fall either side of a truncation. The other seven must match
            // exactly.
            for (int k = 0; k < 10; ++k)
                EXPECT_NEAR(fields[k], want[k], k < 3 ? 1 : 0) << r << "," << c << " " << k;
            const eHeightmapFloatVertex& fv = t->m_pPlatformData->pFloatVerts[tile * 25 + r * 5 + c];
            EXPECT_NEAR(fv.position[0], px, 1e-5);
            EXPECT_NEAR(fv.position[1], py, 1e-5);
            // The tolerance is one step of the packed height, while the positions across are held
            // to 1e-5.
            EXPECT_NEAR(fv.position[2], height, 1.0 / 128);
            EXPECT_NEAR(fv.normal[2], nz, 1e-5);
            EXPECT_NEAR(fv.uv[0], std::clamp(c / 4.0, 1.0 / 256, 255.0 / 256), 1e-6);
            EXPECT_NEAR(fv.uv[1], std::clamp(1.0 - r / 4.0, 1.0 / 256, 255.0 / 256), 1e-6);
        }
    EXPECT_FLOAT_EQ(t->m_tiles[tile].fMinHeight, lowest);
    EXPECT_FLOAT_EQ(t->m_tiles[tile].fMaxHeight, highest);
    // The template's range has to enclose each tile's range, as the patch cull builds its boxes
    // from it.
    EXPECT_LE(t->m_fMinHeight, lowest);
    EXPECT_GE(t->m_fMaxHeight, highest);
}

TEST_F(HeightmapDraw, TheSharedStripAndDefaultColours) {
    // The shared buffers are fetched and read with the video platform locked. The lock is let go
    // before the next load and taken again afterwards.
    eVideoPlatform::Lock(true);
    IDirect3DIndexBuffer9* strip = eHeightmapSharedData::GetIndexBuffer();
    ASSERT_NE(strip, nullptr);
    D3DINDEXBUFFER_DESC desc;
    strip->GetDesc(&desc);
    // 46 indices of 16 bits are 92 bytes.
    EXPECT_EQ(desc.Size, 92u);
    void* data = nullptr;
    ASSERT_EQ(strip->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t* indices = static_cast<const uint16_t*>(data);
    // Every cell's two triangles appear in the strip (degenerate joins aside): 44 triangles.
    int degenerate = 0;
    // Three consecutive indices make a triangle, so 46 give 44. One that repeats an index has no
    // area and only joins two rows.
    for (int i = 0; i + 2 < 46; ++i)
        if (indices[i] == indices[i + 1] || indices[i + 1] == indices[i + 2] || indices[i] == indices[i + 2])
            ++degenerate;
    // 4 x 4 cells of two triangles need 32 real ones, so 12 of the 44 must be joins.
    EXPECT_EQ(46 - 2 - degenerate, 32);
    EXPECT_EQ(indices[0], 5);
    EXPECT_EQ(indices[45], 19);
    strip->Unlock();
    IDirect3DVertexBuffer9* colors = eHeightmapSharedData::GetDefaultColorStream();
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->Lock(0, 0, &data, 0), D3D_OK);
    const uint32_t* c = static_cast<const uint32_t*>(data);
    // The colour is white, with the vertex's number inside its patch in the top byte. Entry 26 is
    // vertex 1 of the second patch, 0x01FFFFFF, and entry 6399, the last of 16 x 16 patches,
    // carries 24.
    for (int i : {0, 1, 24, 25, 26, 6399}) EXPECT_EQ(c[i], 0x00FFFFFFu | uint32_t(i % 25) << 24) << i;
    colors->Unlock();
    eVideoPlatform::Lock(false);

    // A larger map makes the stream again, covering it.
    WriteHeightFile("big", 129, Ramp);
    eHeightmapTemplate* t = Loaded("big", 129);
    ASSERT_EQ(t->GetTilesAcross(), 32);
    // The count is patches per side, not in total: (129 - 1) / 4 = 32.
    EXPECT_EQ(eHeightmapSharedData::GetDefaultPatches(), 32);
    eVideoPlatform::Lock(true);
    D3DVERTEXBUFFER_DESC vdesc;
    // The stream is fetched anew, because growing replaced it and the pointer read earlier no
    // longer stands for the current one.
    eHeightmapSharedData::GetDefaultColorStream()->GetDesc(&vdesc);
    EXPECT_EQ(vdesc.Size, 32u * 32u * 25u * 4u);
    eVideoPlatform::Lock(false);
}

TEST_F(HeightmapDraw, MoreThan256TilesASideAreRefused) {
    cLogCapture log;
    eHeightmapTemplate* t = Template("none", 33);
    // The count is raised directly, past the limit of 256, so that BuildPatches itself has to
    // refuse it and not the file loader.
    t->m_nTiles = 257;
    // Ten floats are far fewer than the size passed below describes, so the refusal has to come
    // before the first sample is read.
    std::vector<float> window(10, 0.0f);
    t->BuildPatches(window.data(), 4 * 257 + 2);
    EXPECT_TRUE(log.Contains("cannot build 257 tiles a side"));
    EXPECT_EQ(t->m_pPlatformData, nullptr);
}

// The chunk carries the vertices of both paths; a wrong count, short blocks or another version
// leave it for the height file.
TEST_F(HeightmapDraw, TemplateChunksRoundTripOrFallBack) {
    WriteHeightFile("ramp", 33, Ramp);
    eHeightmapTemplate* built = Loaded("ramp", 33);
    ASSERT_NE(built->m_pPlatformData, nullptr);
    const std::string chunk = Path("chunk");
    cFile file;
    ASSERT_TRUE(file.Create(chunk.c_str()));
    built->PlatformWrite(file);
    file.Close();
    // Read into a template of another file: the vertices come from the chunk.
    WriteHeightFile("flat", 33, [](int, int) { return 0.0f; });
    eHeightmapTemplate* read = Template("flat", 33);
    ASSERT_TRUE(file.Open(chunk.c_str()));
    EXPECT_TRUE(read->PlatformRead(file, &m_pool));
    file.Close();
    ASSERT_NE(read->m_pPlatformData, nullptr);
    EXPECT_EQ(std::memcmp(read->m_pPlatformData->pPackedVerts, built->m_pPlatformData->pPackedVerts,
                          size_t(8 * 8 * 25) * sizeof(eHeightmapVertex)),
              0);
    EXPECT_EQ(std::memcmp(read->m_pPlatformData->pFloatVerts, built->m_pPlatformData->pFloatVerts,
                          size_t(8 * 8 * 25) * sizeof(eHeightmapFloatVertex)),
              0);

    // Writes a chunk by hand: a flag, the vertex count, then a nested block for the packed
    // vertices and one for the float ones. The byte sizes are free of the count, so a case can
    // break one of them alone.
    const auto write = [&](const char* name, uint32_t version, int32_t count, int packed, int floats) {
        cFile out;
        EXPECT_TRUE(out.Create(Path(name).c_str()));
        cWriteBlock block(out, version);
        block.WriteBool(true);
        block.WriteInt(count);
        // One zeroed buffer serves both blocks, so it takes the larger of the two sizes.
        std::vector<uint8_t> bytes(size_t(std::max(packed, floats)), 0);
        cWriteBlock a(out, 1);
        a.WriteRaw(packed, bytes.data());
        a.End();
        cWriteBlock b(out, 1);
        b.WriteRaw(floats, bytes.data());
        b.End();
        // The inner blocks are ended first and the outer one last, so that it encloses them both.
        block.End();
        out.Close();
    };
    const int n = 8 * 8 * 25;
    // The blocks here are long enough for the 1601 vertices claimed, so the count is what
    // disagrees with the template's 1600. The next chunk has the right count but lacks the last 4
    // bytes of its floats, and the third differs in version alone.
    write("count", 2, n + 1, (n + 1) * 20, (n + 1) * 48);
    write("short", 2, n, n * 20, n * 48 - 4);
    write("old", 1, n, n * 20, n * 48);
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"count", "has a platform chunk of 1601 vertices for 1600"},
        {"short", "has a platform chunk short of its 1600 vertices"},
        {"old", "Platform read failed for object of type: [eHeightmapTemplate]. FileVersion: [1/2]"}};
    for (const auto& c : cases) {
        cLogCapture log;
        eHeightmapTemplate* t = Template("flat", 33);
        ASSERT_TRUE(file.Open(Path(c.name).c_str()));
        // The result is not asserted. What counts is that the problem is reported and the template
        // still ends up with vertices.
        t->PlatformRead(file, &m_pool);
        file.Close();
        // The message may come as a log line or as the text of an assert, so either is accepted.
        EXPECT_TRUE(log.Contains(c.message) || log.Asserted("gc_bAssertFalse", c.message)) << c.name;
        // Built from the flat height file instead.
        ASSERT_NE(t->m_pPlatformData, nullptr) << c.name;
        EXPECT_EQ(t->m_pPlatformData->pPackedVerts[0].height, 0) << c.name;
    }
}

TEST_F(HeightmapDraw, InstanceColoursMustCoverTheTemplate) {
    WriteHeightFile("ramp", 33, Ramp);
    eHeightmapTemplate* t = Loaded("ramp", 33);
    eHeightmap* geom = Instance(t);
    // The program's record has the default stream's colours.
    cFile file;
    ASSERT_TRUE(file.Create(Path("colours").c_str()));
    geom->PlatformWrite(file);
    // The second record follows straight after the first in the same file, so the first read has
    // to stop exactly at the end of its own block.
    cWriteBlock bad(file, 1);
    bad.WriteBool(true);
    bad.WriteInt(3);
    const uint32_t three[3] = {1, 2, 3};
    bad.WriteRaw(12, three);
    bad.End();
    file.Close();
    eHeightmap* other = Geom();
    // The template is set before reading, because the colour count is checked against its 1600
    // vertices.
    other->SetTemplate(t->GetHandle(), false);
    ASSERT_TRUE(file.Open(Path("colours").c_str()));
    EXPECT_TRUE(other->PlatformRead(file, &m_pool));
    // The capture starts after the good record was read, so the message can only come from the
    // second one.
    cLogCapture log;
    // A wrong colour count is reported but does not fail the read, so the rest of a file can go on
    // loading.
    EXPECT_TRUE(other->PlatformRead(file, &m_pool));
    file.Close();
    EXPECT_TRUE(log.Contains("has 3 colours for 1600 vertices"));
}

// What the bins hold after a cull. Being sets, they drop order and repeats, so a test that cares
// about repeats must check GetCount() as well.
struct cSubmitted {
    std::set<int> tiles;
    std::set<eMaterial*> materials;
};

cSubmitted Submitted(const eCameraBins& bins) {
    cSubmitted out;
    for (int i = 0; i < bins.GetCount(); ++i) {
        out.tiles.insert(bins.GetEntry(i).m_nSubIndex);
        out.materials.insert(bins.GetEntry(i).m_pMaterial);
    }
    return out;
}

// The quad-tree submits exactly the tiles a brute-force box test keeps, for random frusta over a
// 16 x 16 map that is moved and turned; a node inside every plane passes its children untested.
TEST_F(HeightmapDraw, TheQuadTreeCullMatchesABruteForceOne) {
    WriteHeightFile("hills", 65,
                    [](int c, int r) { return 0.5f + 0.4f * std::sin(c * 0.2f) * std::cos(r * 0.15f); });
    // 65 samples at spacing 2 make 16 tiles of 8 units, a map from -64 to 64 before it is placed.
    eHeightmapTemplate* t = Loaded("hills", 65, 0, 0, 2.0f);
    eHeightmap* geom = Instance(t);
    mMatrix4 place = mMatrix4::Identity();
    place.SetHeading(17.0f);
    place.m_pos = mVector3(10.0f, -20.0f, 5.0f);
    geom->SetLocalToWorld(place);
    mMatrix4 worldToLocal;
    worldToLocal.SetInverseAffine(place);
    std::mt19937 rng(1162);
    std::uniform_real_distribution<float> coord(-120.0f, 120.0f), height(-50.0f, 250.0f), angle(0.0f, 360.0f),
        fov(20.0f, 100.0f), pitch(-80.0f, 10.0f);
    auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    int seen = 0;
    for (int q = 0; q < 1000; ++q) {
        mFrustum view;
        // The far distance is 180 plus a value from -120 to 120, so it stays between 60 and 300
        // and well beyond the near plane at 1.
        view.SetPerspective(fov(rng), fov(rng), 1.0f, 60.0f + coord(rng) + 120.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.SetHeadingPitch(angle(rng), pitch(rng));
        eye.m_pos = mVector3(coord(rng), coord(rng), height(rng));
        mFrustum world;
        world.Transform(view, eye);
        // Fresh bins for each frustum, made again in the one allocation (a new one each time would
        // cost most of the test).
        std::destroy_at(bins.get());
        std::construct_at(bins.get(), 0x7F, nullptr);
        geom->CullPatches(&m_camera, &world, bins.get(), mFrustum::CLIP_START, 0, nullptr, 1.0f, 1.0f);
        mFrustum local;
        // The frustum is brought into the map's frame, where the tiles are axis-aligned boxes.
        // Testing turned boxes in the world would give looser answers.
        local.Transform(world, worldToLocal);
        std::set<int> expected;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The boxes use the template's whole height range and not the tile's own, as the
                // patch cull does. Tighter boxes here would drop tiles that it keeps.
                const mBox box(mVector3(float(x - 8) * 8.0f, float(y - 8) * 8.0f, t->m_fMinHeight),
                               mVector3(float(x - 7) * 8.0f, float(y - 7) * 8.0f, t->m_fMaxHeight));
                if (local.ClipBox(box, mFrustum::CLIP_START) != mFrustum::CLIP_OUTSIDE)
                    expected.insert(x + 16 * y);
            }
        ASSERT_EQ(Submitted(*bins).tiles, expected) << q;
        // Counts the frusta that cut the map, since seeing all or nothing says little about the
        // tree. The check after the loop keeps the comparison from passing on trivial cases.
        seen += int(!expected.empty() && expected.size() < 256);
    }
    EXPECT_GT(seen, 100);
    // Inside every plane: all 256 tiles, whatever the frustum.
    mFrustum away;
    // This frustum reaches 2 units at most, yet CLIP_INSIDE tells the cull that the caller has
    // already found the geom inside, so nothing is tested.
    away.SetPerspective(10.0f, 10.0f, 1.0f, 2.0f);
    bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    geom->CullPatches(&m_camera, &away, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f, 1.0f);
    EXPECT_EQ(Submitted(*bins).tiles.size(), 256u);
}

TEST_F(HeightmapDraw, OverridesTakeTheFirstHeightmapMaterial) {
    WriteHeightFile("ramp", 33, Ramp);
    eHeightmap* geom = Instance(Loaded("ramp", 33));
    eOnePassModelMtl* model = Make<eOnePassModelMtl>();
    eStandardHeightmapMtl* first = Make<eStandardHeightmapMtl>();
    eStandardHeightmapMtl* second = Make<eStandardHeightmapMtl>();
    mFrustum frustum;
    frustum.SetPerspective(90.0f, 90.0f, 0.5f, 1000.0f);
    auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    // The first entry is not a heightmap material and must be skipped, and the search stops at the
    // next one.
    eMaterial* list[3] = {model, first, second};
    geom->CullPatches(&m_camera, &frustum, bins.get(), mFrustum::CLIP_INSIDE, 3, list, 1.0f, 1.0f);
    EXPECT_EQ(Submitted(*bins).materials, (std::set<eMaterial*>{first}));
    // One entry for each of the 8 x 8 tiles: the second heightmap material adds no further pass.
    EXPECT_EQ(bins->GetCount(), 64);
    bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    // A list with no heightmap material draws nothing. It does not fall back to the template's
    // material, which is used when the list is empty.
    geom->CullPatches(&m_camera, &frustum, bins.get(), mFrustum::CLIP_INSIDE, 1, list, 1.0f, 1.0f);
    EXPECT_EQ(bins->GetCount(), 0);
}

// Tile (3, 2) is entry 3 + 2 P and draws from base vertex (3 + 2 P) x 25, with the default colours
// when the instance has none.
TEST_F(HeightmapDraw, APatchDrawsFromItsBaseVertex) {
    WriteHeightFile("ramp", 65, Ramp);
    // Two sizes show that the row stride follows the template: tile (3, 2) is entry 19 with base
    // vertex 475 at 8 tiles a side, and entry 35 with base vertex 875 at 16.
    for (int samples : {33, 65}) {
        eHeightmapTemplate* t = Loaded("ramp", samples);
        const int tiles = t->GetTilesAcross();
        eHeightmap* geom = Instance(t);
        // Removes the instance's own colours, so that the draw has to bind the shared default
        // stream.
        geom->FreeColorStream();
        auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
        mFrustum frustum;
        frustum.SetPerspective(90.0f, 90.0f, 0.5f, 1000.0f);
        geom->CullPatches(&m_camera, &frustum, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 0.75f, 0.5f);
        const eDrawInfo* entry = nullptr;
        // The tile is looked up by its index, because the order in which the quad-tree submits
        // tiles is no part of the contract.
        for (int i = 0; i < bins->GetCount(); ++i)
            if (bins->GetEntry(i).m_nSubIndex == 3 + 2 * tiles) entry = &bins->GetEntry(i);
        ASSERT_NE(entry, nullptr) << samples;
        EXPECT_EQ(entry->m_pMaterial, m_pMaterial);
        EXPECT_EQ(entry->m_pVertexShader, m_pMaterial->m_pVertexShader);
        EXPECT_FLOAT_EQ(entry->m_fAlpha, 0.5f);
        eVideoPlatform::Lock(true);
        PlatD3D9SetCallLog(m_pDevice, TRUE);
        // Clears what earlier work logged, so the text searched below comes from this draw.
        PlatD3D9ClearCallLog(m_pDevice);
        // The bins give out a const entry, so a copy is made to take the camera the draw uses.
        eDrawInfo info = *entry;
        info.m_pCamera = &m_camera;
        m_pDevice->BeginScene();
        geom->Draw(info);
        m_pDevice->EndScene();
        const std::string log = PlatD3D9GetCallLog(m_pDevice);
        // A strip (5) of 44 triangles over 25 vertices.
        const std::string draw =
            "DrawIndexedPrimitive(5, " + std::to_string((3 + 2 * tiles) * 25) + ", 0, 25, 0, 44)";
        EXPECT_NE(log.find(draw), std::string::npos) << log;
        IDirect3DVertexBuffer9* stream = nullptr;
        UINT offset = 0, stride = 0;
        m_pDevice->GetStreamSource(1, &stream, &offset, &stride);
        EXPECT_EQ(stream, eHeightmapSharedData::GetDefaultColorStream());
        EXPECT_EQ(stride, 4u);
        // GetStreamSource adds a reference to the buffer it returns, which has to be released or
        // the buffer would outlive its owner.
        if (stream) stream->Release();
        m_pDevice->GetStreamSource(0, &stream, &offset, &stride);
        // Stream 0 carries the packed vertices, ten 16-bit fields or 20 bytes each, beside the
        // 4-byte colours in stream 1.
        EXPECT_EQ(stride, 20u);
        if (stream) stream->Release();
        PlatD3D9SetCallLog(m_pDevice, FALSE);
        eVideoPlatform::Lock(false);
    }
}

TEST_F(HeightmapDraw, DrawDataNeedsTheTemplatesRecord) {
    eHeightmapTemplate* t = Template("none", 33);
    // The instance is made before the height file exists and is not touched again. HasDrawData
    // turns true once the template has loaded, so it asks the template at each call.
    eHeightmap* geom = Instance(t);
    EXPECT_FALSE(geom->HasDrawData());
    WriteHeightFile("none", 33, Ramp);
    t->LoadHeightFile();
    EXPECT_TRUE(geom->HasDrawData());
    eDrawInfo info{};
    info.m_pMaterial = m_pMaterial;
    // A geom without a template. The material is filled in so that the missing template is what
    // the draw trips over.
    eHeightmap* orphan = Geom();
    EXPECT_ASSERTS(orphan->Draw(info), "pTemplate != NULL");
}

}  // namespace

namespace {

// The heightmap-data fuzz target's seeds are these records: the reader's byte and its arguments,
// then the object file after its header (or the height file). KG_UPDATE_SEEDS=1 rewrites them;
// otherwise they must still match.
TEST_F(HeightmapDraw, FuzzSeedsAreTheClassesOwnRecords) {
    WriteHeightFile("ramp", 33, Ramp);
    // 9 samples make 2 x 2 tiles, or 100 vertices, which keeps the stored seeds small.
    eHeightmapTemplate* t = Loaded("ramp", 9);
    ASSERT_NE(t->m_pPlatformData, nullptr);
    eHeightmap* geom = Instance(t);
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    eDynamicLightHeightmapMtl* light = Make<eDynamicLightHeightmapMtl>();
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();
    // Returns the bytes a writer produces, by way of a real file. The file must be closed before
    // it is opened again for reading, or buffered data could be missing.
    const auto body = [&](const std::function<void(cFile&)>& write) {
        cFile file;
        EXPECT_TRUE(file.Create(Path("seed").c_str()));
        write(file);
        file.Close();
        std::FILE* f = std::fopen(Path("seed").c_str(), "rb");
        std::string bytes;
        std::fseek(f, 8, SEEK_SET);  // the object-file header
        // The character is kept as an int so that a byte of 0xFF is not taken for the end of the
        // file.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(char(c));
        std::fclose(f);
        return bytes;
    };
    std::string heightFile(3, '\0');
    // The first byte picks the reader: 2 is the height file, and the table below uses 0, 1, 3, 4
    // and 5 for the records.
    heightFile[0] = 2;
    heightFile[1] = 7;  // 33 samples
    heightFile[2] = char(-1);
    std::FILE* f = std::fopen(Path("data/Heightmaps/ramp.raw").c_str(), "rb");
    for (int c; (c = std::fgetc(f)) != EOF;) heightFile.push_back(char(c));
    std::fclose(f);
    // Inserted after the first three bytes, so the seed begins 2, 7, 0xFF, 2 and the raw samples
    // follow from the fifth byte.
    heightFile.insert(heightFile.begin() + 3, char(2));
    const std::pair<const char*, std::string> seeds[] = {
        {"template_chunk", std::string{0, 1} + body([&](cFile& file) { t->PlatformWrite(file); })},
        {"colors", std::string{1, 1} + body([&](cFile& file) { geom->PlatformWrite(file); })},
        {"height_file", heightFile},
        {"standard", std::string{3} + body([&](cFile& file) { standard->Write(file); })},
        {"light", std::string{4} + body([&](cFile& file) { light->Write(file); })},
        {"projected", std::string{5} + body([&](cFile& file) { projected->Write(file); })},
    };
    const std::string corpus = std::string(KG_GOLDEN_DIR) + "/../../fuzz/corpus/eengine_heightmapdata/";
    std::filesystem::create_directories(corpus);
    for (const auto& [name, bytes] : seeds) ExpectSeed(corpus + name, bytes);
}

}  // namespace
