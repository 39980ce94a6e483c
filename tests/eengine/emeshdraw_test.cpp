// Mesh and model drawing: the platform chunks of meshes (both vertex forms, old and damaged chunks,
// lists that do not fit), the colour streams of models, the static model's entries and draws, and
// the dynamic model's skinning on the processor, silhouette extrusion and bucket draws.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ccore/cfile.h"
#include "common/logcapture.h"
#include "eengine/ecamerabinsdraw.h"
#include "eengine/emodelcolorstream_pc.h"
#include "eengine/esilhouettemodelmtl.h"
#include "eengine/evideo.h"
#include "meshdrawkit.h"
#include "support/testasserts.h"

namespace {

// Checks how mesh chunks become platform records, on each drawing path that MeshPaths lists. A
// path keeps one of two vertex forms, packed when Shaders() is true and float otherwise, and the
// tests compare that kept copy with the buffers made from it. Chunks are written to a file and
// read back, and the result is the record that GetPlatformData returns. MeshChunkEdges below feeds
// old and damaged chunks on a single path.
class MeshChunks : public cMeshDrawTest, public ::testing::WithParamInterface<cMeshPath> {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        StartPath(GetParam().options);
    }
    // Each quad has four vertices and, as a triangle list, six indices, which gives the 8 vertices
    // and 12 indices expected below.
    static cChunk::Static TwoQuads(bool strips = false) {
        cChunk::Static chunk;
        chunk.bStrips = strips;
        chunk.lists = {Quad(0, 0, strips), Quad(2, 1, strips)};
        return chunk;
    }
    // The kept vertex form of the record, as bytes.
    std::vector<uint8_t> KeptVerts(const eStaticMeshPCData& r) const {
        // Only the pointer of the running path's form is set, so the path decides which one is
        // read. A null pointer gives an empty vector, which a comparison with a filled buffer then
        // shows as a difference.
        const auto* p = Shaders() ? static_cast<const void*>(r.pPackedVerts) : r.pFloatVerts;
        const auto* b = static_cast<const uint8_t*>(p);
        return b ? std::vector<uint8_t>(b, b + size_t(r.nVerts) * Stride()) : std::vector<uint8_t>();
    }
};

TEST_P(MeshChunks, StaticChunkKeepsThePathsFormAndFillsTheBuffers) {
    eStaticMesh* mesh = StaticMesh(TwoQuads(), Levels({2}));
    const eStaticMeshPCData* r = mesh->GetPlatformData();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nTriLists, 2);
    EXPECT_EQ(r->nVerts, 8);
    EXPECT_EQ(r->nIndices, 12);
    EXPECT_EQ(r->pPackedVerts != nullptr, Shaders());
    EXPECT_EQ(r->pFloatVerts != nullptr, !Shaders());
    // RUN_END is a flag kept in the same word as the base vertex: the second quad starts at vertex
    // 4 and is the last list of its run. Code that wants the vertex number has to mask the flag
    // off.
    EXPECT_EQ(r->pTriLists[1].nBaseVertex, 4u | eStaticMeshTriList::RUN_END);
    EXPECT_EQ(r->pTriLists[1].nStartIndex, 6u);
    EXPECT_EQ(r->pTriLists[1].nCount, 2);
    if (Shaders()) {
        // 2.0 model units at 128 units each; u of 1 at 1024.
        EXPECT_EQ(r->pPackedVerts[4].x, 256);
        EXPECT_EQ(r->pPackedVerts[5].u, 1024);
        EXPECT_EQ(r->pPackedVerts[0].ny, -16384);
    } else {
        EXPECT_EQ(r->pFloatVerts[5].x, 3.0f);
    }
    // The device buffer and the copy kept in memory must hold the same bytes. The indices are 12
    // of two bytes each, 24 in all.
    EXPECT_EQ(Bytes(r->pVertexBuffer), KeptVerts(*r));
    const std::vector<uint8_t> indices = Bytes(r->pIndexBuffer);
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(0, std::memcmp(indices.data(), r->pIndices, 24));
    mesh->FreePlatformData();
    EXPECT_EQ(mesh->GetPlatformData(), nullptr);
}

