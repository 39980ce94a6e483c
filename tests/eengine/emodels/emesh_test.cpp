// Meshes: the records of dynamic and static meshes (older versions laid field by field), the checks
// that reading makes, the node queries and the mesh builder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/scratchdir.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "emeshbuilder.h"

namespace {

// Written as three raw floats into the version-6 records below.
constexpr float X_AXIS[3] = {1, 0, 0};

// The axis is taken by value because it is normalised in place. The default axis is oblique, so a
// turn mixes all three coordinates and a swapped row or column would show up.
mMatrix4 Pose(float angle, float x, float y, float z, mVector3 axis = mVector3(0.3f, 0.5f, 0.8f)) {
    axis.Normalize();
    mMatrix4 m = mMatrix4::Identity();
    m.SetAxisAngle(axis, angle);
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

// Compares x, y and z of the three axis rows and of the position, leaving out the w column. The
// rows are indexed from the first one, so they must lie one after another in memory.
bool Near(const mMatrix4& a, const mMatrix4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs((&a.m_rows[0])[r][c] - (&b.m_rows[0])[r][c]) > tolerance) return false;
    return true;
}

class Meshes : public ::testing::Test {
protected:
    // One file serves the whole fixture, so ReadFile sees what the latest WriteFile left there.
    std::string Path() const { return m_dir / "mesh.obj"; }
    template <class F>
    void WriteFile(F&& content) {
        // ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper,
        // and the calling test goes on.
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        content(file);
        file.Close();
    }
    bool ReadFile(cBase& object) {
        cFile file;
        EXPECT_TRUE(file.Open(Path().c_str()));
        // The result is kept so that the file is closed whether or not the read succeeded; several
        // tests write to the same path again afterwards.
        const bool ok = object.Read(file, &m_pool);
        file.Close();
        return ok;
    }
    template <class T>
    T* RoundTrip(const T& source) {
        WriteFile([&](cFile& f) { source.Write(f); });
        T* read = m_objects.New<T>();
        EXPECT_TRUE(ReadFile(*read));
        return read;
    }
    // A single-triangle mesh shape.
    eMeshShape* NewMeshShape() {
        // The vertices lie in the plane z = 0, so the box is flat in z. One triangle, one plane,
        // one box, one node and one group are the least the tree arrays carry here.
        auto* shape = static_cast<eMeshShape*>(cNewObject<eMeshShape>(&m_pool, nullptr));
        const mVector3 v[3] = {mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0)};
        const mPlane plane(mVector3(0, 0, 1), 0.0f);
        const eMeshShape::Triangle t{{0, 1, 2}, 0, 7};
        mBox box(mVector3(0, 0, 0), mVector3(1, 1, 0));
        const eMeshShape::Node node{0, 0};
        const eMeshShape::Group group{uint8_t(1 | eMeshShape::GROUP_LAST), 0, 0, 0};
        shape->SetData({v, 3, &plane, 1, &t, 1, &box, 1, &node, 1, &group, 1, 1, box});
        return shape;
    }
    // Root, two children of the root and a grandchild; skinned from node 1; a look-at, three
    // primitive colliders and a mesh shape; a closed shadow tetrahedron with all three vertex kinds.
    void FillBuilder(eMeshBuilder& builder) {
        // Nodes are numbered in the order they are added, and the first argument is the parent's
        // number: Root 0, Spine 1, Leg 2, Head 3. A parent therefore comes before its children, a
        // rule that reading checks.
        builder.AddNode(-1, Pose(0, 0, 0, 0), "Root");
        builder.AddNode(0, Pose(30, 1, 0, 0), "Spine");
        builder.AddNode(0, Pose(-20, 0, 1, 0), "Leg");
        builder.AddNode(1, Pose(45, 0, 0, 2), "Head");
        // Skinning starts at node 1 and covers three nodes, so bind matrix i belongs to node 1 +
        // i.
        builder.SetSkin(1, 3);
        builder.AddLookAt("Eyes", 3, Pose(10, 0, 0, 0.5f));
        auto* sphere = static_cast<eSphereShape*>(cNewObject<eSphereShape>(&m_pool, nullptr));
        sphere->SetRadius(0.5f);
        // Colliders are also found by their order of adding: HeadBall 0, Chest 1, Shin 2, Floor 3.
        // The node queries and the corrupt-mesh cases rely on these numbers.
        builder.AddCollider(sphere, 3, "HeadBall", Pose(0, 0, 0, 0.2f));
        auto* box = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&m_pool, nullptr));
        box->SetHalfExtents(mVector3(0.2f, 0.3f, 0.4f));
        builder.AddCollider(box, 1, "Chest", Pose(5, 0, 0, 0));
        auto* capsule = static_cast<eCapsuleShape*>(cNewObject<eCapsuleShape>(&m_pool, nullptr));
        capsule->Set(0.1f, 0.5f);
        builder.AddCollider(capsule, 2, "Shin", Pose(0, 0, 0, -0.5f));
        builder.AddCollider(NewMeshShape(), 0, "Floor", mMatrix4::Identity());
        // Vertices 0 and 3 are not skinned, vertex 1 has one weight and vertex 2 has two, which
        // gives the counts 2, 1 and 1 checked after building. Skinned vertices number the three
        // bind matrices, 0 to 2, whereas vertex 3 names node 3.
        std::vector<eMeshBuilder::ShadowVertex> verts(4);
        verts[0].position = mVector3(0, 0, 0);
        verts[1].position = mVector3(1, 0, 0);
        verts[1].skinned = true;
        verts[1].matrixA = 2;
        verts[2].position = mVector3(0, 1, 0);
        verts[2].skinned = true;
        verts[2].matrixA = 0;
        verts[2].matrixB = 1;
        verts[2].weightA = 0.25f;
        verts[3].position = mVector3(0, 0, 1);
        verts[3].matrixA = 3;
        // The surface is closed because each edge is used by two triangles in opposite directions:
        // 0, 2, 1 runs from 1 to 0, and 0, 1, 3 runs from 0 to 1. Four triangles with three edges
        // each, every edge shared by two, make six edges.
        ASSERT_TRUE(builder.SetShadow(verts, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 7));
        builder.SetMaterials(3, 2.5f);
    }

    // Declared before m_objects, which is built on it. Members are destroyed in reverse order, so
    // the pool outlives the objects.
    cStaticMemPool m_pool{"MeshTest", 0x400000, 0};
    cPooledObjects m_objects{m_pool};
    cScratchDir m_dir;
};

