// Skinning on the processor: eDynamicModel::MorphSkin of one bucket into the dynamic vertex cache
// on the shader path (packed output), beside Ogre's software skinning (its SIMD implementation, when
// the library is installed) and a plain GLM loop over the same vertices as floats, for 10,000
// four-bone vertices and for a realistic mix (60% one-bone vertices in runs, 25% two, 10% three,
// 5% four; Ogre is called once per group at its weight count). The outputs are checked against
// each other at the first iteration, within the packing's precision.
//
// Mesh load (with assimp installed): a 20,000-vertex skinned mesh (eight materials of 2,500
// vertices on a chain of 16 bones) read from data.pak with its drawing chunk, beside assimp's
// ReadFileFromMemory of the same mesh as binary glTF without post-processing. The glTF file is
// written by assimp's exporter from the procedural scene and ours imported from it by the import
// command's library.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "benchvideo.h"
#include "ccore/ccore.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/emesh_pc.h"
#include "eengine/emodels/eskin.h"
#include "eengine/erender/edynamicvertcache_pc.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "emeshbuilder.h"
#include "emeshchunkbuilder.h"
#include "win32/windows.h"
#if defined(KG_BENCH_OGRE)
#include "eengine/skinning_ogre.h"
#endif
#if defined(KG_BENCH_ASSIMP)
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ccore/cfilesystem.h"
#include "cpackwriter.h"
#include "emeshimporter.h"
#endif

