// The narrow phase: GJK, the expanding polytope, the pair routines of every kind and the mesh shape
// with its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cstaticmempool.h"
#include "common/ccdsupport.h"
#include "common/logcapture.h"
#include "common/prismhull.h"
#include "common/scratchdir.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/ecollisionepa.h"
#include "eengine/ephysics/ecollisiongjk.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/etriangleshape.h"
#include "mmath/mbox.h"
#include "mmath/msegment.h"
#include "mmath/mtriangle.h"

namespace {

// A pose that only shifts. SetAxisAngle can be called on the result afterwards to turn it in
// place, since the translation is kept.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

// The tolerance applies to each component on its own, not to the length of the difference.
void ExpectNear(const mVector3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Draws points from a cube and keeps those inside the unit ball, which leaves no preference for
// the cube's corners. Points closer than 0.1 to the centre are dropped as well, so that Normalize
// gets a usable length.
mVector3 RandomDirection(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    mVector3 d;
    do d.Set(u(rng), u(rng), u(rng));
    while (d.LengthSq() < 0.01f || d.LengthSq() > 1.0f);
    d.Normalize();
    return d;
}

// A turn by any angle about a random axis, with each coordinate of the position within the spread.
// A spread of 0 gives a pure rotation about the origin.
mMatrix4 RandomPose(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> u(-spread, spread), angle(0.0f, 360.0f);
    mMatrix4 m = mMatrix4::Identity();
    m.SetAxisAngle(RandomDirection(rng), angle(rng));
    m.m_pos.Set(u(rng), u(rng), u(rng), 1.0f);
    return m;
}

// A mesh of triangles (three vertex indices each) in one leaf, in groups of at most 127 triangles,
// every edge enabled.
struct MeshBuilder {
    // Three consecutive indices form a triangle, wound counter-clockwise as seen from the side it
    // faces.
    std::vector<mVector3> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> flags;  // per triangle; 7 when missing

    // The mesh's raw tables, held by value so that a test can damage a copy before it is given to
    // a mesh.
    struct Arrays {
        std::vector<mVector3> verts;
        std::vector<mPlane> planes;
        std::vector<eMeshShape::Triangle> triangles;
        std::vector<mBox> boxes;
        std::vector<eMeshShape::Node> nodes;
        std::vector<eMeshShape::Group> groups;
        mBox root;
        // Passes each table as a pointer with its length. The 1 is the surface count that
        // GetNumSurfaces reports later.
        void Set(eMeshShape& mesh) const {
            mesh.SetData({verts.data(), int(verts.size()), planes.data(), int(planes.size()),
                          triangles.data(), int(triangles.size()), boxes.data(), int(boxes.size()),
                          nodes.data(), int(nodes.size()), groups.data(), int(groups.size()), 1, root});
        }
    };

    // The tables are temporaries that die at the end of this statement, so this relies on the mesh
    // not pointing into them afterwards.
    void Build(eMeshShape& mesh, int groupSize = eMeshShape::MAX_GROUP_TRIANGLES) const {
        MakeArrays(groupSize).Set(mesh);
    }

    // Lays out one leaf node over consecutive groups. Box 0 covers the whole mesh and box g + 1
    // covers group g: a floor of two triangles with a group size of 1 gives two groups and boxes 0
    // to 2.
    Arrays MakeArrays(int groupSize = eMeshShape::MAX_GROUP_TRIANGLES) const {
        Arrays out;
        auto& verts = out.verts;
        auto& planes = out.planes;
        auto& triangles = out.triangles;
        auto& boxes = out.boxes;
        auto& nodes = out.nodes;
        auto& groups = out.groups;
        for (const mVector3& v : vertices) verts.push_back(v);
        mBox& root = out.root;
        // Emptied first, so that the box grows from the vertices alone and does not take in the
        // origin.
        root.SetEmpty();
        for (const mVector3& v : vertices) root.AddPoint(v);
        boxes.push_back(root);
        // Whole triangles only: one or two indices left over at the end are ignored.
        const int count = int(indices.size() / 3);
        for (int t = 0; t < count; ++t) {
            const mVector3 &a = vertices[indices[3 * t]], &b = vertices[indices[3 * t + 1]],
                           &c = vertices[indices[3 * t + 2]];
            // The winding decides the facing: for the floor the edges (2h, 0, 0) and (2h, 2h, 0)
            // have a cross product along +z. The plane stores this unit normal and its dot product
            // with the first corner.
            mVector3 e1, e2, n;
            e1.Sub(b, a);
            e2.Sub(c, a);
            n.Cross(e1, e2);
            n.Normalize();
            planes.push_back(mPlane(n, n.Dot(a)));
            // A triangle without an entry in flags gets 7, the three low bits, one per edge.
            const uint16_t f = t < int(flags.size()) ? flags[t] : 7;
            // There is one plane for each triangle, pushed just above, so the plane index equals
            // the triangle index t.
            triangles.push_back({{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]}, uint16_t(t), f});
        }
        for (int first = 0; first < count; first += groupSize) {
            // The last group takes what remains: 300 triangles with a group size of 127 give
            // groups of 127, 127 and 46.
            const int n = count - first < groupSize ? count - first : groupSize;
            mBox box;
            box.SetEmpty();
            for (int t = first; t < first + n; ++t)
                for (int k = 0; k < 3; ++k) box.AddPoint(vertices[indices[3 * t + k]]);
            // Pushed before the group is recorded, because the group refers to its box as the last
            // one in the table.
            boxes.push_back(box);
            const bool last = first + n >= count;
            // Count and end mark share one byte: the low seven bits hold the count, which is why a
            // group stops at 127, and the top bit marks the leaf's last group.
            groups.push_back({uint8_t(n | (last ? eMeshShape::GROUP_LAST : 0)), 0, uint16_t(first),
                              uint16_t(boxes.size() - 1)});
        }
        // The only node is a leaf: its word names group 0 as its first and its box is number 0,
        // the box of the whole mesh.
        nodes.push_back({0, 0});
        return out;
    }
    // A square of half size h in the plane z, facing +z.
    static MeshBuilder Floor(float h, float z = 0.0f) {
        // The two triangles share the diagonal from corner 0 to corner 2, and both run
        // counter-clockwise seen from above.
        MeshBuilder b;
        b.vertices = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
        b.indices = {0, 1, 2, 0, 2, 3};
        return b;
    }
};

// The cube corners and faces of the hull tests.
const uint8_t BOX_INDICES[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
// The sizes add up to the 24 face indices, and the edge table holds two bytes for each of 12
// edges. CubeHull passes these counts to SetData, so tables and counts must change together.
const uint8_t BOX_SIZES[6] = {4, 4, 4, 4, 4, 4};
const uint8_t BOX_EDGES[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};

// Shapes come out of the fixture's pool and are deleted by the fixture. Records go through a
// single scratch file, so each write replaces the one before.
class eNarrowPhase : public ::testing::Test {
protected:
    // Deletes in reverse order of creation. The destructor body runs before the members go, so the
    // pool is still alive while its objects are deleted.
    ~eNarrowPhase() override {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
    }
    template <class T>
    T* New() {
        // The object is registered for deletion right away, so tests hold plain pointers and must
        // not delete them.
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        m_objects.push_back(object);
        return object;
    }
    eSphereShape* Sphere(float r) {
        eSphereShape* s = New<eSphereShape>();
        s->SetRadius(r);
        return s;
    }
    // A box for a compound, which owns and deletes its children.
    eBoxShape* ChildBox(float x, float y, float z) {
        // Made without New on purpose: an object that is also in m_objects would be deleted twice,
        // once by the compound and once by the fixture.
        eBoxShape* b = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&m_pool, nullptr));
        b->SetHalfExtents(mVector3(x, y, z));
        return b;
    }
    eBoxShape* Box(float x, float y, float z) {
        eBoxShape* b = New<eBoxShape>();
        b->SetHalfExtents(mVector3(x, y, z));
        return b;
    }
    // A cube given as a general hull with 8 vertices, 12 edges, 24 face indices and 6 faces. It
    // lets the hull routines be tested against answers known from boxes.
    eConvexHullShape* CubeHull(float h) {
        mVector3 corners[8];
        mBox(mVector3(-h, -h, -h), mVector3(h, h, h)).GetCorners(corners);
        eConvexHullShape* hull = New<eConvexHullShape>();
        hull->SetData(8, 12, 24, 6, corners, BOX_EDGES, BOX_INDICES, BOX_SIZES);
        return hull;
    }
    eConvexHullShape* PrismHull(int n, float radius = 1.0f, float halfHeight = 1.0f) {
        eConvexHullShape* hull = New<eConvexHullShape>();
        Prism(n, radius, halfHeight).SetOn(*hull);
        return hull;
    }
    std::string Path() const { return m_dir / "mesh.obj"; }
    // ASSERT_TRUE leaves by a plain return, so the function has to be void. A failed Create ends
    // only this helper, not the calling test.
    void WriteShape(const eShape& shape) {
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        shape.Write(file);
        file.Close();
    }
    // False means either that the file did not open or that the record was refused, so tests which
    // expect a refusal also look at the log. The file is closed in both outcomes of Read.
    bool ReadShape(eShape& shape) {
        cFile file;
        if (!file.Open(Path().c_str())) return false;
        const bool ok = shape.Read(file, &m_pool);
        file.Close();
        return ok;
    }
    // A file that cannot be opened gives an empty vector. The loop variable is an int, so that a
    // byte of 0xFF is not taken for the end of the file.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen(Path().c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
        return bytes;
    }
    // Opening with wb empties the file first, so nothing of a longer earlier record is left behind
    // the new bytes.
    void SetBytes(const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(Path().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    cStaticMemPool m_pool{"NarrowPhaseTest", 0x400000, 0};
    cScratchDir m_dir;
    std::vector<cBase*> m_objects;
};

// ---- GJK and the expanding polytope ------------------------------------------------------------

TEST_F(eNarrowPhase, GjkAndEpaOnUnitSpheres) {
    // Two unit spheres overlap while their centres are less than 2 apart: at 1.5 the depth is 0.5,
    // and at 2.5 there is a gap.
    eSphereShape *a = Sphere(1.0f), *b = Sphere(1.0f);
    mVector3 simplex[4], direction;
    int count = 0, iterations = 0;
    ASSERT_TRUE(
        CollisionGJK(*a, *b, At(0, 0, 0), At(1.5f, 0, 0), 100, simplex, &direction, count, iterations));
    // The polytope grows from a tetrahedron, so a hit has to hand over all four points.
    EXPECT_EQ(count, 4);
    // The same simplex is used twice: the second answer must not depend on anything the first call
    // left behind.
    for (int call = 0; call < 2; ++call) {
        mVector3 n;
        float depth = 0.0f;
        CollisionEPA(*a, *b, At(0, 0, 0), At(1.5f, 0, 0), simplex, n, depth, 100, iterations);
        ExpectNear(n, 1, 0, 0, 1e-3f);
        EXPECT_NEAR(depth, 0.5f, 1e-3f);
    }
    EXPECT_FALSE(
        CollisionGJK(*a, *b, At(0, 0, 0), At(2.5f, 0, 0), 100, simplex, &direction, count, iterations));
    // On a miss the direction leads from the first shape toward the second. It is not of unit
    // length, hence the Normalize before the comparison.
    direction.Normalize();
    EXPECT_GT(direction.x, 0.9f);

    cLogCapture log;
    // The spheres do overlap here, but the limit of one iteration is reached first. Giving up
    // counts as no hit and is logged. The null pointers show that simplex and direction are
    // optional outputs.
    EXPECT_FALSE(
        CollisionGJK(*a, *b, At(0, 0, 0), At(1.5f, 0.3f, 0.2f), 1, nullptr, nullptr, count, iterations));
    EXPECT_TRUE(log.Contains("GJK used too many iterations [1]!"));
    EXPECT_EQ(iterations, 1);
}

TEST_F(eNarrowPhase, GenericShapesUseGjkAndEpa) {
    // A box resting 0.01 deep on a larger box, both taken as generic shapes.
    eBoxShape *ground = Box(2, 2, 0.5f), *box = Box(0.5f, 0.5f, 0.5f);
    eCollisionResult result;
    // The centres are 0.99 apart in height and the half heights add up to 1.0, which leaves a
    // depth of 0.01. The shift in x and y does not change that.
    ASSERT_TRUE(Collision_ShapeShape(*box, *ground, At(0.2f, 0.1f, 0.99f), At(0, 0, 0), result));
    ASSERT_GT(result.GetNumContacts(), 0);
    // Its normals run from its second shape to its first.
    ExpectNear(result.GetContact(0).vNormal, 0, 0, 1, 1e-3f);
    EXPECT_NEAR(result.GetContact(0).fDepth, 0.01f, 1e-3f);

    // A cylinder standing on a box face.
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.5f, 0.5f);
    eCollisionResult standing;
    // Through Collide the normal runs from the first shape to the second, so it points down from
    // the cylinder to the box, the opposite sense to the direct call above.
    EXPECT_TRUE(cylinder->Collide(*ground, 0, 0, At(0, 0, 0.99f), At(0, 0, 0), standing));
    ASSERT_GT(standing.GetNumContacts(), 0);
    EXPECT_LT(standing.GetContact(0).vNormal.z, -0.99f);
    EXPECT_NEAR(standing.GetContact(0).fDepth, 0.01f, 1e-3f);

    eCollisionResult apart;
    // At 1.2 there is a gap of 0.2. The result then carries no contact, but it keeps the axis that
    // proves the gap.
    EXPECT_FALSE(cylinder->Collide(*ground, 0, 0, At(0, 0, 1.2f), At(0, 0, 0), apart));
    mVector3 axis;
    EXPECT_TRUE(apart.GetSeparatingAxis(axis));
}

