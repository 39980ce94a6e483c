// Heightmaps and their templates: the grid and its tiles, the records and the checks reading makes,
// the data file, the shape the template keeps, the cull of redraw passes and collision through the
// geom.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ccore/cfixedstring.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/physicstestworld.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "emeshbuilder.h"
#include "mmath/mfrustum.h"
#include "mmath/msegment.h"
#include "support/testasserts.h"

namespace {

// Fixture for the record and geometry tests. Helpers make pooled objects, give them a GUID and add
// them to cManager, so that the handles passed between templates, shapes and instances resolve.
// Tests needing odd or default state make a template directly through m_objects and set its fields
// by hand.
class Heightmaps : public cRecordFileTest {
protected:
    // A registered template of t tiles (spacing s) whose heights come from the function of the
    // sample's world x and y.
    template <class F>
    eHeightmapTemplate* Template(int tiles, float spacing, F height) {
        // The order matters: the template must be registered before CreateShape, because the shape
        // records the template's handle and tests compare the two.
        eHeightmapTemplate* t = eMeshBuilder::BuildHeightmap(&m_pool, tiles, spacing, height);
        m_objects.Adopt(t);
        Register(t);
        t->CreateShape();
        return t;
    }
    eHeightmapTemplate* Flat(int tiles = 2, float spacing = 1.0f) {
        return Template(tiles, spacing, [](float, float) { return 0.0f; });
    }
    void Register(cObject* object) {
        // The counter is static, so it runs on across the tests of one process and no two
        // registered objects get the same GUID. It is incremented before use, so the first low
        // half is 1.
        static uint32_t s_nNext = 0;
        object->SetGUID(cGUID(0x48E1A000, ++s_nNext));
        cManager::Add(object);
    }
    // The template is passed by handle, not by pointer, so it has to be registered before this is
    // called.
    eHeightmap* Instance(eHeightmapTemplate* t) {
        eHeightmap* geom = m_objects.New<eHeightmap>();
        geom->SetTemplate(t->GetHandle(), true);
        return geom;
    }