// The writers fill both vertex forms, so a mesh written on one path loads on the other.
TEST_P(MeshChunks, WrittenMeshesReadBackOnBothPaths) {
    eStaticMesh* mesh = StaticMesh(TwoQuads(true), Levels({2}));
    std::mt19937 rng(5);
    eDynamicMesh* dynamic = DynamicMesh(SkinnedChunk(rng));
    const std::string staticPath = File("static.msh"), dynamicPath = File("dynamic.msh");
    for (auto [object, path] : {std::pair<cObject*, std::string>{mesh, staticPath}, {dynamic, dynamicPath}}) {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        object->Write(file);
        file.Close();
    }
    // The bytes and the count are copied out now, because resetting the kit releases the meshes.
    const std::vector<uint8_t> kept = KeptVerts(*mesh->GetPlatformData());
    const int skinVerts = dynamic->GetPlatformData()->nSkinVerts;
    // The kit goes before Stop, so its objects are released while the path they were made on still
    // runs; mesh and dynamic must not be used after this.
    m_kit.reset();
    Stop();
    // Shaders() still answers for the path just stopped, so this picks the other one; from here on
    // it answers for the new path.
    StartPath(Shaders() ? "/ffp" : "");
    m_kit = std::make_unique<DynamicModelKit>();
    eStaticMesh* readStatic = m_kit->New<eStaticMesh>();
    eDynamicMesh* readDynamic = m_kit->New<eDynamicMesh>();
    for (auto [object, path] :
         {std::pair<cObject*, std::string>{readStatic, staticPath}, {readDynamic, dynamicPath}}) {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(object->Read(file, m_kit->Pool()));
        file.Close();
    }
    const eStaticMeshPCData* r = readStatic->GetPlatformData();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->bStrips);
    ASSERT_EQ(r->nVerts, 8);
    // A quad stored as a strip has a count of 4, where the same quad as a triangle list has 2.
    EXPECT_EQ(r->pTriLists[0].nCount, 4);
    ASSERT_NE(Shaders() ? static_cast<const void*>(r->pPackedVerts) : r->pFloatVerts, nullptr);
    // The other path's form of the same positions.
    const float x = Shaders() ? r->pPackedVerts[5].x / 128.0f : r->pFloatVerts[5].x;
    EXPECT_EQ(x, 3.0f);
    // The positions agree but the bytes differ, which shows that the other form was loaded.
    EXPECT_NE(KeptVerts(*r), kept);
    ASSERT_NE(readDynamic->GetPlatformData(), nullptr);
    EXPECT_EQ(readDynamic->GetPlatformData()->nSkinVerts, skinVerts);
    EXPECT_EQ(readDynamic->GetPlatformData()->nRigidLists[0], 1);
    EXPECT_EQ(readDynamic->GetMorphChannels(), 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, MeshChunks, MeshPaths(), MeshPathName);

// These checks run on one path only, which keeps the packed form; expectations on pPackedVerts
// depend on that.
class MeshChunkEdges : public cMeshDrawTest {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        StartPath("");
    }
    // A static mesh whose chunk the function writes.
    eStaticMesh* ReadStatic(const std::function<void(cFile&)>& write, int lists = 1) {
        // The parameter lists is what the mesh's tree names and need not match the number of lists
        // in the chunk, so a test can make the two disagree. The name set here appears in the
        // logged errors.
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(m_kit->Pool(), Levels({lists}));
        mesh->SetName("Room");
        m_kit->Adopt(mesh);
        cChunk::Through(File("edge.chunk").c_str(), write, [&](cFile& f) { mesh->PlatformRead(f, nullptr); });
        return mesh;
    }
};