// The counts are asserted before each loop, so b is never indexed past its end. A failed assertion
// returns from here without ending the calling test.
void ExpectSameMesh(const eDynamicMesh& a, const eDynamicMesh& b) {
    EXPECT_EQ(a.m_nMaterials, b.m_nMaterials);
    EXPECT_EQ(a.m_fRadius, b.m_fRadius);
    EXPECT_EQ(a.m_fPositionScale, b.m_fPositionScale);
    EXPECT_EQ(a.m_nFirstSkinNode, b.m_nFirstSkinNode);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.m_nHeader[i], b.m_nHeader[i]);
    ASSERT_EQ(a.GetNumNodes(), b.GetNumNodes());
    for (int i = 0; i < a.GetNumNodes(); ++i) {
        EXPECT_EQ(a.GetNode(i).m_nParent, b.GetNode(i).m_nParent);
        EXPECT_EQ(a.GetNode(i).m_local, b.GetNode(i).m_local);
        EXPECT_EQ(a.GetNode(i).m_name, b.GetNode(i).m_name);
    }
    ASSERT_EQ(a.GetNumBindMatrices(), b.GetNumBindMatrices());
    for (int i = 0; i < a.GetNumBindMatrices(); ++i)
        EXPECT_EQ(a.GetBindMatrices()[i], b.GetBindMatrices()[i]);
    ASSERT_EQ(a.GetNumLookAts(), b.GetNumLookAts());
    // Reads look-at 0 without asking for the count, so both meshes need at least one; FillBuilder
    // adds it.
    EXPECT_EQ(a.GetLookAt(0).m_reference, b.GetLookAt(0).m_reference);
    EXPECT_EQ(a.GetLookAt(0).m_nNode, b.GetLookAt(0).m_nNode);
    ASSERT_EQ(a.GetNumColliders(), b.GetNumColliders());
    // Colliders are compared by class, name and node; their dimensions are not looked at.
    for (int i = 0; i < a.GetNumColliders(); ++i) {
        EXPECT_EQ(a.GetCollider(i)->GetType(), b.GetCollider(i)->GetType());
        EXPECT_EQ(a.GetCollider(i)->GetShapeName(), b.GetCollider(i)->GetShapeName());
        EXPECT_EQ(a.GetCollider(i)->GetNodeIndex(), b.GetCollider(i)->GetNodeIndex());
    }
    const eMeshShadowData* sa = a.GetShadowData();
    const eMeshShadowData* sb = b.GetShadowData();
    // Either both meshes have shadow data or neither has; only then is one null check enough for
    // the two.
    ASSERT_EQ(sa == nullptr, sb == nullptr);
    if (!sa) return;
    // Compares six 32-bit fields in one go from nObjectVerts on, so they must stay adjacent. The
    // byte sizes below, 16 for a vertex, 8 for an edge and 6 for a face, have to follow any change
    // of those structs.
    EXPECT_EQ(std::memcmp(&sa->nObjectVerts, &sb->nObjectVerts, 6 * sizeof(uint32_t)), 0);
    EXPECT_EQ(std::memcmp(sa->pVerts, sb->pVerts, sa->GetNumVerts() * 16), 0);
    EXPECT_EQ(std::memcmp(sa->pEdges, sb->pEdges, sa->nEdges * 8), 0);
    EXPECT_EQ(std::memcmp(sa->pFaces, sb->pFaces, sa->nFaces * 6), 0);
    // Checked on the second mesh, the one that was read or copied: its vertices must keep 16-byte
    // alignment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sb->pVerts) % 16, 0u);
}