    // Being a member of the derived class, this is destroyed before the base's m_pool, so the
    // pooled objects are let go while their pool still exists.
    cPooledObjects m_objects{m_pool};
};

// The grid comes from the template's own counts: the default template has no tile records.
TEST_F(Heightmaps, DefaultTemplateCoversItsGridWithAZeroedShape) {
    // Made without the Template helper, so the counts are the constructor's own: 16 tiles of 4
    // cells need 16 x 4 + 1 = 65 samples a side.
    eHeightmapTemplate* t = m_objects.New<eHeightmapTemplate>();
    Register(t);
    EXPECT_EQ(t->m_nSamples, 65u);
    EXPECT_EQ(t->m_nTiles, 16u);
    EXPECT_EQ(t->m_fSpacing, 4.0f);
    EXPECT_EQ(t->m_tiles.GetSize(), 0);
    t->CreateShape();
    ASSERT_NE(t->m_pShape, nullptr);
    // Tiles don't share vertices in the shape: 16 x 16 tiles of 5 x 5 heights are 6400, though the
    // grid has just 65 x 65 distinct samples.
    EXPECT_EQ(t->m_pShape->GetHeights().GetSize(), 6400);
    for (int i = 0; i < 6400; ++i) ASSERT_EQ(t->m_pShape->GetHeights()[i], 0.0f);
    EXPECT_EQ(t->m_pShape->GetTemplate(), t->GetHandle());
    // The grid spans 256 x 256 units about the origin.
    mVector3 v[25];
    ASSERT_TRUE(t->m_pShape->BuildTileVertices(0, 0, v));
    EXPECT_FLOAT_EQ(v[0].x, -128.0f);
    EXPECT_FLOAT_EQ(v[0].y, -128.0f);
    // Tile (15, 15) starts at -128 + 15 x 16 = 112, and its last vertex, number 24, is 4 cells of
    // 4 units further on, at 128.
    ASSERT_TRUE(t->m_pShape->BuildTileVertices(15, 15, v));
    EXPECT_FLOAT_EQ(v[24].x, 128.0f);
    // Indices run along x first: 3 + 2 x 16 = 35. A column of 16 is one past the end and asserts.
    EXPECT_EQ(t->GetTileIndex(3, 2), 35);
    EXPECT_ASSERTS(t->GetTileIndex(16, 0), "nX >= 0 && nX < nTilesAcross && nY >= 0 && nY < nTilesAcross");
    // 256 is the first index past the 16 x 16 grid. This lookup answers null where GetTileIndex
    // asserts.
    EXPECT_EQ(t->GetTile(256), nullptr);
}

TEST_F(Heightmaps, DataFileStaysInTheHeightmapFolder) {
    eHeightmapTemplate* t = m_objects.New<eHeightmapTemplate>();
    cFixedString path;
    t->GetDataFilePath(path);
    // Without a data name the path is empty and no file is asked for, so a template can live on
    // its records alone.
    EXPECT_STREQ(path.c_str(), "");
    EXPECT_FALSE(t->NeedsDataFile());
    // Folder and extension are both dropped here. The path is then rebuilt from the bare title, so
    // the folder the caller gave has no influence on where the file is looked for.
    t->SetDataFileName("Content/Terrain/hills.raw");
    EXPECT_STREQ(t->m_dataName.GetString(), "hills");
    EXPECT_TRUE(t->NeedsDataFile());
    t->GetDataFilePath(path);
    EXPECT_STREQ(path.c_str(), "Heightmaps/hills.raw");
    t->GetFullDataFilePath(path);
    EXPECT_NE(std::string(path.c_str()).find("/Heightmaps/hills.raw"), std::string::npos);
    // A stored name keeps only its file title, and never names a folder above.
    for (const char* stored : {"../../etc/passwd", "..", "a\\b\\..\\c"}) {
        eHeightmapTemplate* written = m_objects.New<eHeightmapTemplate>();
        // The field is assigned directly because SetDataFileName would strip the folders before
        // they reached the record. This way the reader is what has to cut the name down.
        written->m_dataName = cName(stored);
        // One sample and no tiles satisfy tiles = (samples - 1) / 4 with no tile records to
        // supply, which keeps the record down to its name.
        written->m_nTiles = 0;
        written->m_nSamples = 1;
        WriteFile("name", [&](cFile& file) { written->Write(file); });
        eHeightmapTemplate* read = m_objects.New<eHeightmapTemplate>();
        cLogCapture log;
        ReadFile("name", *read);
        const std::string name = read->m_dataName.GetString();
        EXPECT_EQ(name.find('/'), std::string::npos) << stored;
        EXPECT_EQ(name.find('\\'), std::string::npos) << stored;
        EXPECT_EQ(name.find(".."), std::string::npos) << stored;
    }
}

TEST_F(Heightmaps, RecordsRoundTripAndRefuseOtherVersions) {
    // The height depends on x and y by different factors, so swapped axes or reordered tiles would
    // change the values compared below.
    eHeightmapTemplate* t = Template(2, 2.0f, [](float x, float y) { return 0.25f * x - y; });
    t->m_dataName = cName("dunes");
    t->m_nPlatformA = 3;
    t->m_nPlatformB = 4;
    t->m_fMaxHeight = 9.0f;
    t->m_fMinHeight = -9.0f;
    t->m_tiles[3].nFlags = 5;
    WriteFile("template", [&](cFile& file) { t->Write(file); });
    eHeightmapTemplate* read = m_objects.New<eHeightmapTemplate>();
    // Registered before reading, so that the handle the shape is given can be checked against the
    // template's own.
    Register(read);
    ASSERT_TRUE(ReadFile("template", *read));
    EXPECT_STREQ(read->m_dataName.GetString(), "dunes");
    EXPECT_EQ(read->m_nPlatformA, 3u);
    EXPECT_EQ(read->m_nPlatformB, 4u);
    EXPECT_EQ(read->m_nTiles, 2u);
    EXPECT_EQ(read->m_fSpacing, 2.0f);
    EXPECT_EQ(read->m_fMaxHeight, 9.0f);
    ASSERT_EQ(read->m_tiles.GetSize(), 4);
    EXPECT_EQ(read->m_tiles[3].nFlags, 5u);
    EXPECT_EQ(read->m_tiles[1].fMaxHeight, t->m_tiles[1].fMaxHeight);
    ASSERT_NE(read->m_pShape, nullptr);
    ASSERT_EQ(read->m_pShape->GetHeights().GetSize(), 100);
    // Heights are compared for exact equality: 2 x 2 tiles x 25 = 100 floats pass through the file
    // unchanged.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(read->m_pShape->GetHeights()[i], t->m_pShape->GetHeights()[i]);
    EXPECT_EQ(read->m_pShape->GetTemplate(), read->GetHandle());

    // The fields up to the heights' range by hand: samples 9 and the tile count given, four
    // plain tiles.
    const auto writeGrid = [&](cWriteBlock& block, cFile& file, uint32_t tiles) {
        // The base class's part goes to the file directly, inside the block the caller has already
        // opened. The writes below must keep the reader's field order, since nothing in the record
        // names a field.
        t->eStaticGeomTemplate::Write(file);
        t->m_dataName.Write(block);
        for (uint32_t v : {0u, 0u, 9u, tiles}) block.WriteU32(v);
        block.WriteFloat(1.0f);
        t->m_hTexture.Write(block);
        // Four tile records are written whatever count was passed in, so a caller can make the
        // stated count and the records disagree.
        block.WriteU32(4);
        for (int i = 0; i < 4; ++i) {
            block.WriteFloat(0.0f);
            block.WriteFloat(0.0f);
            cHandle().Write(block);
            cHandle().Write(block);
            block.WriteU32(0);
        }
        block.WriteFloat(0.0f);
        block.WriteFloat(0.0f);
    };
    // Version 5 has no shape: a zeroed one is made that names the template.
    WriteFile("v5", [&](cFile& file) {
        cWriteBlock block(file, 5);
        writeGrid(block, file, 2);
        // The platform part follows the grid at once here, at the place where the version 6 record
        // below puts its shape.
        t->PlatformWrite(file);
        block.End();
    });
    eHeightmapTemplate* old = m_objects.New<eHeightmapTemplate>();
    Register(old);
    ASSERT_TRUE(ReadFile("v5", *old));
    ASSERT_NE(old->m_pShape, nullptr);
    EXPECT_EQ(old->m_pShape->GetHeights().GetSize(), 100);
    EXPECT_EQ(old->m_pShape->GetTemplate(), old->GetHandle());

    // A record whose shape fails to read after its tiles, with a tile count far past its samples,
    // fails and leaves no grid for a geom to draw.
    WriteFile("cut", [&](cFile& file) {
        cWriteBlock block(file, 6);
        writeGrid(block, file, 117440514u);
        // A shape is stored as a type id followed by its own block. The block after this id is
        // well formed but empty, so what is wrong is the type and not the framing.
        block.WriteInt(int32_t(eHeightmapTemplate::Type()->GetTypeId()));  // not a shape
        {
            cWriteBlock stranger(file, 1);
            stranger.End();
        }
        block.End();
    });
    eHeightmapTemplate* cut = m_objects.New<eHeightmapTemplate>();
    Register(cut);
    {
        cLogCapture log;
        EXPECT_FALSE(ReadFile("cut", *cut));
    }
    // By this point the reader has already met the tile count and four records. A failed read must
    // clear both, or an instance would walk a grid that has no heights behind it.
    EXPECT_EQ(cut->m_tiles.GetSize(), 0);
    EXPECT_EQ(cut->GetTilesAcross(), 0);
    EXPECT_FALSE(Instance(cut)->HasDrawData());

    // The two refusals come from either side: version 4 is older than the 5 read above, while
    // version 2 is newer than the instance's 1.
    const struct {
        uint32_t version;
        cBase* object;
        const char* text;
    } bad[] = {
        {4, m_objects.New<eHeightmapTemplate>(),
         "Read failed for object of type: [eHeightmapTemplate]. FileVersion: [4/5]"},
        {2, m_objects.New<eHeightmap>(), "Read failed for object of type: [eHeightmap]. FileVersion: [2/1]"},
    };
    for (const auto& c : bad) {
        WriteFile("bad", [&](cFile& file) {
            cWriteBlock block(file, c.version);
            // The block has no fields, as the version alone must decide the refusal.
            block.End();
        });
        cLogCapture log;
        EXPECT_FALSE(ReadFile("bad", *c.object));
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
    }

    // The geom keeps its transform.
    eHeightmap* geom = Instance(t);
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos.Set(5, 6, 7, 1);
    geom->SetLocalToWorld(at);
    WriteFile("geom", [&](cFile& file) { geom->Write(file); });
    eHeightmap* readGeom = m_objects.New<eHeightmap>();
    ASSERT_TRUE(ReadFile("geom", *readGeom));
    // The instance is read without a registered GUID of its own, and the position must still come
    // back exactly.
    EXPECT_EQ(readGeom->GetLocalToWorld().m_pos, at.m_pos);
}

// Grids whose counts disagree are reported and kept empty.
TEST_F(Heightmaps, DisagreeingGridsReadAsEmpty) {
    // Most rows break one rule and keep the others. With 9 samples the grid should have (9 - 1) /
    // 4 = 2 tiles; the first row says 3 and supplies the 9 records and 225 heights that fit 3,
    // leaving the sample rule to catch it. The height row is a single value short: 99 for 4 x 25.
    const struct {
        const char* name;
        uint32_t samples, tiles;
        int records, heights;
        float spacing;
    } cases[] = {
        {"tiles not (n - 1) / 4", 9, 3, 9, 225, 1.0f}, {"too many tiles", 4 * 257 + 1, 257, 0, 0, 1.0f},
        {"records not t x t", 9, 2, 3, 100, 1.0f},     {"heights not 25 per tile", 9, 2, 4, 99, 1.0f},
        {"spacing of 0", 9, 2, 4, 100, 0.0f},          {"no samples", 0, 0, 0, 0, 1.0f},
    };
    for (const auto& c : cases) {
        eHeightmapTemplate* t = m_objects.New<eHeightmapTemplate>();
        t->m_nSamples = c.samples;
        t->m_nTiles = c.tiles;
        t->m_fSpacing = c.spacing;
        t->m_tiles.SetSize(c.records, eHeightmapTile());
        // The shape is made by hand because CreateShape would size the heights from the template's
        // counts, and they could not be made to disagree.
        t->m_pShape = static_cast<eHeightmapShape*>(cNewObject<eHeightmapShape>(&m_pool, t));
        t->m_pShape->GetHeights().SetSize(c.heights, 1.0f);
        WriteFile("grid", [&](cFile& file) { t->Write(file); });
        eHeightmapTemplate* read = m_objects.New<eHeightmapTemplate>();
        Register(read);
        cLogCapture log;
        ReadFile("grid", *read);
        EXPECT_TRUE(log.Contains("has a data error")) << c.name;
        EXPECT_EQ(read->m_tiles.GetSize(), 0) << c.name;
        // The shape object itself remains after the data is dropped, so code that uses it has to
        // ask HasData() and can't rely on a null pointer.
        ASSERT_NE(read->m_pShape, nullptr) << c.name;
        EXPECT_EQ(read->m_pShape->GetHeights().GetSize(), 0) << c.name;
        EXPECT_FALSE(read->m_pShape->HasData()) << c.name;
        eHeightmap* geom = Instance(read);
        EXPECT_FALSE(geom->HasDrawData()) << c.name;
    }
}

TEST_F(Heightmaps, CopiesOwnTheirShape) {
    eHeightmapTemplate* t = Template(2, 1.0f, [](float x, float) { return x; });
    eHeightmapTemplate* copy = m_objects.New<eHeightmapTemplate>();
    // Registered before CopyFrom, as the copied shape must name the copy's handle and not the
    // source's.
    Register(copy);
    copy->CopyFrom(t);
    ASSERT_NE(copy->m_pShape, nullptr);
    EXPECT_NE(copy->m_pShape, t->m_pShape);
    EXPECT_EQ(copy->m_pShape->GetTemplate(), copy->GetHandle());
    EXPECT_EQ(copy->m_pShape->GetHeights().GetSize(), 100);
    // Height 7 is column 2, row 1 of tile 0. The grid starts at x = -4, so the value is -2 and a
    // zeroed shape would not pass.
    EXPECT_EQ(copy->m_pShape->GetHeights()[7], t->m_pShape->GetHeights()[7]);
    m_objects.Delete(t);  // the copy's shape stays
    EXPECT_EQ(copy->m_pShape->GetHeights().GetSize(), 100);
}

TEST_F(Heightmaps, InstancesTakeRadiusSurfacesAndCollideThroughTheShape) {
    eHeightmapTemplate* t = Flat(2, 1.0f);
    t->m_fMaxHeight = 4.0f;
    eHeightmap* geom = Instance(t);
    // The radius is half the diagonal of the template's box: 8 x 8 units wide and 4 high, so 0.5 x
    // sqrt(64 + 64 + 16) = 6.
    EXPECT_NEAR(geom->GetRadius(), 0.5f * std::sqrt(2.0f * 64.0f + 16.0f), 1e-5f);
    // Tile 3 exists but has no surface yet, and 4 is past the last of the four tiles. Both give
    // null.
    EXPECT_EQ(geom->GetSurface(3), nullptr);
    EXPECT_EQ(geom->GetSurface(4), nullptr);
    eHeightmap* bare = m_objects.New<eHeightmap>();
    bare->Initialize(&m_pool, false);
    // Without a template the radius is -1, which callers can tell from a real size, while asking
    // for a surface asserts.
    EXPECT_EQ(bare->GetRadius(), -1.0f);
    EXPECT_ASSERTS(bare->GetSurface(0), "m_pTemplate != NULL");

    mMatrix4 at = mMatrix4::Identity();
    at.m_pos.Set(100, 0, 10, 1);
    geom->SetLocalToWorld(at);
    eCollisionInfo info{geom, t->m_pShape, 3, 0, 0};  // tile (1, 1): x and y from 0 to 4
    // The queries come in the heightmap's frame.
    const mSegment down(mVector3(1, 1, 2), mVector3(1, 1, -2));
    mVector3 point, normal;
    float distance = 0.0f;
    // The ray starts at z = 2 above flat ground at z = 0, so it travels 2 units. The sphere of
    // radius 0.5 touches when its centre is at 0.5, after 1.5 units.
    ASSERT_TRUE(geom->RayTest(info, down, point, normal, distance));
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
    EXPECT_NEAR(normal.z, 1.0f, 1e-5f);
    EXPECT_TRUE(geom->SweepTest(info, down, 0.5f, point, normal, distance));
    EXPECT_NEAR(distance, 1.5f, 1e-4f);
    // nTriangle carries the tile index for a heightmap. Tile 0 covers x and y from -4 to 0, so the
    // same ray at (1, 1) misses it.
    info.nTriangle = 0;
    EXPECT_FALSE(geom->RayTest(info, down, point, normal, distance));

    // A static pair takes the tile's surface from the template; leaving the world takes the pair.
    PhysicsTestWorld world;
    Register(&world.bodies.Surface());
    t->m_tiles[3].hSurface = &world.bodies.Surface();
    // With the heightmap at (100, 0, 10), the body's centre is at (1, 1, 0.4) in its frame, just
    // above tile 3.
    eRigidBodyState* body = world.Add(mVector3(101, 1, 10.4f), mVector3(0.5f, 0.5f, 0.5f), true);
    eCollisionPair* pair = world.Broadphase().FindOrAddStaticPair(body, geom, t->m_pShape, 3);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetSurfaceB(), &world.bodies.Surface());
    EXPECT_EQ(geom->GetSurface(3), &world.bodies.Surface());
    EXPECT_EQ(world.Broadphase().GetNumPairs(), 1);
    // A pair points at the geom, so it must be gone from the broadphase once the geom leaves the
    // world.
    geom->OnRemovedFromWorld();
    EXPECT_EQ(world.Broadphase().GetNumPairs(), 0);
}

