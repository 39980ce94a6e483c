// Mesh and model drawing: the platform chunks of meshes (both vertex forms, old and damaged chunks,
// lists that do not fit), the colour streams of models, the static model's entries and draws, and
// the dynamic model's skinning on the processor, silhouette extrusion and bucket draws.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ccore/cfile.h"
#include "common/logcapture.h"
#include "eengine/emodels/emodelcolorstream_pc.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/evideo.h"
#include "meshdrawkit.h"
#include "support/testasserts.h"

namespace {

// Runs each test once per drawing path, with GetParam().options choosing the path. Shaders() then
// tells which vertex form a record keeps, packed with vertex shaders and float without, so the
// tests branch on it wherever they read vertices.
class MeshChunks : public cMeshDrawTest, public ::testing::WithParamInterface<cMeshPath> {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        StartPath(GetParam().options);
    }
    // The first quad starts at x = 0 with material 0, the second at x = 2 with material 1. As
    // triangle lists a quad takes six indices, as strips four, so counts and start indices depend
    // on the flag.
    static cChunk::Static TwoQuads(bool strips = false) {
        cChunk::Static chunk;
        chunk.bStrips = strips;
        chunk.lists = {Quad(0, 0, strips), Quad(2, 1, strips)};
        return chunk;
    }
    // The kept vertex form of the record, as bytes.
    std::vector<uint8_t> KeptVerts(const eStaticMeshPCData& r) const {
        // The cast to const void* gives both branches of the conditional a common type, since the
        // two vertex pointers are unrelated. A record without the expected form yields an empty
        // vector rather than a read through null.
        const auto* p = Shaders() ? static_cast<const void*>(r.pPackedVerts) : r.pFloatVerts;
        const auto* b = static_cast<const uint8_t*>(p);
        return b ? std::vector<uint8_t>(b, b + size_t(r.nVerts) * Stride()) : std::vector<uint8_t>();
    }
};

// Two quads of four vertices and six indices give the 8 and 12 below. Just one of the two vertex
// pointers may be set, the one the running path draws from.
TEST_P(MeshChunks, StaticChunkKeepsThePathsFormAndFillsTheBuffers) {
    eStaticMesh* mesh = StaticMesh(TwoQuads(), Levels({2}));
    const eStaticMeshPCData* r = mesh->GetPlatformData();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nTriLists, 2);
    EXPECT_EQ(r->nVerts, 8);
    EXPECT_EQ(r->nIndices, 12);
    EXPECT_EQ(r->pPackedVerts != nullptr, Shaders());
    EXPECT_EQ(r->pFloatVerts != nullptr, !Shaders());
    // The end-of-run flag shares a word with the base vertex. The second quad starts after the
    // first one's four vertices, so the word is 4 with RUN_END set, and code that wants the vertex
    // number has to mask the flag off.
    EXPECT_EQ(r->pTriLists[1].nBaseVertex, 4u | eStaticMeshTriList::RUN_END);
    EXPECT_EQ(r->pTriLists[1].nStartIndex, 6u);
    EXPECT_EQ(r->pTriLists[1].nCount, 2);
    if (Shaders()) {
        // 2.0 model units at 128 units each; u of 1 at 1024.
        EXPECT_EQ(r->pPackedVerts[4].x, 256);
        EXPECT_EQ(r->pPackedVerts[5].u, 1024);
        // Normals are packed at 16384 per unit, so a y component of -1 becomes -16384.
        EXPECT_EQ(r->pPackedVerts[0].ny, -16384);
    } else {
        EXPECT_EQ(r->pFloatVerts[5].x, 3.0f);
    }
    // The GPU buffer has to hold the same bytes as the copy the record keeps, in the form and
    // stride of the running path.
    EXPECT_EQ(Bytes(r->pVertexBuffer), KeptVerts(*r));
    const std::vector<uint8_t> indices = Bytes(r->pIndexBuffer);
    // Twelve 16-bit indices take 24 bytes. The size is asserted first because the memcmp reads
    // that many bytes from the vector.
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(0, std::memcmp(indices.data(), r->pIndices, 24));
    mesh->FreePlatformData();
    EXPECT_EQ(mesh->GetPlatformData(), nullptr);
}

// The writers fill both vertex forms, so a mesh written on one path loads on the other.
TEST_P(MeshChunks, WrittenMeshesReadBackOnBothPaths) {
    // Strips are used here so that the strip flag has to survive the round trip as well: its count
    // is then the four indices of a quad, not two triangles.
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
    // What the later comparison needs is copied out now, because the mesh and its record go away
    // with the kit below.
    const std::vector<uint8_t> kept = KeptVerts(*mesh->GetPlatformData());
    const int skinVerts = dynamic->GetPlatformData()->nSkinVerts;
    // The kit goes before the path stops, so that its objects are released while their device
    // still exists. A new kit is made only once the other path is running, and the files on disk
    // are all that links the two halves.
    m_kit.reset();
    Stop();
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
    EXPECT_EQ(r->pTriLists[0].nCount, 4);
    ASSERT_NE(Shaders() ? static_cast<const void*>(r->pPackedVerts) : r->pFloatVerts, nullptr);
    // The other path's form of the same positions.
    const float x = Shaders() ? r->pPackedVerts[5].x / 128.0f : r->pFloatVerts[5].x;
    // The same vertex has to come back from either form. In the packed one 3.0 is stored as 3 x
    // 128 = 384, and 384 / 128 gives 3.0 exactly, so no tolerance is needed.
    EXPECT_EQ(x, 3.0f);
    // The bytes must differ from those kept on the first path. Equal bytes would mean that the
    // path had not really changed, or that the wrong form was loaded.
    EXPECT_NE(KeptVerts(*r), kept);
    ASSERT_NE(readDynamic->GetPlatformData(), nullptr);
    EXPECT_EQ(readDynamic->GetPlatformData()->nSkinVerts, skinVerts);
    EXPECT_EQ(readDynamic->GetPlatformData()->nRigidLists[0], 1);
    EXPECT_EQ(readDynamic->GetMorphChannels(), 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, MeshChunks, MeshPaths(), MeshPathName);

// Runs on one path, the one without options. It keeps the packed form, so these tests may read
// pPackedVerts without asking Shaders() first.
class MeshChunkEdges : public cMeshDrawTest {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        StartPath("");
    }
    // A static mesh whose chunk the function writes.
    eStaticMesh* ReadStatic(const std::function<void(cFile&)>& write, int lists = 1) {
        // The tree is built apart from the chunk: lists says how many triangle lists the level's
        // nodes refer to, whatever the chunk holds. Passing a number that disagrees with the chunk
        // is how a test makes nodes point past the lists.
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(m_kit->Pool(), Levels({lists}));
        // The log messages name the mesh, and the tests below look for "Mesh [Room]".
        mesh->SetName("Room");
        m_kit->Adopt(mesh);
        cChunk::Through(File("edge.chunk").c_str(), write, [&](cFile& f) { mesh->PlatformRead(f, nullptr); });
        return mesh;
    }
};

