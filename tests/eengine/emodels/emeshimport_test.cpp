// The glTF and OBJ import: files written here (the glTF one by assimp's exporter from a scene made
// here, the OBJ one as text) go through the importer, and the object files it writes load back
// into meshes and animations that draw, skin and pose as the source says.
#include <gtest/gtest.h>

#if defined(KG_MESH_IMPORTER)

#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ccore/cfilesystem.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "eengine/emodels/eanimation.h"
#include "emeshimporter.h"
#include "meshdrawkit.h"

namespace {

constexpr float HALF_PI = 1.5707963267948966f;
constexpr uint32_t FIRST = 0x1A5E0001u;

// Root (holding the mesh), Hips at the origin and Spine 1 up z; a ribbon of three rings from z = 0
// to 2 facing -y: the bottom ring on Hips, the middle one 0.6 Hips and 0.4 Spine, the top on Spine.
// "Bend" turns Spine 90 degrees about x over one second.
std::unique_ptr<aiScene> BentRibbonScene() {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("Root");
    aiNode* hips = new aiNode("Hips");
    aiNode* spine = new aiNode("Spine");
    spine->mTransformation = aiMatrix4x4::Translation(aiVector3D(0, 0, 1), spine->mTransformation);
    scene->mRootNode->addChildren(1, &hips);
    hips->addChildren(1, &spine);
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};

    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial() };
    auto* mesh = new aiMesh();
    mesh->mName = "Ribbon";
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = 6;
    mesh->mVertices = new aiVector3D[6];
    mesh->mNormals = new aiVector3D[6];
    mesh->mTextureCoords[0] = new aiVector3D[6];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < 6; ++i) {
        const float x = i % 2 ? 0.25f : -0.25f, z = float(i / 2);
        mesh->mVertices[i] = aiVector3D(x, 0, z);
        mesh->mNormals[i] = aiVector3D(0, -1, 0);
        mesh->mTextureCoords[0][i] = aiVector3D(float(i % 2), z * 0.5f, 0);
    }
    mesh->mNumFaces = 4;
    mesh->mFaces = new aiFace[4];
    const unsigned faces[4][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}};
    for (int f = 0; f < 4; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3]{faces[f][0], faces[f][1], faces[f][2]};
    }
    mesh->mNumBones = 2;
    mesh->mBones = new aiBone*[2];
    const struct {
        const char* name;
        float z;
        aiVertexWeight weights[4];
    } bones[2] = {{"Hips", 0.0f, {{0, 1.0f}, {1, 1.0f}, {2, 0.6f}, {3, 0.6f}}},
                  {"Spine", 1.0f, {{2, 0.4f}, {3, 0.4f}, {4, 1.0f}, {5, 1.0f}}}};
    for (int b = 0; b < 2; ++b) {
        aiBone* bone = mesh->mBones[b] = new aiBone();
        bone->mName = bones[b].name;
        aiMatrix4x4::Translation(aiVector3D(0, 0, -bones[b].z), bone->mOffsetMatrix);
        bone->mNumWeights = 4;
        bone->mWeights = new aiVertexWeight[4];
        for (int w = 0; w < 4; ++w) bone->mWeights[w] = bones[b].weights[w];
    }
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh* [1] { mesh };

    auto* animation = new aiAnimation();
    animation->mName = "Bend";
    animation->mTicksPerSecond = 1000.0;
    animation->mDuration = 1000.0;
    animation->mNumChannels = 1;
    animation->mChannels = new aiNodeAnim*[1];
    aiNodeAnim* channel = animation->mChannels[0] = new aiNodeAnim();
    channel->mNodeName = "Spine";
    channel->mNumPositionKeys = 2;
    channel->mPositionKeys = new aiVectorKey[2]{{0.0, aiVector3D(0, 0, 1)}, {1000.0, aiVector3D(0, 0, 1)}};
    channel->mNumRotationKeys = 2;
    channel->mRotationKeys =
        new aiQuatKey[2]{{0.0, aiQuaternion()}, {1000.0, aiQuaternion(aiVector3D(1, 0, 0), HALF_PI)}};
    channel->mNumScalingKeys = 2;
    channel->mScalingKeys = new aiVectorKey[2]{{0.0, aiVector3D(1, 1, 1)}, {1000.0, aiVector3D(1, 1, 1)}};
    scene->mNumAnimations = 1;
    scene->mAnimations = new aiAnimation* [1] { animation };
    return scene;
}