// The redraw passes' tiles are those whose columns and rows the box reaches and whose height span
// it reaches too, as a test of every tile's box finds them.
TEST_F(Heightmaps, RedrawTilesMatchEveryTileBoxAgainstTheFrustumBox) {
    std::mt19937 rng(85);
    std::uniform_real_distribution<float> h(-5.0f, 5.0f), u(-40.0f, 40.0f), size(0.0f, 30.0f);
    std::vector<float> offsets(64);
    // One random offset per tile gives the tiles different height spans, so the z test has
    // something to reject.
    for (float& o : offsets) o = h(rng);
    eHeightmapTemplate* t = Template(8, 1.0f, [&](float x, float y) {
        // The grid runs from -16 to 16, so (x + 16) / 4 is the tile column. At x = 16 that gives
        // 8, which min brings back to 7, keeping the index within the 64 offsets.
        return offsets[size_t(std::min(7, int((x + 16) / 4)) + 8 * std::min(7, int((y + 16) / 4)))] +
               0.1f * x;
    });
    eHeightmap* geom = Instance(t);
    for (int q = 0; q < 500; ++q) {
        const mVector3 lo(u(rng), u(rng), h(rng));
        mBox box(lo, mVector3(lo.x + size(rng), lo.y + size(rng), lo.z + 0.3f * size(rng)));
        std::set<int> found, expected;
        // The insert result is checked so that a tile visited twice fails, which comparing the two
        // sets would not show.
        geom->ForEachTileUnder(
            box, [&](int index, const eHeightmapTile&) { EXPECT_TRUE(found.insert(index).second); });
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const eHeightmapTile& tile = t->m_tiles[x + 8 * y];
                const mBox tileBox(mVector3(float(x - 4) * 4, float(y - 4) * 4, tile.fMinHeight),
                                   mVector3(float(x - 3) * 4, float(y - 3) * 4, tile.fMaxHeight));
                // A tile owns its low edges: a box ending on one reaches it.
                const bool overlaps = box.m_min.x < tileBox.m_max.x && box.m_max.x >= tileBox.m_min.x &&
                                      box.m_min.y < tileBox.m_max.y && box.m_max.y >= tileBox.m_min.y &&
                                      box.m_min.z <= tileBox.m_max.z && box.m_max.z >= tileBox.m_min.z;
                if (overlaps) expected.insert(x + 8 * y);
            }
        ASSERT_EQ(found, expected) << q;
    }
    // Beyond the grid in x: an empty range.
    int x0, x1, y0, y1;
    // The range is half open, so equal ends in x mean no column, whatever the rows are.
    t->GetTileRange(mBox(mVector3(100, -5, -5), mVector3(120, 5, 5)), x0, x1, y0, y1);
    EXPECT_EQ(x0, x1);
}