// The brute-force least overlap of two convex vertex sets over the given axes, in double.
double LeastOverlap(const std::vector<mVector3>& a, const std::vector<mVector3>& b,
                    const std::vector<mVector3>& axes) {
    // Projects both sets on each axis and keeps the smallest overlap. Intervals [0, 2] and [1.5,
    // 4] give min(2 - 1.5, 4 - 0) = 0.5. A negative result means that some axis separates the
    // sets. Axes must be of unit length for the value to be a distance.
    double best = 1e30;
    for (const mVector3& axis : axes) {
        double la = 1e30, ha = -1e30, lb = 1e30, hb = -1e30;
        for (const mVector3& p : a) {
            const double d = double(p.x) * axis.x + double(p.y) * axis.y + double(p.z) * axis.z;
            la = std::min(la, d), ha = std::max(ha, d);
        }
        for (const mVector3& p : b) {
            const double d = double(p.x) * axis.x + double(p.y) * axis.y + double(p.z) * axis.z;
            lb = std::min(lb, d), hb = std::max(hb, d);
        }
        best = std::min(best, std::min(ha - lb, hb - la));
    }
    return best;
}

// The three low bits of k pick the signs of x, y and z: k = 5 is (+x, -y, +z).
std::vector<mVector3> BoxCorners(const mVector3& h, const mMatrix4& t) {
    std::vector<mVector3> out;
    for (int k = 0; k < 8; ++k) {
        mVector3 local((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z), world;
        world.Transform(local, t);
        out.push_back(world);
    }
    return out;
}

// A polyhedron in world space for the brute-force separating-axis test: its vertices, face normals
// and edge directions.
struct Polyhedron {
    std::vector<mVector3> vertices, normals, edges;
};

// Turns a direction into world space by transforming it as a point and taking the translation out
// again. A rigid pose keeps its length.
mVector3 Direction(const mVector3& local, const mMatrix4& t) {
    mVector3 world;
    world.Transform(local, t);
    world.Sub(world, t.m_pos);
    return world;
}

Polyhedron PolyhedronOf(const eShape& shape, const mMatrix4& t) {
    Polyhedron out;
    if (shape.GetType() == eBoxShape::Type()) {
        out.vertices = BoxCorners(static_cast<const eBoxShape&>(shape).GetHalfExtents(), t);
        // A box's face normals and edge directions are the same three axes, the rows of its pose.
        // Opposite faces share an axis, so three are enough.
        for (int k = 0; k < 3; ++k) out.normals.push_back(t.m_rows[k]), out.edges.push_back(t.m_rows[k]);
        return out;
    }
    // Anything that is not a box is taken for a convex hull without a check, so callers may pass
    // just these two kinds.
    const eConvexHullShape& hull = static_cast<const eConvexHullShape&>(shape);
    for (int i = 0; i < hull.GetVertexCount(); ++i) {
        mVector3 world;
        world.Transform(hull.GetVertex(i), t);
        out.vertices.push_back(world);
    }
    for (int i = 0; i < hull.GetNormalCount(); ++i) out.normals.push_back(Direction(hull.GetNormal(i), t));
    for (int i = 0; i < hull.GetEdgeDirectionCount(); ++i)
        out.edges.push_back(Direction(hull.GetEdgeDirection(i), t));
    return out;
}

// The brute-force least overlap of two polyhedra: face normals and edge-pair axes.
double PolyhedraOverlap(const Polyhedron& a, const Polyhedron& b,
                        const std::vector<mVector3>* extra = nullptr) {
    // Two convex polyhedra are apart exactly when a face normal of either or a cross product of
    // two edges separates them, so these axes decide the question completely.
    std::vector<mVector3> axes = a.normals;
    axes.insert(axes.end(), b.normals.begin(), b.normals.end());
    for (const mVector3& ea : a.edges)
        for (const mVector3& eb : b.edges) {
            mVector3 c;
            c.Cross(ea, eb);
            // Nearly parallel edges have a cross product close to zero and no usable direction.
            // Leaving them out loses nothing, as the face normals cover that case.
            if (c.Normalize() > 1e-5f) axes.push_back(c);
        }
    // The extra axes replace the collected ones. This measures the overlap along one given
    // direction instead of the least one.
    if (extra) axes = *extra;
    return LeastOverlap(a.vertices, b.vertices, axes);
}

// Boxes and hulls at random poses: GJK, libccd and the box routine decide as the brute-force test
// does, the polytope's depth is the least overlap and its normal a direction of it, and a second
// call answers the same.
TEST_F(eNarrowPhase, RandomPolyhedraAgreeWithBruteForceSeparatingAxes) {
    // The fixed seed repeats the same poses in each run, so a failing trial number can be looked
    // up again.
    std::mt19937 rng(1234);
    eBoxShape *a = Box(0.6f, 0.4f, 0.3f), *b = Box(0.5f, 0.5f, 0.2f);
    eConvexHullShape *octagon = PrismHull(8, 0.5f, 0.4f), *hexagon = PrismHull(6, 0.6f, 0.3f);
    const std::vector<std::pair<eShape*, eShape*>> pairs = {{a, b}, {a, octagon}, {octagon, hexagon}};
    const ccd_t ccd = MakeCcd();
    for (const auto& [sa, sb] : pairs) {
        int overlaps = 0;
        for (int trial = 0; trial < 300; ++trial) {
            // Positions within 0.6 of the origin are about the size of the shapes, which gives a
            // mix of overlapping and separate pairs.
            const mMatrix4 ta = RandomPose(rng, 0.6f), tb = RandomPose(rng, 0.6f);
            const Polyhedron pa = PolyhedronOf(*sa, ta), pb = PolyhedronOf(*sb, tb);
            const double overlap = PolyhedraOverlap(pa, pb);
            if (std::fabs(overlap) < 1e-3) continue;  // grazing: either answer is right
            int count, iterations;
            mVector3 simplex[4];
            const bool gjk = CollisionGJK(*sa, *sb, ta, tb, 100, simplex, nullptr, count, iterations);
            EXPECT_EQ(gjk, overlap > 0) << trial;
            const CcdObject ca{sa, &ta}, cb{sb, &tb};
            EXPECT_EQ(ccdGJKIntersect(&ca, &cb, &ccd) != 0, overlap > 0) << trial;
            eCollisionResult sat;
            // The box routine runs for the first pair alone, whose second shape is b. The short
            // circuit keeps hulls away from it, and sat stays empty for the other pairs.
            const bool boxBox = sb == b && Collision_BoxBox(*sa, *sb, ta, tb, sat);
            if (sb == b) {
                EXPECT_EQ(boxBox, overlap > 0) << trial;
            }
            // The polytope needs the enclosing simplex that a GJK hit leaves behind, so separate
            // pairs stop here.
            if (!gjk || overlap <= 0) continue;
            ++overlaps;
            mVector3 n, again;
            float depth, depthAgain;
            CollisionEPA(*sa, *sb, ta, tb, simplex, n, depth, 100, iterations);
            CollisionEPA(*sa, *sb, ta, tb, simplex, again, depthAgain, 100, iterations);
            // Exact equality is meant: the same input has to give the same bits, not merely a
            // close depth.
            EXPECT_EQ(depth, depthAgain) << trial;
            EXPECT_TRUE(n.x == again.x && n.y == again.y && n.z == again.z) << trial;
            EXPECT_NEAR(depth, overlap, 1e-3 * 1.2) << trial;
            // The polytope's normal is a direction of least overlap.
            const std::vector<mVector3> along = {n};
            // Measures the overlap again along the returned normal alone. A correct depth with a
            // wrong direction would pass the check before but not this one.
            EXPECT_NEAR(PolyhedraOverlap(pa, pb, &along), overlap, 2e-3) << trial;
            if (sb != b) continue;
            ASSERT_GT(sat.GetNumContacts(), 0);
            EXPECT_NEAR(sat.GetContact(0).fDepth, overlap, 1e-4) << trial;
        }
        // Guards against an empty test: without enough overlapping poses, the depth checks above
        // would hardly have run.
        EXPECT_GT(overlaps, 30);
    }
}

// The convex polygon p clipped by the convex polygon q (both counter-clockwise), in double.
std::vector<std::pair<double, double>> ClipPolygon(std::vector<std::pair<double, double>> p,
                                                   const std::vector<std::pair<double, double>>& q) {
    // Cuts p by one edge of q at a time and keeps the inner part, which is then cut by the next
    // edge. It stops early once nothing is left.
    for (size_t e = 0; e < q.size() && !p.empty(); ++e) {
        const auto a = q[e], b = q[(e + 1) % q.size()];
        // A cross product that is positive to the left of the edge from a to b. That is the
        // inside, since q runs counter-clockwise. Zero means on the line.
        auto side = [&](const std::pair<double, double>& x) {
            return (b.first - a.first) * (x.second - a.second) - (b.second - a.second) * (x.first - a.first);
        };
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < p.size(); ++i) {
            const auto c = p[i], d = p[(i + 1) % p.size()];
            const double sc = side(c), sd = side(d);
            if (sc >= 0) out.push_back(c);
            // The polygon's side crosses the line when its ends lie on different sides. With sc =
            // 1 and sd = -3 the crossing is at t = 1 / 4 of the way. The denominator cannot be
            // zero here, as the signs differ.
            if ((sc >= 0) != (sd >= 0)) {
                const double t = sc / (sc - sd);
                out.push_back({c.first + t * (d.first - c.first), c.second + t * (d.second - c.second)});
            }
        }
        p = out;
    }
    return p;
}