TEST_F(MeshChunkEdges, EmptyAndOldChunks) {
    // Clears the calls counted so far, so that the zero buffer creations expected below cover just
    // the two reads that follow.
    ClearCalls();
    EXPECT_EQ(ReadStatic([](cFile& f) { cChunk::WriteEmpty(f, 4); })->GetPlatformData(), nullptr);
    // No vertices, no indices: a record without buffers.
    cChunk::Static none;
    // One list with nothing in it: the record exists, unlike after an empty chunk, yet there is
    // nothing to make a buffer from.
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
    // Version 1 is one below the oldest static version that loads. The message gives the version
    // found and then that oldest one, here [1/2], and for the dynamic mesh below [5/6].
    EXPECT_ASSERTS(ReadStatic([](cFile& f) { cChunk::WriteEmpty(f, 1); }),
                   "Platform read failed for object of type: [Static Mesh]. FileVersion: [1/2]");
    eMeshBuilder builder;
    AddChain(builder);
    // This mesh is built without any chunk, so the null record at the end shows that the refused
    // read left nothing half made behind.
    eDynamicMesh* dynamic = m_kit->Mesh(builder);
    EXPECT_ASSERTS(cChunk::Through(
                       File("old.chunk").c_str(), [](cFile& f) { cChunk::WriteEmpty(f, 5); },
                       [&](cFile& f) { dynamic->PlatformRead(f, nullptr); }),
                   "Platform read failed for object of type: [Dynamic Mesh]. FileVersion: [5/6]");
    EXPECT_EQ(dynamic->GetPlatformData(), nullptr);
}

// The form the path skips may have any size: it is passed over unread.
TEST_F(MeshChunkEdges, ASkippedFormOfTheWrongSizeStillLoads) {
    // The chunk is written by hand because the usual writer fills both vertex forms properly. The
    // order of the writes is the file format: flags, list count, lists, vertex count, packed
    // block, float block, index count, indices.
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
        // Four bytes stand where three float vertices of 32 bytes would take 96. The reader has to
        // step over the block by its recorded size: stepping by vertex count would land past the
        // indices.
        cWriteBlock floats(f, 1);
        floats.WriteU32(7);
        floats.End();
        const uint16_t indices[3] = {0, 1, 2};
        chunk.WriteInt(3);
        chunk.WriteU16Array(3, indices);
        chunk.End();
    });
    ASSERT_NE(mesh->GetPlatformData(), nullptr);
    // The fourth value of the first vertex is u, which shows that the packed block was read from
    // its start.
    EXPECT_EQ(mesh->GetPlatformData()->pPackedVerts[0].u, 4);
    EXPECT_EQ(mesh->GetPlatformData()->pTriLists[0].nCount, 1);
}

TEST_F(MeshChunkEdges, FailedBuffersAreReportedAndTheRecordKeepsTheRest) {
    cChunk::Static chunk;
    chunk.lists = {Quad(0, 0)};
    // The failure is armed for one call only. The second half of the test therefore gets its
    // vertex buffer and loses just the index buffer, without resetting anything in between.
    PlatD3D9FailNext("CreateVertexBuffer", E_OUTOFMEMORY);
    eStaticMesh* mesh = nullptr;
    EXPECT_ASSERTS(mesh = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }),
                   "pVertexBuffer != NULL");
    // A failed buffer doesn't void the record. Code that draws from it must expect either buffer
    // to be null while the other is set.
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
    // The chunk ends right after a list count of 0x7FFFFFFF, which is the 2147483647 in the
    // message. The count has to be weighed against the chunk before anything is sized by it.
    eStaticMesh* huge = ReadStatic([](cFile& f) {
        cWriteBlock chunk(f, 4);
        chunk.WriteBool(true);
        chunk.WriteBool(false);
        chunk.WriteInt(0x7FFFFFFF);
        chunk.End();
    });
    EXPECT_EQ(huge->GetPlatformData(), nullptr);
    EXPECT_TRUE(log.Contains("Mesh [Room]: a count of 2147483647 does not fit its platform chunk."));
    cChunk::Static chunk;
    chunk.lists = {Quad(0, 0), Quad(1, 0)};
    chunk.lists[1].indices[4] = 4;  // the first past the list's four vertices
    eStaticMesh* mesh = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }, 2);
    ASSERT_NE(mesh->GetPlatformData(), nullptr);
    EXPECT_EQ(mesh->GetPlatformData()->pTriLists[0].nCount, 2);
    // A dropped list keeps its slot with a count of zero. Lists after it keep their numbers, so
    // the nodes' start indices stay right.
    EXPECT_EQ(mesh->GetPlatformData()->pTriLists[1].nCount, 0);
    EXPECT_TRUE(log.Contains(
        "Mesh [Room]: triangle list 1 of bucket 0 does not fit its vertices or indices; it is dropped."));
    // One list, while the mesh's tree names two.
    chunk.lists.resize(1);
    eStaticMesh* shorter = ReadStatic([&](cFile& f) { cChunk::WriteStatic(f, chunk); }, 2);
    // Counts the nodes that still start a run. The tree was built for two lists and the chunk has
    // one, so the leaf for list 1 loses its start and becomes a node without a list, while the
    // leaf for list 0 keeps its own.
    int runs = 0;
    for (int n = 0; n < shorter->GetLod(0).m_nodes.GetSize(); ++n)
        runs += shorter->GetLod(0).m_nodes[n].nTriListStart != eStaticMeshLodNode::NO_TRILIST;
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.Contains("Mesh [Room]: node 2 of level 0 starts at list 1 of 1; it draws nothing."));
}

