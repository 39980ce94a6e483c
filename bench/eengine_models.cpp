// Dynamic model updates: eDynamicModel::Update of 100 models of 60 nodes, each with two full-body
// animations blended (the newer held at weight 0.5), one partial-body channel and one look-at on a
// point, beside a GLM node chain of the same poses: per node two slerps and mixes of the keys,
// the local matrix and its product with the parent's. A floor: it samples no keys, reads no flags
// and turns no look-at. And beside Ogre 1.12 when it is installed: 100 manual skeletons of the same
// bones and keys, the two animations' states blended and the bone matrices taken.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "ccore/ccore.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eanimationbuilder.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/emeshshadowdata.h"
#include "eengine/emodels/eskin.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "emeshbuilder.h"
// A plain header: the keys are kept for the Ogre baseline even when it is not built.
#include "eengine/skeleton_ogre.h"

namespace {

constexpr int MODELS = 100, NODES = 60, FRAMES = 60, FRAME_TICKS = 20;

void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x6B000000, ++s_nNext));
    cManager::Add(object);
}

struct cPoses {
    std::vector<glm::quat> rotation;
    std::vector<glm::vec3> translation;
};

struct cScene {
    cStaticMemPool m_pool{"BenchModels", 0x4000000, 0};
    std::vector<int> m_parents;
    eAnimation* m_animations[3] = {};
    cPoses m_poses[2];
    // Every key of the two full-body animations, node after node, for the Ogre skeletons.
    std::vector<cOgreBoneKey> m_keys[2];
    std::vector<eDynamicModel*> m_models;
    // Everything made, deleted newest first.
    std::vector<cBase*> m_owned;

    template <class T>
    T* Make(cBase* owner = nullptr) {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, owner));
        if (!owner) m_owned.push_back(object);
        return object;
    }
    eAnimation* Animation(std::mt19937& random, bool partial, cPoses* poses,
                          std::vector<cOgreBoneKey>* keys = nullptr) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        eAnimationBuilder builder(NODES, FRAMES, cTime(FRAME_TICKS));
        builder.SetPartialBody(partial);
        for (int n = 0; n < NODES; ++n) {
            mVector3 axis(u(random), u(random), u(random) + 2.0f);
            axis.Normalize();
            const float rate = 2.0f * (1.0f + u(random));
            const mVector3 offset(0.1f * u(random), 1.0f, 0.1f * u(random));
            if (partial && n < NODES / 2) builder.AddNodeFlags(n, eAnimation::NF_NOT_PARTIAL);
            for (int f = 0; f < FRAMES; ++f) {
                eNodePose pose;
                pose.rotation.SetAxisAngle(axis, rate * float(f));
                pose.translation = offset;
                builder.SetPose(f, n, pose);
                if (poses && f == 0) {
                    poses->rotation.push_back(
                        glm::quat(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z));
                    poses->translation.push_back(glm::vec3(offset.x, offset.y, offset.z));
                }
                if (keys)
                    keys->push_back({{pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w},
                                     {offset.x, offset.y, offset.z}});
            }
        }
        eAnimation* animation = builder.Build(&m_pool);
        m_owned.push_back(animation);
        Register(animation);
        return animation;
    }
    cScene() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        std::mt19937 random(61);
        eMeshBuilder builder;
        for (int n = 0; n < NODES; ++n) {
            m_parents.push_back(n == 0 ? -1 : int(random() % uint32_t(n)));
            mMatrix4 local = mMatrix4::Identity();
            local.m_pos = mVector3(0.0f, 1.0f, 0.0f);
            builder.AddNode(m_parents.back(), local, "node");
        }
        builder.AddLookAt("Head", NODES - 1, mMatrix4::Identity());
        builder.SetMaterials(0, 10.0f);
        eDynamicMesh* mesh = builder.BuildDynamic(&m_pool);
        m_owned.push_back(mesh);
        Register(mesh);
        for (int a = 0; a < 3; ++a)
            m_animations[a] =
                Animation(random, a == 2, a < 2 ? &m_poses[a] : nullptr, a < 2 ? &m_keys[a] : nullptr);

        auto* modelTemplate = Make<eDynamicModelTemplate>();
        Register(modelTemplate);
        modelTemplate->m_hMesh = mesh;
        modelTemplate->m_nPartialChannels = 1;
        auto* lookAt = Make<eDynamicModelLookAtTemplate>(modelTemplate);
        lookAt->m_bLimitHeading = false;
        lookAt->m_fMinPitch = -80.0f;
        lookAt->m_fMaxPitch = 80.0f;
        modelTemplate->m_lookAts.SetSize(1);
        modelTemplate->m_lookAts.SetAt(0, lookAt);
        auto* set = Make<eGeomMtlSet>();
        Register(set);
        auto* skin = Make<eSkin>();
        Register(skin);
        skin->m_materialSets.SetSize(1, cHandleT<eMaterialSet>(set));
        modelTemplate->m_skins.SetSize(1, cHandleT<eSkin>(skin));
        modelTemplate->Initialize(&m_pool, false);
        for (int m = 0; m < MODELS; ++m) {
            auto* model = Make<eDynamicModel>();
            model->SetTemplate(modelTemplate->GetHandle(), true);
            model->SetSkinIndex(0, 0, 0, cTime(0));
            model->PlayAnimation(m_animations[0], cTime(0));
            model->PlayAnimation(m_animations[1], cTime(0));
            model->PlayPartialAnimation(m_animations[2], 0, cTime(0));
            eLookAtState& state = model->GetLookAt(0);
            state.m_nFlags = eLookAtState::LF_ON | eLookAtState::LF_ACTIVE | eLookAtState::LF_POINT;
            state.m_target = mVector3(5.0f, 20.0f, 3.0f);
            m_models.push_back(model);
        }
        for (int i = 0; i < 20; ++i) Step();
    }
    ~cScene() {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) delete *it;
    }
    // One update of every model, the newer animation held mid-blend.
    void Step() {
        for (eDynamicModel* model : m_models) {
            model->GetAnimationEntry(0).m_fWeight = 0.5f;
            model->Update(float(FRAME_TICKS));
        }
    }
};