namespace {

// The total over all bone counts in FOUR_BONES and in MIX. Run reports this many items per
// iteration, so a new mix has to add up to it too.
constexpr int VERTS = 10000;
constexpr int BONES = 16;

// Each Scene calls this, and so does the mesh load, so StartBenchVideo has to accept repeated
// calls in one process.
void StartVideo() { StartBenchVideo("/windowed /width 64 /height 48"); }

// Weights in 255ths that sum to 1 exactly as bytes: Ogre's skinning takes the weights of a vertex
// to sum to 1, ours stores two- and three-bone weights as they come.
constexpr int WEIGHTS[4][4] = {{255}, {153, 102}, {102, 102, 51}, {102, 51, 51, 51}};

// The vertices of one bucket: counts[b] vertices of b + 1 bones.
eMeshChunkBuilder::Dynamic Chunk(const int counts[4], std::mt19937& rng) {
    // Vertices are appended in order of bone count, all one-bone vertices first. Unpack and
    // OgreData depend on such groups when they tell a vertex's bone count from its index.
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_int_distribution<int> bone(0, BONES - 1);
    eMeshChunkBuilder::SkinList list;
    for (int bones = 1; bones <= 4; ++bones)
        for (int i = 0; i < counts[bones - 1]; ++i) {
            eMeshChunkBuilder::SkinVertex v;
            v.position = mVector3(u(rng), u(rng), u(rng));
            v.normal = mVector3(u(rng), u(rng), u(rng));
            v.normal.Normalize();
            v.u = u(rng);
            v.v = u(rng);
            v.nBones = bones;
            // One-bone vertices in runs of about 40 on one bone.
            const int runBone = (i / 40) % BONES;
            // One-bone vertices 0 to 39 take bone 0, 40 to 79 bone 1, and vertex 640 starts again
            // at bone 0. The other groups draw each bone at random, so a vertex may name one bone
            // twice; its weights then simply add up.
            for (int k = 0; k < bones; ++k) {
                v.bones[k] = uint8_t(bones == 1 ? runBone : bone(rng));
                v.weights[k] = float(WEIGHTS[bones - 1][k]) / 255.0f;
            }
            list.verts.push_back(v);
        }
    // One triangle is enough, as the benchmark skins the vertices and does not draw them.
    list.indices = {0, 1, 2};
    eMeshChunkBuilder::Dynamic chunk;
    chunk.buckets[0].skinned.push_back(list);
    return chunk;
}

// The stored skin vertices as floats with four bones and weights, for the baseline.
struct FloatSkin {
    glm::vec3 position, normal;
    // Slots beyond a vertex's own bone count hold bone 0 with weight 0, so SkinFloats can run four
    // bones for every vertex without a branch.
    int bones[4];
    float weights[4];
};

// One mesh and one palette, held in the forms the skinners want: the engine's packed vertices with
// m_palette, floats with m_glm, and with Ogre its own arrays. The constructor builds the engine's
// side first and Unpack derives the others from the stored vertices, so all skinners start from
// the same rounded input. Skin, SkinFloats and SkinOgre are the timed calls; the two disagreement
// methods compare their outputs beforehand.
class Scene {
public:
    explicit Scene(const int counts[4]) {
        StartVideo();
        m_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_videoPool);
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        // The first argument is the parent's index. Root is node 0 and bone i hangs on node i, so
        // the bones form one chain of nodes 1 to 16, which the 1 and BONES passed to SetSkin
        // match.
        for (int i = 0; i < BONES; ++i) builder.AddNode(i, mMatrix4::Identity(), "Bone");
        builder.SetSkin(1, BONES);
        builder.SetMaterials(1, 2.0f);
        m_pMesh = builder.BuildDynamic(&m_pool);
        Register(m_pMesh);
        // A fixed seed, so that each run skins the same vertices with the same palette.
        std::mt19937 rng(7);
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/kg_bench_XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        const std::string path = std::string(folder) + "/skin.chunk";
        if (!eMeshChunkBuilder::Attach(*m_pMesh, Chunk(counts, rng), path.c_str())) std::abort();
        std::remove(path.c_str());
        // rmdir takes only an empty folder, so the chunk file has to be removed first.
        rmdir(folder);
        auto* material = New<eOnePassModelMtl>();
        auto* set = New<eModelMtlSet>();
        set->m_materials.Add(cHandleT<eMaterial>(material));
        auto* skin = New<eSkin>();
        skin->m_materialSets.Add(cHandleT<eMaterialSet>(set));
        auto* modelTemplate = New<eDynamicModelTemplate>();
        modelTemplate->m_hMesh = m_pMesh;
        modelTemplate->m_skins.Add(cHandleT<eSkin>(skin));
        // Initialised after the mesh and the skin are in place. The chain is material, material
        // set, skin, template, with one entry at each step.
        modelTemplate->Initialize(&m_pool, true);
        // Made without New, so the model is not in m_objects and the destructor deletes it by
        // itself.
        m_pModel = static_cast<eDynamicModel*>(cNewObject<eDynamicModel>(&m_pool, nullptr));
        m_pModel->SetTemplate(modelTemplate->GetHandle(), true);
        for (int i = 0; i < BONES; ++i) {
            // The fixed z of 1 keeps the axis from having zero length, whatever the two random
            // parts are.
            mVector3 axis(u(rng), u(rng), 1.0f);
            axis.Normalize();
            m_palette[i] = mMatrix4::Identity();
            m_palette[i].SetAxisAngle(axis, 30.0f * float(i));
            m_palette[i].m_pos = mVector3(0.1f * float(i), -0.05f * float(i), 0.2f);
            // Row r of our matrix becomes column r of GLM's, since GLM indexes by column and
            // multiplies a column vector. Our row 3, the translation, thus lands in GLM's column
            // 3.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) m_glm[i][r][c] = m_palette[i][r][c];
            m_glm[i][3][3] = 1.0f;
        }
        // Has to come last: it reads the vertices Attach stored and, with Ogre, the finished
        // palette.
        Unpack();
    }
    ~Scene() {
        // Users go before what they use: the model, then the template, skin, set and material in
        // reverse order of creation, and at last the mesh the template refers to.
        delete m_pModel;
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
        delete m_pMesh;
    }