TEST_F(MeshChunkEdges, DynamicListsAreCheckedAgainstVerticesBonesAndRuns) {
    cLogCapture log;
    std::mt19937 rng(3);
    cChunk::Dynamic chunk = SkinnedChunk(rng);
    // Buckets 1 and 2 get copies of lists that are good in bucket 0 and then one bad value each,
    // so a rejection can come from that value alone.
    chunk.buckets[1].skinned.push_back(chunk.buckets[0].skinned[0]);
    chunk.buckets[1].skinned[0].verts[2].bones[0] = 9;  // past the four bind matrices
    chunk.buckets[2].rigid.push_back(chunk.buckets[0].rigid[0]);
    // The node number lies far beyond the small chain the mesh is built on. A rigid list is placed
    // by its node's matrix, so it can't be drawn without a valid one.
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
    // Dropping the lists of other buckets takes nothing from bucket 0: its two morph targets and
    // its skinned vertices still count.
    EXPECT_EQ(mesh->GetMorphChannels(), 2);
    EXPECT_TRUE(mesh->HasSkinVerts());
    cChunk::Dynamic plain;
    plain.buckets[0].rigid = chunk.buckets[0].rigid;
    eDynamicMesh* rigid = DynamicMesh(plain);
    EXPECT_EQ(rigid->GetMorphChannels(), 0);
    EXPECT_FALSE(rigid->HasSkinVerts());
}

}  // namespace

namespace {

// Base for the drawing tests on both paths. Draws are checked from two sides: the device's call
// log shows what reached Direct3D, and the recording materials show which flags, light, scale and
// placement each mesh was announced with.
class ModelDraws : public cMeshDrawTest, public ::testing::WithParamInterface<cMeshPath> {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        StartPath(GetParam().options);
        PlatD3D9SetCallLog(Device(), TRUE);
        // The counters are static and outlive a test, so they are zeroed here for the exact totals
        // expected later.
        for (int& stat : eVideo::s_nStats) stat = 0;
    }
    cRecordingMtl* Recording(uint8_t flags = 0) {
        auto* material = m_kit->New<cRecordingMtl>();
        material->m_nFlags = flags;
        return material;
    }
    // A draw entry as the camera bins would hold it, opaque and unfaded. The sub-index picks a
    // triangle list on a static model and a material bucket on a dynamic one. The remaining fields
    // are zero from the braces.
    eDrawInfo Entry(eGeom* geom, eGeomMtl* material, int sub) {
        eDrawInfo info{};
        info.m_pGeom = geom;
        info.m_pMaterial = material;
        info.m_pCamera = &m_camera;
        info.m_nSubIndex = uint16_t(sub);
        info.m_fAlpha = 1.0f;
        info.m_nFade = 255;
        return info;
    }
    // Counts matches in the call log as plain text. A caller that passes the closing bracket pins
    // down every argument, while one that stops early, as with "SetStreamSource(1, ", accepts any
    // that follow.
    int Count(const std::string& text) {
        const std::string log = PlatD3D9GetCallLog(Device());
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

TEST_P(ModelDraws, StaticListsBecomeEntriesAndDrawTheirRanges) {
    cRecordingMtl* plain = Recording();
    cRecordingMtl* tested = Recording(eGeomMtl::GMF_ALPHATEST);
    cRecordingMtl* pass = Recording();
    tested->m_hMultipass.Add(cHandleT<eMaterial>(pass));
    // Both materials carry both bin bits, 0x01 and 0x10. When the lights' bin later leaves out the
    // alpha-tested list, the flag must be the reason and not the bits.
    plain->m_nBinBits = tested->m_nBinBits = 0x11;
    cChunk::Static chunk;
    chunk.bStrips = true;
    chunk.lists = {Quad(0, 0, true), Quad(2, 1, true), Quad(4, 0, true)};
    // The first node's run holds the first two lists.
    chunk.lists[0].bRunEnd = false;
    eStaticModel* model = StaticModel(StaticMesh(chunk, Levels({3})), {plain, tested});
    eCameraBins bins(0x01, nullptr);
    model->SubmitTriLists(&m_camera, &bins, 0, nullptr, 0.5f, false, 3.0f, false, 0);
    // Three lists and one extra pass make four entries. The pass follows directly after the list
    // it belongs to, so the order is list 0, list 1, the pass over list 1, list 2.
    ASSERT_EQ(bins.GetCount(), 4);
    EXPECT_EQ(bins.GetEntry(1).m_nSubIndex, 1);
    EXPECT_EQ(bins.GetEntry(2).m_pMaterial, pass);
    EXPECT_EQ(bins.GetEntry(2).m_nKey & eDrawInfo::SF_MULTIPASS_MASK, 1);
    EXPECT_EQ(bins.GetEntry(3).m_nSubIndex, 2);
    EXPECT_FLOAT_EQ(bins.GetEntry(3).m_fAlpha, 0.5f);
    // The dynamic lights' bin skips the alpha-tested list.
    eCameraBins lights(0x10, nullptr);
    // Node 1 starts the run of lists 0 and 1. List 1 has the alpha-tested material, so one entry
    // is left.
    model->SubmitNode(&m_camera, &lights, 0, 1, nullptr, 1.0f, 3.0f, false, 0);
    ASSERT_EQ(lights.GetCount(), 1);
    EXPECT_EQ(lights.GetEntry(0).m_nSubIndex, 0);
    // Strips of four indices draw two triangles; the run flag never reaches the call.
    eCameraBinsDraw::InvalidateLastGeom();
    model->Draw(Entry(model, plain, 1));
    // The arguments are primitive type 5 (triangle strip), base vertex 4, lowest index 0, 4
    // vertices, start index 4 and 2 triangles. The second quad's strip begins after the first
    // one's four indices, and four strip indices make 4 - 2 = 2 triangles.
    EXPECT_EQ(Count("DrawIndexedPrimitive(5, 4, 0, 4, 4, 2)"), 1);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_STATIC_TRIANGLES], 2);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_CALLS], 1);
    ASSERT_EQ(plain->m_calls.size(), 1u);
    // This mesh has no vertex colours, so the material is told to use one fixed light for the
    // whole mesh, here white.
    EXPECT_EQ(plain->m_calls[0].flags, eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED);
    EXPECT_EQ(plain->m_calls[0].light, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(plain->m_calls[0].scale, 1.0f / 128.0f);
}

