// Navigation meshes: the active list, the record, point location, clamped movement and portals.
#include "eengine/eworld/enavmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cfixedstring.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "common/logcapture.h"
#include "eengine/eworld/enavposition.h"
#include "navtestworld.h"

namespace {

// Checks navigation meshes from storage through to movement, on small meshes made by
// eNavMeshBuilder or laid out by hand inside a cNavTestWorld. Point location turns a world point
// into a mesh and triangle held in an eNavPosition, and moves then walk that position from
// triangle to triangle and through portals into other meshes. The list of active meshes is static,
// so a mesh must be switched on with SetActive before the static lookups can find it, while moves
// start from the mesh the position already names. A triangle or neighbour of 255 means none, and
// edges are numbered from 1 to 3.
mVector3 V(float x, float y, float z = 0.0f) { return mVector3(x, y, z); }

// One unit square of two triangles from the corner.
eNavMeshBuilder::Input Square(float x, float y, float size = 1.0f) {
    // The corner is in world coordinates. Tests that need another frame pass an origin to the
    // world's Mesh, and the vertices are then held relative to it.
    return eNavMeshBuilder::Grid(V(x, y), 1, 1, size);
}

TEST(eNavMeshActive, SixtyFourSlotsEachMeshOnceAndNoSlotOutlivesItsMesh) {
    cLogCapture log;
    cNavTestWorld world;
    std::vector<eNavMesh*> meshes;
    // One mesh more than the list has slots, so that the last one can be refused.
    for (int i = 0; i < 65; ++i) {
        cFixedString name;
        name.Format("m%d", i);
        meshes.push_back(world.Mesh(name.c_str(), Square(0, 0)));
    }
    for (int i = 0; i < 64; ++i) meshes[i]->SetActive(true);
    meshes[0]->SetActive(true);  // already active: no second slot
    EXPECT_EQ(eNavMesh::GetNumActive(), 64);
    meshes[64]->SetActive(true);
    EXPECT_TRUE(log.Contains("Active list full, unable to activate NavMesh [m64]", LOG_WARNING));
    // The refused mesh must not believe it is active. Switching it off afterwards finds no slot to
    // free, and that is reported as well.
    EXPECT_FALSE(meshes[64]->IsActive());
    meshes[64]->SetActive(false);
    EXPECT_TRUE(log.Contains("Could not find free position in NavMesh active list to remove NavMesh [m64]"));

    // One freed slot is enough for the mesh that was refused before.
    meshes[0]->SetActive(false);
    EXPECT_EQ(eNavMesh::GetNumActive(), 63);
    meshes[64]->SetActive(true);
    EXPECT_TRUE(meshes[64]->IsActive());
    // Deleting active meshes frees their slots; later queries read none of them.
    for (int i = 1; i < 65; ++i) delete meshes[i];
    // Mesh 0 left the list above, so the loop from 1 removed all 64 active meshes.
    EXPECT_EQ(eNavMesh::GetNumActive(), 0);
    // Starting from 0 shows that a failed lookup writes 255. The point lies over every square made
    // here, so a slot left behind by a deleted mesh would be read.
    uint8_t tri = 0;
    EXPECT_EQ(eNavMesh::FindActiveNavMeshAt(V(0.5f, 0.5f, 1), &tri), nullptr);
    EXPECT_EQ(tri, 255);
}

// Reads a record laid by hand, checks its fields, then writes the mesh again and compares the
// bytes. The byte comparison also covers fields that have no check of their own.
TEST(eNavMeshRecord, RoundTripsByteForByteAgainstTheHandLaidLayout) {
    cNavTestWorld world;
    eNavMesh* target = world.Mesh("target", Square(1, 0));
    eNavMesh* mesh = world.Make<eNavMesh>("floor");
    const HandRecord hand = TwoTriangles(target);
    cNavScratchFile handFile("hand.obj"), meshFile("mesh.obj");
    handFile.Write([&](cFile& f) { hand.Write(f, *mesh); });
    ASSERT_TRUE(handFile.Read(*mesh, world.Pool()));

    EXPECT_EQ(mesh->GetNumNavTris(), 2);
    EXPECT_EQ(mesh->GetNumNavVerts(), 4);
    EXPECT_EQ(mesh->GetNavTri(0).m_nFlags, 0x21);
    EXPECT_EQ(mesh->GetNavTri(1).m_nSpare, 255);
    // The one-byte routing table answers edge 2 for the pair of triangles in either order.
    EXPECT_EQ(mesh->GetNextEdge(0, 1), 2);
    EXPECT_EQ(mesh->GetNextEdge(1, 0), 2);
    EXPECT_EQ(mesh->GetOrigin(), V(5, 6, 7));
    ASSERT_EQ(mesh->GetNumPortals(), 1);
    EXPECT_EQ(mesh->GetPortal(0).m_hTarget.Get(), target);
    EXPECT_EQ(mesh->GetPortal(0).m_nDestTri, 1);
    mVector3 v[3];
    mesh->GetTriangleVerts(1, v);
    // Corners come back relative to the mesh's origin, so this one is (1, 1, 0) although the
    // origin is (5, 6, 7). A caller working in world space has to add the origin.
    EXPECT_EQ(v[1], V(1, 1, 0));

    meshFile.Write([&](cFile& f) { mesh->Write(f); });
    EXPECT_EQ(meshFile.Bytes(), handFile.Bytes());

    // A copy takes the data, not the original's place in the active list.
    mesh->SetActive(true);
    eNavMesh* copy = world.Make<eNavMesh>("copy");
    copy->CopyFrom(mesh);
    EXPECT_EQ(copy->GetNumPortals(), 1);
    EXPECT_EQ(copy->GetNextEdge(0, 1), 2);
    EXPECT_FALSE(copy->IsActive());
    copy->SetActive(true);
    // The original kept its slot and the copy took a second one.
    EXPECT_EQ(eNavMesh::GetNumActive(), 2);
}

// Triangle indices are bytes with 255 kept for none, so a mesh holds at most 255 triangles,
// numbered 0 to 254. Vertices keep no such value back and may number 256.
TEST(eNavMeshRecord, OtherVersionsAndBadDataAreRefusedAndLeaveTheMeshEmpty) {
    cNavTestWorld world;
    eNavMesh* mesh = world.Make<eNavMesh>("bad");
    // A case changes one field of a record that is otherwise good, so the fault text names the one
    // check that refused it. By those texts, tris[3] is a neighbour of triangle 0 and tris[9] a
    // vertex of triangle 1.
    struct Case {
        const char* fault;
        void (*spoil)(HandRecord&);
    } cases[] = {
        {"Read failed for object of type: [eNavMesh]. FileVersion: [2/3]",
         [](HandRecord& r) { r.version = 2; }},
        {"256 triangles, at most 255", [](HandRecord& r) { r.triCount = 256; }},
        {"257 vertices, at most 256", [](HandRecord& r) { r.vertCount = 257; }},
        {"triangle 1 names vertex 4 of 4", [](HandRecord& r) { r.tris[9] = 4; }},
        {"triangle 0 names neighbour 2 of 2", [](HandRecord& r) { r.tris[3] = 2; }},
        {"routing table of 2 bytes, 2 triangles need 1", [](HandRecord& r) { r.table.push_back(0); }},
        {"routing table of 0 bytes, 2 triangles need 1", [](HandRecord& r) { r.table.clear(); }},
        {"portal 0 on edge 4 of triangle 0 of 2", [](HandRecord& r) { r.portal[0] = 4; }},
        {"portal 0 on edge 2 of triangle 2 of 2", [](HandRecord& r) { r.portal[1] = 2; }},
    };
    for (const Case& c : cases) {
        HandRecord hand = TwoTriangles(nullptr);
        c.spoil(hand);
        cNavScratchFile file;
        file.Write([&](cFile& f) { hand.Write(f, *mesh); });
        // Opened after the file is written, and anew for each case, so the messages below come
        // from this one read.
        cLogCapture log;
        EXPECT_FALSE(file.Read(*mesh, world.Pool())) << c.fault;
        EXPECT_TRUE(log.Contains(c.fault)) << c.fault;
        // A wrong version is refused with the general read failure. Only faults found in the data
        // of a version 3 record carry the mesh's own rejection text.
        EXPECT_EQ(log.Contains("NavMesh [bad] rejected: "), hand.version == 3) << c.fault;
        EXPECT_EQ(mesh->GetNumNavTris(), 0) << c.fault;
        EXPECT_EQ(mesh->GetNumPortals(), 0) << c.fault;
        // Bad data in a file is logged, not asserted, since it is no error of the calling code.
        EXPECT_TRUE(log.Assertions().empty()) << c.fault;
        // A good record reads again afterwards.
        HandRecord good = TwoTriangles(nullptr);
        // The same mesh object is read again, which shows that a refusal leaves nothing behind
        // that would block a later load.
        file.Write([&](cFile& f) { good.Write(f, *mesh); });
        EXPECT_TRUE(file.Read(*mesh, world.Pool())) << c.fault;
        EXPECT_EQ(mesh->GetNumNavTris(), 2) << c.fault;
    }
}

// Asking for three triangles still builds one and logs a warning. A second call on the filled mesh
// asserts and leaves its single triangle in place.
TEST(eNavMeshBuild, BasicMeshIsOneTriangleAndWarnsAboutMore) {
    cLogCapture log;
    cNavTestWorld world;
    eNavMesh* mesh = world.Make<eNavMesh>("basic");
    mesh->CreateBasicNavMesh(3);
    EXPECT_TRUE(log.Contains("CreateBasicNavMesh() with > 1 triangle needs to be implemented", LOG_WARNING));
    ASSERT_EQ(mesh->GetNumNavTris(), 1);
    mVector3 v[3];
    mesh->GetTriangleVerts(0, v);
    EXPECT_EQ(v[0], V(-10, 0, 0));
    EXPECT_EQ(v[1], V(0, 10, 0));
    EXPECT_EQ(v[2], V(0, 0, 0));
    // A lone triangle has nothing beside it, so its edge is a boundary.
    EXPECT_EQ(mesh->GetNeighbour(0, 1), 255);
    EXPECT_EQ(mesh->GetBounds().m_min, V(-10, 0, 0));
    EXPECT_EQ(mesh->GetBounds().m_max, V(0, 10, 0));
    mesh->CreateBasicNavMesh(1);
    EXPECT_TRUE(log.Asserted("m_navTris.GetSize() == 0 && m_navVerts.GetSize() == 0"));
    EXPECT_EQ(mesh->GetNumNavTris(), 1);
}

// ContainsPoint takes world points, while ProjectToTriangle and FindExitEdge work relative to the
// origin (10, 0, 0). That is why x is near 10 in the first calls and near 0 in the later ones.
TEST(eNavMeshQuery, ContainsProjectsAndFindsTheExitEdge) {
    cNavTestWorld world;
    eNavMeshBuilder::Input input;
    // Relative to the origin, the first triangle is (0, 0, 0), (2, 0, 2), (0, 2, 0), whose plane
    // is z = x. The second has y = 0 at all its corners, so a vertical ray cannot hit it.
    input.m_verts = {V(10, 0, 0), V(12, 0, 2), V(10, 2, 0), V(11, 0, 1), V(13, 0, 3), V(15, 0, 0)};
    input.m_indices = {0, 1, 2, 3, 4, 5};  // the second has no area in x-y
    eNavMesh* mesh = world.Mesh("tri", input, V(10, 0, 0));
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->ContainsPoint(V(10.5f, 0.5f, 0.5f), 0));
    EXPECT_TRUE(mesh->ContainsPoint(V(11, 1, 5), 0));             // on the hypotenuse, above
    EXPECT_FALSE(mesh->ContainsPoint(V(10.5f, 0.5f, -0.1f), 0));  // below all three vertices
    EXPECT_FALSE(mesh->ContainsPoint(V(11.5f, 1.5f, 5), 0));