    // One frame's skinning, the cache handed back at its end.
    void Skin() {
        // Ending the frame inside the timed call lets every iteration skin afresh and keeps the
        // cache from filling up. The output must not be read after it, which is why Disagreement
        // does not rely on this call's result.
        m_pModel->MorphSkin(*m_pMesh, m_palette, 0);
        eVideo::EndFrame(cTime());
    }
    // The baseline: every vertex through four weighted matrices.
    void SkinFloats() {
        for (size_t i = 0; i < m_floats.size(); ++i) {
            const FloatSkin& v = m_floats[i];
            glm::vec4 p(0.0f), n(0.0f);
            // With w = 1 a position picks up the translation; with w = 0 a normal is only rotated.
            const glm::vec4 p0(v.position, 1.0f), n0(v.normal, 0.0f);
            for (int k = 0; k < 4; ++k) {
                p += v.weights[k] * (m_glm[v.bones[k]] * p0);
                n += v.weights[k] * (m_glm[v.bones[k]] * n0);
            }
            m_out[i] = {glm::vec3(p), glm::vec3(n), {}, {}};
        }
        benchmark::DoNotOptimize(m_out.data());
    }
#if defined(KG_BENCH_OGRE)
    // Ogre's skinning of every group at its weight count.
    void SkinOgre() {
        for (const cOgreSkinRun& run : m_ogreRuns) OgreSkin(run);
        benchmark::DoNotOptimize(m_ogreOut.data());
    }
    // The largest position difference of Ogre's output from the GLM loop's.
    double OgreDisagreement() {
        SkinOgre();
        SkinFloats();
        double worst = 0.0;
        // The measure is the largest difference along a single axis, not a distance. Ogre's output
        // has six floats a vertex, so vertex i starts at 6 * i.
        for (size_t i = 0; i < m_out.size(); ++i)
            for (int c = 0; c < 3; ++c)
                worst =
                    std::max(worst, double(std::fabs(m_ogreOut[6 * i + size_t(c)] - m_out[i].position[c])));
        return worst;
    }
#endif
    // The largest position difference (model units) of the cache from the baseline.
    double Disagreement() {
        // After one whole frame, MorphSkin runs again without ending the frame, so that the cache
        // still holds the vertices while they are read below.
        Skin();
        m_pModel->MorphSkin(*m_pMesh, m_palette, 0);
        SkinFloats();
        UINT size = 0;
        const auto* bytes = static_cast<const ePackedVertex*>(PlatD3D9GetBufferBytes(
            eDynamicVertCache::GetCurrentBuffer(eDynamicVertCache::CACHE_MAIN), &size));
        // The model's vertices need not start at the buffer's beginning; every index below is
        // relative to this one.
        const int first = eDynamicVertCache::GetFirstVertex(m_pModel->GetSkinHandle(0));
        double worst = 0.0;
        for (size_t i = 0; bytes && i < m_out.size(); ++i) {
            const ePackedVertex& v = bytes[size_t(first) + i];
            // Packed positions are in 1/1024 of a unit; dividing by a double keeps the comparison
            // from adding float rounding of its own.
            worst = std::max({worst, std::fabs(v.x / 1024.0 - m_out[i].position.x),
                              std::fabs(v.y / 1024.0 - m_out[i].position.y),
                              std::fabs(v.z / 1024.0 - m_out[i].position.z)});
        }
        // Hands the cache back now that the comparison is done, as Skin does, so the timed loop
        // starts with a new frame.
        eVideo::EndFrame(cTime());
        return worst;
    }

private:
    template <class T>
    T* New() {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        Register(object);
        // Creation order is recorded because the destructor walks it backwards.
        m_objects.push_back(object);
        return object;
    }
    void Register(cObject* object) {
        // Shared by all scenes in the process, so an object of a later scene does not get the GUID
        // of an earlier one.
        static uint32_t s_nNext = 0;
        object->SetGUID(cGUID(0x5B1663, ++s_nNext));
        cManager::Add(object);
    }
    void Unpack() {
        const eDynamicMeshPCData& r = *m_pMesh->GetPlatformData();
        const eSkinTriList& list = r.pSkinLists[0][0];
        uint32_t runLeft = 0;
        int runBone = 0, end[4], sum = 0;
        // Running totals: the mix's groups of 6000, 2500, 1000 and 500 give the ends 6000, 8500,
        // 9500 and 10000. With four-bone vertices alone the first three ends are 0.
        for (int g = 0; g < 4; ++g) end[g] = sum += list.nBones[g];
        for (int i = 0; i < list.nSkinVerts; ++i) {
            const eSkinVertex& s = r.pSkinVerts[list.nFirstSkinVert + i];
            // Undoes the packing: positions are stored in 1/1024 and normals in 1/64.
            FloatSkin f{glm::vec3(s.x, s.y, s.z) / 1024.0f, glm::vec3(s.nx, s.ny, s.nz) / 64.0f, {}, {}};
            // Nothing in the vertex itself is asked for its bone count; its place among the groups
            // decides. Vertex 8500 is past end[1] and before end[2], so it has three bones.
            const int bones = i < end[0] ? 1 : i < end[1] ? 2 : i < end[2] ? 3 : 4;
            const int index[4] = {s.nBone0, s.nBone1, s.nBone2, s.nBone3};
            for (int k = 0; k < 4; ++k) {
                f.bones[k] = k < bones ? index[k] : 0;
                // Three weights are read from a vertex. The fourth slot stays 0 here and is worked
                // out below for four-bone vertices.
                f.weights[k] = k < bones && k < 3 ? s.nWeights[k] / 255.0f : 0.0f;
            }
            // One-bone vertices come in runs whose length and bone are read from the first vertex;
            // the rest of the run takes that bone. A run has to be at least 1 long, as the
            // unsigned counter would wrap below zero.
            if (bones == 1) {
                if (runLeft == 0) {
                    runLeft = s.GetRunLength();
                    runBone = s.nBone0;
                }
                --runLeft;
                f.bones[0] = runBone;
                f.weights[0] = 1.0f;
            }
            // The fourth weight is what the others leave: 102, 51 and 51 of 255 are 0.4, 0.2 and
            // 0.2, so it becomes 0.2.
            if (bones == 4) f.weights[3] = 1.0f - (f.weights[0] + f.weights[1] + f.weights[2]);
            m_floats.push_back(f);
        }
        // SkinFloats assigns by index, so the output needs its full size before the first call.
        m_out.resize(m_floats.size());
#if defined(KG_BENCH_OGRE)
        OgreData(end);
#endif
    }
#if defined(KG_BENCH_OGRE)
    // The float vertices again in Ogre's form, one run per bone count (the groups are stored in
    // that order), and the palette as its matrices.
    void OgreData(const int end[4]) {
        const size_t n = m_floats.size();
        m_ogreIn.resize(6 * n);
        m_ogreOut.resize(6 * n);
        m_ogreWeights.clear();
        m_ogreBones.clear();
        size_t weightsAt[4], bonesAt[4];
        // In the step expression begin takes end[g] before g goes up, so each group starts where
        // the last one stopped.
        for (int g = 0, begin = 0; g < 4; begin = end[g], ++g) {
            // Offsets and not pointers, because the push_back calls below may move the arrays. The
            // pointers are taken further down, when the arrays have stopped growing.
            weightsAt[g] = m_ogreWeights.size();
            bonesAt[g] = m_ogreBones.size();
            for (int i = begin; i < end[g]; ++i)
                for (int k = 0; k <= g; ++k) {
                    // Weights and bones are packed tightly, g + 1 per vertex with no padding. The
                    // mix thus needs 6000 + 5000 + 3000 + 2000 = 16000 of each.
                    m_ogreWeights.push_back(m_floats[size_t(i)].weights[k]);
                    m_ogreBones.push_back(uint8_t(m_floats[size_t(i)].bones[k]));
                }
        }
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) {
                m_ogreIn[6 * i + size_t(c)] = m_floats[i].position[c];
                m_ogreIn[6 * i + 3 + size_t(c)] = m_floats[i].normal[c];
            }
        m_ogreRuns.clear();
        for (int g = 0, begin = 0; g < 4; begin = end[g], ++g) {
            // An empty group gets no run; its offsets could also lie at the very end of the
            // arrays, where there is no element to point at.
            if (end[g] == begin) continue;
            // Six floats a vertex: the mix's three-bone group begins at vertex 8500, so at float
            // 51000. Its normals begin three floats later.
            const size_t at = 6 * size_t(begin);
            m_ogreRuns.push_back({&m_ogreIn[at], &m_ogreIn[at + 3], &m_ogreWeights[weightsAt[g]],
                                  &m_ogreBones[bonesAt[g]], size_t(g + 1), size_t(end[g] - begin),
                                  &m_ogreOut[at], &m_ogreOut[at + 3]});
        }
        float rows[BONES][4][3];
        for (int b = 0; b < BONES; ++b)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) rows[b][r][c] = m_palette[b][r][c];
        OgreSkinningSetUp(rows, BONES);
    }