TEST_P(ModelDraws, StaticRunsEndAtTheirFlagOrTheLastList) {
    cRecordingMtl* plain = Recording();
    cChunk::Static chunk;
    chunk.lists = {Quad(0, 0), Quad(2, 0), Quad(4, 0)};
    // With no flag left to end a run, the end of the list array has to stop it. Otherwise the walk
    // would read past the last list.
    for (auto& list : chunk.lists) list.bRunEnd = false;
    eStaticModel* model = StaticModel(StaticMesh(chunk, Levels({3})), {plain, plain});
    eCameraBins bins(0x01, nullptr);
    // The leaves start at lists 0, 1 and 2: each run goes on to the last list.
    const eStaticMeshLod& lod = model->GetStaticModelTemplate()->GetMesh()->GetLod(0);
    int expected = 0;
    for (int n = 0; n < lod.m_nodes.GetSize(); ++n) {
        if (lod.m_nodes[n].nTriListStart == eStaticMeshLodNode::NO_TRILIST) continue;
        // The three leaves add 3 - 0, 3 - 1 and 3 - 2 entries, six in all.
        expected += 3 - lod.m_nodes[n].nTriListStart;
        model->SubmitNode(&m_camera, &bins, 0, n, nullptr, 1.0f, 1.0f, false, 0);
    }
    EXPECT_EQ(bins.GetCount(), expected);
    // Node 0 is an inner node without a list of its own. Submitting it is reported and adds
    // nothing, so the count below stays as it was.
    EXPECT_ASSERTS(model->SubmitNode(&m_camera, &bins, 0, 0, nullptr, 1.0f, 1.0f, false, 0),
                   "pNode->nTriListStart != 0xFFFF");
    EXPECT_EQ(bins.GetCount(), expected);
    // A fourth pass is reported; entries carry passes 1 and 2.
    for (int i = 0; i < 3; ++i) plain->m_hMultipass.Add(cHandleT<eMaterial>(Recording()));
    eCameraBins passes(0x01, nullptr);
    EXPECT_ASSERTS(model->SubmitTriLists(&m_camera, &passes, 0, nullptr, 1.0f, false, 1.0f, false, 0),
                   "pMaterial->hMultipass.GetSize( ) < eDrawInfo::SF_MAX_MULTPASS");
    // Three lists times the material itself and its passes 1 and 2 give nine entries. The third
    // added pass gets none.
    EXPECT_EQ(passes.GetCount(), 9);
}