TEST_F(MeshChunkEdges, EmptyAndOldChunks) {
    // The call counts start from zero here, so the check for no buffers covers both the empty
    // chunk and the one without vertices.
    ClearCalls();
    EXPECT_EQ(ReadStatic([](cFile& f) { cChunk::WriteEmpty(f, 4); })->GetPlatformData(), nullptr);
    // No vertices, no indices: a record without buffers.
    cChunk::Static none;
    none.lists.push_back({});
    const eStaticMeshPCData* empty =
        ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, none); })->GetPlatformData();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pVertexBuffer, nullptr);
    EXPECT_EQ(empty->pIndexBuffer, nullptr);
    EXPECT_EQ(Calls("CreateVertexBuffer") + Calls("CreateIndexBuffer"), 0u);
    // Versions 2 and 3 load; 3 passes over what follows its indices.
    for (uint32_t version : {2u, 3u}) {
        cChunk::Static chunk;
        chunk.lists = {Quad(0, 0)};
        // A version-3 chunk's trailing bytes are passed over (its end would assert otherwise).
        eStaticMesh* mesh = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk, version); });
        ASSERT_NE(mesh->GetPlatformData(), nullptr) << version;
        EXPECT_EQ(mesh->GetPlatformData()->nIndices, 6) << version;
    }
    // The message gives the chunk's version and the lowest one that loads: static meshes start at
    // 2, dynamic ones at 6.
    EXPECT_ASSERTS(ReadStatic([](cFile& f) { cChunk::WriteEmpty(f, 1); }),
                   "Platform read failed for object of type: [Static Mesh]. FileVersion: [1/2]");
    eMeshBuilder builder;
    AddChain(builder);
    eDynamicMesh* dynamic = m_kit->Mesh(builder);
    EXPECT_ASSERTS(cChunk::Through(
                       File("old.chunk").c_str(), [](cFile& f) { cChunk::WriteEmpty(f, 5); },
                       [&](cFile& f) { dynamic->PlatformRead(f, nullptr); }),
                   "Platform read failed for object of type: [Dynamic Mesh]. FileVersion: [5/6]");
    EXPECT_EQ(dynamic->GetPlatformData(), nullptr);
}

// The form the path skips may have any size: it is passed over unread.
TEST_F(MeshChunkEdges, ASkippedFormOfTheWrongSizeStillLoads) {
    eStaticMesh* mesh = ReadStatic([](cFile& f) {
        cWriteBlock chunk(f, 4);
        chunk.WriteBool(true);
        chunk.WriteBool(false);
        chunk.WriteInt(1);
        for (uint32_t v : {0u | eStaticMeshTriList::RUN_END, 0u}) chunk.WriteU32(v);
        for (uint16_t v : {3, 1, 0}) chunk.WriteU16(v);
        chunk.WriteInt(3);
        cWriteBlock packed(f, 1);
        const ePackedVertex verts[3] = {{1, 2, 3, 4, 5, 6, 7, 8}, {}, {}};
        packed.WriteRaw(sizeof(verts), verts);
        packed.End();
        // Four bytes instead of three float vertices. The block carries its own length, so the
        // reader can step over it and find the indices that follow.
        cWriteBlock floats(f, 1);
        floats.WriteU32(7);
        floats.End();
        const uint16_t indices[3] = {0, 1, 2};
        chunk.WriteInt(3);
        chunk.WriteU16Array(3, indices);
        chunk.End();
    });
    ASSERT_NE(mesh->GetPlatformData(), nullptr);
    EXPECT_EQ(mesh->GetPlatformData()->pPackedVerts[0].u, 4);
    EXPECT_EQ(mesh->GetPlatformData()->pTriLists[0].nCount, 1);
}

TEST_F(MeshChunkEdges, FailedBuffersAreReportedAndTheRecordKeepsTheRest) {
    cChunk::Static chunk;
    chunk.lists = {Quad(0, 0)};
    // The failure applies to the next call only, so the index buffer is still made. The read
    // asserts but keeps the record, with a null pointer for the missing buffer; code that uses a
    // record has to allow for either pointer being null.
    PlatD3D9FailNext("CreateVertexBuffer", E_OUTOFMEMORY);
    eStaticMesh* mesh = nullptr;
    EXPECT_ASSERTS(mesh = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }),
                   "pVertexBuffer != NULL");
    ASSERT_NE(mesh->GetPlatformData(), nullptr);
    EXPECT_EQ(mesh->GetPlatformData()->pVertexBuffer, nullptr);
    EXPECT_NE(mesh->GetPlatformData()->pIndexBuffer, nullptr);
    PlatD3D9FailNext("CreateIndexBuffer", E_OUTOFMEMORY);
    EXPECT_ASSERTS(mesh = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }),
                   "pIndexBuffer != NULL");
    EXPECT_NE(mesh->GetPlatformData()->pVertexBuffer, nullptr);
    EXPECT_EQ(mesh->GetPlatformData()->pIndexBuffer, nullptr);
}