#endif
    static float u(std::mt19937& rng) { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng); }

    // Declared before m_pool, which has it as a child: members are destroyed in reverse order, so
    // the child outlives the parent.
    cStaticMemPool m_videoPool{"BenchSkinningVideo", 0x400000, 0};
    cStaticMemPool m_pool{"BenchSkinning", 0x800000, 0};
    std::vector<cBase*> m_objects;
    eDynamicMesh* m_pMesh = nullptr;
    eDynamicModel* m_pModel = nullptr;
    // Sized for the most nodes a model may have, though the constructor fills just the first 16,
    // the bones the vertices name.
    mMatrix4 m_palette[eDynamicModel::MAX_NODES];
    glm::mat4 m_glm[BONES];
    std::vector<FloatSkin> m_floats;
    // Only position and normal are filled with results; bones and weights stay zero.
    std::vector<FloatSkin> m_out;
#if defined(KG_BENCH_OGRE)
    // Interleaved position and normal (stride 24 bytes), in and out.
    std::vector<float> m_ogreIn, m_ogreOut;
    std::vector<float> m_ogreWeights;
    std::vector<uint8_t> m_ogreBones;
    std::vector<cOgreSkinRun> m_ogreRuns;
#endif
};

constexpr int FOUR_BONES[4] = {0, 0, 0, VERTS};
// Entry b counts the vertices of b + 1 bones: 6000, 2500, 1000 and 500.
constexpr int MIX[4] = {VERTS * 60 / 100, VERTS * 25 / 100, VERTS * 10 / 100, VERTS * 5 / 100};