// Compares the contacts with a separately computed clip of the two faces, so both the number and
// the places of the contacts are checked.
TEST_F(eNarrowPhase, RestingBoxContactsAreTheCornersOfTheFaceOverlap) {
    eBoxShape *ground = Box(1, 1, 0.5f), *box = Box(0.5f, 0.5f, 0.5f);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f), offset(0.4f, 0.9f);
    for (int trial = 0; trial < 50; ++trial) {
        // The box's bottom is at 0.97 - 0.5 = 0.47, which is 0.03 below the ground's top at 0.5.
        // With x between 0.4 and 0.9 the box can hang over the edge at x = 1, so the overlap
        // varies in its number of corners.
        mMatrix4 tb = At(offset(rng), 0.3f * offset(rng) - 0.15f, 0.97f);
        // The turn is written into the matrix that already holds the position and leaves it as it
        // is.
        tb.SetAxisAngle(mVector3::UnitZ(), angle(rng));
        eCollisionResult first, second;
        ASSERT_TRUE(ground->Collide(*box, 0, 0, At(0, 0, 0), tb, first));
        ASSERT_TRUE(ground->Collide(*box, 0, 0, At(0, 0, 0), tb, second));
        // The ground's corners at plus and minus 1 also serve as the signs for the box's own
        // corners, which are half as far out. Both polygons come out counter-clockwise, as
        // ClipPolygon needs.
        std::vector<std::pair<double, double>> bottom, top = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : top) {
            mVector3 local(float(c.first) * 0.5f, float(c.second) * 0.5f, -0.5f), world;
            world.Transform(local, tb);
            bottom.push_back({world.x, world.y});
        }
        const auto overlap = ClipPolygon(bottom, top);
        // One contact for each corner of the clipped polygon: neither duplicates nor a reduced
        // set.
        ASSERT_EQ(first.GetNumContacts(), int(overlap.size())) << trial;
        ASSERT_EQ(second.GetNumContacts(), first.GetNumContacts());
        for (int i = 0; i < first.GetNumContacts(); ++i) {
            const eCollisionContact& c = first.GetContact(i);
            // Feature keys must repeat from call to call for the same pose, in the same order.
            EXPECT_EQ(c.key.GetFeatureA(), second.GetContact(i).key.GetFeatureA());
            EXPECT_EQ(c.key.GetFeatureB(), second.GetContact(i).key.GetFeatureB());
            ExpectNear(c.vNormal, 0, 0, 1);
            EXPECT_NEAR(c.fDepth, 0.03f, 1e-4f);
            // The order of the contacts is not fixed by the test, so each is matched to its
            // nearest polygon corner.
            double nearest = 1e9;
            for (const auto& v : overlap)
                nearest = std::min(nearest, std::hypot(v.first - c.vPointA.x, v.second - c.vPointA.y));
            EXPECT_LT(nearest, 1e-4) << trial;
        }
    }
}

TEST_F(eNarrowPhase, DeepSphereOverlapsStayInsideThePolytopeTables) {
    eSphereShape *a = Sphere(1.0f), *b = Sphere(1.0f);
    // The distances go from almost concentric to barely touching. The small y offset keeps the
    // centres off the x axis: at d = 0.05 it changes the true depth by about 0.001, well within
    // the tolerance of 0.02.
    for (float d : {0.05f, 0.3f, 1.0f, 1.9f}) {
        mVector3 simplex[4], n;
        int count, iterations;
        ASSERT_TRUE(
            CollisionGJK(*a, *b, At(0, 0, 0), At(d, 0.01f, 0), 100, simplex, nullptr, count, iterations));
        float depth = 0.0f;
        CollisionEPA(*a, *b, At(0, 0, 0), At(d, 0.01f, 0), simplex, n, depth, 100, iterations);
        // A round shape never lets the polytope settle: the answer is the nearest support point.
        EXPECT_NEAR(depth, 2.0f - d, 0.02f) << d;
        EXPECT_GT(n.x, 0.95f) << d;
        EXPECT_LE(iterations, 100);
    }
}

// The least value of f over unit directions: a sweep of n directions spread over the sphere, then a
// local refinement about the best.
double MinOverDirections(const std::function<double(double, double, double)>& f, int n = 6000) {
    // Scales to unit length before the call, so the search below may step off the sphere freely
    // and f still gets a unit direction.
    auto at = [&](double x, double y, double z) {
        const double len = std::sqrt(x * x + y * y + z * z);
        return f(x / len, y / len, z / len);
    };
    double best = 1e30, bx = 0, by = 0, bz = 1;
    // Heights are evenly spaced at the middles of n bands while the angle advances by a constant
    // step. For n = 6000 z runs from about 0.9998 to -0.9998, so the poles themselves are not hit.
    for (int i = 0; i < n; ++i) {
        const double z = 1.0 - (2.0 * i + 1.0) / n, r = std::sqrt(1.0 - z * z), phi = i * 2.399963229728653;
        const double d = at(r * std::cos(phi), r * std::sin(phi), z);
        if (d < best) best = d, bx = r * std::cos(phi), by = r * std::sin(phi), bz = z;
    }
    // Repeats a step size for as long as it helps, then halves it, from 0.05 down to just above
    // 1e-5. The sweep has to start this close to the lowest value, because the refinement finds
    // the nearest minimum, not the best of several.
    for (double step = 0.05; step > 1e-5; step *= 0.5)
        for (bool improved = true; improved;) {
            improved = false;
            // Tries plus and minus along each axis: k / 2 picks x, y or z and the low bit picks
            // the sign, so k = 3 is a step down in y. The improvement must exceed 1e-12, which
            // keeps rounding noise from making the loop run on.
            for (int k = 0; k < 6; ++k) {
                const double sign = (k & 1) ? -step : step;
                const double x = bx + (k / 2 == 0 ? sign : 0), y = by + (k / 2 == 1 ? sign : 0),
                             z = bz + (k / 2 == 2 ? sign : 0);
                const double d = at(x, y, z), len = std::sqrt(x * x + y * y + z * z);
                // Kept on the sphere, so that the step stays an angle.
                if (d < best - 1e-12) best = d, bx = x / len, by = y / len, bz = z / len, improved = true;
            }
        }
    return best;
}

// A convex shape's support point in world space for a unit direction.
using Support = std::function<mVector3(const mVector3&)>;