TEST_P(ModelDraws, ColourStreamsFollowTheMesh) {
    cRecordingMtl* plain = Recording();
    cChunk::Static chunk;
    chunk.lists = {Quad(0, 0)};
    eStaticMesh* mesh = StaticMesh(chunk, Levels({1}));
    // Set before the model is made, because the model's initialisation looks at the mesh to decide
    // whether it needs a colour stream.
    mesh->m_bLit = true;
    eStaticModel* model = StaticModel(mesh, {plain, plain});
    // Initialisation made a white stream of one colour per vertex.
    const eStaticModelPCData* white = model->GetColorData();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->nColors, 4);
    EXPECT_EQ(Bytes(white->pColorBuffer), std::vector<uint8_t>(16, 0xFF));
    model->Draw(Entry(model, plain, 0));
    ASSERT_EQ(plain->m_calls.size(), 1u);
    // With a stream bound, the light comes from the vertices: the fixed-light flag is gone and the
    // mesh-wide light is black with full alpha.
    EXPECT_EQ(plain->m_calls[0].flags & eModelMtl::MESH_LIGHT_FIXED, 0u);
    EXPECT_EQ(plain->m_calls[0].light, 0xFF000000u);
    EXPECT_EQ(Count("SetStreamSource(1, "), 1);
    // A stream whose count no longer fits is dropped, and made again white.
    ASSERT_TRUE(cChunk::AttachColors(*model, {1, 2, 3}, File("colors").c_str()));
    ASSERT_NE(model->GetColorData(), nullptr);
    EXPECT_EQ(model->GetColorData()->nColors, 3);
    model->UpdateColorStream(nullptr);
    ASSERT_NE(model->GetColorData(), nullptr);
    EXPECT_EQ(model->GetColorData()->nColors, 4);
    ASSERT_TRUE(cChunk::AttachColors(*model, {1, 2, 3, 4}, File("colors").c_str()));
    // Colours take four bytes each, lowest byte first, so byte 4 is the low byte of the second
    // colour, 2.
    EXPECT_EQ(Bytes(model->GetColorData()->pColorBuffer)[4], 2);
    // The last argument is the chunk version. A refused read also takes away the stream the model
    // had before, as the null below shows.
    EXPECT_ASSERTS(cChunk::AttachColors(*model, {1}, File("colors").c_str(), 0),
                   "Platform read failed for object of type: [Static Model]. FileVersion: [0/1]");
    EXPECT_EQ(model->GetColorData(), nullptr);
    // A skinned mesh flagged for vertex colours gets no stream; both parts take the model's colour.
    std::mt19937 rng(1);
    eDynamicModel* dynamic = DynamicModel(DynamicMesh(SkinnedChunk(rng), true), {plain, plain});
    EXPECT_EQ(dynamic->GetColorData(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, ModelDraws, MeshPaths(), MeshPathName);

}  // namespace

namespace {

// Skins bucket 0 on the processor and reads the result back from the dynamic vertex cache. The
// order matters: morph weights are set on the model first, then MorphSkin writes the vertices, and
// GetSkinHandle leads to them.
class Skinning : public ModelDraws {
protected:
    // The engine's morph of the stored vertices (same float steps), for the oracle's input.
    static std::vector<eSkinVertex> Morphed(const eDynamicMesh& mesh, const eMorphWeights& weights) {
        const eDynamicMeshPCData& r = *mesh.GetPlatformData();
        const eSkinTriList& list = r.pSkinLists[0][0];
        // Works on a copy, since the stored vertices are the unmorphed source for every pose.
        std::vector<eSkinVertex> verts(r.pSkinVerts + list.nFirstSkinVert,
                                       r.pSkinVerts + list.nFirstSkinVert + list.nSkinVerts);
        const float unit = mesh.GetInvPositionScale(), scale = mesh.GetPositionScale();
        for (int t = 0; t < r.nMorphTargets[0]; ++t) {
            if (!(weights.m_nMask & (1u << t))) continue;
            const eMorphTarget& target = r.pMorphTargets[0][t];
            const float w = target.fScale * weights.m_fValues[t];
            for (int32_t d = 0; d < target.nDeltas; ++d) {
                if (target.pDeltas[d].nIndex >= verts.size()) continue;
                // Treats x, y and z as an array of three, which holds as long as they lie next to
                // each other in the vertex. Each target's result is cut back to 16 bits before the
                // next target adds to it, so the order of the targets affects the last digit.
                int16_t* p = &verts[target.pDeltas[d].nIndex].x;
                for (int a = 0; a < 3; ++a)
                    p[a] = ePackedVertex::Saturate((p[a] * unit + target.pDeltas[d].d[a] * w) * scale);
            }
        }
        return verts;
    }
};

// At random poses and morph weights, what skinning writes into the cache matches a brute-force
// transform of the same packed vertices in double precision.
TEST_P(Skinning, MatchesTheOracleAtRandomPoses) {
    // The seed is fixed, so the same 50 poses and weights come up on each run and a failure can be
    // repeated.
    std::mt19937 rng(11);
    eDynamicMesh* mesh = DynamicMesh(SkinnedChunk(rng, 10));
    eDynamicModel* model = DynamicModel(mesh, {Recording(), Recording()});
    const eDynamicMeshPCData& r = *mesh->GetPlatformData();
    const int n = r.pSkinLists[0][0].nSkinVerts;
    // Weights run below 0 and above 1 on purpose: skinning has to extrapolate the same way as the
    // oracle, not clamp.
    std::uniform_real_distribution<float> weight(-1.0f, 2.0f);
    const double scale = mesh->GetPositionScale();
    double worstPosition = 0.0, worstNormal = 0.0;
    for (int pose = 0; pose < 50; ++pose) {
        const std::vector<mMatrix4> palette = RandomPalette(rng);
        eMorphWeights weights;
        weights.m_nMask = uint32_t(pose % 4);  // none, either and both targets
        weights.m_fValues[0] = weight(rng);
        weights.m_fValues[1] = weight(rng);
        model->SetMorphWeights(weights);
        model->MorphSkin(*mesh, palette.data(), 0);
        ASSERT_TRUE(eDynamicVertCache::IsHandleValid(model->GetSkinHandle(0)));
        const std::vector<eSkinVertex> source = Morphed(*mesh, weights);
        const std::vector<Expected> want = Oracle(r, source.data(), palette, 1.0 / scale);
        const std::vector<Expected> got = Skinned(model->GetSkinHandle(0), n, scale);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                worstPosition = std::max(worstPosition, std::fabs(got[i].p[c] - want[i].p[c]));
                worstNormal = std::max(worstNormal, std::fabs(got[i].n[c] - want[i].n[c]));
                EXPECT_NEAR(got[i].u, want[i].u, 1e-6);
                EXPECT_NEAR(got[i].v, want[i].v, 1e-6);
            }
    }
    if (Shaders()) {
        // Packed positions may be off by one step of the 16-bit grid, 1/1024 of a unit here, and
        // normals by two steps of 1/16384. The float path has no grid, so it gets a plain
        // tolerance of 1e-4.
        EXPECT_LE(worstPosition * scale, 1.0 + 1e-3);
        EXPECT_LE(worstNormal, 2.0 / 16384.0);
    } else {
        EXPECT_LE(worstPosition, 1e-4);
        EXPECT_LE(worstNormal, 1e-4);
    }
}