TEST_F(Meshes, DynamicMeshWrittenThenReadGivesTheSameFields) {
    eMeshBuilder builder;
    FillBuilder(builder);
    eDynamicMesh* source = builder.BuildDynamic(&m_pool);
    // These fields get values of their own, so that a field dropped on the way cannot pass as a
    // default; the negative number also shows that the sign survives.
    source->m_nHeader[2] = -5;
    source->m_nLightId = 12;
    source->m_bLit = true;
    ASSERT_NE(source->GetShadowData(), nullptr);
    const eMeshShadowData& shadow = *source->GetShadowData();
    EXPECT_EQ(shadow.nObjectVerts, 2u);
    EXPECT_EQ(shadow.nSkinVertsOneWeight, 1u);
    EXPECT_EQ(shadow.nSkinVertsTwoWeight, 1u);
    EXPECT_EQ(shadow.nEdges, 6u);
    EXPECT_EQ(shadow.nFaces, 4u);
    EXPECT_EQ(shadow.nMaterial, 7u);
    eDynamicMesh* read = RoundTrip(*source);
    ExpectSameMesh(*source, *read);
    EXPECT_EQ(read->m_nLightId, 12);
    EXPECT_TRUE(read->m_bLit);
    EXPECT_EQ(read->GetMorphChannels(), 0);
    EXPECT_FALSE(read->HasSkinVerts());
    // The skinning palette at the bind pose is the identity.
    for (int i = 0; i < read->GetNumBindMatrices(); ++i) {
        mMatrix4 palette;
        // A bind matrix undoes its node's transform to model space, so the product is the
        // identity. The loop counts matrices, hence the first skin node is added to reach the
        // node.
        palette.Multiply(read->GetBindMatrices()[i], builder.GetNodeToModel(read->GetFirstSkinNode() + i));
        EXPECT_TRUE(Near(palette, mMatrix4::Identity(), 1e-5f));
    }
    eDynamicMesh* copy = m_objects.New<eDynamicMesh>();
    copy->CopyFrom(read);
    ExpectSameMesh(*read, *copy);
    // Equal contents must not come from a shared pointer: the copy holds its own shadow data.
    EXPECT_NE(copy->GetShadowData(), read->GetShadowData());
    m_objects.Delete(source);
}