// The pose is copied into the function but the shape is held by reference, so the shape must
// outlive the result.
Support SupportOf(const eShape& shape, const mMatrix4& transform) {
    return [&shape, transform](const mVector3& u) {
        mVector3 p;
        shape.GetSupportPoint(u, transform, p);
        return p;
    };
}

// Converts to double before multiplying, so that the search is not disturbed by float rounding of
// the products.
double Dot(const mVector3& p, double x, double y, double z) {
    return double(p.x) * x + double(p.y) * y + double(p.z) * z;
}

// The least overlap min over u of h_A(u) + h_B(-u) from the shapes' support points.
double SweptDepth(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb) {
    // Subtracting B's support point along -u, measured on u, gives the overlap on that axis. For
    // separate shapes the least value is negative, so its sign also tells whether they touch.
    const Support sa = SupportOf(a, ta), sb = SupportOf(b, tb);
    return MinOverDirections([&](double x, double y, double z) {
        const mVector3 u(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
            against(-u.x, -u.y, -u.z);
        return Dot(sa(u), x, y, z) - Dot(sb(against), x, y, z);
    });
}

// How far p lies from the surface of a convex set, inside or out: |max over u of u.p - h(u)|.
double SurfaceDistance(const Support& support, const mVector3& p) {
    // For p inside, h(u) - u.p is at its smallest the distance to the nearest surface. Outside, it
    // is negative with the distance as its size. The absolute value covers both. A sweep of 2000
    // directions keeps the many calls affordable.
    return std::fabs(MinOverDirections(
        [&](double x, double y, double z) {
            return Dot(support(mVector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z))),
                       x, y, z) -
                   Dot(p, x, y, z);
        },
        2000));
}

// Round shapes at random poses: GJK and libccd decide as the least overlap over all directions
// does, the polytope's depth is that overlap within 2 % and its normal a direction of it, and a
// second call answers the same.
TEST_F(eNarrowPhase, RoundShapesGetTheSweptLeastOverlap) {
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.4f, 0.6f);
    eCapsuleShape* capsule = New<eCapsuleShape>();
    capsule->Set(0.35f, 0.5f);
    eSphereShape* sphere = Sphere(0.45f);
    eBoxShape* box = Box(0.5f, 0.4f, 0.3f);
    eConvexHullShape* prism = PrismHull(8, 0.5f, 0.5f);
    // Chosen so that each pair has at least one curved shape. The allowed error is therefore
    // relative, unlike in the polyhedra test.
    const std::vector<std::pair<eShape*, eShape*>> pairs = {
        {cylinder, box},    {capsule, prism}, {cylinder, cylinder}, {sphere, cylinder},
        {capsule, capsule}, {sphere, box},    {cylinder, prism},    {capsule, cylinder}};
    const ccd_t ccd = MakeCcd();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> distance(0.1f, 1.1f);
    for (const auto& [sa, sb] : pairs) {
        int checked = 0;
        for (int trial = 0; trial < 30; ++trial) {
            // The spread of 0 makes both poses pure rotations. The distance between the centres is
            // then set directly, from 0.1 to 1.1, in a random direction.
            const mMatrix4 ta = RandomPose(rng, 0.0f);
            mMatrix4 tb = RandomPose(rng, 0.0f);
            tb.m_pos.SetScaled(RandomDirection(rng), distance(rng));
            const double expected = SweptDepth(*sa, *sb, ta, tb);
            if (std::fabs(expected) < 1e-3) continue;  // grazing
            mVector3 simplex[4], n, again;
            int count, iterations;
            const bool gjk = CollisionGJK(*sa, *sb, ta, tb, 100, simplex, nullptr, count, iterations);
            EXPECT_EQ(gjk, expected > 0) << trial;
            const CcdObject ca{sa, &ta}, cb{sb, &tb};
            EXPECT_EQ(ccdGJKIntersect(&ca, &cb, &ccd) != 0, expected > 0) << trial;
            if (!gjk || expected <= 0) continue;
            float depth, depthAgain;
            CollisionEPA(*sa, *sb, ta, tb, simplex, n, depth, 100, iterations);
            CollisionEPA(*sa, *sb, ta, tb, simplex, again, depthAgain, 100, iterations);
            // Two percent of the depth plus a fixed 0.002 for shallow contacts: an overlap of 0.5
            // may be off by 0.012.
            const double tolerance = 0.02 * expected + 2e-3;
            EXPECT_NEAR(depth, expected, tolerance) << trial;
            EXPECT_EQ(depth, depthAgain) << trial;
            EXPECT_TRUE(n.x == again.x && n.y == again.y && n.z == again.z) << trial;
            // The overlap along the normal is the least one.
            mVector3 pa, pb, against;
            // A is asked for its farthest point along n and B along -n. The difference of the two
            // on n is the overlap in that direction, worked out from the shapes instead of from
            // the returned depth.
            against.Negate(n);
            sa->GetSupportPoint(n, ta, pa);
            sb->GetSupportPoint(against, tb, pb);
            EXPECT_NEAR(pa.Dot(n) - pb.Dot(n), expected, tolerance) << trial;
            ++checked;
        }
        // At least six poses of the 30 must have reached the depth checks, or the pair has not
        // really been tested.
        EXPECT_GT(checked, 5);
    }
}

// A cylinder standing on its cap, tilted by less than the cap's tolerance: the polytope's depth is
// that of its lowest rim point, whichever way the tilt leans.
TEST_F(eNarrowPhase, TiltedCylinderOnItsCapGetsItsLowestRimPointsDepth) {
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.4f, 0.6f);
    eBoxShape* ground = Box(3, 3, 0.5f);
    for (float tilt : {0.1f, 0.3f, 0.5f}) {
        for (float heading : {0.0f, 90.0f, 180.0f, 250.0f}) {
            // The tilt is needed both in radians, for the trigonometry here, and in degrees, for
            // SetAxisAngle.
            const float h = heading * 3.14159265f / 180.0f, t = tilt * 3.14159265f / 180.0f;
            mMatrix4 tb = mMatrix4::Identity();
            tb.SetAxisAngle(mVector3(std::cos(h), std::sin(h), 0), tilt);
            // The lowest rim point lies below the centre by the half height times cos t plus the
            // radius times sin t. At 0.5 degrees this is 0.6 * 0.99996 + 0.4 * 0.00873, about
            // 0.6035.
            const float lowest = -0.6f * std::cos(t) - 0.4f * std::sin(t);
            // The ground's top is at 0.5. The height is chosen so that the lowest rim point ends
            // at 0.45, which makes the depth 0.05 at any tilt.
            tb.m_pos.Set(0.1f, -0.2f, 0.5f - lowest - 0.05f, 1.0f);
            const mMatrix4 ta = At(0, 0, 0);
            mVector3 simplex[4], n;
            int count, iterations;
            ASSERT_TRUE(CollisionGJK(*ground, *cylinder, ta, tb, 100, simplex, nullptr, count, iterations));
            float depth = 0.0f;
            CollisionEPA(*ground, *cylinder, ta, tb, simplex, n, depth, 100, iterations);
            EXPECT_NEAR(depth, 0.05f, 2e-4f) << tilt << " " << heading;
            // The limit is the cosine of about 0.8 degrees. The ground's normal fits, and so would
            // the cap's at half a degree, so the depth above is the sharper check.
            EXPECT_GT(n.z, 0.9999f) << tilt << " " << heading;
        }
    }
}

// ---- separating-axis routines ------------------------------------------------------------------

TEST_F(eNarrowPhase, BoxBoxFaceContactsAndSeparatingAxis) {
    eBoxShape *a = Box(1, 1, 1), *b = Box(1, 1, 1);
    eCollisionResult result;
    // The cubes reach 1 from their centres and stand 1.9 apart, so they overlap by 0.1 along x.
    // Their faces cover each other completely, which gives four corners.
    ASSERT_TRUE(Collision_BoxBox(*a, *b, At(0, 0, 0), At(1.9f, 0, 0), result));
    ASSERT_EQ(result.GetNumContacts(), 4);
    for (int i = 0; i < 4; ++i) {
        const eCollisionContact& c = result.GetContact(i);
        ExpectNear(c.vNormal, 1, 0, 0);
        EXPECT_NEAR(c.fDepth, 0.1f, 1e-5f);
        // Which of the two points lies on which surface is left open here, so the pair is sorted
        // first: one lies on B's face at 0.9, the other on A's at 1.0.
        const float xs[2] = {c.vPointA.x, c.vPointB.x};
        EXPECT_NEAR(std::min(xs[0], xs[1]), 0.9f, 1e-5f);
        EXPECT_NEAR(std::max(xs[0], xs[1]), 1.0f, 1e-5f);
    }
    eCollisionResult apart;
    // At 2.1 the gap is 0.1 along x, and that axis is what the result must keep.
    EXPECT_FALSE(Collision_BoxBox(*a, *b, At(0, 0, 0), At(2.1f, 0, 0), apart));
    mVector3 axis;
    ASSERT_TRUE(apart.GetSeparatingAxis(axis));
    ExpectNear(axis, 1, 0, 0);
}