class MeshImport : public cMeshDrawTest {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        StartPath("");
    }
    std::string Folder() { return File("content"); }
    // The object of the class that the importer wrote under the GUID, loaded as the game loads it.
    template <class T>
    T* LoadBack(const cGUID& guid) {
        T* object = static_cast<T*>(cNewObject<T>(m_kit->Pool(), nullptr));
        m_kit->Adopt(object);
        object->SetGUID(guid);
        const std::string root = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(Folder().c_str());
        const bool loaded = object->Load();
        cFileSystem::SetDataRoot(root.c_str());
        EXPECT_TRUE(loaded);
        cManager::Add(object);
        return object;
    }
    // The ribbon exported as a binary glTF file.
    std::string RibbonFile() {
        const std::string glb = File("ribbon.glb");
        const std::unique_ptr<aiScene> scene = BentRibbonScene();
        Assimp::Exporter exporter;
        EXPECT_EQ(exporter.Export(scene.get(), "glb2", glb), AI_SUCCESS) << exporter.GetErrorString();
        return glb;
    }
    // The OBJ file of a box from the origin to (side, side, side).
    std::string BoxFile(int side) {
        const std::string obj = File("box" + std::to_string(side) + ".obj");
        std::ofstream out(obj);
        out << "o Box\n";
        for (int i = 0; i < 8; ++i)
            out << "v " << (i & 1) * side << " " << (i >> 1 & 1) * side << " " << (i >> 2 & 1) * side << "\n";
        const int quads[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                 {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
        for (const auto& q : quads) out << "f " << q[0] << " " << q[1] << " " << q[2] << " " << q[3] << "\n";
        return obj;
    }
    // Where Spine's +y points halfway through the bend, the mesh bound to a model.
    mVector3 HalfBentTip(eDynamicMesh* mesh, eAnimation* bend) {
        std::vector<eMaterial*> materials(mesh->GetNumMaterials(), m_kit->Material("skin"));
        eDynamicModel* model = DynamicModel(mesh, materials);
        EXPECT_GT(model->PlayAnimation(cHandleT<eAnimation>(bend), cTime()).GetTicks(), 0);
        for (int i = 0; i < 15; ++i) model->Update(20.0f);
        mVector3 tip;
        tip.Transform(mVector3(0, 1, 0), model->GetNodeToWorld(mesh->GetFirstSkinNode() + 1));
        return tip;
    }
};

TEST_F(MeshImport, GltfBecomesASkinnedMeshAndAnAnimationThatBendsIt) {
    const std::string glb = RibbonFile();
    eMeshImporter::Result result;
    std::string error;
    ASSERT_TRUE(eMeshImporter::Import(glb, Folder(), FIRST, &result, &error)) << error;
    EXPECT_TRUE(result.bDynamic);
    EXPECT_EQ(result.mesh, cGUID(FIRST, 1));
    EXPECT_EQ(result.nVerts, 6);
    EXPECT_EQ(result.nTriangles, 4);
    ASSERT_EQ(result.animations.size(), 1u);

    eDynamicMesh* mesh = LoadBack<eDynamicMesh>(result.mesh);
    // The exporter may add a scene node above the root: the skin runs from Hips either way.
    const int hips = mesh->GetFirstSkinNode();
    ASSERT_EQ(mesh->GetNumNodes(), hips + 2);
    EXPECT_STREQ(mesh->GetNode(hips).m_name.c_str(), "Hips");
    EXPECT_STREQ(mesh->GetNode(hips + 1).m_name.c_str(), "Spine");
    EXPECT_EQ(mesh->GetNode(hips + 1).m_nParent, hips);
    ASSERT_EQ(mesh->GetNumBindMatrices(), 2);
    EXPECT_NEAR(mesh->GetBindMatrices()[1].m_pos.z, -1.0f, 1e-6f);
    const eDynamicMeshPCData* data = mesh->GetPlatformData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->nSkinLists[0], 1);
    const eSkinTriList& list = data->pSkinLists[0][0];
    EXPECT_EQ(list.nSkinVerts, 6);
    EXPECT_EQ(list.nCount, 4);
    // Four one-bone vertices, then the two of the middle ring with their weights as bytes.
    EXPECT_EQ(list.nBones[0], 4);
    EXPECT_EQ(list.nBones[1], 2);
    const eSkinVertex& middle = data->pSkinVerts[list.nFirstSkinVert + 4];
    EXPECT_NEAR(middle.nWeights[middle.nBone0 == 0 ? 0 : 1] / 255.0, 0.6, 1.0 / 255.0);

    // Bound to a model, halfway through the animation Spine's +y has turned 45 degrees towards +z.
    eAnimation* bend = LoadBack<eAnimation>(result.animations[0]);
    EXPECT_STREQ(bend->GetName(), "Bend");
    const mVector3 tip = HalfBentTip(mesh, bend);
    EXPECT_NEAR(tip.x, 0.0f, 1e-3f);
    EXPECT_NEAR(tip.y, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(tip.z, 1.0f + std::sqrt(0.5f), 1e-3f);
}

TEST_F(MeshImport, ObjBecomesAStaticMeshOfOneLevel) {
    const std::string obj = BoxFile(1);
    eMeshImporter::Result result;
    std::string error;
    ASSERT_TRUE(eMeshImporter::Import(obj, Folder(), FIRST, &result, &error)) << error;
    EXPECT_FALSE(result.bDynamic);
    EXPECT_EQ(result.nTriangles, 12);
    eStaticMesh* mesh = LoadBack<eStaticMesh>(result.mesh);
    const eStaticMeshPCData* data = mesh->GetPlatformData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->nTriLists, 1);
    EXPECT_EQ(data->pTriLists[0].nCount, 12);
    // Every packed corner is a corner of the unit box.
    for (int i = 0; i < data->nVerts; ++i) {
        const ePackedVertex& v = data->pPackedVerts[i];
        for (int16_t c : {v.x, v.y, v.z}) EXPECT_TRUE(c == 0 || c == 128) << i << ": " << c;
    }
}