// Two targets moving one vertex apply in order, each truncated; deltas past the list are skipped.
TEST_P(Skinning, MorphsApplyInOrderAndStayInsideTheList) {
    std::mt19937 rng(2);
    cChunk::Dynamic chunk = SkinnedChunk(rng);
    // Starting at zero makes the arithmetic below exact to follow, with no stored offset to add.
    chunk.buckets[0].skinned[0].verts[0].position = mVector3(0.0f, 0.0f, 0.0f);
    // The list is far shorter than 500 vertices, so this delta has no target. Applied unchecked,
    // it would write outside the morph copy.
    chunk.buckets[0].morphs[1].deltas.push_back({500, {1000, 1000, 1000}});
    eDynamicMesh* mesh = DynamicMesh(chunk);
    eDynamicModel* model = DynamicModel(mesh, {Recording(), Recording()});
    eMorphWeights weights;
    weights.m_nMask = 3;
    weights.m_fValues[0] = 0.33f;
    weights.m_fValues[1] = 0.7f;
    model->SetMorphWeights(weights);
    const std::vector<eSkinVertex> morphed = Morphed(*mesh, weights);
    // Vertex 0 (stored where grouping put it): 100 x 0.01 x 0.33 = 0.33 model units, 337.92 units,
    // truncated to 337; then 30 x 0.02 x 0.7 = 0.42 more: 337 + 430.08 = 767.08, truncated to 767.
    const std::vector<int> order = cChunk::GroupOrder(chunk.buckets[0].skinned[0]);
    // Vertices are regrouped when the chunk is written. The order lists source numbers by stored
    // place, so the place where 0 is found is where source vertex 0 now lies.
    const size_t stored = size_t(std::find(order.begin(), order.end(), 0) - order.begin());
    EXPECT_EQ(morphed[stored].x, 767);
    // Identity bones leave positions as the morph made them, so the cache can be compared with 767
    // / 1024 directly, within one and a half grid steps for the skinning's own rounding.
    const std::vector<mMatrix4> identity(BONES, mMatrix4::Identity());
    model->MorphSkin(*mesh, identity.data(), 0);
    const std::vector<Expected> got = Skinned(model->GetSkinHandle(0), int(morphed.size()), 1024.0);
    ASSERT_GT(got.size(), stored);
    EXPECT_NEAR(got[stored].p[0], 767.0 / 1024.0, 1.5 / 1024.0);
}

TEST_P(Skinning, StaleBucketsDrawOnlyTheirRigidLists) {
    std::mt19937 rng(4);
    eDynamicMesh* mesh = DynamicMesh(SkinnedChunk(rng));
    cRecordingMtl* material = Recording();
    eDynamicModel* model = DynamicModel(mesh, {material, Recording()});
    const int n = mesh->GetPlatformData()->pSkinLists[0][0].nSkinVerts;
    // The frame's budget is nearly used up.
    int32_t handle = 0;
    // Leaves room for n - 1 vertices, one too few. With a capacity of 1000, nothing used and n =
    // 24, the fill is 977 and 23 remain.
    const int32_t fill = eDynamicVertCache::GetCapacity() - eDynamicVertCache::GetUsed(0) - n + 1;
    ASSERT_NE(eDynamicVertCache::Lock(eDynamicVertCache::CACHE_MAIN, fill, &handle), nullptr);
    eDynamicVertCache::Unlock(eDynamicVertCache::CACHE_MAIN, handle);
    const std::vector<mMatrix4> identity(BONES, mMatrix4::Identity());
    model->MorphSkin(*mesh, identity.data(), 0);
    EXPECT_FALSE(eDynamicVertCache::IsHandleValid(model->GetSkinHandle(0)));
    model->Draw(Entry(model, material, 0));
    // The skinned lists are left out because their vertices never reached the cache. The rigid
    // list draws from the mesh's own buffer and needs no handle, hence one call with two
    // triangles.
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES], 2);
    ASSERT_EQ(material->m_calls.size(), 1u);
    EXPECT_EQ(material->m_calls[0].flags, eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED);
}

// A cache whose buffer will not lock is reported, and the bucket stays stale as above.
TEST_P(Skinning, ACacheThatWillNotLockLeavesTheBucketStale) {
    std::mt19937 rng(5);
    eDynamicMesh* mesh = DynamicMesh(SkinnedChunk(rng));
    cRecordingMtl* material = Recording();
    eDynamicModel* model = DynamicModel(mesh, {material, Recording()});
    const std::vector<mMatrix4> identity(BONES, mMatrix4::Identity());
    // Armed only after the mesh and model exist, since the next Lock of any buffer uses it up.
    // Armed earlier, it could hit a buffer being filled during setup.
    ASSERT_TRUE(PlatD3D9FailNext("Lock", D3DERR_INVALIDCALL));
    {
        cLogCapture log;
        model->MorphSkin(*mesh, identity.data(), 0);
        // The cache reports its own failed lock first.
        EXPECT_TRUE(log.Asserted("pV != NULL"));
        EXPECT_TRUE(log.Asserted("pLockedVerts != NULL"));
    }
    EXPECT_FALSE(eDynamicVertCache::IsHandleValid(model->GetSkinHandle(0)));
    model->Draw(Entry(model, material, 0));
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES], 2);
}