// A box tilted past the flat-face tolerance on a wider box stands on every corner of its bottom face that
// reaches below the other's top, with either box first; the first contact carries the deepest corner's depth.
// A tilt that lifts two corners clear leaves two.
TEST_F(eNarrowPhase, BoxBoxTiltedBoxStandsOnItsCornersBelowTheFace) {
    eBoxShape *wide = Box(2, 2, 0.5f), *box = Box(0.5f, 0.5f, 0.5f);
    // Heading and tilt are in degrees: the heading picks the horizontal axis and the tilt is the
    // turn about it.
    struct Case {
        float heading, tilt, x, highest;  // highest: the top bottom corner's height over the face
        int corners;
    };
    const Case cases[] = {{20, 0.3f, 0, -0.003f, 4},
                          {20, 1, 0, -0.003f, 4},
                          {20, 2, 0.4f, -0.003f, 4},
                          {20, 10, 0, -0.003f, 4},
                          {0, 5, 0, 0.01f, 2}};
    for (const Case& c : cases) {
        mMatrix4 tb = mMatrix4::Identity();
        const float h = c.heading * 3.14159265f / 180.0f;
        tb.SetAxisAngle(mVector3(std::cos(h), std::sin(h), 0), c.tilt);
        mVector3 bottom[4];
        float top = -1.0f, low = 1.0f;
        for (int k = 0; k < 4; ++k) {
            // The four bottom corners relative to the centre: bit 1 of k picks row 0 plus or minus
            // row 1, and bit 0 mirrors the sum. So k = 0 and k = 1 are opposite corners, as are 2
            // and 3.
            bottom[k].SetAddScaled(tb.m_rows[0], tb.m_rows[1], (k & 2) ? 1.0f : -1.0f);
            if (k & 1) bottom[k].NegateSelf();
            bottom[k].Scale(0.5f);
            bottom[k].AddScaled(tb.m_rows[2], -0.5f);
            top = std::max(top, bottom[k].z);
            low = std::min(low, bottom[k].z);
        }
        // Sets the height so that the highest bottom corner ends at 0.5 + highest. With -0.003 all
        // four are below the ground's top. With 0.01 and a tilt about the x axis two corners are
        // clear of it.
        tb.m_pos.Set(c.x, 0, 0.5f - top + c.highest, 1.0f);
        // Until here the corners were relative to the centre. They are moved into the world once
        // the height is known, to be compared with the contact points.
        for (mVector3& corner : bottom) corner.Add(corner, tb.m_pos);
        // Swapping the boxes must give the same corners with the normal reversed.
        for (bool boxFirst : {false, true}) {
            const std::string label = std::to_string(c.tilt) + (boxFirst ? " box first" : " box second");
            eCollisionResult result;
            const mMatrix4 ground = At(0, 0, 0);
            ASSERT_TRUE(boxFirst ? Collision_BoxBox(*box, *wide, tb, ground, result)
                                 : Collision_BoxBox(*wide, *box, ground, tb, result))
                << label;
            ASSERT_EQ(result.GetNumContacts(), c.corners) << label;
            EXPECT_NEAR(result.GetContact(0).fDepth, 0.5f - (low + tb.m_pos.z), 1e-4f) << label;
            // One bit for each bottom corner that a contact was matched to. Two contacts on the
            // same corner would set the same bit and show up as a missing one below.
            int used = 0;
            for (int i = 0; i < c.corners; ++i) {
                const eCollisionContact& contact = result.GetContact(i);
                ExpectNear(contact.vNormal, 0, 0, boxFirst ? -1.0f : 1.0f);
                // One point on a corner below the face, the other on the face (which is which
                // follows the features' order).
                const mVector3 &p = contact.vPointA, &q = contact.vPointB;
                const mVector3& corner = p.z < q.z ? p : q;
                EXPECT_NEAR(std::max(p.z, q.z), 0.5f, 1e-5f) << label;
                // The depth of each single corner is compared only where the tilt is past 0.6
                // degrees and all four corners stand. The smallest tilt is left out, and so is the
                // case with two corners.
                if (c.tilt > 0.6f && c.corners == 4) {
                    EXPECT_NEAR(contact.fDepth, 0.5f - corner.z, 1e-5f) << label;
                }
                for (int k = 0; k < 4; ++k)
                    if (corner.ApproxEqual(bottom[k], 1e-4f)) used |= 1 << k;
            }
            EXPECT_EQ(__builtin_popcount(used), c.corners) << label;
        }
    }
}

TEST_F(eNarrowPhase, SphereRoutinesPickTheirAxes) {
    eSphereShape *a = Sphere(1.0f), *b = Sphere(1.0f), *small = Sphere(0.5f);
    eCollisionResult spheres;
    ASSERT_TRUE(Collision_SphereSphere(*a, *b, At(0, 0, 0), At(1.5f, 0, 0), spheres));
    ASSERT_EQ(spheres.GetNumContacts(), 1);
    ExpectNear(spheres.GetContact(0).vNormal, 1, 0, 0);
    EXPECT_NEAR(spheres.GetContact(0).fDepth, 0.5f, 1e-5f);

    // A sphere touching a box edge diagonally: the axis runs from the edge toward the centre.
    eBoxShape* box = Box(1, 1, 1);
    eCollisionResult edge;
    // Puts the sphere's centre 0.4 from the edge along the diagonal, about 0.283 in x and in y.
    // With a radius of 0.5 this is a depth of 0.1.
    const float d = 1.0f + 0.4f / std::sqrt(2.0f);
    ASSERT_TRUE(Collision_BoxSphere(*box, *small, At(0, 0, 0), At(d, d, 0), edge));
    ASSERT_GT(edge.GetNumContacts(), 0);
    ExpectNear(edge.GetContact(0).vNormal, 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f), 0, 1e-4f);
    EXPECT_NEAR(edge.GetContact(0).fDepth, 0.1f, 1e-4f);

    // A sphere beyond a capsule's end cap.
    eCapsuleShape* capsule = New<eCapsuleShape>();
    capsule->Set(0.5f, 1.0f);
    eCollisionResult cap;
    // The capsule ends at 1.0 + 0.5 = 1.5 and the sphere's lowest point is 1.9 - 0.5 = 1.4, so
    // they overlap by 0.1. The normal points down, from the sphere to the capsule.
    ASSERT_TRUE(Collision_SphereCapsule(*small, *capsule, At(0, 0, 1.9f), At(0, 0, 0), cap));
    ASSERT_GT(cap.GetNumContacts(), 0);
    ExpectNear(cap.GetContact(0).vNormal, 0, 0, -1);
    EXPECT_NEAR(cap.GetContact(0).fDepth, 0.1f, 1e-4f);
}

TEST_F(eNarrowPhase, CapsulesSideBySideUseTheClosestEndAxis) {
    eCapsuleShape *a = New<eCapsuleShape>(), *b = New<eCapsuleShape>();
    a->Set(0.5f, 1.0f);
    b->Set(0.5f, 1.0f);
    eCollisionResult result;
    // Parallel segments have no useful cross product of their directions, so the axis must come
    // from the closest points. The depth is 0.5 + 0.5 - 0.9 = 0.1.
    ASSERT_TRUE(Collision_CapsuleCapsule(*a, *b, At(0, 0, 0), At(0.9f, 0, 0), result));
    ASSERT_GT(result.GetNumContacts(), 0);
    ExpectNear(result.GetContact(0).vNormal, 1, 0, 0);
    EXPECT_NEAR(result.GetContact(0).fDepth, 0.1f, 1e-4f);
}

TEST_F(eNarrowPhase, HullsLeaveTheSeparatingAxisPathPastTwentyFourCandidates) {
    eConvexHullShape *cubeA = CubeHull(0.5f), *cubeB = CubeHull(0.5f);
    // Opposite faces share a normal, so a cube has three. Two cubes then have 3 + 3 + 9 = 15
    // candidate axes, below the limit of 24.
    ASSERT_EQ(cubeA->GetNormalCount(), 3);
    eCollisionResult small;
    // The overlap is 0.1 in x and 0.9 in y, so x must win.
    ASSERT_TRUE(cubeA->Collide(*cubeB, 0, 0, At(0, 0, 0), At(0.9f, 0.1f, 0), small));
    ASSERT_GT(small.GetNumContacts(), 0);
    ExpectNear(small.GetContact(0).vNormal, 1, 0, 0);
    EXPECT_NEAR(small.GetContact(0).fDepth, 0.1f, 1e-4f);

    // Twelve-sided prisms: 7 + 7 + 49 candidates go through GJK and EPA, normals still from A to B.
    // Their side faces face -15 + 30k degrees.
    eConvexHullShape *hexA = PrismHull(12), *hexB = PrismHull(12);
    ASSERT_GT(hexA->GetNormalCount() + hexB->GetNormalCount() +
                  hexA->GetEdgeDirectionCount() * hexB->GetEdgeDirectionCount(),
              24);
    // 0.2617994 is 15 degrees in radians. The direction (c15, -s15) is the normal of the side face
    // at -15 degrees.
    const float c15 = std::cos(0.2617994f), s15 = std::sin(0.2617994f);
    eCollisionResult big;
    // The centres are 1.9 apart along that normal. Each side face is cos 15 = 0.9659 from its
    // axis, so the depth is 1.9319 - 1.9, about 0.032.
    ASSERT_TRUE(hexA->Collide(*hexB, 0, 0, At(0, 0, 0), At(1.9f * c15, -1.9f * s15, 0), big));
    ASSERT_GT(big.GetNumContacts(), 0);
    ExpectNear(big.GetContact(0).vNormal, c15, -s15, 0, 2e-3f);
    EXPECT_NEAR(big.GetContact(0).fDepth, 2.0f * c15 - 1.9f, 2e-3f);

    // A box against a hull of many faces also takes the generic path.
    eBoxShape* box = Box(0.5f, 0.5f, 0.5f);
    eCollisionResult boxHull;
    // The box's right face is at -1.4 + 0.5 = -0.9 and the prism has a corner edge at x = -1,
    // between two side faces. That makes a depth of 0.1 along x.
    ASSERT_TRUE(box->Collide(*hexB, 0, 0, At(-1.4f, 0, 0), At(0, 0, 0), boxHull));
    ASSERT_GT(boxHull.GetNumContacts(), 0);
    EXPECT_GT(boxHull.GetContact(0).vNormal.x, 0.99f);
    EXPECT_NEAR(boxHull.GetContact(0).fDepth, 0.1f, 2e-3f);
}