    mVector3 p = V(1, 0.5f, 7);
    mesh->ProjectToTriangle(p, 0);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);  // the plane z = x
    p = V(2, 0, 7);
    mesh->ProjectToTriangle(p, 1);
    // The local heights are 1, 3 and 0. The expected value uses the factor 0.3333 because an exact
    // third would fall outside the float comparison.
    EXPECT_FLOAT_EQ(p.z, (1 + 3 + 0) * 0.3333f);  // no ray hit: the mean height

    mVector3 start = V(0.5f, 0.5f, 0);
    // Both outputs start at values the call must change, so leaving them unwritten would fail.
    uint8_t neighbour = 0;
    bool portal = true;
    // The path runs down x = 0.5 and meets y = 0 on the edge from (0, 0, 0) to (2, 0, 2). That is
    // a quarter of the way along, so start is moved to a height of 0.5.
    EXPECT_EQ(mesh->FindExitEdge(0, start, V(0.5f, -1, 0), &neighbour, &portal, 255), 1);
    EXPECT_EQ(neighbour, 255);
    EXPECT_FALSE(portal);
    EXPECT_NEAR(start.x, 0.5f, 1e-6f);
    EXPECT_NEAR(start.y, 0.0f, 1e-6f);
    EXPECT_NEAR(start.z, 0.5f, 1e-6f);  // interpolated along the edge
    start = V(0.5f, 0.5f, 0);
    // The target lies in the same triangle, since 0.6 + 0.6 is under 2, so no edge is crossed and
    // the answer is 0.
    EXPECT_EQ(mesh->FindExitEdge(0, start, V(0.6f, 0.6f, 0), &neighbour, &portal, 255), 0);
}