cScene& Scene() {
    static cScene s_scene;
    return s_scene;
}

void BM_DynamicModelUpdate(benchmark::State& state) {
    cScene& scene = Scene();
    for (auto _ : state) {
        scene.Step();
        benchmark::DoNotOptimize(scene.m_models.back()->GetNodeToWorld(NODES - 1));
    }
    state.SetItemsProcessed(state.iterations() * MODELS);
}
BENCHMARK(BM_DynamicModelUpdate);

void BM_GlmNodeChain(benchmark::State& state) {
    cScene& scene = Scene();
    std::vector<glm::mat4> world(size_t(MODELS) * NODES);
    float phase = 0.0f;
    for (auto _ : state) {
        phase = phase > 0.9f ? 0.0f : phase + 0.01f;
        for (int m = 0; m < MODELS; ++m) {
            glm::mat4* nodes = &world[size_t(m) * NODES];
            nodes[0] = glm::mat4(1.0f);
            for (int n = 1; n < NODES; ++n) {
                const glm::quat a = glm::slerp(scene.m_poses[0].rotation[size_t(n)],
                                               scene.m_poses[1].rotation[size_t(n)], phase);
                const glm::quat b = glm::slerp(a, scene.m_poses[1].rotation[size_t(n)], 0.5f);
                const glm::vec3 t = glm::mix(scene.m_poses[0].translation[size_t(n)],
                                             scene.m_poses[1].translation[size_t(n)], 0.5f);
                glm::mat4 local = glm::mat4_cast(b);
                local[3] = glm::vec4(t, 1.0f);
                nodes[n] = nodes[scene.m_parents[size_t(n)]] * local;
            }
        }
        benchmark::DoNotOptimize(world.back());
    }
    state.SetItemsProcessed(state.iterations() * MODELS);
}
BENCHMARK(BM_GlmNodeChain);