// Captures the profiled sites while it lives; a site's own block is read by its name.
class SiteCapture {
public:
    // Starts a capture that lasts as long as the object, with a callback that discards what it is
    // given. The tests read the counters directly instead.
    SiteCapture() {
        cProfiler::StartCapture(1 << 20, &Ignore, 0);
        cProfiler::NextFrame();
    }
    // Ends the capture even when an assertion leaves the test early, so that the next case or test
    // does not inherit it.
    ~SiteCapture() { cProfiler::ResetCapture(); }
    SiteCapture(const SiteCapture&) = delete;
    SiteCapture& operator=(const SiteCapture&) = delete;
    // Walks the list of groups and takes the first match that has a block of its own. A site that
    // did not run gives default statistics, which the cube case relies on when it expects 0 calls.
    static cProfileStats Run(const char* name) {
        for (cProfileGroup* group = cProfileGroup::GetFirst(); group; group = group->GetNext())
            if (std::strcmp(group->GetName(), name) == 0)
                if (const cProfileBlock* block = group->FindBlock(nullptr)) return block->GetRun();
        return cProfileStats();
    }

private:
    static void Ignore(uint32_t) {}
};

// Pairs with more than 24 candidate axes fall back to GJK and the polytope, inside the generic
// routine's scope; a cube hull pair stays on its separating axes.
TEST_F(eNarrowPhase, FallBacksRunInsideTheGenericRoutine) {
    eConvexHullShape *many = PrismHull(38, 1.0f, 0.5f), *tenA = PrismHull(10), *tenB = PrismHull(10);
    // Ten sides pair up into five normals and the two caps share one, which makes six. Edge
    // directions count the same way, so two such prisms have 6 + 6 + 36 = 48 candidates.
    ASSERT_EQ(tenA->GetNormalCount(), 6);
    ASSERT_EQ(tenA->GetEdgeDirectionCount(), 6);
    // The box adds three normals and three edge directions to those of the hull.
    ASSERT_GT(3 + many->GetNormalCount() + 3 * many->GetEdgeDirectionCount(), 24);
    const struct {
        const char* name;
        eShape *a, *b;
        mMatrix4 ta, tb;
        bool fallBack;
    } cases[] = {
        {"box and many-sided hull", Box(0.5f, 0.5f, 0.5f), many, At(-1.4f, 0, 0), At(0, 0, 0), true},
        {"ten-sided prisms", tenA, tenB, At(0, 0, 0), At(1.9f, 0, 0), true},
        {"cube hulls", CubeHull(0.5f), CubeHull(0.5f), At(0, 0, 0), At(0.9f, 0.1f, 0), false},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so the call counts belong to this one Collide.
        SiteCapture capture;
        eCollisionResult result;
        ASSERT_TRUE(c.a->Collide(*c.b, 0, 0, c.ta, c.tb, result)) << c.name;
        ASSERT_GT(result.GetNumContacts(), 0) << c.name;
        const cProfileStats generic = SiteCapture::Run("Collision_ShapeShape"),
                            gjk = SiteCapture::Run("CollisionGJK"), epa = SiteCapture::Run("CollisionEPA");
        // A pair that stays on its separating axes must not enter any of the three routines.
        if (!c.fallBack) {
            EXPECT_EQ(generic.m_nCalls, 0u) << c.name;
            EXPECT_EQ(gjk.m_nCalls, 0u) << c.name;
            EXPECT_EQ(epa.m_nCalls, 0u) << c.name;
            continue;
        }
        // Exactly one call of each: the generic routine is not repeated and does not run the
        // search twice.
        EXPECT_EQ(generic.m_nCalls, 1u) << c.name;
        EXPECT_EQ(gjk.m_nCalls, 1u) << c.name;
        EXPECT_EQ(epa.m_nCalls, 1u) << c.name;
        // Both ran while the generic routine's scope was open: its time holds theirs.
        EXPECT_GE(generic.m_nInclusive - generic.m_nExclusive, gjk.m_nInclusive + epa.m_nInclusive) << c.name;
        EXPECT_GT(gjk.m_nInclusive, 0u) << c.name;
    }
}

TEST_F(eNarrowPhase, CompoundsMarkTheirChildrenAndFindASeparatingAxis) {
    eCompoundShape* compound = New<eCompoundShape>();
    for (int i = 0; i < 3; ++i) {
        eBoxShape* child = ChildBox(0.5f, 0.5f, 0.5f);
        // The children sit at x = 0, 1.5 and 3 and are one unit wide, which leaves gaps of 0.5
        // between them.
        child->SetLocalTransform(At(float(i) * 1.5f, 0, 0));
        compound->AddChild(child);
    }
    compound->Update();
    eBoxShape* box = Box(0.5f, 0.5f, 0.5f);
    eCollisionResult result;
    // Touching children 0 and 1 from above.
    ASSERT_TRUE(box->Collide(*compound, 0, 0, At(0.75f, 0, 0.95f), At(0, 0, 0), result));
    ASSERT_GT(result.GetNumContacts(), 0);
    bool seen[3] = {};
    for (int i = 0; i < result.GetNumContacts(); ++i) {
        // The high byte holds the child's number. The low byte stays zero.
        const uint16_t word = result.GetContact(i).key.GetSubShapes();
        EXPECT_EQ(word & 0xFF, 0);
        ASSERT_LT(word >> 8, 3);
        seen[word >> 8] = true;
        EXPECT_LT(result.GetContact(i).vNormal.z, -0.99f);
    }
    // The box covers x from 0.25 to 1.25. Child 0 ends at 0.5 and child 1 begins at 1.0, so both
    // are touched, while child 2 begins at 2.5.
    EXPECT_TRUE(seen[0] && seen[1] && !seen[2]);

    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.5f, 0.5f);
    eCollisionResult apart;
    // The cylinder is clear of all children, so there has to be an axis for the compound as a
    // whole, not just for one child.
    EXPECT_FALSE(cylinder->Collide(*compound, 0, 0, At(0, 0, 3), At(0, 0, 0), apart));
    mVector3 axis;
    EXPECT_TRUE(apart.GetSeparatingAxis(axis));
}

TEST_F(eNarrowPhase, MultiSphereContactsCarryTheSphereNumber) {
    eMultiSphereShape* multi = New<eMultiSphereShape>();
    multi->Set(0.5f, 1.0f);
    ASSERT_GT(multi->GetSphereCount(), 1);
    eBoxShape* box = Box(2, 2, 0.5f);
    mMatrix4 lying = At(0, 0, 0.95f);
    // Turns the long axis from z to x, so that the spheres lie side by side at the same height and
    // each touches the box 0.5 + 0.5 - 0.95 = 0.05 deep.
    lying.SetAxisAngle(mVector3::UnitY(), 90.0f);
    eCollisionResult result;
    ASSERT_TRUE(multi->Collide(*box, 0, 0, lying, At(0, 0, 0), result));
    ASSERT_EQ(result.GetNumContacts(), multi->GetSphereCount());
    for (int i = 0; i < result.GetNumContacts(); ++i) {
        // Contacts come in the order of the spheres, one each, with the sphere's number in the
        // high byte, although the multi-sphere is the first shape here and the compound above was
        // the second.
        EXPECT_EQ(result.GetContact(i).key.GetSubShapes(), uint16_t(i << 8));
        EXPECT_LT(result.GetContact(i).vNormal.z, -0.99f);
        EXPECT_NEAR(result.GetContact(i).fDepth, 0.05f, 1e-4f);
    }
    // Against a cylinder, either way round: normals from A to B.
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.5f, 0.5f);
    eCollisionResult ab, ba;
    ASSERT_TRUE(multi->Collide(*cylinder, 0, 0, At(0, 0, 0), At(0.9f, 0, 0), ab));
    // The same two poses with the shapes exchanged: the contact is the same and only the sense of
    // the normal may change.
    ASSERT_TRUE(cylinder->Collide(*multi, 0, 0, At(0.9f, 0, 0), At(0, 0, 0), ba));
    ASSERT_GT(ab.GetNumContacts(), 0);
    ASSERT_GT(ba.GetNumContacts(), 0);
    EXPECT_GT(ab.GetContact(0).vNormal.x, 0.9f);
    EXPECT_LT(ba.GetContact(0).vNormal.x, -0.9f);
}