enum class Skinner { OURS, GLM, OGRE };

void Run(benchmark::State& state, const int counts[4], Skinner skinner) {
    // Built anew on each call, outside the timed loop, as are the checks that follow.
    Scene scene(counts);
    // Packed positions are truncated to 1/1024 of a unit.
    if (scene.Disagreement() > 1.5 / 1024.0) {
        // The limit of 1.5 steps leaves room for the truncation, which costs up to one step, and
        // for float rounding on top.
        state.SkipWithError("the skinned vertices disagree with the baseline's");
        return;
    }
#if defined(KG_BENCH_OGRE)
    // Much tighter than the check above, since both sides are floats made from the same unpacked
    // vertices.
    if (skinner == Skinner::OGRE && scene.OgreDisagreement() > 1e-4) {
        state.SkipWithError("Ogre's skinned vertices disagree with the baseline's");
        return;
    }
#endif
    for (auto _ : state) {
        switch (skinner) {
            case Skinner::OURS:
                scene.Skin();
                break;
            case Skinner::GLM:
                scene.SkinFloats();
                break;
            // Empty in a build without Ogre, where no benchmark asks for this skinner.
            case Skinner::OGRE:
#if defined(KG_BENCH_OGRE)
                scene.SkinOgre();
#endif
                break;
        }
    }
    state.SetItemsProcessed(state.iterations() * VERTS);
}