#ifdef KG_BENCH_OGRE
// Baseline: 100 manual Ogre skeletons of the same bones (each at its node's bind translation under
// the same parent) and the same keys, both full-body animations' states advancing by the frame,
// blended at weights 1 and 0.5 onto the bones, and Skeleton::_getBoneMatrices.
void BM_OgreSkeletonUpdate(benchmark::State& state) {
    cScene& scene = Scene();
    static const bool s_bReady = [&scene] {
        // The builder's nodes: each 1 up from its parent.
        float bind[NODES][3] = {};
        for (int n = 0; n < NODES; ++n) bind[n][1] = 1.0f;
        const cOgreBoneKey* keys[2] = {scene.m_keys[0].data(), scene.m_keys[1].data()};
        OgreSkeletonsSetUp(MODELS, NODES, scene.m_parents.data(), bind, 2, keys, FRAMES,
                           cTime(FRAME_TICKS).GetSeconds());
        return true;
    }();
    (void)s_bReady;
    const float weights[2] = {1.0f, 0.5f};
    for (auto _ : state)
        benchmark::DoNotOptimize(OgreSkeletonsUpdate(cTime(FRAME_TICKS).GetSeconds(), weights));
    state.SetItemsProcessed(state.iterations() * MODELS);
}
BENCHMARK(BM_OgreSkeletonUpdate);
#endif

}  // namespace

// ---- For the record: the palette with the shadow extrusion of a 1,999-vertex, 999-face shadow
// mesh, and the cull of 1,000 models into one list. Each beside the plain work it stands on: the
// same vertices transformed into a buffer, and the same entries added to the list directly.

namespace {

constexpr uint32_t RECORD_VERTS_ONE = 999;
constexpr uint32_t RECORD_VERTS_TWO = 1000;
constexpr uint32_t RECORD_FACES = 999;
constexpr int RECORD_MODELS = 1000;

// The video layer on the null backend with the device lock held, as a scene holds it (after the
// start-up that the update scene runs).
void StartRecordVideo() {
    static bool s_bStarted = [] {
        Scene();
        PlatD3D9SetBackend("null");
        static char line[] = "/windowed /width 64 /height 48";
        cCore::SetCommandLine(line);
        const bool started = eVideoPlatform::Init(nullptr, DefWindowProcA);
        eVideoPlatform::Lock(true);
        return started;
    }();
    (void)s_bStarted;
}

// A triangle strip folded over two skinned bones: its 998 inner edges are the edges the
// extrusion tests, and every vertex is skinned (one weight, then two).
eMeshShadowData* RecordShadow(cMemPool* pool) {
    const uint32_t counts[6] = {0, RECORD_VERTS_ONE, RECORD_VERTS_TWO, RECORD_FACES - 1, RECORD_FACES, 0};
    eMeshShadowData* data = eMeshShadowData::Create(pool, counts);
    if (!data) return nullptr;
    const uint32_t verts = RECORD_VERTS_ONE + RECORD_VERTS_TWO;
    for (uint32_t i = 0; i < RECORD_VERTS_ONE; ++i) {
        eMeshShadowVertex& v = data->pVerts[i];
        v.x = float(i % 2);
        v.y = float(i / 2) * 0.01f;
        v.z = std::sin(float(i) * 0.1f);
        v.nIndex = uint8_t(i < RECORD_VERTS_ONE / 2 ? 0 : 1);
        v.nRun =
            uint16_t(i == 0 ? RECORD_VERTS_ONE / 2 : (i == RECORD_VERTS_ONE / 2 ? RECORD_VERTS_ONE - i : 0));
    }
    eMeshShadowSkinVertex* two = data->GetTwoWeightVerts();
    for (uint32_t i = 0; i < RECORD_VERTS_TWO; ++i)
        two[i] = {float(i % 2), 5.0f + float(i / 2) * 0.01f, std::cos(float(i) * 0.1f), 0, 1, 100, 155};
    for (uint32_t f = 0; f < RECORD_FACES; ++f) {
        const int16_t a = int16_t(f % verts), b = int16_t((f + 1) % verts), c = int16_t((f + 2) % verts);
        data->pFaces[f] = f % 2 ? eMeshShadowFace{{b, a, c}} : eMeshShadowFace{{a, b, c}};
    }
    for (uint32_t e = 0; e + 1 < RECORD_FACES; ++e)
        data->pEdges[e] = {{int16_t(e + 1), int16_t(e + 2)}, {uint16_t(e), uint16_t(e + 1)}};
    return data;
}

// Models of a two-bone mesh with two surfaces, and their template, in one pool.
struct RecordModels {
    cStaticMemPool videoPool{"ModelRecordVideo", 0x100000, 0};
    cStaticMemPool pool{"ModelRecord", 0x4000000, 0};
    std::vector<cBase*> owned;
    eDynamicModelTemplate* modelTemplate = nullptr;
    eDynamicMesh* mesh = nullptr;
    eOnePassModelMtl* material = nullptr;