TEST_F(Meshes, NodeQueries) {
    eMeshBuilder builder;
    FillBuilder(builder);
    // A second node named Root, at index 4. A search from 0 finds the first, a search from 1
    // passes it and finds this one, and a start of 5, past the last node, finds nothing.
    builder.AddNode(3, Pose(0, 0, 0, 1), "Root");
    eDynamicMesh* mesh = builder.BuildDynamic(&m_pool);
    EXPECT_EQ(mesh->FindNode(cName("Root"), 0), 0);
    EXPECT_EQ(mesh->FindNode(cName("Root"), 1), 4);
    EXPECT_EQ(mesh->FindNode(cName("Root"), 5), -1);
    EXPECT_EQ(mesh->FindNode(cName(), 0), -1);
    EXPECT_EQ(mesh->FindCollider(cName("Shin")), 2);
    EXPECT_EQ(mesh->FindCollider(cName("Nose")), -1);
    EXPECT_EQ(mesh->FindCollider(cName()), -1);
    mMatrix4 m;
    EXPECT_TRUE(mesh->GetRelativeTransform(3, 1, m));
    EXPECT_EQ(m, mesh->GetNode(3).m_local);
    // Node 2 is no ancestor of node 3, whose way up is 3, 1, 0. The call fails, yet m then holds
    // the transform gathered all the way to the root, which the comparison with toRoot checks.
    EXPECT_FALSE(mesh->GetRelativeTransform(3, 2, m));
    mMatrix4 toRoot;
    toRoot.Multiply(mesh->GetNode(3).m_local, mesh->GetNode(1).m_local);
    EXPECT_TRUE(Near(m, toRoot, 1e-6f));
    cLogCapture log;
    // An ancestor has a lower number than its descendant, so asking for 3 above 1 is refused with
    // an assertion and an identity result. Node 9 breaks the range check instead, as the mesh has
    // five nodes.
    EXPECT_FALSE(mesh->GetRelativeTransform(1, 3, m));
    EXPECT_EQ(m, mMatrix4::Identity());
    EXPECT_TRUE(log.Asserted("node > parent"));
    EXPECT_FALSE(mesh->GetRelativeTransform(9, 3, m));
    EXPECT_TRUE(log.Asserted("node < n && parent < n"));
    m_objects.Delete(mesh);
}

// On random trees: the transform to an ancestor times the ancestor's to the root is the node's to
// the root; every other node is no ancestor.
TEST_F(Meshes, RelativeTransformsComposeOnRandomTrees) {
    // The fixed seed gives the same trees on every run, so a failing pair of nodes can be found
    // again.
    std::mt19937 random(53);
    for (int round = 0; round < 20; ++round) {
        eMeshBuilder builder;
        const int n = 1 + int(random() % 255);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        auto pose = [&] {
            // The last component lies between 0.5 and 2.5, so the axis cannot be zero and can be
            // normalised.
            const mVector3 axis(u(random), u(random), u(random) + 1.5f);
            return Pose(u(random) * 180, u(random), u(random), u(random), axis);
        };
        builder.AddNode(-1, pose(), "n");
        // The parent is drawn from 0 to i - 1, which keeps parents before children. With n = 1 the
        // tree is the root alone and no pair is tested.
        for (int i = 1; i < n; ++i) builder.AddNode(int(random() % unsigned(i)), pose(), "n");
        eDynamicMesh* mesh = builder.BuildDynamic(&m_pool);
        for (int node = 1; node < n; ++node) {
            std::vector<bool> ancestor(size_t(n), false);
            // Walks the parent links to the root to mark the true ancestors, independently of the
            // function under test.
            for (int p = mesh->GetNode(node).m_nParent; p >= 0; p = mesh->GetNode(p).m_nParent)
                ancestor[size_t(p)] = true;
            const mMatrix4 nodeToRoot = builder.GetNodeToModel(node);
            // Stops short of the node itself, since GetRelativeTransform asserts that the node's
            // number is the greater one.
            for (int p = 0; p < node; ++p) {
                mMatrix4 relative;
                ASSERT_EQ(mesh->GetRelativeTransform(node, p, relative), bool(ancestor[size_t(p)]));
                if (!ancestor[size_t(p)]) continue;
                mMatrix4 composed;
                // The transform nearer the node stands on the left, the same order as in the other
                // products of this file.
                composed.Multiply(relative, builder.GetNodeToModel(p));
                ASSERT_TRUE(Near(composed, nodeToRoot, 1e-5f)) << node << " " << p;
            }
        }
        m_objects.Delete(mesh);
    }
}