void BM_MorphSkinFourBones(benchmark::State& state) { Run(state, FOUR_BONES, Skinner::OURS); }
void BM_GlmSkinFourBones(benchmark::State& state) { Run(state, FOUR_BONES, Skinner::GLM); }
void BM_MorphSkinMix(benchmark::State& state) { Run(state, MIX, Skinner::OURS); }
void BM_GlmSkinMix(benchmark::State& state) { Run(state, MIX, Skinner::GLM); }

BENCHMARK(BM_MorphSkinFourBones);
BENCHMARK(BM_GlmSkinFourBones);
BENCHMARK(BM_MorphSkinMix);
BENCHMARK(BM_GlmSkinMix);

#if defined(KG_BENCH_OGRE)
void BM_OgreSkinFourBones(benchmark::State& state) {
    if (!OgreSkinningIsSimd()) state.SetLabel("Ogre's general implementation: no SIMD on this processor");
    Run(state, FOUR_BONES, Skinner::OGRE);
}
void BM_OgreSkinMix(benchmark::State& state) { Run(state, MIX, Skinner::OGRE); }
BENCHMARK(BM_OgreSkinFourBones);
BENCHMARK(BM_OgreSkinMix);
#endif

#if defined(KG_BENCH_ASSIMP)
constexpr int LOAD_PRIMITIVES = 8;
// 2,500 vertices a primitive, 20,000 over the eight. Both load benchmarks check for that total
// before timing.
constexpr int LOAD_SIDE = 50;  // 50 x 50 vertices a primitive
constexpr int LOAD_BONES = 16;
constexpr float LOAD_BONE_LENGTH = 0.25f;