// Every ordered pair of kinds through eShape::Collide at overlapping poses: normals from A to B,
// positive depths, points within the depth of both surfaces, and the swapped call negates every
// normal.
TEST_F(eNarrowPhase, EveryPairOfKindsPointsFromAToB) {
    eCapsuleShape* capsule = New<eCapsuleShape>();
    capsule->Set(0.4f, 0.4f);
    eMultiSphereShape* multi = New<eMultiSphereShape>();
    multi->Set(0.4f, 0.4f);
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.5f, 0.5f);
    eCompoundShape* compound = New<eCompoundShape>();
    compound->AddChild(ChildBox(0.5f, 0.5f, 0.5f));  // at the compound's origin
    compound->Update();
    eTriangleShape* triangle = New<eTriangleShape>();
    // Counter-clockwise seen from above, so the triangle faces +z toward the shapes that are set
    // down on it.
    triangle->SetVertices(mVector3(-1, -1, 0), mVector3(1, -1, 0), mVector3(0, 1.5f, 0));
    triangle->SetEdgeFlags(7);
    eMeshShape* mesh = New<eMeshShape>();
    MeshBuilder::Floor(2.0f).Build(*mesh);
    eBoxShape* floor = Box(2.0f, 2.0f, 0.0f);  // the mesh's square, for its surface distance

    // How far a point lies from a kind's surface at a pose.
    using Distance = std::function<double(const mMatrix4&, const mVector3&)>;
    // Makes a distance function for a convex shape from its support points. It keeps a reference,
    // so the shape must live as long as the function. The fixture's objects do.
    auto convex = [](const eShape& shape) -> Distance {
        return [&shape](const mMatrix4& t, const mVector3& p) {
            return SurfaceDistance(SupportOf(shape, t), p);
        };
    };
    // The spheres' union: the nearest sphere's surface.
    const Distance spheres = [multi](const mMatrix4& t, const mVector3& p) {
        // A union has no single support function that describes its surface, so each sphere is
        // measured on its own and the nearest surface counts.
        double best = 1e30;
        for (int i = 0; i < multi->GetSphereCount(); ++i) {
            mVector3 centre, offset;
            centre.Transform(multi->GetSphere(i).GetCenter(), t);
            offset.Sub(p, centre);
            best = std::min(best, std::fabs(double(offset.Length()) - multi->GetSphere(i).GetRadius()));
        }
        return best;
    };
    struct Kind {
        const char* name;
        eShape* shape;
        Distance distance;
        bool rounded = false;  // curved sides, whose contacts may come from the polytope's estimate
    };
    eBoxShape* box = Box(0.5f, 0.5f, 0.5f);
    eSphereShape* sphere = Sphere(0.5f);
    eConvexHullShape *hull = CubeHull(0.5f), *prism = PrismHull(12, 0.5f, 0.5f);
    // The compound is measured by its only child, which works because that child sits at the
    // compound's origin.
    const std::vector<Kind> kinds = {{"box", box, convex(*box)},
                                     {"sphere", sphere, convex(*sphere)},
                                     {"multisphere", multi, spheres, true},
                                     {"capsule", capsule, convex(*capsule), true},
                                     {"cylinder", cylinder, convex(*cylinder), true},
                                     {"hull", hull, convex(*hull)},
                                     {"compound", compound, convex(*compound->GetChild(0))},
                                     {"prism", prism, convex(*prism)}};
    const std::vector<Kind> flat = {{"triangle", triangle, convex(*triangle)},
                                    {"mesh", mesh, convex(*floor)}};
    // Runs one ordered pair: the contacts from A to B first, then the swapped call against the
    // same poses. The centres must not coincide, as the line between them tells which way a normal
    // should point.
    auto check = [](const Kind& a, const Kind& b, const mMatrix4& ta, const mMatrix4& tb) {
        eCollisionResult ab, ba;
        const bool touching = a.shape->Collide(*b.shape, 0, 0, ta, tb, ab);
        EXPECT_TRUE(touching) << a.name << " " << b.name;
        ASSERT_GT(ab.GetNumContacts(), 0) << a.name << " " << b.name;
        mVector3 between;
        between.Sub(tb.m_pos, ta.m_pos);
        for (int i = 0; i < ab.GetNumContacts(); ++i) {
            const eCollisionContact& c = ab.GetContact(i);
            // The normal need not follow the line between the centres; it just has to lean toward
            // B.
            EXPECT_GT(c.vNormal.Dot(between), 0.0f) << a.name << " " << b.name;
            EXPECT_GT(c.fDepth, 0.0f) << a.name << " " << b.name;
            // Exact routines put their points within the depth of both surfaces; a rounded side may
            // be as far out as the polytope's estimate of the depth is short.
            const double reach = a.rounded || b.rounded ? 1.02 * c.fDepth + 2e-3 : double(c.fDepth) + 1e-4;
            for (const mVector3* point : {&c.vPointA, &c.vPointB}) {
                EXPECT_LE(a.distance(ta, *point), reach) << a.name << " " << b.name << " contact " << i;
                EXPECT_LE(b.distance(tb, *point), reach) << a.name << " " << b.name << " contact " << i;
            }
        }
        if (b.shape->GetType() == eTriangleShape::Type()) return;  // a triangle is never A
        b.shape->Collide(*a.shape, 0, 0, tb, ta, ba);
        // Both calls must report the same number of contacts, and the loop below compares them by
        // index, so the order has to agree too.
        ASSERT_EQ(ba.GetNumContacts(), ab.GetNumContacts()) << a.name << " " << b.name;
        for (int i = 0; i < ab.GetNumContacts(); ++i) {
            mVector3 sum;
            // Opposite unit vectors add up to nearly zero, so the length of the sum measures how
            // far the two normals are from being mirrored.
            sum.Add(ab.GetContact(i).vNormal, ba.GetContact(i).vNormal);
            EXPECT_LT(sum.Length(), 5e-3f) << a.name << " " << b.name;
        }
    };
    // An overlapping pose without symmetry: the offset and the turn of 23 degrees keep faces and
    // edges from lining up.
    mMatrix4 tilted = At(0.7f, 0.2f, 0.25f);
    tilted.SetAxisAngle(mVector3(0.3f, 0.8f, 0.52f), 23.0f);
    for (const Kind& a : kinds)
        for (const Kind& b : kinds) check(a, b, At(0, 0, 0), tilted);
    // Flat kinds lie below: every shape rests 0.05 deep on them.
    for (const Kind& a : kinds)
        for (const Kind& b : flat) check(a, b, At(0.1f, 0.05f, 0.45f), At(0, 0, 0));

    // A flat one-tile heightmap of spacing 4 (x and y from 0 to 16 in its frame), placed so that the
    // shapes rest inside one triangle: the lower one of cell (1, 0), around (7, 1).
    eHeightmapShape::SetTemplateHooks({[](cHandle, eHeightmapShape::Grid& grid) {
                                           grid = {1, 4.0f};
                                           return true;
                                       },
                                       nullptr});
    // The hooks are installed before the template is set, so that the shape can learn its grid.
    // The hook answers with the same grid for any handle.
    eHeightmapShape* heightmap = New<eHeightmapShape>();
    heightmap->SetTemplate(cHandle(1));
    // A tile of four cells a side has five height samples a side, 25 in all, and 4 * 4 = 16 units
    // in length. Equal heights make it flat.
    heightmap->GetHeights().SetSize(25, 0.0f);
    const Kind ground = {"heightmap", heightmap, [](const mMatrix4& t, const mVector3& p) {
                             return std::fabs(double(p.z) - double(t.m_pos.z));
                         }};
    // The shape at (0.1, 0.05) is at (0.1 + 6.9, 0.05 + 0.95) = (7, 1) in the heightmap's frame.
    for (const Kind& a : kinds) check(a, ground, At(0.1f, 0.05f, 0.45f), At(-6.9f, -0.95f, 0));
    // The hooks are static and would stay in force for later tests, so they are cleared.
    eHeightmapShape::SetTemplateHooks({});
}

TEST_F(eNarrowPhase, MeshTrianglesAreOneSided) {
    eMeshShape* mesh = New<eMeshShape>();
    MeshBuilder::Floor(2.0f).Build(*mesh);
    eBoxShape* box = Box(0.5f, 0.5f, 0.5f);
    eSphereShape* sphere = Sphere(0.5f);
    eCylinderShape* cylinder = New<eCylinderShape>();
    cylinder->Set(0.5f, 0.5f);
    for (eShape* shape : std::vector<eShape*>{box, sphere, cylinder}) {
        eCollisionResult above, below;
        // Resting from above at 0.45 leaves the shape 0.05 deep in the floor, on the side the
        // triangles face.
        EXPECT_TRUE(shape->Collide(*mesh, 0, 0, At(0, 0, 0.45f), At(0, 0, 0), above));
        EXPECT_GT(above.GetNumContacts(), 0);
        // Centre behind the plane: no contact.
        EXPECT_FALSE(shape->Collide(*mesh, 0, 0, At(0, 0, -0.2f), At(0, 0, 0), below));
        EXPECT_EQ(below.GetNumContacts(), 0);
        // A group past the mesh's groups answers false.
        eCollisionResult past;
        EXPECT_FALSE(shape->Collide(*mesh, 0, 7, At(0, 0, 0.45f), At(0, 0, 0), past));
        EXPECT_EQ(past.GetNumContacts(), 0);
    }
    eMeshShape* other = New<eMeshShape>();
    MeshBuilder::Floor(1.0f).Build(*other);
    eCollisionResult meshes;
    // Two meshes in the same place still give no contact: a pair of meshes is not tested against
    // each other.
    EXPECT_FALSE(mesh->Collide(*other, 0, 0, At(0, 0, 0), At(0, 0, 0), meshes));
    EXPECT_EQ(meshes.GetNumContacts(), 0);
    mVector3 inertia;
    // A mesh has no inside, so its inertia is zero whatever mass is given, and so is its volume.
    mesh->ComputeInertia(5.0f, inertia);
    EXPECT_EQ(inertia.LengthSq(), 0.0f);
    EXPECT_EQ(mesh->GetVolume(), 0.0f);
}

TEST_F(eNarrowPhase, MeshRaysHitFrontFacesOnly) {
    eMeshShape* mesh = New<eMeshShape>();
    MeshBuilder::Floor(2.0f).Build(*mesh);
    // Zeroed, so the ray is tested against triangle 0. The point (0.5, 0.5) lies on the diagonal
    // that both triangles share, so an edge counts as part of the triangle.
    eCollisionInfo info{};
    mVector3 point, normal;
    float distance;
    mSegment down(mVector3(0.5f, 0.5f, 1), mVector3(0.5f, 0.5f, -1));
    ASSERT_TRUE(mesh->RayTest(down, info, point, normal, distance));
    // The distance is a length along the ray: the hit is 1 unit from the start of a segment 2
    // units long, not the fraction 0.5.
    EXPECT_NEAR(distance, 1.0f, 1e-5f);
    ExpectNear(normal, 0, 0, 1);
    // The same line from below meets the back of the triangle and passes through.
    mSegment up(mVector3(0.5f, 0.5f, -1), mVector3(0.5f, 0.5f, 1));
    EXPECT_FALSE(mesh->RayTest(up, info, point, normal, distance));
    // The floor has triangles 0 and 1. An index past them is answered with false.
    info.nTriangle = 3;
    EXPECT_FALSE(mesh->RayTest(down, info, point, normal, distance));
}

// ---- the mesh record ----------------------------------------------------------------------------