TEST_P(Skinning, EveryListOfABucketDrawsTheFirstListsVerticesOncePerFrame) {
    std::mt19937 rng(6);
    eDynamicMesh* mesh = DynamicMesh(SkinnedChunk(rng));
    cRecordingMtl* material = Recording();
    eDynamicModel* model = DynamicModel(mesh, {material, Recording()});
    model->SetColor(mColor(0xFF336699u));
    model->Update(20.0f);
    eCamera second = m_camera;
    eCameraBins bins(0x01, nullptr);
    const int before = model->GetSkinnedSurfaceCount();
    // The first Cull skins the model and the second, from another camera in the same frame, must
    // reuse that result. The count of skinned surfaces therefore rises once and then stands still.
    model->Cull(1, &m_camera, &m_camera.GetWorldFrustum(), &bins, mFrustum::CLIP_START, 0, nullptr, 1.0f);
    const int once = model->GetSkinnedSurfaceCount();
    model->Cull(2, &second, &second.GetWorldFrustum(), &bins, mFrustum::CLIP_START, 0, nullptr, 1.0f);
    EXPECT_GT(once, before);
    EXPECT_EQ(model->GetSkinnedSurfaceCount(), once);
    // The cache position of the bucket's first skinned vertex. All the skinned lists of the bucket
    // pass it as their base vertex and differ in their index ranges.
    const int base = eDynamicVertCache::GetFirstVertex(model->GetSkinHandle(0));
    const eDynamicMeshPCData& r = *mesh->GetPlatformData();
    ClearCalls();
    model->Draw(Entry(model, material, 0));
    // Primitive type 4 is a triangle list, so the counts in the lists are already triangles.
    const char* type = "4";
    for (int i = 0; i < 2; ++i) {
        const eSkinTriList& list = r.pSkinLists[0][i];
        EXPECT_EQ(Count("DrawIndexedPrimitive(" + std::string(type) + ", " + std::to_string(base) + ", 0, " +
                        std::to_string(list.nSkinVerts) + ", " + std::to_string(list.nStartIndex) + ", " +
                        std::to_string(list.nCount) + ")"),
                  1)
            << i;
    }
    // Two skinned lists and one rigid list make three calls, but the material is set up twice:
    // once for the skinned lists together and once for the rigid one, which has its own placement
    // from node 2.
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 3u);
    ASSERT_EQ(material->m_calls.size(), 2u);
    EXPECT_EQ(material->m_calls[0].light, 0xFF336699u);
    EXPECT_EQ(material->m_calls[1].light, 0xFF336699u);
    EXPECT_TRUE(material->m_calls[1].placement == model->GetNodeToWorld(2));
    EXPECT_FLOAT_EQ(material->m_calls[0].scale, 1.0f / 1024.0f);
    // A bucket past the mesh's materials is reported and draws nothing.
    ClearCalls();
    EXPECT_ASSERTS(model->Draw(Entry(model, material, 7)), "nMaterial < pMesh->nMaterials");
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 0u);
}

TEST_P(Skinning, TheShadowBucketDrawsOnlyThisFramesBatch) {
    std::mt19937 rng(8);
    eMeshBuilder builder;
    AddChain(builder);
    std::vector<eMeshBuilder::ShadowVertex> verts(4);
    verts[1].position = mVector3(1, 0, 0);
    verts[2].position = mVector3(0, 1, 0);
    verts[3].position = mVector3(0, 0, 1);
    // A closed tetrahedron: four faces in which each edge is used twice, in opposite directions.
    // The last argument puts the shadow in bucket 1, the one drawn below.
    ASSERT_TRUE(builder.SetShadow(verts, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 1));
    eDynamicMesh* mesh = m_kit->Mesh(builder);
    ASSERT_TRUE(cChunk::Attach(*mesh, SkinnedChunk(rng), File("shadow.chunk").c_str()));
    cRecordingMtl* material = Recording();
    eDynamicModel* model = DynamicModel(mesh, {Recording(), material});
    // Nothing has submitted a shadow batch in this frame, so the draw must return before it
    // touches the material or the device.
    model->Draw(Entry(model, material, 1));
    EXPECT_TRUE(material->m_calls.empty());
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, Skinning, MeshPaths(), MeshPathName);

class Silhouettes : public Skinning {};