    template <class T>
    T* New() {
        T* object = static_cast<T*>(cNewObject<T>(&pool, nullptr));
        owned.push_back(object);
        if constexpr (std::is_base_of_v<cObject, T>) Register(object);
        return object;
    }
    explicit RecordModels(bool shadow) {
        pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &videoPool);
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        mMatrix4 up = mMatrix4::Identity();
        up.m_pos = mVector3(0, 0, 1);
        builder.AddNode(0, up, "Lower");
        builder.AddNode(1, up, "Upper");
        builder.SetSkin(1, 2);
        builder.SetMaterials(2, 4.0f);
        mesh = builder.BuildDynamic(&pool);
        owned.push_back(mesh);
        Register(mesh);
        if (shadow) mesh->SetShadowData(RecordShadow(&pool));
        material = New<eOnePassModelMtl>();
        auto* set = New<eModelMtlSet>();
        set->m_materials.Add(cHandleT<eMaterial>(material));
        set->m_materials.Add(cHandleT<eMaterial>(material));
        auto* skin = New<eSkin>();
        skin->m_materialSets.Add(cHandleT<eMaterialSet>(set));
        modelTemplate = New<eDynamicModelTemplate>();
        modelTemplate->m_hMesh = mesh;
        modelTemplate->m_skins.Add(cHandleT<eSkin>(skin));
        modelTemplate->Initialize(&pool, true);
    }
    ~RecordModels() {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) delete *it;
    }
    // RECORD_MODELS models in a row in front of the camera.
    std::vector<eDynamicModel*> Row() {
        std::vector<eDynamicModel*> list;
        for (int i = 0; i < RECORD_MODELS; ++i) list.push_back(Model(float(i % 40) - 20.0f));
        return list;
    }
    eDynamicModel* Model(float x) {
        auto* model = static_cast<eDynamicModel*>(cNewObject<eDynamicModel>(&pool, nullptr));
        owned.push_back(model);
        model->SetTemplate(modelTemplate->GetHandle(), true);
        model->SetSkinIndex(0, 0, -1, cTime());
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos = mVector3(x, 20.0f, 0.0f);
        model->SetLocalToWorld(at);
        model->Update(20.0f);
        return model;
    }
};

// The palette and the shadow volume of one model, rebuilt each iteration (a new frame).
void BM_ModelPaletteShadowExtrude(benchmark::State& state) {
    StartRecordVideo();
    RecordModels models(true);
    eDynamicModel* model = models.Model(0.0f);
    mMatrix4 palette[eDynamicModel::MAX_NODES];
    model->BuildPalette(*models.mesh, palette);
    model->ShadowExtrude(palette, *models.mesh);
    if (model->GetShadowBatch().nCount == 0) state.SkipWithError("the extrusion made no triangles");
    state.counters["triangles"] = double(model->GetShadowBatch().nCount);
    for (auto _ : state) {
        eVideo::EndFrame(cTime());
        model->BuildPalette(*models.mesh, palette);
        model->ShadowExtrude(palette, *models.mesh);
        benchmark::DoNotOptimize(model->GetShadowBatch().nCount);
    }
}
BENCHMARK(BM_ModelPaletteShadowExtrude);