// The triangle of the mesh over (x, y) and its height there, by barycentric weights in double
// precision; -1 when none, -2 when the point lies too near an edge to tell.
int BruteTriangle(const eNavMesh& mesh, double x, double y, double z, double& ground) {
    int found = -1;
    // The smallest drop from the point to a triangle so far. With floors above one another, the
    // nearest one below wins.
    double best = 1e30;
    for (int t = 0; t < mesh.GetNumNavTris(); ++t) {
        mVector3 v[3];
        mesh.GetTriangleVerts(t, v);
        // GetTriangleVerts gives corners relative to the mesh, while the point is in world space.
        const double ox = mesh.GetOrigin().x, oy = mesh.GetOrigin().y, oz = mesh.GetOrigin().z;
        const double x0 = v[0].x + ox, y0 = v[0].y + oy, x1 = v[1].x + ox, y1 = v[1].y + oy, x2 = v[2].x + ox,
                     y2 = v[2].y + oy;
        // Twice the signed area of the triangle in x-y. The weights are divided by it, so the
        // search needs triangles that have area seen from above.
        const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        const double a = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / d;
        const double b = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / d;
        const double c = 1.0 - a - b;
        // The smallest weight is negative outside the triangle and near zero along its edges.
        // Within 1e-4 of zero, float and double could disagree about the side, so the caller is
        // told to skip the point.
        const double margin = std::min(a, std::min(b, c));
        if (margin < -1e-4) continue;
        if (margin < 1e-4) return -2;
        const double h = a * v[0].z + b * v[1].z + c * v[2].z + oz;
        // Drops triangles above the point and those no nearer than the best one found.
        if (z - h < 0 || z - h >= best) continue;
        best = z - h;
        found = t;
        ground = h;
    }
    return found;
}