// A model beyond the packed positions' range is refused with the scale that would fit (cut to two
// figures), writing nothing; imported at that scale its vertices, bind matrices and animated
// positions are all grown by it.
TEST_F(MeshImport, AModelTooLargeIsToldTheScaleThatFits) {
    std::string error;
    EXPECT_FALSE(eMeshImporter::Import(RibbonFile(), Folder(), FIRST, nullptr, &error, 20.0f));
    EXPECT_EQ(error, "a vertex lies beyond 32 units of the model's origin; --scale 15 would fit");
    const std::string box = BoxFile(600);
    EXPECT_FALSE(eMeshImporter::Import(box, Folder(), FIRST, nullptr, &error));
    EXPECT_EQ(error, "a vertex lies beyond 256 units of the origin; --scale 0.42 would fit");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Folder()) / "Meshes"));

    eMeshImporter::Result result;
    ASSERT_TRUE(eMeshImporter::Import(RibbonFile(), Folder(), FIRST, &result, &error, 15.0f)) << error;
    eDynamicMesh* mesh = LoadBack<eDynamicMesh>(result.mesh);
    ASSERT_EQ(mesh->GetNumBindMatrices(), 2);
    EXPECT_NEAR(mesh->GetBindMatrices()[1].m_pos.z, -15.0f, 1e-5f);
    const mVector3 tip = HalfBentTip(mesh, LoadBack<eAnimation>(result.animations[0]));
    EXPECT_NEAR(tip.y, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(tip.z, 15.0f + std::sqrt(0.5f), 1e-3f);

    ASSERT_TRUE(eMeshImporter::Import(box, Folder(), FIRST + 1, &result, &error, 0.42f)) << error;
    const eStaticMeshPCData* data = LoadBack<eStaticMesh>(result.mesh)->GetPlatformData();
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < data->nVerts; ++i) {
        const ePackedVertex& v = data->pPackedVerts[i];
        for (int16_t c : {v.x, v.y, v.z})
            EXPECT_TRUE(c == 0 || std::abs(c - 32256) <= 1) << i << ": " << c;  // 252 units
    }
}

// Debian's sample models of the importer's library (assimp-testmodels): every glTF 2.0 and OBJ
// file is taken or refused with its reason, and none brings the import down.
TEST_F(MeshImport, TheSampleModelsImportOrSayWhy) {
    const std::filesystem::path root = "/usr/share/assimp/models";
    if (!std::filesystem::is_directory(root / "glTF2") || !std::filesystem::is_directory(root / "OBJ"))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    int taken[2] = {0, 0}, files = 0;
    for (const char* kind : {"glTF2", "OBJ"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / kind)) {
            std::string extension = entry.path().extension().string();
            for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (extension != ".glb" && extension != ".gltf" && extension != ".obj") continue;
            const std::string folder = Folder() + "/" + std::to_string(++files);
            std::string error;
            eMeshImporter::Result result;
            if (eMeshImporter::Import(entry.path().string(), folder, FIRST, &result, &error)) {
                ++taken[extension == ".obj"];
                EXPECT_GT(result.nTriangles, 0) << entry.path();
                continue;
            }
            EXPECT_FALSE(error.empty()) << entry.path();
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "Meshes")) << entry.path();
            std::printf("refused %s: %s\n", entry.path().c_str(), error.c_str());
        }
    std::printf("%d files: %d glTF and %d OBJ models taken\n", files, taken[0], taken[1]);
    EXPECT_GT(taken[0], 0);
    EXPECT_GT(taken[1], 0);
}

TEST_F(MeshImport, FilesThatDoNotImportSayWhyAndWriteNothing) {
    const std::string garbage = File("garbage.glb"), text = File("notes.txt");
    std::ofstream(garbage) << "glTF but not really";
    std::ofstream(text) << "hello";
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{text, "not a .glb, .gltf or .obj file"},
                 {garbage, "cannot read"},
                 {File("missing.obj"), "cannot read"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(eMeshImporter::Import(c.path, Folder(), FIRST, nullptr, &error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Folder()) / "Meshes"));
}

}  // namespace

#else

TEST(MeshImport, NeedsAssimp) { GTEST_SKIP() << "built without assimp: no kg_meshbuilder import"; }

#endif