// Baseline: the same 1,999 vertices through their matrices into a buffer, and twice as many
// triangles' corners copied out.
void BM_ModelShadowPlainTransform(benchmark::State& state) {
    cStaticMemPool pool{"ModelRecordPlain", 0x100000, 0};
    eMeshShadowData* data = RecordShadow(&pool);
    mMatrix4 matrices[2];
    matrices[0] = mMatrix4::Identity();
    matrices[1] = mMatrix4::Identity();
    matrices[1].m_pos = mVector3(0.5f, 0.0f, 1.0f);
    std::vector<mVector3> out(data->GetNumVerts());
    std::vector<float> corners(size_t(data->nFaces) * 2 * 9);
    for (auto _ : state) {
        for (uint32_t i = 0; i < data->GetNumVerts(); ++i) {
            const eMeshShadowVertex& v = data->pVerts[i < RECORD_VERTS_ONE ? i : 0];
            out[i].Transform(mVector3(v.x, v.y, v.z), matrices[i & 1]);
        }
        for (size_t k = 0; k < corners.size(); k += 3) {
            const mVector3& p = out[(k / 3) % out.size()];
            corners[k] = p.x;
            corners[k + 1] = p.y;
            corners[k + 2] = p.z;
        }
        benchmark::DoNotOptimize(corners.data());
    }
    eMeshShadowData::Free(data);
}
BENCHMARK(BM_ModelShadowPlainTransform);

// 1,000 models of two surfaces culled into one list, a new pass each iteration.
void BM_ModelCull1000(benchmark::State& state) {
    StartRecordVideo();
    RecordModels models(false);
    const std::vector<eDynamicModel*> list = models.Row();
    auto bins = std::make_unique<eCameraBins>(0x01, nullptr);
    eCamera camera;
    int stamp = 0;
    for (eDynamicModel* model : list)
        model->Cull(++stamp, &camera, &camera.GetWorldFrustum(), bins.get(), mFrustum::CLIP_START, 0, nullptr,
                    1.0f);
    if (bins->GetCount() != 2 * RECORD_MODELS) state.SkipWithError("the cull did not add every surface");
    state.counters["entries"] = double(bins->GetCount());
    for (auto _ : state) {
        bins = std::make_unique<eCameraBins>(0x01, nullptr);
        ++stamp;
        for (eDynamicModel* model : list)
            model->Cull(stamp, &camera, &camera.GetWorldFrustum(), bins.get(), mFrustum::CLIP_START, 0,
                        nullptr, 1.0f);
        benchmark::DoNotOptimize(bins->GetCount());
    }
}
BENCHMARK(BM_ModelCull1000);

// Baseline: the same 2,000 entries added to a list directly.
void BM_ModelCullDirectEntries(benchmark::State& state) {
    StartRecordVideo();
    RecordModels models(false);
    const std::vector<eDynamicModel*> list = models.Row();
    eGeomMtl* material = models.material;
    std::unique_ptr<eCameraBins> bins;
    eCamera camera;
    for (auto _ : state) {
        bins = std::make_unique<eCameraBins>(0x01, nullptr);
        for (eDynamicModel* model : list)
            for (uint16_t j = 0; j < 2; ++j)
                bins->AddDrawInfo(material, nullptr, material->m_nBinBits, 0, &camera, model, j, 20.0f, 1.0f,
                                  1.0f);
        benchmark::DoNotOptimize(bins->GetCount());
    }
}
BENCHMARK(BM_ModelCullDirectEntries);

}  // namespace