TEST(eNavMeshLocate, FindTriangleBelowAndFindNavPositionAgreeWithABruteForceTest) {
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("floor", NavTestFloor(true, V(100, 50, 3)), V(100, 50, 3));
    ASSERT_TRUE(mesh);
    // One short of the limit of 255, so nearly the whole range of triangle indices is used.
    ASSERT_EQ(mesh->GetNumNavTris(), 254);
    // FindNavPosition looks only through the active list, so without this it would find nothing.
    mesh->SetActive(true);
    std::mt19937 rng(7);
    // The ranges reach past the floor's sides and slightly below its base height, so both hits and
    // misses occur.
    std::uniform_real_distribution<float> ux(91.0f, 109.0f), uy(45.0f, 55.0f), uz(-0.5f, 4.0f);
    int checked = 0, outside = 0;
    for (int i = 0; i < 10000; ++i) {
        const mVector3 p = V(ux(rng), uy(rng), 3.0f + uz(rng));
        double ground = 0;
        const int want = BruteTriangle(*mesh, p.x, p.y, p.z, ground);
        if (want == -2) continue;
        float height = 0;
        uint8_t tri = 0;
        const bool found = mesh->FindTriangleBelow(p, &height, &tri, false);
        ASSERT_EQ(found, want >= 0) << p.x << " " << p.y << " " << p.z;
        if (!found) {
            EXPECT_EQ(tri, 255);
            ++outside;
            continue;
        }
        ASSERT_EQ(tri, want) << p.x << " " << p.y;
        // The height handed back is the distance from the surface up to the point, not the
        // surface's own z.
        EXPECT_NEAR(height, p.z - ground, 2e-4);

        eNavPosition pos;
        pos.m_position = p;
        // The static lookup also moves the position: z drops to the ground while x stays where it
        // was.
        ASSERT_TRUE(eNavMesh::FindNavPosition(pos));
        EXPECT_EQ(pos.GetNavMesh(), mesh);
        EXPECT_EQ(pos.m_nTri, want);
        EXPECT_NEAR(pos.m_position.z, ground, 2e-4);
        EXPECT_NEAR(pos.m_position.x, p.x, 1e-4);
        ++checked;
    }
    // Points near edges are skipped, so these minimums keep the test from passing with hardly any
    // hits or misses compared.
    EXPECT_GT(checked, 4000);
    EXPECT_GT(outside, 1000);
}