// The barycentric rebuild error of the centroid for the triangle in the order given.
float RebuildError(const mVector3& a, const mVector3& b, const mVector3& c) {
    // Computes the centroid, takes its barycentric weights and rebuilds the point from them. In
    // exact arithmetic the result would be zero; what is left is rounding, which depends on the
    // order of the corners.
    mTriangle t(a, b, c, mTriangle::MASK_ALL);
    mVector3 s;
    s.Add(a, b);
    s.Add(s, c);
    s.Scale(1.0f / 3.0f);
    float w0, w1, w2;
    t.GetBarycentric(s, w0, w1, w2);
    mVector3 r;
    r.SetWeightedSum(a, w0, b, w1, c, w2);
    return mVector3::Distance(r, s);
}

TEST_F(eNarrowPhase, MeshRecordRoundTripsAndFixesVersionThree) {
    MeshBuilder builder = MeshBuilder::Floor(2.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    // Adds 40 triangles with corners spread over 50, 0.5 and 0.05 units along the three axes. Such
    // slivers have weights that suffer from rounding, so the three orders give clearly different
    // errors.
    for (int t = 0; t < 40; ++t) {
        for (int k = 0; k < 3; ++k) {
            builder.indices.push_back(uint16_t(builder.vertices.size()));
            builder.vertices.emplace_back(u(rng), u(rng) * 0.01f, u(rng) * 0.001f);
        }
    }
    builder.flags.assign(builder.indices.size() / 3, 0x2B | 0xC0);  // bits 0, 1, 3, 5 and two above
    eMeshShape* mesh = New<eMeshShape>();
    builder.Build(*mesh);
    WriteShape(*mesh);
    // The plain round trip: with the version as written, corner order and flags must come back
    // unchanged, including the bits above the edges.
    eMeshShape* copy = New<eMeshShape>();
    ASSERT_TRUE(ReadShape(*copy));
    EXPECT_EQ(copy->GetNumTriangles(), mesh->GetNumTriangles());
    EXPECT_EQ(copy->GetNumGroups(), 1);
    EXPECT_EQ(copy->GetNumSurfaces(), 1);
    EXPECT_FLOAT_EQ(copy->GetBoundingRadius(), mesh->GetBoundingRadius());
    for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
        EXPECT_EQ(copy->GetTriangle(t).nFlags, mesh->GetTriangle(t).nFlags);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(copy->GetTriangle(t).nVerts[k], mesh->GetTriangle(t).nVerts[k]);
    }

    // Version 3: each triangle takes the cyclic order with the best rebuild of its centroid.
    const std::vector<uint8_t> bytes = Bytes();
    ASSERT_GE(bytes.size(), 12u);
    // Only the version byte is changed, so the same content goes through the path for older
    // records.
    std::vector<uint8_t> v3 = bytes;
    v3[16] = 3;  // behind the file header, the block's magic and its end offset
    SetBytes(v3);
    eMeshShape* old = New<eMeshShape>();
    ASSERT_TRUE(ReadShape(*old));
    int rotated = 0;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
        const eMeshShape::Triangle& was = mesh->GetTriangle(t);
        mVector3 v[3];
        for (int k = 0; k < 3; ++k) v[k] = mesh->GetVertex(was.nVerts[k]);
        // Order k starts at stored vertex (3 - k) % 3: (v0 v1 v2), (v2 v0 v1), (v1 v2 v0).
        int best = 0;
        // The expected order is worked out here the same way: order 0 is the one to beat, and a
        // tie keeps the earlier order because the comparison is strict.
        float bestError = RebuildError(v[0], v[1], v[2]);
        for (int k = 1; k < 3; ++k) {
            const float e = RebuildError(v[(3 - k) % 3], v[(4 - k) % 3], v[(5 - k) % 3]);
            if (e < bestError) bestError = e, best = k;
        }
        uint16_t verts[3] = {was.nVerts[0], was.nVerts[1], was.nVerts[2]}, flags = was.nFlags;
        // Each pass moves the last corner to the front, turning (v0, v1, v2) into (v2, v0, v1), so
        // best is the number of passes.
        for (int k = 0; k < best; ++k) {
            const uint16_t a = verts[0], b = verts[1], c = verts[2];
            verts[0] = c, verts[1] = a, verts[2] = b;
            auto bit = [flags](int i) { return uint16_t((flags >> i) & 1); };
            // The edge bits move with the corners, in two groups of three. Bits 0, 1, 3 and 5
            // become 0, 2, 4 and 5, so 0x2B turns into 0x35. The two bits above are dropped once a
            // triangle is rotated, but stay when it is not.
            flags = uint16_t(bit(1) | bit(2) << 1 | bit(0) << 2 | bit(4) << 3 | bit(5) << 4 | bit(3) << 5);
        }
        rotated += best != 0;
        const eMeshShape::Triangle& now = old->GetTriangle(t);
        EXPECT_EQ(now.nFlags, flags) << t;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(now.nVerts[k], verts[k]) << t;
    }
    // At least one triangle must have changed its order, or the conversion would have gone
    // untested.
    EXPECT_GT(rotated, 0);

    cLogCapture log;
    std::vector<uint8_t> v5 = bytes;
    // A version newer than the reader accepts must be refused, with the version found logged
    // first.
    v5[16] = 5;
    SetBytes(v5);
    eMeshShape* newer = New<eMeshShape>();
    EXPECT_FALSE(ReadShape(*newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eMeshShape]. FileVersion: [5/3]"));
}

TEST_F(eNarrowPhase, CorruptMeshRecordsFailToRead) {
    // Two leaves under a root: node 0 has children 1 and 2, each leaf one group of one triangle.
    MeshBuilder builder = MeshBuilder::Floor(2.0f);
    // Built once in place and kept constant. Each case below damages its own copy of these tables.
    const MeshBuilder::Arrays good = [&] {
        MeshBuilder::Arrays a = builder.MakeArrays(1);
        // The root becomes an inner node whose low bits name its first child, node 1. The two
        // leaves pushed next hold their group in the word and their box after it.
        a.nodes[0].nWord = 0x8000 | 0x4000 | 1;
        a.nodes.push_back({0, 1});
        a.nodes.push_back({1, 2});
        // MakeArrays marks just the final group. Each leaf now has a group of its own, so the
        // first leaf needs an end mark as well.
        a.groups[0].nCount |= eMeshShape::GROUP_LAST;
        return a;
    }();
    eMeshShape* goodMesh = New<eMeshShape>();
    good.Set(*goodMesh);
    WriteShape(*goodMesh);
    eMeshShape* check = New<eMeshShape>();
    // The undamaged tables must read correctly first, so that a refusal below is due to the damage
    // and not to the layout.
    ASSERT_TRUE(ReadShape(*check));
    EXPECT_EQ(check->GetNumNodes(), 3);

    struct Case {
        const char* name;
        std::function<void(MeshBuilder::Arrays&)> corrupt;
    };
    // Most cases go just past the end of a table: there are vertices 0 to 3, planes 0 and 1, boxes
    // 0 to 2 and groups 0 and 1. In the last one, group 1 begins at triangle 1 and claims two,
    // although the mesh has two in all.
    const Case cases[] = {
        {"vertex index", [](MeshBuilder::Arrays& a) { a.triangles[1].nVerts[2] = 4; }},
        {"plane index", [](MeshBuilder::Arrays& a) { a.triangles[0].nPlane = 2; }},
        {"node box", [](MeshBuilder::Arrays& a) { a.nodes[1].nBox = 3; }},
        {"group box", [](MeshBuilder::Arrays& a) { a.groups[1].nBox = 9; }},
        {"child at its node", [](MeshBuilder::Arrays& a) { a.nodes[0].nWord = 0xC000; }},
        {"child past the nodes", [](MeshBuilder::Arrays& a) { a.nodes[0].nWord = 0xE001; }},
        {"group past the groups", [](MeshBuilder::Arrays& a) { a.nodes[2].nWord = 2; }},
        {"leaf without a last group", [](MeshBuilder::Arrays& a) { a.groups[1].nCount &= 0x7F; }},
        {"group past the triangles", [](MeshBuilder::Arrays& a) { a.groups[1].nCount = 0x80 | 2; }},
    };
    for (const Case& c : cases) {
        MeshBuilder::Arrays bad = good;
        c.corrupt(bad);
        eMeshShape* mesh = New<eMeshShape>();
        // The damaged tables can be set and written. It is the reading that has to check them.
        bad.Set(*mesh);
        WriteShape(*mesh);
        cLogCapture log;
        eMeshShape* read = New<eMeshShape>();
        EXPECT_FALSE(ReadShape(*read)) << c.name;
        // A refused record must leave the mesh empty, not half filled.
        EXPECT_EQ(read->GetNumTriangles(), 0) << c.name;
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eMeshShape]")) << c.name;
    }

    // A count larger than the bytes left fails before anything is allocated.
    WriteShape(*goodMesh);
    std::vector<uint8_t> bytes = Bytes();
    // The shape block opens at 20, behind the file header and the mesh block's header.
    const uint32_t shapeEnd = uint32_t(bytes[24]) | uint32_t(bytes[25]) << 8 | uint32_t(bytes[26]) << 16 |
                              uint32_t(bytes[27]) << 24;
    // Steps over the rest of the header to the vertex count. The check for the value 4 below
    // confirms the offset and would catch a change of the layout.
    const size_t countAt = shapeEnd + 4 + 2 + 24;
    ASSERT_LT(countAt + 4, bytes.size());
    EXPECT_EQ(bytes[countAt], 4);  // four vertices
    // All four bytes at 0xFF make the largest count the field can hold, far beyond what the file
    // could supply.
    for (int k = 0; k < 4; ++k) bytes[countAt + k] = 0xFF;
    SetBytes(bytes);
    cLogCapture log;
    eMeshShape* huge = New<eMeshShape>();
    EXPECT_FALSE(ReadShape(*huge));
}

}  // namespace