TEST_F(Heightmaps, CullNeedsTheSwitchDrawDataAndAHeightmapMaterial) {
    eHeightmapTemplate* t = Flat(2, 1.0f);
    eHeightmap* geom = Instance(t);
    eCamera camera;
    camera.SetPerspective(75.0f, 0.5f, 1000.0f);
    auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    mFrustum frustum;
    frustum.SetPerspective(90.0f, 90.0f, 0.5f, 1000.0f);
    eMaterial* none[1] = {nullptr};
    const uint32_t flags = eCameraBins::GetRenderFlags();
    // The list holds one null entry, which FindHeightmapMaterial must step over. The visit is
    // stamped although nothing is binned.
    geom->Cull(1, &camera, &frustum, bins.get(), mFrustum::CLIP_START, 1, none, 1.0f);
    EXPECT_EQ(geom->GetVisitStamp(), 1);
    EXPECT_EQ(bins->GetCount(), 0);
    EXPECT_EQ(eHeightmap::FindHeightmapMaterial(1, none), nullptr);
    // With the switch off, Cull returns before it stamps the visit, so the stamp stays at 1 and
    // not 2.
    eCameraBins::SetRenderFlags(flags & ~eHeightmap::RENDER_HEIGHTMAPS);
    geom->Cull(2, &camera, &frustum, bins.get(), mFrustum::CLIP_START, 0, nullptr, 1.0f);
    EXPECT_EQ(geom->GetVisitStamp(), 1);
    // The flags are static and outlive this test, so they are put back for the ones that follow.
    eCameraBins::SetRenderFlags(flags);
}

}  // namespace
