// A keyframed arm, a dynamic model with a box collider on a swinging node, sweeps through the
// physics scene's resting stack of simulated boxes. The state after 300 frames hashes to the same
// value on every run and whatever order the models and boxes lie in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

#include "ccore/cmemallocator.h"
#include "dynamicmodelpartskit.h"
#include "eanimationbuilder.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/eworld/eworld.h"
#include "physicsscene.h"

namespace {

constexpr int FRAMES = 300;
constexpr int ARMS = 2;

uint64_t Fnv1a(uint64_t hash, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t HashBody(uint64_t hash, const eRigidBodyState& body) {
    const mMatrix4& m = body.GetTransform();
    for (int r : {3, 0, 1, 2})
        for (int c = 0; c < 3; ++c) hash = Fnv1a(hash, m[r][c]);
    for (const mVector3* v : {&body.vLinearVelocity, &body.vAngularVelocity})
        for (int c = 0; c < 3; ++c) hash = Fnv1a(hash, (*v)[c]);
    return hash;
}

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// Two arms on either side of the stack, each a bar on a node that swings about z.
class ArmScene {
public:
    explicit ArmScene(bool reverse) : m_scene(Options(reverse)) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddNode(0, mMatrix4::Identity(), "Arm");
        builder.AddCollider(m_kit.Box(mVector3(1.5f, 0.2f, 0.2f)), 1, "Bar", At(1.5f, 0.0f, 0.0f));
        // No material slots: the arm is never drawn here (no video layer).
        builder.SetMaterials(0, 3.0f);
        eDynamicMesh* mesh = m_kit.Mesh(builder);
        eSurface* surface = m_scene.GetBody(1)->hSurface;
        if (!surface->GetHandle().GetValue()) m_kit.Register(surface);
        eSkin* skin = m_kit.Skin({m_kit.MaterialSet({})}, {m_kit.SurfaceSet({surface})});
        eDynamicModelTemplate* modelTemplate = m_kit.Template(mesh, {skin});
        m_hSwing = Swing();
        // The models' storage, laid out in the run's order; made in the same order either way.
        m_pBlock = m_kit.Pool()->GetAllocator()->Alloc(sizeof(eDynamicModel) * ARMS, alignof(eDynamicModel),
                                                       __FILE__, __LINE__);
        for (int i = 0; i < ARMS; ++i) {
            const int slot = reverse ? ARMS - 1 - i : i;
            m_arms[i] = new (static_cast<eDynamicModel*>(m_pBlock) + slot) eDynamicModel();
            eDynamicModel* arm = m_arms[i];
            arm->SetTemplate(modelTemplate->GetHandle(), true);
            arm->SetSkinIndex(0, 0, 0, cTime());
            arm->SetLocalToWorld(At(i == 0 ? -2.5f : 2.5f, i == 0 ? -0.4f : 0.4f, 2.0f + float(i) * 3.0f));
            arm->SetWorld(&m_world);
            arm->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
            arm->PlayAnimation(m_hSwing, cTime(i * 60));
        }
    }
    ~ArmScene() {
        for (eDynamicModel* arm : m_arms) {
            arm->SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
            arm->ClearWorld();
            arm->~eDynamicModel();
        }
        m_kit.Pool()->GetAllocator()->Free(m_pBlock);
    }
    uint64_t Run() {
        for (int f = 0; f < FRAMES; ++f) {
            for (eDynamicModel* arm : m_arms) arm->Update(float(PhysicsScene::FRAME_TICKS));
            m_scene.Frame();
        }
        uint64_t hash = 14695981039346656037ull;
        for (int i = 0; i < m_scene.GetNumBodies(); ++i) hash = HashBody(hash, *m_scene.GetBody(i));
        for (eDynamicModel* arm : m_arms)
            for (int i = 0; i < arm->GetNumBodies(); ++i) hash = HashBody(hash, arm->GetBodies()[i]);
        return hash;
    }
    // How far the stack's top box moved from the column: the arms did reach it.
    float TopOffset() const {
        const mVector3& p = m_scene.GetBody(m_scene.GetNumBodies() - 1)->GetPosition();
        return std::sqrt(p.x * p.x + p.y * p.y);
    }

private:
    static PhysicsSceneOptions Options(bool reverse) {
        PhysicsSceneOptions options;
        options.scene = "stack";
        options.reverseStorage = reverse;
        return options;
    }
    // A 4-second loop about z: -70, 0, 70, 0 degrees.
    cHandleT<eAnimation> Swing() {
        eAnimationBuilder builder(2, 5, cTime(600));
        const float angles[5] = {-70.0f, 0.0f, 70.0f, 0.0f, -70.0f};
        for (int f = 0; f < 5; ++f) {
            eNodePose pose;
            pose.rotation.SetAxisAngle(mVector3::UnitZ(), angles[f]);
            builder.SetPose(f, 1, pose);
        }
        eAnimation* animation = builder.Build(m_kit.Pool());
        m_kit.Adopt(animation);
        m_kit.Register(animation);
        return cHandleT<eAnimation>(animation);
    }

    DynamicModelKit m_kit;
    PhysicsScene m_scene;
    eWorld m_world;
    cHandleT<eAnimation> m_hSwing;
    void* m_pBlock = nullptr;
    eDynamicModel* m_arms[ARMS] = {};
};

TEST(ModelDeterminism, ArmsSweepingAStackHashAlikeInEitherStorageOrder) {
    uint64_t hashes[3];
    float moved = 0.0f;
    for (int run = 0; run < 3; ++run) {
        ArmScene scene(run == 2);
        hashes[run] = scene.Run();
        moved = scene.TopOffset();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
    EXPECT_GT(moved, 0.5f) << "the arms reached the stack";
    EXPECT_EQ(hashes[0], 0x6ff61ef73d21e760ull) << std::hex << hashes[0];
}

}  // namespace