// Eight grids of 50 x 50 vertices, each of its own material, stacked up a chain of 16 bones along
// z; every vertex on the four bones nearest its height.
std::unique_ptr<aiScene> LoadScene() {
    // The scene owns all that is hung on it below, so the plain new calls need no delete here:
    // aiScene's destructor frees the nodes, materials and meshes.
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("Root");
    aiNode* parent = scene->mRootNode;
    for (int b = 0; b < LOAD_BONES; ++b) {
        aiNode* bone = new aiNode("Bone" + std::to_string(b));
        // The first bone sits at the root's origin and each further one 0.25 above its parent, so
        // bone b is at height 0.25 * b.
        if (b) aiMatrix4x4::Translation(aiVector3D(0, 0, LOAD_BONE_LENGTH), bone->mTransformation);
        parent->addChildren(1, &bone);
        parent = bone;
    }
    scene->mNumMaterials = LOAD_PRIMITIVES;
    scene->mMaterials = new aiMaterial*[LOAD_PRIMITIVES];
    scene->mNumMeshes = LOAD_PRIMITIVES;
    scene->mMeshes = new aiMesh*[LOAD_PRIMITIVES];
    scene->mRootNode->mNumMeshes = LOAD_PRIMITIVES;
    scene->mRootNode->mMeshes = new unsigned[LOAD_PRIMITIVES];
    const int n = LOAD_SIDE * LOAD_SIDE;
    const float height = LOAD_BONES * LOAD_BONE_LENGTH;
    for (int p = 0; p < LOAD_PRIMITIVES; ++p) {
        scene->mMaterials[p] = new aiMaterial();
        scene->mRootNode->mMeshes[p] = unsigned(p);
        aiMesh* mesh = scene->mMeshes[p] = new aiMesh();
        mesh->mMaterialIndex = unsigned(p);
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = unsigned(n);
        mesh->mVertices = new aiVector3D[n];
        mesh->mNormals = new aiVector3D[n];
        mesh->mTextureCoords[0] = new aiVector3D[n];
        mesh->mNumUVComponents[0] = 2;
        for (int i = 0; i < n; ++i) {
            const float u = float(i % LOAD_SIDE) / (LOAD_SIDE - 1),
                        v = float(i / LOAD_SIDE) / (LOAD_SIDE - 1);
            // Each grid covers an eighth of a cylinder of radius 1 and its full height of 4, the
            // grids standing side by side. Grid 0 runs from 0 to 45 degrees.
            const float angle = 6.2831853f * (float(p) + u) / LOAD_PRIMITIVES;
            mesh->mVertices[i] = aiVector3D(std::cos(angle), std::sin(angle), v * height);
            mesh->mNormals[i] = aiVector3D(std::cos(angle), std::sin(angle), 0);
            mesh->mTextureCoords[0][i] = aiVector3D(u, v, 0);
        }
        const int quads = (LOAD_SIDE - 1) * (LOAD_SIDE - 1);
        mesh->mNumFaces = unsigned(2 * quads);
        mesh->mFaces = new aiFace[2 * quads];
        for (int q = 0; q < quads; ++q) {
            // A row has 50 vertices but 49 quads, hence the two divisors. Quad 50 is the second of
            // the second row, with corners 51, 52, 101 and 102.
            const unsigned a = unsigned(q / (LOAD_SIDE - 1) * LOAD_SIDE + q % (LOAD_SIDE - 1)), b = a + 1,
                           c = a + LOAD_SIDE, d = c + 1;
            // Both triangles run counter-clockwise seen from outside the cylinder, in agreement
            // with the outward normals.
            const unsigned corners[2][3] = {{a, b, d}, {a, d, c}};
            for (int t = 0; t < 2; ++t) {
                mesh->mFaces[2 * q + t].mNumIndices = 3;
                mesh->mFaces[2 * q + t].mIndices =
                    new unsigned[3]{corners[t][0], corners[t][1], corners[t][2]};
            }
        }
        // Weights 0.4, 0.3, 0.2 and 0.1 on the bone under the vertex and the next three.
        std::vector<std::vector<aiVertexWeight>> weights(LOAD_BONES);
        for (int i = 0; i < n; ++i) {
            // Capped at bone 12 so that the next three still exist. A vertex at the top, z = 4,
            // would give 16 and takes bones 12 to 15 instead.
            const int under = std::min(int(mesh->mVertices[i].z / LOAD_BONE_LENGTH), LOAD_BONES - 4);
            for (int k = 0; k < 4; ++k)
                weights[size_t(under + k)].push_back({unsigned(i), 0.4f - 0.1f * float(k)});
        }
        mesh->mNumBones = LOAD_BONES;
        mesh->mBones = new aiBone*[LOAD_BONES];
        for (int b = 0; b < LOAD_BONES; ++b) {
            aiBone* bone = mesh->mBones[b] = new aiBone();
            bone->mName = "Bone" + std::to_string(b);
            // The offset takes a mesh point into the bone's space, so it is the inverse of the
            // bone's rest position: bone 4 rests at z = 1 and gets -1.
            aiMatrix4x4::Translation(aiVector3D(0, 0, -LOAD_BONE_LENGTH * float(b)), bone->mOffsetMatrix);
            // assimp's exporter skips bones without weights: every bone gets at least one.
            if (weights[size_t(b)].empty()) weights[size_t(b)].push_back({0u, 0.0f});
            bone->mNumWeights = unsigned(weights[size_t(b)].size());
            bone->mWeights = new aiVertexWeight[bone->mNumWeights];
            std::copy(weights[size_t(b)].begin(), weights[size_t(b)].end(), bone->mWeights);
        }
    }
    return scene;
}

// The glTF bytes, and the same mesh imported and packed under a data root of its own.
struct cMeshLoad {
    std::vector<uint8_t> glb;
    cGUID mesh;
    std::string root;
    bool bReady = false;
    cStaticMemPool videoPool{"BenchMeshLoadVideo", 0x2000000, 0};
    cStaticMemPool pool{"BenchMeshLoad", 0x1000000, 0};