TEST(eNavMeshLocate, PointsOnSharedEdgesAndVerticesAreFound) {
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("grid", NavTestFloor());
    mesh->SetActive(true);
    for (int x = -7; x <= 6; ++x) {
        for (float y : {-3.0f, -2.5f, 0.0f, 1.0f, 2.0f}) {
            for (float dx : {0.0f, 0.5f}) {
                const mVector3 p = V(x + dx, y, 5.0f);
                float height = 0;
                uint8_t tri = 255;
                ASSERT_TRUE(mesh->FindTriangleBelow(p, &height, &tri, false)) << p.x << " " << p.y;
                // Several triangles can meet at such a point, so the test accepts whichever one is
                // chosen as long as it holds the point.
                EXPECT_TRUE(mesh->ContainsPoint(p, tri));
                uint8_t active = 255;
                EXPECT_EQ(eNavMesh::FindActiveNavMeshAt(p, &active), mesh);
                // The static lookup must settle on the same triangle as the mesh's own search.
                EXPECT_EQ(active, tri);
                eNavPosition pos;
                pos.m_position = p;
                EXPECT_TRUE(pos.FindNavMesh());
                EXPECT_TRUE(pos.IsValid());
                eNavPosition located;
                located.m_position = p;
                EXPECT_TRUE(eNavMesh::FindNavPosition(located)) << p.x << " " << p.y;
                // Taking the height away from the point's z gives the ground, which is where
                // FindNavPosition must put it.
                EXPECT_NEAR(located.m_position.z, p.z - height, 1e-4);
            }
        }
    }
}

