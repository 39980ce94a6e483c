// The heightmap shape: its tiles and record, its ray and sphere queries, and the heightmap pair
// routines of every kind. The grid comes from a stand-in template through the shape's hooks (the
// real template is a model class, tested with the models).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/prismhull.h"
#include "common/recordfile.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"
#include "mmath/mtriangle.h"
#include "support/testasserts.h"

namespace {

// Builds small heightmaps from height functions and compares the shape's answers with hand-worked
// values or with a plain loop over triangles. Heightmap stores the grid size in s_grid, gives the
// shape a handle and fills its heights; the shape then gets the grid back through the hooks, so
// clearing the handle or shortening the heights leaves it without usable data. Queries name a tile
// by x + y * tiles, and the pair tests use At to place a second shape slightly into the plane z =
// 0, then look at normals, depths and keys. The fixture owns the hooks and the objects, and s_grid
// is shared by all shapes of a test.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

// The stand-in template: the grid every shape with a template handle reads.
eHeightmapShape::Grid s_grid;
// Ignores which handle is asked for, so any handle that the shape accepts as set leads to the same
// grid.
bool TestGrid(cHandle, eHeightmapShape::Grid& grid) {
    grid = s_grid;
    return true;
}
// No triangle has a surface here, so the queries have to work with a null one.
eSurface* TestSurface(cHandle, uint32_t) { return nullptr; }

class eHeightmapShapeTest : public cRecordFileTest {
protected:
    // The hooks are static state of the shape class, not of one shape: they are set before a test
    // makes its first shape and cleared afterwards, so that they do not outlast the fixture.
    eHeightmapShapeTest() { eHeightmapShape::SetTemplateHooks({&TestGrid, &TestSurface}); }
    ~eHeightmapShapeTest() override {
        eHeightmapShape::SetTemplateHooks({});
        // Deletes the newest object first. This runs in the destructor's body, while the pool
        // member that the objects were allocated from still exists.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
    }
    // Allocates from the fixture's pool and records the object for deletion, so a test must not
    // delete what it gets from here.
    template <class T>
    T* New() {
        T* object = static_cast<T*>(cNewObject<T>(&m_bodies, nullptr));
        m_objects.push_back(object);
        return object;
    }
    // A t x t heightmap of the spacing, every height from the function of world x and y.
    template <class F>
    eHeightmapShape* Heightmap(int tiles, float spacing, F height) {
        // There is one grid for all shapes: a second call with other sizes also changes what the
        // hook answers for the shapes made before it.
        s_grid = {tiles, spacing};
        eHeightmapShape* shape = New<eHeightmapShape>();
        shape->SetTemplate(cHandle(1));
        // Each tile has its own 5 x 5 samples, 25 in all, so samples on a border between tiles are
        // stored once per tile. Two tiles a side need 2 * 2 * 25 = 100 heights.
        shape->GetHeights().SetSize(tiles * tiles * 25, 0.0f);
        // Centres the grid on the origin: with 2 tiles of spacing 1, tile 0 covers x from -4 to 0
        // and tile 1 from 0 to 4.
        const int half = tiles / 2;
        for (int y = 0; y < tiles; ++y)
            for (int x = 0; x < tiles; ++x)
                for (int i = 0; i < 5; ++i)
                    for (int j = 0; j < 5; ++j) {
                        // Neighbours work out the same position for a shared border: column 4 of
                        // tile 0 gives 4 - 4 = 0 and column 0 of tile 1 gives 0 + 0 = 0. Their
                        // copies of the height therefore agree and the surface has no gap.
                        const float wx = float(j) * spacing + float(x - half) * 4 * spacing,
                                    wy = float(i) * spacing + float(y - half) * 4 * spacing;
                        // Tiles come first, then rows, then columns: in a 2 x 2 grid, tile (1, 0)
                        // at i = 3 and j = 2 is element 25 + 2 + 15 = 42.
                        shape->GetHeights()[(x + y * tiles) * 25 + j + 5 * i] = height(wx, wy);
                    }
        return shape;
    }
    eHeightmapShape* Flat(int tiles = 2, float spacing = 1.0f) {
        return Heightmap(tiles, spacing, [](float, float) { return 0.0f; });
    }
    eBoxShape* Box(float x, float y, float z) {
        eBoxShape* b = New<eBoxShape>();
        b->SetHalfExtents(mVector3(x, y, z));
        return b;
    }