    // Exports the scene, imports the result and packs it. Each failure returns early with bReady
    // still false, and the benchmark that needs the pack then skips.
    cMeshLoad() {
        StartVideo();
        pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &videoPool);
        {
            const std::unique_ptr<aiScene> scene = LoadScene();
            Assimp::Exporter exporter;
            const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "glb2");
            if (!blob) return;
            const auto* bytes = static_cast<const uint8_t*>(blob->data);
            // The blob belongs to the exporter and goes with it at the end of this block, so its
            // bytes are copied out.
            glb.assign(bytes, bytes + blob->size);
        }
        char folder[] = "/tmp/kg_bench_meshload_XXXXXX";
        if (!mkdtemp(folder)) return;
        root = folder;
        const std::string path = root + "/mesh.glb", content = root + "/content";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the importer opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
        eMeshImporter::Result result;
        std::string error;
        if (!eMeshImporter::Import(path, content, 0x4C4F4144u, &result, &error)) {
            std::fprintf(stderr, "mesh load: %s\n", error.c_str());
            return;
        }
        mesh = result.mesh;
        cPackWriter writer;
        if (!writer.AddFolder(content) || !writer.WriteFile(root + "/data.pak")) return;
        // With the loose files gone, the mesh can come only from data.pak.
        std::filesystem::remove_all(content);
        cFileSystem::SetDataRoot(root.c_str());
        // The vertex count is checked because an importer that merged or split vertices would
        // leave the two loads with different work.
        bReady = cFileSystem::Init() && result.nVerts == LOAD_PRIMITIVES * LOAD_SIDE * LOAD_SIDE;
    }
    ~cMeshLoad() {
        // The file system is shut down before the folder with its pack is deleted.
        cFileSystem::Shutdown();
        std::error_code code;
        if (!root.empty()) std::filesystem::remove_all(root, code);
    }
    // Our mesh from the pack, its drawing data included; its skin vertices.
    int LoadOurs() {
        // The new object is empty apart from the GUID of the imported mesh, which tells Load what
        // to fetch. A failed load returns 0 vertices, and the delete counts towards the time.
        auto* loaded = static_cast<eDynamicMesh*>(cNewObject<eDynamicMesh>(&pool, nullptr));
        loaded->SetGUID(mesh);
        int verts = 0;
        if (loaded->Load() && loaded->GetPlatformData()) verts = loaded->GetPlatformData()->nSkinVerts;
        delete loaded;
        return verts;
    }
};

cMeshLoad& MeshLoad() {
    // Built at the first call and shared, so the export and import happen once, outside either
    // timing. Its destructor removes the folder at exit.
    static cMeshLoad s_load;
    return s_load;
}

void BM_MeshLoadFromPack(benchmark::State& state) {
    cMeshLoad& load = MeshLoad();
    if (!load.bReady || load.LoadOurs() != LOAD_PRIMITIVES * LOAD_SIDE * LOAD_SIDE) {
        state.SkipWithError("the imported mesh does not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(load.LoadOurs());
}

void BM_AssimpReadGlb(benchmark::State& state) {
    cMeshLoad& load = MeshLoad();
    Assimp::Importer importer;
    const aiScene* first = importer.ReadFileFromMemory(load.glb.data(), load.glb.size(), 0, "glb");
    unsigned verts = 0;
    // A failed read gives a null scene; the count then stays 0 and the benchmark skips. Just the
    // glTF bytes are needed here, so bReady is not asked.
    for (unsigned m = 0; first && m < first->mNumMeshes; ++m) verts += first->mMeshes[m]->mNumVertices;
    if (verts != unsigned(LOAD_PRIMITIVES * LOAD_SIDE * LOAD_SIDE)) {
        state.SkipWithError("assimp does not read the glTF file back");
        return;
    }
    importer.FreeScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(importer.ReadFileFromMemory(load.glb.data(), load.glb.size(), 0, "glb"));
        // The scene is freed within the timing, matching the delete in LoadOurs.
        importer.FreeScene();
    }
}

BENCHMARK(BM_MeshLoadFromPack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssimpReadGlb)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