// The grid covers 0 to 2 on both axes, so the point at x = 3 goes to the edge x = 2 with its y
// unchanged.
TEST(eNavMeshLocate, OutsidePointsGoToTheNearestBoundaryEdgeInsideItsEnds) {
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("square", eNavMeshBuilder::Grid(V(0, 0), 2, 2, 1.0f));
    mesh->SetActive(true);
    eNavPosition pos;
    pos.m_position = V(3, 0.5f, 0);
    bool inside = true;
    ASSERT_TRUE(mesh->LocatePosition(pos, true, &inside));
    EXPECT_FALSE(inside);
    EXPECT_NEAR(pos.m_position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(pos.m_position.y, 0.5f, 1e-5f);
    // Beyond a corner: kept 0.02 inside the edge's end.
    pos.m_position = V(3, -1, 0);
    // Clears the triangle found by the first call, so the second search gets no hint from it.
    pos.m_nTri = 255;
    ASSERT_TRUE(mesh->LocatePosition(pos, true, &inside));
    EXPECT_FALSE(inside);
    // (3, -1) is equally far from the edges x = 2 and y = 0, so either may win. The first gives y
    // = 0.02, the second x = 1.98.
    EXPECT_TRUE(std::fabs(pos.m_position.x - 1.98f) < 1e-4f || std::fabs(pos.m_position.y - 0.02f) < 1e-4f)
        << pos.m_position.x << " " << pos.m_position.y;
    // Without outside allowed a point over the mesh is taken as it is; one off it still goes to the edge.
    pos.Set(V(0.5f, 1.5f, 0.25f), 255, mesh);
    ASSERT_TRUE(mesh->LocatePosition(pos, false, &inside));
    EXPECT_TRUE(inside);
    // Over the mesh the height is kept as well: z stays 0.25 and is not dropped to the ground.
    EXPECT_EQ(pos.m_position, V(0.5f, 1.5f, 0.25f));
    pos.Set(V(3, 0.5f, 0), 255, mesh);
    ASSERT_TRUE(mesh->LocatePosition(pos, false, &inside));
    EXPECT_FALSE(inside);
    EXPECT_NEAR(pos.m_position.x, 2.0f, 1e-5f);
    // The known triangle's neighbour is tried before a scan.
    pos.Set(V(0.9f, 0.1f, 0), 1, mesh);  // the point lies in triangle 0
    ASSERT_TRUE(mesh->LocatePosition(pos, false, &inside));
    EXPECT_EQ(pos.m_nTri, 0);
    EXPECT_TRUE(inside);
    // An empty position names no mesh, and its height is 0.
    EXPECT_FLOAT_EQ(eNavMesh::GetHeightAboveNavMesh(eNavPosition()), 0.0f);
    pos.m_position.z = 1.5f;
    // The square is flat at z = 0, so the height above it equals the point's z.
    EXPECT_FLOAT_EQ(eNavMesh::GetHeightAboveNavMesh(pos), 1.5f);
}

// A valid position gets true back when it could not take up the target, whether it was stopped at
// an edge or, without snapping, left at its old height.
TEST(eNavMeshMove, ClampedMovesStayOnTheMesh) {
    cLogCapture log;
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("floor", eNavMeshBuilder::Grid(V(0, 0, 1), 4, 4, 1.0f), V(0, 0, 1));
    eNavPosition pos;
    pos.Set(V(0.7f, 0.2f, 1), 0, mesh);
    // Inside the current triangle: taken unchanged.
    EXPECT_FALSE(eNavMesh::MoveNavPosition(pos, V(0.8f, 0.3f, 1.2f), false));
    // The z of 1.2 is taken over too, although the floor is at 1: a move without snapping does not
    // pull the point to the ground.
    EXPECT_EQ(pos.m_position, V(0.8f, 0.3f, 1.2f));
    EXPECT_EQ(pos.m_nTri, 0);
    // Across triangles to a target inside.
    EXPECT_FALSE(eNavMesh::MoveNavPosition(pos, V(3.5f, 2.5f, 1), false));
    uint8_t tri = 0;
    float height = 0;
    mesh->FindTriangleBelow(V(3.5f, 2.5f, 1), &height, &tri, false);
    EXPECT_EQ(pos.m_nTri, tri);
    // Beyond a boundary edge: left on the edge.
    EXPECT_TRUE(eNavMesh::MoveNavPosition(pos, V(5.5f, 2.5f, 1), false));
    // The grid ends at x = 4, and the path runs along y = 2.5, so that is where it meets the edge.
    EXPECT_NEAR(pos.m_position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(pos.m_position.y, 2.5f, 1e-5f);
    // Same x and y: only the height, and only when snapping.
    pos.Set(V(1.5f, 1.2f, 1.5f), 0, mesh);
    // Set named triangle 0, which does not hold this point. Locating it first gives the move a
    // triangle that matches the position.
    ASSERT_TRUE(mesh->LocatePosition(pos, false, nullptr));
    pos.m_position.z = 0.5f;
    EXPECT_TRUE(eNavMesh::MoveNavPosition(pos, V(1.5f, 1.2f, 0.2f), false));
    EXPECT_EQ(pos.m_position, V(1.5f, 1.2f, 0.5f));
    eNavMesh::MoveNavPosition(pos, V(1.5f, 1.2f, 0.2f), true);
    // Snapping ignores the requested z of 0.2 and places the point 0.01 above the floor at 1.
    EXPECT_FLOAT_EQ(pos.m_position.z, 1.01f);
    // An invalid position does not move.
    eNavPosition none;
    // An invalid position also returns false, so false alone does not prove that the target was
    // reached.
    EXPECT_FALSE(eNavMesh::MoveNavPosition(none, V(1, 1, 1), false));
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(eNavMeshMove, AWalkOfMoreThanFiftyTrianglesStopsWithTheWarning) {
    cLogCapture log;
    cNavTestWorld world;
    // Forty cells of two triangles make 80 to walk through, more than the 50 steps allowed.
    eNavMesh* strip = world.Mesh("strip", eNavMeshBuilder::Grid(V(0, 0), 40, 1, 1.0f));
    eNavPosition pos;
    pos.Set(V(0.8f, 0.1f, 0), 0, strip);
    EXPECT_TRUE(eNavMesh::MoveNavPosition(pos, V(39.5f, 0.4f, 0), false));
    EXPECT_TRUE(log.Contains("ClampLocalMovement failed to find solution within 50 iterations", LOG_WARNING));
    // At two triangles a cell, fifty steps cover about 25 cells. The move ends there, on a
    // triangle that holds the point, not back at the start.
    EXPECT_GT(pos.m_position.x, 20.0f);
    EXPECT_LT(pos.m_position.x, 30.0f);
    EXPECT_TRUE(strip->ContainsPoint(pos.m_position, pos.m_nTri));
}

TEST(eNavMeshPortal, CrossingLandsInTheTargetMeshPastTheEdge) {
    cNavTestWorld world;
    eNavMesh* left = world.Mesh("left", eNavMeshBuilder::Grid(V(0, 0), 2, 2, 1.0f), V(0, 0, 0));
    eNavMesh* right = world.Mesh("right", eNavMeshBuilder::Grid(V(2, 0), 2, 2, 1.0f), V(3, 1, 0));
    // The grids meet along x = 2 with two cells each, which gives two pairs of edges to link.
    EXPECT_EQ(eNavMeshBuilder::LinkPortals(*left, *right), 2);
    eNavPosition pos;
    pos.Set(V(1, 0.5f, 0), 0, left);
    // Set gives triangle 0 only as a starting hint; this finds the triangle that really lies under
    // the point.
    ASSERT_TRUE(left->LocatePosition(pos, false, nullptr));
    // A copy takes the single step, so pos can make the whole move from the same start further
    // down.
    eNavPosition step = pos;
    const eNavPortal* portal = left->ClampLocalMovement(step, V(3.5f, 0.5f, 0), false);
    ASSERT_TRUE(portal);
    EXPECT_EQ(step.GetNavMesh(), right);
    EXPECT_EQ(step.m_nTri, portal->m_nDestTri);
    // The step ends 0.01 past the shared edge at x = 2, so the point is inside the target mesh and
    // not on its border. The rest of the way to 3.5 is left to the caller.
    EXPECT_NEAR(step.m_position.x, 2.01f, 1e-5f);
    EXPECT_NEAR(step.m_position.y, 0.5f, 1e-5f);
    EXPECT_TRUE(right->ContainsPoint(step.m_position, step.m_nTri));

    // MoveNavPosition goes on after the crossing until the target is reached, hence false.
    EXPECT_FALSE(eNavMesh::MoveNavPosition(pos, V(3.5f, 0.5f, 0), false));
    EXPECT_EQ(pos.GetNavMesh(), right);
    EXPECT_TRUE(right->ContainsPoint(pos.m_position, pos.m_nTri));
    cFixedString text;
    left->DescribePortal(0, text);
    EXPECT_STREQ(text.c_str(), "[Tri 2]: right");
    left->DescribePortal(5, text);
    // There are only two portals, so an index without a record yields the placeholder text.
    EXPECT_STREQ(text.c_str(), "<none>");
}

TEST(eNavMeshPortal, PortalsLeadingIntoEachOtherStopAfterSixtyFourCrossings) {
    cLogCapture log;
    cNavTestWorld world;
    // The overshoot past each edge lands beyond the other mesh's portal edge, and back.
    eNavMesh* a = world.Mesh("a", Square(0, 0));
    // The gap between the meshes is 0.0075, narrower than the 0.01 overshoot. Leaving a at 1 lands
    // on 1.01 inside b, and leaving b at 1.0075 lands on 0.9975 inside a.
    eNavMesh* b = world.Mesh("b", Square(1.0075f, 0), V(1.0075f, 0, 0));
    // Finds the boundary edge whose two ends lie at x, given relative to the mesh's origin, and
    // leaves its triangle and edge in the reference arguments. The exact comparison works because
    // the corners fall on exactly 0 and 1.
    auto edgeAtX = [](eNavMesh* mesh, float x, int& tri, int& edge) {
        for (tri = 0; tri < mesh->GetNumNavTris(); ++tri)
            for (edge = 1; edge <= 3; ++edge) {
                mVector3 ends[2];
                int idx[2];
                mesh->GetEdgeVerts(tri, edge, ends, idx);
                if (mesh->GetNeighbour(tri, edge) == 255 && ends[0].x == x && ends[1].x == x) return;
            }
    };
    int ta, ea, tb, eb;
    edgeAtX(a, 1.0f, ta, ea);
    edgeAtX(b, 0.0f, tb, eb);
    // A portal leads one way, so each mesh needs its own record for the loop to close.
    a->AddPortal(ta, ea, b, tb);
    b->AddPortal(tb, eb, a, ta);
    eNavPosition pos;
    pos.Set(V(0.9f, 0.5f, 0), static_cast<uint8_t>(ta), a);
    // The target at 1.005 lies in the gap, so neither mesh holds it and each crossing leads
    // straight to the next.
    EXPECT_TRUE(eNavMesh::MoveNavPosition(pos, V(1.005f, 0.5f, 0), false));
    EXPECT_TRUE(
        log.Contains("MoveNavPosition stopped after 64 portal crossings in NavMesh [a]", LOG_WARNING));
    // 64 is even, so the walk ends in the mesh it started from, with a position that can still be
    // used.
    EXPECT_TRUE(pos.IsValid());
}

TEST(eNavMeshPortal, MissingRecordsAndBadDestinationsCountAsNoPortal) {
    cNavTestWorld world;
    eNavMesh* left = world.Mesh("left", Square(0, 0));
    eNavMesh* right = world.Mesh("right", Square(1, 0));
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*left, *right), 1);
    const int tri = left->GetPortal(0).m_nSourceTri, edge = left->GetPortal(0).m_nEdge;
    EXPECT_EQ(left->FindPortal(tri, edge), &left->GetPortal(0));
    // Edge 0 asks for a portal on any edge of the triangle.
    EXPECT_EQ(left->FindPortal(tri, 0), &left->GetPortal(0));
    // edge % 3 + 1 picks another edge of the same triangle: 1 gives 2, 2 gives 3 and 3 gives 1.
    EXPECT_EQ(left->FindPortal(tri, edge % 3 + 1), nullptr);
    EXPECT_EQ(left->FindPortal(1 - tri, 0), nullptr);

    left->RemovePortal(tri);  // the flag bits stay
    EXPECT_EQ(left->GetNumPortals(), 0);
    {
        cLogCapture log;
        eNavPosition pos;
        pos.Set(V(0.9f, 0.5f, 0), static_cast<uint8_t>(tri), left);
        ASSERT_TRUE(left->LocatePosition(pos, false, nullptr));
        // The edge is still flagged as a portal but has no record. The move asserts and then
        // treats the edge as a wall, stopping at x = 1.
        EXPECT_TRUE(eNavMesh::MoveNavPosition(pos, V(1.5f, 0.5f, 0), false));
        EXPECT_TRUE(log.Asserted("pPortal != NULL",
                                 "Portal collision reported, but portal entry not found in navmesh [left]"));
        EXPECT_EQ(pos.GetNavMesh(), left);
        EXPECT_NEAR(pos.m_position.x, 1.0f, 1e-5f);
    }
    left->AddPortal(tri, edge, right, 200);  // the target holds two triangles
    eNavPosition pos;
    pos.Set(V(0.9f, 0.5f, 0), static_cast<uint8_t>(tri), left);
    ASSERT_TRUE(left->LocatePosition(pos, false, nullptr));
    // Triangle 200 does not exist in the target, so the crossing is refused and the position stays
    // on the left mesh's edge.
    EXPECT_TRUE(eNavMesh::MoveNavPosition(pos, V(1.5f, 0.5f, 0), false));
    EXPECT_EQ(pos.GetNavMesh(), left);
    EXPECT_NEAR(pos.m_position.x, 1.0f, 1e-5f);
}

TEST(eNavPositionBits, RoundTripsWithItsBitCountAndRefusesForeignTriangles) {
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("net", Square(0, 0));
    mesh->AddFlags(cObject::OF_NETWORKED);
    eNavPosition pos;
    // The coordinates are whole eighths, and the test expects them back exactly after packing.
    pos.Set(V(12.5f, -3.25f, 0.375f), 1, mesh);
    uint8_t buffer[32] = {};
    int bits = 0;
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        EXPECT_TRUE(pos.WriteBits(w));
        bits = w.GetOffset();
    }
    // One valid bit, 32 bits for the mesh, 25 for each coordinate and 8 for the triangle, 116 in
    // all.
    EXPECT_EQ(bits, 1 + 32 + 3 * 25 + 8);
    eNavPosition read;
    cBitStreamReader r(buffer, sizeof(buffer));
    read.ReadBits(r);
    EXPECT_EQ(read.GetNavMesh(), mesh);
    EXPECT_EQ(read.m_position, pos.m_position);
    EXPECT_EQ(read.m_nTri, 1);

    // A triangle the mesh does not hold reads as none.
    pos.m_nTri = 2;
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        pos.WriteBits(w);
    }
    cBitStreamReader r2(buffer, sizeof(buffer));
    read.ReadBits(r2);
    EXPECT_EQ(read.m_nTri, 255);
    EXPECT_FALSE(read.IsValid());

    // A clear valid bit: one bit, the triangle 255, the rest kept.
    eNavPosition none;
    none.m_position = V(1, 2, 3);
    // Naming a mesh does not make the position valid while its triangle is 255, so a single bit is
    // still all that is written.
    none.m_hNavMesh = mesh;
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        none.WriteBits(w);
        EXPECT_EQ(w.GetOffset(), 1);
    }
    // New values put in beforehand show what the read leaves alone: only the triangle is reset,
    // while position and mesh stay.
    read.Set(V(7, 8, 9), 1, mesh);
    cBitStreamReader r3(buffer, sizeof(buffer));
    read.ReadBits(r3);
    EXPECT_EQ(read.m_nTri, 255);
    EXPECT_EQ(read.m_position, V(7, 8, 9));
    EXPECT_EQ(read.GetNavMesh(), mesh);
}

}  // namespace