// Field-by-field layouts of the older records.
class OldMeshes : public Meshes {
protected:
    // The eMesh block of the version: the cObject part, then the fields the version holds.
    static void WriteMeshPart(cFile& f, uint32_t version, const eMesh& mesh) {
        cWriteBlock block(f, version);
        // The qualified call writes just the cObject part; the mesh's own fields then follow by
        // hand, so their layout can differ by version.
        mesh.cObject::Write(f);
        block.WriteU32(4);
        block.WriteFloat(1.5f);
        block.WriteFloat(1024.0f);
        block.WriteFloat(1.0f / 1024.0f);
        // Fields were added at the end: the lit flag with version 4, the light number with version
        // 5. A version-3 block has neither, and the mesh read from it keeps false and -1.
        if (version >= 4) block.WriteBool(true);
        if (version >= 5) block.WriteInt(9);
        block.End();
    }
    static void WritePlatform(cFile& f, uint32_t version) {
        cWriteBlock chunk(f, version);
        chunk.WriteBool(false);
        chunk.End();
    }
    // A dynamic mesh of the version with two nodes, whose second node's parent is parent.
    void WriteDynamic(uint32_t version, uint32_t meshVersion, int32_t parent = 0, uint32_t platform = 6) {
        // Lends only its cObject part to the record; none of its mesh fields are written.
        eDynamicMesh scratch;
        WriteFile([&](cFile& f) {
            cWriteBlock block(f, version);
            WriteMeshPart(f, meshVersion, scratch);
            // Writes 0, 10, 20, 30, 40. The first value stands before the header, so the last one
            // comes back as m_nHeader[3].
            for (int i = 0; i < 5; ++i) block.WriteS16(int16_t(i == 0 ? 0 : i * 10));
            block.WriteU32(2);
            for (int i = 0; i < 2; ++i) {
                // The root's -1 is written as the unsigned 0xFFFFFFFF, the same four bytes.
                block.WriteU32(uint32_t(i == 0 ? -1 : parent));
                Pose(10.0f * float(i), 1, 2, 3).Write(block);
                block.WriteName(cName(i ? "Child" : "Root"));
            }
            block.WriteU32(0);  // bind matrices
            block.WriteU32(0);  // look-ats
            // Version 6 stores other records here than the later ones. The reader has to pass over
            // them exactly, as the platform chunk comes right behind, and the mesh ends up with no
            // colliders.
            if (version == 6) {
                block.WriteU32(2);
                for (int16_t kind : {3, 1}) {
                    block.WriteU32(0);
                    mMatrix4::Identity().Write(block);
                    block.WriteFloatArray(3, X_AXIS);
                    block.WriteS16(kind);
                    block.WriteS16(0);
                    if (kind == 3) {
                        // The first record carries a nested block of its own, the second does not,
                        // so the reader must tell them apart by the kind. The content of the
                        // nested block is filler.
                        cWriteBlock nested(f, 4);
                        nested.WriteU32(0xDEADBEEF);
                        nested.End();
                    }
                }
                block.WriteU32(1);
                block.WriteFloatArray(3, X_AXIS);
                block.WriteU32(5);
            } else {
                block.WriteU32(0);
            }
            // Version 8 added a flag at this place. It is false here, and the mesh reads with no
            // shadow data.
            if (version >= 8) block.WriteBool(false);
            WritePlatform(f, platform);
            block.End();
        });
    }
};