// Counts beyond the chunk refuse it; lists beyond the vertices or indices, and node runs beyond the
// lists, are dropped with an error naming the mesh.
TEST_F(MeshChunkEdges, HostileCountsAndRangesAreRefused) {
    cLogCapture log;
    eStaticMesh* huge = ReadStatic([](cFile& f) {
        cWriteBlock chunk(f, 4);
        chunk.WriteBool(true);
        chunk.WriteBool(false);
        // No list follows this count, so the chunk cannot hold that many; the read gives up and
        // leaves no record.
        chunk.WriteInt(0x7FFFFFFF);
        chunk.End();
    });
    EXPECT_EQ(huge->GetPlatformData(), nullptr);
    EXPECT_TRUE(log.Contains("Mesh [Room]: a count of 2147483647 does not fit its platform chunk."));
    cChunk::Static chunk;
    chunk.lists = {Quad(0, 0), Quad(1, 0)};
    chunk.lists[1].indices[4] = 9;  // past the list's four vertices
    eStaticMesh* mesh = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }, 2);
    ASSERT_NE(mesh->GetPlatformData(), nullptr);
    EXPECT_EQ(mesh->GetPlatformData()->pTriLists[0].nCount, 2);
    // A dropped list keeps its place with a count of 0, so the numbers of the other lists, which
    // the nodes refer to, do not shift.
    EXPECT_EQ(mesh->GetPlatformData()->pTriLists[1].nCount, 0);
    EXPECT_TRUE(log.Contains(
        "Mesh [Room]: triangle list 1 of bucket 0 does not fit its vertices or indices; it is dropped."));
    // One list, while the mesh's tree names two.
    chunk.lists.resize(1);
    eStaticMesh* shorter = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }, 2);
    int runs = 0;
    // A node whose first list is out of range is set to NO_TRILIST, so of the two nodes that named
    // a list one is left. List 1 of 1 is out of range because lists count from 0.
    for (int n = 0; n < shorter->GetLod(0).m_nodes.GetSize(); ++n)
        runs += shorter->GetLod(0).m_nodes[n].nTriListStart != eStaticMeshLodNode::NO_TRILIST;
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.Contains("Mesh [Room]: node 2 of level 0 starts at list 1 of 1; it draws nothing."));
}

TEST_F(MeshChunkEdges, DynamicListsAreCheckedAgainstVerticesBonesAndRuns) {
    cLogCapture log;
    std::mt19937 rng(3);
    cChunk::Dynamic chunk = SkinnedChunk(rng);
    // Bucket 1 gets a copy of a good list and only the copy is damaged, so bucket 0 shows that
    // sound lists in the same chunk still load.
    chunk.buckets[1].skinned.push_back(chunk.buckets[0].skinned[0]);
    chunk.buckets[1].skinned[0].verts[2].bones[0] = 9;  // past the four bind matrices
    chunk.buckets[2].rigid.push_back(chunk.buckets[0].rigid[0]);
    // The node number is checked too; the logged text is the same as for bad vertices or indices.
    chunk.buckets[2].rigid[0].nNode = 40;
    eDynamicMesh* mesh = DynamicMesh(chunk);
    const eDynamicMeshPCData* r = mesh->GetPlatformData();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pSkinLists[0][0].nSkinVerts, 24);
    EXPECT_EQ(r->pSkinLists[0][0].nBones[0] + r->pSkinLists[0][0].nBones[3], 12);
    EXPECT_EQ(r->pSkinLists[1][0].nSkinVerts, 0);
    EXPECT_EQ(r->pRigidLists[2][0].nCount, 0);
    EXPECT_TRUE(log.Contains(
        "Mesh [TestMesh]: skinned list 0 of bucket 1 does not fit its vertices or indices; it is dropped."));
    EXPECT_TRUE(log.Contains(
        "Mesh [TestMesh]: rigid list 0 of bucket 2 does not fit its vertices or indices; it is dropped."));
    // Dropping two lists does not take away the morph channels or the skin vertices of the lists
    // that remain.
    EXPECT_EQ(mesh->GetMorphChannels(), 2);
    EXPECT_TRUE(mesh->HasSkinVerts());
    cChunk::Dynamic plain;
    // With rigid lists alone the mesh has neither morph channels nor skin vertices.
    plain.buckets[0].rigid = chunk.buckets[0].rigid;
    eDynamicMesh* rigid = DynamicMesh(plain);
    EXPECT_EQ(rigid->GetMorphChannels(), 0);
    EXPECT_FALSE(rigid->HasSkinVerts());
}

}  // namespace