// Extrusion reads the skinned vertices of the main cache and writes moved copies to the alternate
// one, returning the first vertex there or -1. The skinned originals stay in place for the
// comparison.
TEST_P(Silhouettes, ExtrudeAlongNormalsIntoTheAlternateCache) {
    std::mt19937 rng(9);
    eDynamicMesh* mesh = DynamicMesh(SkinnedChunk(rng));
    auto* outline = m_kit->New<eSilhouetteModelMtl>();
    eDynamicModel* model = DynamicModel(mesh, {outline, Recording()});
    const std::vector<mMatrix4> palette = RandomPalette(rng);
    model->MorphSkin(*mesh, palette.data(), 0);
    const int n = mesh->GetPlatformData()->pSkinLists[0][0].nSkinVerts;
    const int base = eDynamicVertCache::GetFirstVertex(model->GetSkinHandle(0));
    eDrawInfo info = Entry(model, outline, 0);
    info.m_nDepth = 10;
    if (Shaders()) {
        // With vertex shaders the processor doesn't extrude: the call is reported and returns -1,
        // and the rest of the test applies to the fixed-function path alone.
        EXPECT_ASSERTS(EXPECT_EQ(model->ExtrudeSilhouette(base, n, info, outline), -1),
                       "!eVideoPlatform::HasVertexShaders( )");
        return;
    }
    const int moved = model->ExtrudeSilhouette(base, n, info, outline);
    ASSERT_GE(moved, 0);
    const float d = outline->GetOffset(info);
    const std::vector<Expected> skinned = Skinned(model->GetSkinHandle(0), n, 1.0);
    const std::vector<uint8_t> alt = Bytes(eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_ALT));
    ASSERT_GE(alt.size(), size_t(moved + n) * 32);
    for (int i = 0; i < n; ++i) {
        eFloatVertex v;
        std::memcpy(&v, &alt[size_t(moved + i) * 32], 32);
        // Each vertex moves along its normal by the material's offset, so x = 1.0 with a normal x
        // of 0.5 and an offset of 0.1 ends at 1.05. The normal itself is copied unchanged.
        EXPECT_NEAR(v.x, skinned[size_t(i)].p[0] + skinned[size_t(i)].n[0] * d, 1e-5);
        EXPECT_NEAR(v.z, skinned[size_t(i)].p[2] + skinned[size_t(i)].n[2] * d, 1e-5);
        EXPECT_FLOAT_EQ(float(v.nx), float(skinned[size_t(i)].n[0]));
    }
    // Another kind of material: -1, and the draw keeps only the rigid lists.
    cRecordingMtl* plain = Recording();
    EXPECT_ASSERTS(EXPECT_EQ(model->ExtrudeSilhouette(base, n, info, plain), -1), "pMtl != NULL");
    // The bin bits send the draw down the silhouette route although the material is of another
    // kind. That route finds no silhouette material, so the skinned lists are skipped and the one
    // rigid list still draws.
    plain->m_nBinBits = eSilhouetteModelMtl::BIN_SILHOUETTES;
    ClearCalls();
    EXPECT_ASSERTS(model->Draw(Entry(model, plain, 0)), "pMtl != NULL");
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, Silhouettes, MeshPaths(), MeshPathName);

}  // namespace

namespace {

// Values past the 16-bit range saturate rather than wrap (positions past 32 units at 1024 units a
// unit, normals blended past length 2, texture coordinates past 32).
TEST(PackedVertex, PackTruncatesAndSaturates) {
    struct Case {
        float value;
        int16_t packed;
    };
    // Truncation goes toward zero on both sides, so 1.99 steps pack to 1 and -1.99 to -1. At 1024
    // per unit 40.0 would be 40960, past the 16-bit limit, and 31.9999 gives 32767.9, which
    // truncates to 32767. NaN becomes 0.
    const Case cases[] = {{1.99f / 1024.0f, 1}, {-1.99f / 1024.0f, -1}, {40.0f, 32767},
                          {-40.0f, -32768},     {31.9999f, 32767},      {std::nanf(""), 0}};
    for (const Case& c : cases) {
        ePackedVertex v;
        // The normal gets a sixteenth of the value because its scale, 16384, is sixteen times
        // 1024. All three fields therefore reach the same number of steps: 40 / 16 = 2.5, and 2.5
        // x 16384 is again 40960.
        v.Pack(mVector3(c.value, 0, 0), mVector3(c.value / 16.0f, 0, 0), c.value, 0.0f, 1024.0f);
        EXPECT_EQ(v.x, c.packed) << c.value;
        EXPECT_EQ(v.u, c.packed) << c.value;
        EXPECT_EQ(v.nx, ePackedVertex::Saturate(c.value / 16.0f * 16384.0f)) << c.value;
    }
    ePackedVertex v;
    // 3 x 16384 = 49152 doesn't fit in 16 bits and stops at 32767, while the negative side reaches
    // one further, to -32768.
    v.Pack(mVector3(0, 0, 0), mVector3(3.0f, -3.0f, 0), 0, 0, 1024.0f);
    EXPECT_EQ(v.nx, 32767);
    EXPECT_EQ(v.ny, -32768);
}

class LongLists : public Skinning {};

// A list longer than the morph copy is reported and skinned without its morphs.
TEST_P(LongLists, SkinWithoutMorphs) {
    cChunk::Dynamic chunk;
    cChunk::SkinList list;
    // 3000 is the first length that fails the check nSkinVerts < 3000, so this tests the limit
    // itself.
    list.verts.resize(3000);
    for (size_t i = 0; i < list.verts.size(); ++i) list.verts[i].position = mVector3(0.001f * float(i), 0, 0);
    list.indices = {0, 1, 2};
    chunk.buckets[0].skinned.push_back(list);
    // Applied, this target would move vertex 0 by 100 x 1.0 x 1.0 = 100 units, far past what the
    // packed form holds. An x of exactly 0 at the end therefore proves that the morph was left out
    // while the skinning still ran.
    chunk.buckets[0].morphs.push_back({1.0f, {{0, {100, 100, 100}}}});
    eDynamicMesh* mesh = DynamicMesh(chunk);
    eDynamicModel* model = DynamicModel(mesh, {Recording(), Recording()});
    eMorphWeights weights;
    weights.m_nMask = 1;
    weights.m_fValues[0] = 1.0f;
    model->SetMorphWeights(weights);
    const std::vector<mMatrix4> identity(BONES, mMatrix4::Identity());
    EXPECT_ASSERTS(model->MorphSkin(*mesh, identity.data(), 0), "nSkinVerts < 3000");
    const std::vector<Expected> got = Skinned(model->GetSkinHandle(0), 3, 1024.0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].p[0], 0.0);
}

// A fixture derived from another doesn't take over its tests or its parameters, so each of these
// suites needs its own instantiation to run at all.
INSTANTIATE_TEST_SUITE_P(Paths, LongLists, MeshPaths(), MeshPathName);

}  // namespace