TEST_F(OldMeshes, DynamicVersionsSixAndSeven) {
    for (uint32_t version : {6u, 7u, 8u}) {
        SCOPED_TRACE(version);
        // Mesh version 3 is the oldest accepted, so the loop also shows the defaults of the fields
        // that came later.
        WriteDynamic(version, 3);
        eDynamicMesh* mesh = m_objects.New<eDynamicMesh>();
        ASSERT_TRUE(ReadFile(*mesh));
        EXPECT_EQ(mesh->GetNumNodes(), 2);
        EXPECT_EQ(mesh->m_nHeader[3], 40);
        EXPECT_EQ(mesh->GetNumColliders(), 0);
        EXPECT_EQ(mesh->GetShadowData(), nullptr);
        EXPECT_EQ(mesh->m_nMaterials, 4u);
        EXPECT_FALSE(mesh->m_bLit);
        EXPECT_EQ(mesh->m_nLightId, -1);
    }
    // With mesh version 5 inside, the lit flag and light number 9 come from the record, though the
    // outer version is still 7.
    WriteDynamic(7, 5);
    eDynamicMesh* mesh = m_objects.New<eDynamicMesh>();
    ASSERT_TRUE(ReadFile(*mesh));
    EXPECT_TRUE(mesh->m_bLit);
    EXPECT_EQ(mesh->m_nLightId, 9);
}

TEST_F(OldMeshes, ReadFailuresNameTheOldestVersion) {
    struct Case {
        uint32_t version, meshVersion;
        int32_t parent;
        uint32_t platform;
        const char* message;
    };
    // The messages end in the version found and the oldest one accepted, also when the version is
    // fine and the content is not: 7/6 stands for a bad parent. Parent 1 is node 1 itself, and
    // parent 7 is beyond the two nodes.
    const Case cases[] = {
        {7, 2, 0, 6, "Read failed for object of type: [eMesh]. FileVersion: [2/3]"},
        {5, 5, 0, 6, "Read failed for object of type: [eDynamicMesh]. FileVersion: [5/6]"},
        // A parent that does not come before its child.
        {7, 5, 1, 6, "Read failed for object of type: [eDynamicMesh]. FileVersion: [7/6]"},
        {7, 5, 7, 6, "Read failed for object of type: [eDynamicMesh]. FileVersion: [7/6]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteDynamic(c.version, c.meshVersion, c.parent, c.platform);
        cLogCapture log;
        eDynamicMesh* mesh = m_objects.New<eDynamicMesh>();
        EXPECT_FALSE(ReadFile(*mesh));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(mesh->GetNumNodes(), 0);
    }
    // A platform chunk of another version is reported and passed over; the mesh reads.
    WriteDynamic(8, 5, 0, 5);
    cLogCapture log;
    eDynamicMesh* mesh = m_objects.New<eDynamicMesh>();
    EXPECT_TRUE(ReadFile(*mesh));
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse",
                             "Platform read failed for object of type: [Dynamic Mesh]. FileVersion: [5/6]"));
}