    cStaticMemPool m_bodies{"HeightmapShapeTest", 0x100000, 0};
    std::vector<cBase*> m_objects;
};

// ---- tiles, record and queries -----------------------------------------------------------------

TEST_F(eHeightmapShapeTest, TilesSpanTheirGridAndSplitFromTheLowCorner) {
    // Half of the 64 tiles lie below zero, so the first tile starts at -32 * 4 = -128 and the last
    // one ends at 31 * 4 + 4 = 128.
    eHeightmapShape* shape = Flat(64, 1.0f);
    mVector3 v[25];
    ASSERT_TRUE(shape->BuildTileVertices(0, 0, v));
    EXPECT_FLOAT_EQ(v[0].x, -128.0f);
    EXPECT_FLOAT_EQ(v[4].x, -124.0f);
    // Vertex 20 starts the fifth row, so y grows from row to row and x within a row.
    EXPECT_FLOAT_EQ(v[20].y, -124.0f);
    const uint16_t* indices = nullptr;
    ASSERT_EQ(shape->GetTileTriangles(64 * 64 - 1, v, indices), 32);
    EXPECT_FLOAT_EQ(v[24].x, 128.0f);
    // Every cell runs from its low corner v to v + 6, and both halves face up.
    for (int cell = 0; cell < 16; ++cell) {
        // A row has 5 vertices but 4 cells, hence the two different factors: cell 6 is in row 1,
        // column 2, and its low corner is vertex 5 + 2 = 7.
        const int base = 5 * (cell / 4) + cell % 4;
        // A cell takes six indices, two triangles, so cell n owns triangles 2n and 2n + 1. The
        // pair tests rely on this numbering.
        const uint16_t* t = indices + 6 * cell;
        EXPECT_EQ(t[0], base);
        EXPECT_EQ(t[1], base + 6);
        EXPECT_EQ(t[2], base + 5);
        EXPECT_EQ(t[3], base + 6);
        EXPECT_EQ(t[4], base);
        EXPECT_EQ(t[5], base + 1);
        for (int k = 0; k < 2; ++k) {
            mTriangle tri(v[t[3 * k]], v[t[3 * k + 1]], v[t[3 * k + 2]], mTriangle::MASK_ALL);
            // The plane's normal follows from the order of the vertices, so a triangle wound the
            // other way would give z = -1 and fail.
            tri.SetPlane();
            EXPECT_GT(tri.m_plane.GetNormal().z, 0.99f);
        }
    }
    // Past the tiles, or without a template: no triangles.
    EXPECT_EQ(shape->GetTileTriangles(64 * 64, v, indices), 0);
    // The heights are still there; without the template the spacing and the tile count are
    // unknown, and that alone must stop both calls.
    shape->SetTemplate(cHandle());
    EXPECT_EQ(shape->GetTileTriangles(0, v, indices), 0);
    EXPECT_FALSE(shape->BuildTileVertices(0, 0, v));
}

TEST_F(eHeightmapShapeTest, RecordKeepsHeightsAndRefusesOtherVersions) {
    // The heights vary along x and y by different amounts, so a record that mixed up rows and
    // columns would not pass the comparison.
    eHeightmapShape* shape = Heightmap(2, 1.0f, [](float x, float y) { return x * 0.5f + y; });
    shape->SetShapeName("hills");
    WriteFile("shape", [&](cFile& file) { shape->Write(file); });
    eHeightmapShape* read = New<eHeightmapShape>();
    ASSERT_TRUE(ReadFile("shape", *read));
    ASSERT_EQ(read->GetHeights().GetSize(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(read->GetHeights()[i], shape->GetHeights()[i]);
    EXPECT_STREQ(read->GetShapeName().GetString(), "hills");
    // The record does not carry the template: a shape that was just read has heights but no grid
    // until SetTemplate is called.
    EXPECT_TRUE(read->GetTemplate().IsNull());

    // Version 1 holds no heights.
    WriteFile("v1", [&](cFile& file) {
        cWriteBlock block(file, 1);
        // The qualified call skips the override and writes the base class part alone, which is all
        // that the version 1 block holds.
        static_cast<const eShape*>(shape)->eShape::Write(file);
        block.End();
    });
    eHeightmapShape* old = New<eHeightmapShape>();
    ASSERT_TRUE(ReadFile("v1", *old));
    EXPECT_EQ(old->GetHeights().GetSize(), 0);

    WriteFile("v3", [&](cFile& file) {
        cWriteBlock block(file, 3);
        block.End();
    });
    cLogCapture log;
    eHeightmapShape* bad = New<eHeightmapShape>();
    EXPECT_FALSE(ReadFile("v3", *bad));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [HeightmapShape]. FileVersion: [3/1]"));

    // A copy takes the heights and the template.
    eHeightmapShape* copy = New<eHeightmapShape>();
    // Unlike a record, a copy is usable at once, because the handle comes along with the heights.
    copy->CopyFrom(shape);
    EXPECT_EQ(copy->GetHeights().GetSize(), 100);
    EXPECT_EQ(copy->GetTemplate(), shape->GetTemplate());
}

TEST_F(eHeightmapShapeTest, RaysHitFrontFacesAndEmptyGridsNothing) {
    eHeightmapShape* shape = Flat();
    eCollisionInfo info{};
    info.nTriangle = 0;  // tile (0, 0): x and y from -4 to 0
    mVector3 point, normal;
    float distance;
    ASSERT_TRUE(
        shape->RayTest(mSegment(mVector3(-1, -1, 2), mVector3(-1, -1, -2)), info, point, normal, distance));
    // From z = 2 down to the plane at z = 0 the ray travels 2 units, half of the segment's length
    // of 4.
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
    EXPECT_GT(normal.z, 0.99f);
    EXPECT_FALSE(
        shape->RayTest(mSegment(mVector3(-1, -1, -2), mVector3(-1, -1, 2)), info, point, normal, distance));
    // Not over this tile, past the tiles, or heights that do not cover the grid: no hit.
    EXPECT_FALSE(
        shape->RayTest(mSegment(mVector3(1, 1, 2), mVector3(1, 1, -2)), info, point, normal, distance));
    // The 2 x 2 grid has tiles 0 to 3, so 4 is the first number past it.
    info.nTriangle = 4;
    EXPECT_FALSE(
        shape->RayTest(mSegment(mVector3(-1, -1, 2), mVector3(-1, -1, -2)), info, point, normal, distance));
    info.nTriangle = 0;
    // One height short of 100 invalidates the whole shape, even though the 25 samples of tile 0
    // are all present.
    shape->GetHeights().SetSize(99, 0.0f);
    EXPECT_FALSE(shape->HasData());
    EXPECT_FALSE(
        shape->RayTest(mSegment(mVector3(-1, -1, 2), mVector3(-1, -1, -2)), info, point, normal, distance));
    eContactCollector collector;
    // The centre is 0.2 above the plane and the radius 0.5, so this sphere would be 0.3 deep if
    // the shape had its data.
    const mSphere sphere(mVector3(-1, -1, 0.2f), 0.5f);
    EXPECT_FALSE(shape->EmbedSpheres(1, &sphere, info, collector));

    // The two that are never called say so.
    mBox box;
    EXPECT_ASSERTS(shape->ComputeAABB(box, mMatrix4::Identity()), "never called");
    float lo, hi;
    EXPECT_ASSERTS(shape->GetProjectionInterval(mVector3::UnitZ(), mMatrix4::Identity(), lo, hi),
                   "never called");
}

// On a random 8 x 8-tile heightmap the per-tile ray and sweep agree with a one-sided test of each of
// the tile's 32 triangles.
TEST_F(eHeightmapShapeTest, RandomTilesAgreeWithBruteForceTriangles) {
    // The fixed seed repeats the same queries on each run, so a failing query and tile number can
    // be looked up again.
    std::mt19937 rng(62);
    std::uniform_real_distribution<float> height(-3.0f, 3.0f), u(-16.0f, 16.0f), unit(-1.0f, 1.0f);
    // Eight tiles of four cells make 32 cells a side, which need 33 samples a side.
    std::vector<float> samples(33 * 33);
    for (float& h : samples) h = height(rng);
    // Adding 16 turns positions from -16 to 16 into sample indices from 0 to 32. Tiles that share
    // a border look up the same sample there, so the random surface is still continuous.
    eHeightmapShape* shape = Heightmap(
        8, 1.0f, [&](float x, float y) { return samples[size_t(int(y + 16.0f) * 33 + int(x + 16.0f))]; });
    int hits = 0;
    for (int q = 0; q < 440; ++q) {
        // Heights stay within -3 and 3, so a segment from z = 6 to z = -6 starts above the surface
        // and ends below it.
        mVector3 start(u(rng), u(rng), 6.0f), end(u(rng), u(rng), -6.0f);
        // The last 40 go straight down through grid corners, which four cells share.
        if (q >= 400) {
            start.Set(std::round(start.x), std::round(start.y), 6.0f);
            // This reads the start after it was rounded; that order keeps the segment vertical.
            end.Set(start.x, start.y, -6.0f);
        }
        const mSegment segment(start, end);
        const mSphere sphere(start, 0.3f);
        // Tiles far from the segment are queried too, so a false hit there fails as well as a
        // missed one.
        for (uint32_t tile = 0; tile < 64; ++tile) {
            mVector3 v[25];
            const uint16_t* indices = nullptr;
            ASSERT_EQ(shape->GetTileTriangles(tile, v, indices), 32);
            // Starting at the segment's length leaves out triangles that the ray would reach after
            // the segment's end.
            float bestRay = segment.m_fLength, bestSweep = 1e30f;
            bool rayHit = false, sweepHit = false;
            mVector3 rayPoint;
            for (int k = 0; k < 32; ++k) {
                mTriangle t(v[indices[3 * k]], v[indices[3 * k + 1]], v[indices[3 * k + 2]],
                            mTriangle::MASK_ALL);
                t.SetPlane();
                mRayHit hit;
                if (RayTriangles(mRay(start, segment.m_direction, segment.m_fLength), &t, 1, false, hit) &&
                    hit.m_fT >= 0.0f && hit.m_fT <= bestRay) {
                    bestRay = hit.m_fT;
                    rayPoint = hit.m_position;
                    rayHit = true;
                }
                mSweepHit sweep;
                int32_t code;
                if (SweepSphereTriangle(sphere, segment, t, sweep, code)) {
                    sweepHit = true;
                    bestSweep = std::min(bestSweep, sweep.m_fT);
                }
            }
            eCollisionInfo info{};
            info.nTriangle = uint16_t(tile);
            mVector3 point, normal;
            float distance = -1.0f;
            // The shape must report the nearest of the 32 triangles for this tile alone, not for
            // the whole map. A disagreement ends the test here, before the outputs of a miss could
            // be compared.
            ASSERT_EQ(shape->RayTest(segment, info, point, normal, distance), rayHit) << q << " " << tile;
            if (rayHit) {
                ++hits;
                EXPECT_NEAR(distance, bestRay, 1e-4f);
                EXPECT_LT(mVector3::Distance(point, rayPoint), 1e-4f);
            }
            ASSERT_EQ(shape->SweepTest(sphere, segment, info, point, normal, distance), sweepHit)
                << q << " " << tile;
            if (sweepHit) {
                EXPECT_NEAR(distance, bestSweep, 1e-4f);
            }
        }
    }
    // Guards the comparison itself: if both sides missed everything, the loop above would pass
    // without testing a distance.
    EXPECT_GT(hits, 300);
}

TEST_F(eHeightmapShapeTest, SphereQueriesFileContactsOfTheirKind) {
    eHeightmapShape* shape = Flat();
    eCollisionInfo info{};
    info.nTriangle = 0;
    eContactCollector collector;
    // The centre is 0.2 above the plane with a radius of 0.5, so the sphere already overlaps and
    // its contact is filed as embedded, not as a blocking hit.
    const mSphere embedded(mVector3(-1.3f, -1.6f, 0.2f), 0.5f);
    ASSERT_TRUE(shape->EmbedSpheres(1, &embedded, info, collector));
    EXPECT_GT(collector.GetNumContacts(eContactCollector::CT_EMBEDDED), 0);
    const mSphere moving(mVector3(-1.3f, -1.6f, 2.0f), 0.5f);
    // The sphere starts clear of the plane and touches it after 1.5 of the 3 units, when its
    // centre is at z = 0.5.
    const mSegment down(mVector3(-1.3f, -1.6f, 2.0f), mVector3(-1.3f, -1.6f, -1.0f));
    // The collector drops blocking hits that do not face its sweep, so it needs this direction
    // before the query files any.
    collector.SetSweep(down.m_direction, down.m_fLength);
    ASSERT_TRUE(shape->SweepSpheres(1, &moving, &down, info, collector));
    EXPECT_GT(collector.GetNumContacts(eContactCollector::CT_NORMAL), 0);
}

// ---- pair routines ------------------------------------------------------------------------------

// Captures the profiled sites while it lives.
class SiteCapture {
public:
    SiteCapture() {
        cProfiler::StartCapture(1 << 20, &Ignore, 0);
        cProfiler::NextFrame();
    }
    // Ends the capture with the scope, so a capture made in the next turn of a loop does not count
    // the calls of the one before.
    ~SiteCapture() { cProfiler::ResetCapture(); }
    // A copy's destructor would reset the capture while the first object still needs it.
    SiteCapture(const SiteCapture&) = delete;
    SiteCapture& operator=(const SiteCapture&) = delete;
    // A name that no group has also gives 0, so an expected 0 proves something only if the same
    // name is seen to give 1 elsewhere.
    static uint32_t Calls(const char* name) {
        for (cProfileGroup* group = cProfileGroup::GetFirst(); group; group = group->GetNext())
            if (std::strcmp(group->GetName(), name) == 0)
                if (const cProfileBlock* block = group->FindBlock(nullptr)) return block->GetRun().m_nCalls;
        return 0;
    }

private:
    static void Ignore(uint32_t) {}
};

TEST_F(eHeightmapShapeTest, CylinderOnACellGetsContactsFromTheTrianglesUnderIt) {
    eHeightmapShape* shape = Flat();
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.3f, 0.5f);
    eCollisionResult result;
    // Over cell (1, 1) of tile 0 (x and y from -3 to -2), 0.05 deep.
    ASSERT_TRUE(cylinder->Collide(*shape, 0, 0, At(-2.5f, -2.5f, 0.45f), At(0, 0, 0), result));
    ASSERT_GT(result.GetNumContacts(), 0);
    for (int i = 0; i < result.GetNumContacts(); ++i) {
        // The heightmap is the second shape, so its triangle is in the high byte. Cell (1, 1) is
        // cell 1 * 4 + 1 = 5, which owns triangles 10 and 11.
        const int triangle = result.GetContact(i).key.GetSubShapes() >> 8;
        EXPECT_TRUE(triangle == 10 || triangle == 11) << triangle;
        // The normal points from the cylinder down towards the heightmap, against the triangles'
        // own upward normals.
        EXPECT_LT(result.GetContact(i).vNormal.z, -0.99f);
    }
    // Behind every triangle: none.
    eCollisionResult below;
    // The top of the cylinder is at z = 0.3, so it does cross the plane; its centre below the
    // plane is what rules the contact out.
    EXPECT_FALSE(cylinder->Collide(*shape, 0, 0, At(-2.5f, -2.5f, -0.2f), At(0, 0, 0), below));
    EXPECT_EQ(below.GetNumContacts(), 0);
}

TEST_F(eHeightmapShapeTest, EmptyTilesAndOneSidedTrianglesGiveNoContact) {
    eHeightmapShape* shape = Flat();
    eBoxShape* box = Box(0.5f, 0.5f, 0.5f);
    eSphereShape* sphere = New<eSphereShape>();
    sphere->SetRadius(0.5f);
    eMultiSphereShape* multi = New<eMultiSphereShape>();
    multi->Set(0.4f, 0.4f);
    for (eShape* s : std::vector<eShape*>{box, sphere, multi}) {
        // Centre (each sphere's, for the multisphere) behind the plane while overlapping it.
        eCollisionResult below;
        EXPECT_FALSE(s->Collide(*shape, 0, 0, At(-2, -2, s == multi ? -0.85f : -0.2f), At(0, 0, 0), below));
        EXPECT_EQ(below.GetNumContacts(), 0);
        // A tile past the grid leaves the result as it was, separating axis included.
        eCollisionResult past;
        // Set before the call, so that a routine which clears or rewrites the result before
        // checking the tile number would be noticed.
        past.SetSeparated(mVector3::UnitX());
        EXPECT_FALSE(s->Collide(*shape, 0, 4, At(-2, -2, 0.45f), At(0, 0, 0), past));
        mVector3 axis;
        EXPECT_TRUE(past.GetSeparatingAxis(axis));
        EXPECT_EQ(past.GetNumContacts(), 0);
    }
    // Without data the generic routine answers false too.
    shape->GetHeights().SetSize(0, 0.0f);
    // The cylinder has the same size and place as in the test where it does collide, so the empty
    // heights alone explain the false answer.
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.3f, 0.5f);
    eCollisionResult none;
    EXPECT_FALSE(cylinder->Collide(*shape, 0, 0, At(-2.5f, -2.5f, 0.45f), At(0, 0, 0), none));
    EXPECT_EQ(none.GetNumContacts(), 0);
}

TEST_F(eHeightmapShapeTest, BoxRestingOnAFlatTileGetsItsFourCorners) {
    // Cells 4 wide: the box lies inside the lower triangle of cell (1, 1), x and y from -12 to -8.
    eHeightmapShape* shape = Flat(2, 4.0f);
    // Relative to the cell's low corner the box covers x from 2.5 to 3.5 and y from 0.5 to 1.5. As
    // x stays larger than y, it never reaches the diagonal between the two triangles.
    eBoxShape* box = Box(0.5f, 0.5f, 0.5f);
    eCollisionResult result;
    ASSERT_TRUE(box->Collide(*shape, 0, 0, At(-9.0f, -11.0f, 0.45f), At(0, 0, 0), result));
    std::vector<mVector3> corners;
    for (int i = 0; i < result.GetNumContacts(); ++i) {
        const eCollisionContact& c = result.GetContact(i);
        EXPECT_LT(c.vNormal.z, -0.99f);
        EXPECT_NEAR(c.fDepth, 0.05f, 1e-4f);
        // Collects distinct points, since several contacts may name the same corner; two closer
        // than 0.001 count as one.
        bool seen = false;
        for (const mVector3& p : corners) seen |= mVector3::Distance(p, c.vPointA) < 1e-3f;
        if (!seen) corners.push_back(c.vPointA);
    }
    ASSERT_EQ(corners.size(), 4u);
    for (const mVector3& p : corners) {
        // A point half a unit from the centre in both x and y is below a corner, and four
        // different ones of that kind take in all four.
        EXPECT_NEAR(std::fabs(p.x + 9.0f), 0.5f, 1e-3f);
        EXPECT_NEAR(std::fabs(p.y + 11.0f), 0.5f, 1e-3f);
    }
}

TEST_F(eHeightmapShapeTest, RoutinesAnswerForEveryKindAndMeshesNever) {
    eHeightmapShape* shape = Flat();
    // A hull past 24 candidates (faces + 3 x edge directions + 1) takes the generic routine, a
    // four-sided prism (3 + 9 + 1) the separating axes.
    eConvexHullShape *many = New<eConvexHullShape>(), *few = New<eConvexHullShape>();
    Prism(10, 0.5f, 0.5f).SetOn(*many);
    Prism(4, 0.5f, 0.5f).SetOn(*few);
    // Opposite faces and parallel edges count once, so ten sides give 6 normals and 6 edge
    // directions: 6 + 18 + 1 = 25, just past the limit. Prisms with fewer sides could slip under
    // it and test the wrong routine.
    ASSERT_GT(many->GetNormalCount() + 3 * many->GetEdgeDirectionCount() + 1, 24);
    ASSERT_LE(few->GetNormalCount() + 3 * few->GetEdgeDirectionCount() + 1, 24);
    for (eConvexHullShape* hull : {many, few}) {
        // A new capture for each hull makes the counts below belong to one Collide call. Each name
        // is expected once with 1 and once with 0, which shows that both names are real.
        SiteCapture capture;
        eCollisionResult result;
        EXPECT_TRUE(hull->Collide(*shape, 0, 0, At(-2, -2, 0.45f), At(0, 0, 0), result));
        EXPECT_EQ(SiteCapture::Calls("Collision_ShapeHeightmap"), hull == many ? 1u : 0u);
        EXPECT_EQ(SiteCapture::Calls("Collision_ConvexHullHeightmap"), hull == many ? 0u : 1u);
    }
    // A compound marks its child in the low byte, the triangle in the high byte.
    eCompoundShape* compound = New<eCompoundShape>();
    // Made without New, so it is not in m_objects and the fixture's destructor does not delete it.
    eBoxShape* child = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&m_bodies, nullptr));
    child->SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    compound->AddChild(child);
    compound->Update();
    eCollisionResult compoundResult;
    ASSERT_TRUE(compound->Collide(*shape, 0, 0, At(-2.4f, -2.6f, 0.45f), At(0, 0, 0), compoundResult));
    for (int i = 0; i < compoundResult.GetNumContacts(); ++i) {
        // The compound has one child, number 0, so the low byte must be 0 whatever triangle the
        // high byte names.
        EXPECT_EQ(compoundResult.GetContact(i).key.GetSubShapes() & 0xFF, 0);
        EXPECT_LT(compoundResult.GetContact(i).vNormal.z, -0.99f);
    }
    // A heightmap against a mesh or another heightmap never collides.
    eMeshShape* mesh = New<eMeshShape>();
    const mVector3 verts[3] = {{-3, -3, 0}, {3, -3, 0}, {0, 3, 0}};
    const mPlane plane(mVector3::UnitZ(), 0.0f);
    const eMeshShape::Triangle triangle = {{0, 1, 2}, 0, 7};
    mBox bounds(mVector3(-3, -3, 0), mVector3(3, 3, 0));
    const eMeshShape::Node node = {0, 0};
    const eMeshShape::Group group = {uint8_t(1 | eMeshShape::GROUP_LAST), 0, 0, 0};
    // The mesh is complete with its one triangle in the heightmap's plane, so a false answer does
    // not come from an empty mesh.
    mesh->SetData({verts, 3, &plane, 1, &triangle, 1, &bounds, 1, &node, 1, &group, 1, 1, bounds});
    eCollisionResult meshResult, twoMaps;
    EXPECT_FALSE(mesh->Collide(*shape, 0, 0, At(-2, -2, 0), At(0, 0, 0), meshResult));
    // The same pair the other way round, because either shape can be the one whose Collide is
    // called.
    EXPECT_FALSE(shape->Collide(*mesh, 0, 0, At(0, 0, 0), At(-2, -2, 0), meshResult));
    // The second map has the default size too, so making it here leaves the shared grid as the
    // first map needs it.
    EXPECT_FALSE(shape->Collide(*Flat(), 0, 0, At(0, 0, 0), At(0, 0, 0.1f), twoMaps));
    EXPECT_EQ(meshResult.GetNumContacts() + twoMaps.GetNumContacts(), 0);
}

}  // namespace
