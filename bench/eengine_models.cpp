// Dynamic model updates: eDynamicModel::Update of 100 models of 60 nodes, each with two full-body
// animations blended (the newer held at weight 0.5), one partial-body channel and one look-at on a
// point, beside a GLM node chain of the same poses: per node two slerps and mixes of the keys,
// the local matrix and its product with the parent's. A floor: it samples no keys, reads no flags
// and turns no look-at.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eanimationbuilder.h"
#include "eengine/edynamicmesh.h"
#include "eengine/edynamicmodel.h"
#include "eengine/edynamicmodellookattemplate.h"
#include "eengine/edynamicmodeltemplate.h"
#include "eengine/egeommtl.h"
#include "eengine/eskin.h"
#include "eengine/estartup.h"
#include "emeshbuilder.h"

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
    std::vector<eDynamicModel*> m_models;
    // Everything made, deleted newest first.
    std::vector<cBase*> m_owned;

    template <class T>
    T* Make(cBase* owner = nullptr) {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, owner));
        if (!owner) m_owned.push_back(object);
        return object;
    }
    eAnimation* Animation(std::mt19937& random, bool partial, cPoses* poses) {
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
            m_animations[a] = Animation(random, a == 2, a < 2 ? &m_poses[a] : nullptr);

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

}  // namespace

BENCHMARK_MAIN();