TEST_F(Meshes, CorruptDynamicMeshesFailAndStayEmpty) {
    eMeshBuilder builder;
    FillBuilder(builder);
    eDynamicMesh* source = builder.BuildDynamic(&m_pool);
    struct Case {
        const char* what;
        void (*spoil)(eDynamicMesh&);
    };
    // Each change goes just past a limit of the built mesh. It has four nodes, so node 4 does not
    // exist, and skinning three nodes from 2 would need node 4. Matrix 3 is beyond the three bind
    // matrices, and face 4 beyond the four faces.
    const Case cases[] = {
        {"collider node", [](eDynamicMesh& m) { m.GetCollider(1)->SetNodeIndex(4); }},
        {"look-at node", [](eDynamicMesh& m) { m.m_lookAts[0].m_nNode = 4; }},
        {"skin nodes", [](eDynamicMesh& m) { m.m_nFirstSkinNode = 2; }},
        {"shadow run",
         [](eDynamicMesh& m) { const_cast<eMeshShadowData*>(m.GetShadowData())->pVerts[0].nRun = 3; }},
        {"shadow matrix",
         [](eDynamicMesh& m) { const_cast<eMeshShadowData*>(m.GetShadowData())->pVerts[2].nIndex = 3; }},
        {"edge face",
         [](eDynamicMesh& m) { const_cast<eMeshShadowData*>(m.GetShadowData())->pEdges[1].nFaces[1] = 4; }},
        {"face vertex",
         [](eDynamicMesh& m) { const_cast<eMeshShadowData*>(m.GetShadowData())->pFaces[3].nVerts[0] = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eDynamicMesh* spoilt = m_objects.New<eDynamicMesh>();
        // Each case spoils a fresh copy, so the source stays intact for the next one.
        spoilt->CopyFrom(source);
        c.spoil(*spoilt);
        WriteFile([&](cFile& f) { spoilt->Write(f); });
        cLogCapture log;
        eDynamicMesh* read = m_objects.New<eDynamicMesh>();
        // The target starts out filled, so the empty counts below prove that a failed read clears
        // what was there before.
        read->CopyFrom(source);
        EXPECT_FALSE(ReadFile(*read));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eDynamicMesh]. FileVersion: [8/6]"));
        EXPECT_EQ(read->GetNumNodes(), 0);
        EXPECT_EQ(read->GetNumColliders(), 0);
        EXPECT_EQ(read->GetShadowData(), nullptr);
    }
    m_objects.Delete(source);
}

TEST_F(Meshes, ShadowInputThatIsNotClosedIsRefused) {
    eMeshBuilder builder;
    std::vector<eMeshBuilder::ShadowVertex> verts(4);
    // A lone triangle leaves its three edges with one face each.
    EXPECT_FALSE(builder.SetShadow(verts, {0, 1, 2}, 0));
    // A closed tetrahedron with a fifth triangle on top, so the edges of 0, 1, 2 have three faces
    // instead of two.
    EXPECT_FALSE(builder.SetShadow(verts, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 1, 2}, 0));
    // The last index, 9, names a vertex that does not exist among the four.
    EXPECT_FALSE(builder.SetShadow(verts, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 9}, 0));
}

TEST_F(Meshes, StaticMeshRoundTripAndTree) {
    std::vector<mBox> batches;
    // Eleven unit boxes in a row along x, more than one node can hold with at most three children,
    // so the builder has to make a tree of several levels.
    for (int i = 0; i < 11; ++i)
        batches.push_back(mBox(mVector3(float(i), 0, 0), mVector3(float(i) + 1, 1, 1)));
    eStaticMesh* source =
        eMeshBuilder::BuildStatic(&m_pool, {batches, {batches[0], batches[1]}}, NewMeshShape());
    // A reference into the source mesh, which is why the source is deleted only at the end of the
    // test.
    const eStaticMeshLod& lod = source->GetLod(0);
    EXPECT_TRUE(lod.IsValid());
    int leaves = 0;
    for (int i = 0; i < lod.m_nodes.GetSize(); ++i) {
        EXPECT_LE(lod.m_nodes[i].GetNumChildren(), 3);
        // Adds 1 for each node that has a triangle list; there must be one such leaf per batch.
        leaves += lod.m_nodes[i].nTriListStart != eStaticMeshLodNode::NO_TRILIST;
    }
    EXPECT_EQ(leaves, 11);
    eStaticMesh* read = RoundTrip(*source);
    ASSERT_EQ(read->GetNumLods(), 2);
    // Batches are numbered through all levels, so the second level starts after the eleven of the
    // first.
    EXPECT_EQ(read->GetLod(1).m_nFirstBatch, 11u);
    EXPECT_EQ(read->m_fPositionScale, 128.0f);
    ASSERT_EQ(read->GetLod(0).m_nodes.GetSize(), lod.m_nodes.GetSize());
    for (int i = 0; i < lod.m_nodes.GetSize(); ++i) {
        EXPECT_EQ(read->GetLod(0).m_nodes[i].m_nChildren, lod.m_nodes[i].m_nChildren);
        EXPECT_EQ(read->GetLod(0).m_nodes[i].nTriListStart, lod.m_nodes[i].nTriListStart) << i;
        EXPECT_EQ(read->GetLod(0).m_boxes[i].m_max, lod.m_boxes[i].m_max);
    }
    ASSERT_NE(read->GetCollision(), nullptr);
    EXPECT_EQ(read->GetCollision()->GetNumTriangles(), 1);
    // The collision shape made while reading must belong to the new mesh, not to the source.
    EXPECT_EQ(read->GetCollision()->GetOwner(), read);
    m_objects.Delete(source);
}

// Version 4: the old (count, u16, u16, box) levels, no collision object, the rest of the block
// passed over behind the platform part; a child before its node fails.
TEST_F(OldMeshes, StaticVersionFourAndItsFailures) {
    // Writes a level with two nodes, where the caller chooses the root's child word; the remaining
    // fields are the same for every case.
    auto write = [&](uint32_t version, uint16_t rootChildren) {
        eStaticMesh scratch;
        WriteFile([&](cFile& f) {
            cWriteBlock block(f, version);
            WriteMeshPart(f, 5, scratch);
            block.WriteU32(1);
            // The first of the three numbers, 7, comes back as the level's m_nFirst.
            for (uint32_t v : {7u, 2u, 0u}) block.WriteU32(v);
            block.WriteU32(2);
            for (int i = 0; i < 2; ++i) {
                block.WriteU16(i == 0 ? 0xFFFF : 0);
                block.WriteU16(i == 0 ? rootChildren : 0);
                // The boxes differ in height, 1 and 2, so the check on m_max.z tells that the
                // second box was read at the right place.
                mBox(mVector3(0, 0, 0), mVector3(1, 1, float(i + 1))).Write(block);
            }
            WritePlatform(f, 3);
            block.WriteU32(0x12345678);  // what a version-4 block holds beyond this is not read
            block.End();
        });
    };
    write(4, 0x8001);
    eStaticMesh* mesh = m_objects.New<eStaticMesh>();
    ASSERT_TRUE(ReadFile(*mesh));
    ASSERT_EQ(mesh->GetNumLods(), 1);
    EXPECT_EQ(mesh->GetLod(0).m_nFirst, 7u);
    EXPECT_EQ(mesh->GetLod(0).m_nodes.GetSize(), 2);
    EXPECT_EQ(mesh->GetLod(0).m_boxes[1].m_max.z, 2.0f);
    EXPECT_EQ(mesh->GetCollision(), nullptr);
    // The first row fails by its version alone. The other two have the accepted version and the
    // layout that has just been read, so it is the root's child word that makes them fail.
    for (auto [version, children, message] :
         {std::tuple{3u, uint16_t(0x8001), "[eStaticMesh]. FileVersion: [3/4]"},
          std::tuple{4u, uint16_t(0x8000), "[eStaticMesh]. FileVersion: [4/4]"},
          std::tuple{4u, uint16_t(0xC001), "[eStaticMesh]. FileVersion: [4/4]"}}) {
        SCOPED_TRACE(message);
        write(version, children);
        cLogCapture log;
        // Reads into the mesh that was filled above, so the level count of 0 shows that a failure
        // removes the old levels.
        EXPECT_FALSE(ReadFile(*mesh));
        EXPECT_TRUE(log.Contains(message));
        EXPECT_EQ(mesh->GetNumLods(), 0);
    }
}

}  // namespace
