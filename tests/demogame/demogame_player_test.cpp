// The demo player's figure as the program reads it from the first map: its skinned mesh and skin
// through the model template, and its idle, walk and run cycles posing the legs and arms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ccore/cfactory.h"
#include "ccore/cgroup.h"
#include "common/scratchdir.h"
#include "demogamewriter.h"
#include "demoplayer.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/emesh_pc.h"
#include "eengine/emodels/eskin.h"
#include "gcgamecore/gcgame/gcmap.h"

namespace {

using kgDemoGame::PLAYER_GAITS;

template <class T>
T* FindNamed(cFactory& factory, const char* name) {
    cGroup* group = factory.FindGroup(T::Type());
    for (cObject* object = group ? group->GetFirst() : nullptr; object; object = group->GetNext(object))
        if (object->GetType() == T::Type() && std::string(object->GetName()) == name)
            return static_cast<T*>(object);
    return nullptr;
}

// The signed turn about x of a pose, in degrees.
float TurnAboutX(const eNodePose& pose) {
    mVector3 axis;
    float angle = 0.0f;
    pose.rotation.GetAxisAngle(axis, angle);
    return axis.x < 0.0f ? -angle : angle;
}

struct PlayerSeen {
    int nMeshNodes = -1;
    int nBindMatrices = -1;
    int nSkinVerts = -1;  // the drawing data's skinned vertices
    bool bSkinHasMaterials = false;
    struct Cycle {
        bool bFound = false;
        int nNodes = 0;
        bool bLooping = false;
        float fSeconds = 0.0f;
        // Left leg, right leg, left arm at a quarter and at half the cycle; the hips' offset then.
        float quarter[3] = {}, half[3] = {};
        float fHipsZ = 0.0f;
    } cycles[kgDemoGame::NUM_GAITS];
};

void SampleCycle(const eAnimation& animation, PlayerSeen::Cycle* cycle) {
    cycle->bFound = true;
    cycle->nNodes = animation.GetNumNodes();
    cycle->bLooping = animation.m_bLooping;
    cycle->fSeconds = animation.GetLength().GetSeconds();
    const int bones[3] = {kgDemoGame::BONE_LEG_L, kgDemoGame::BONE_LEG_R, kgDemoGame::BONE_ARM_L};
    for (int at = 0; at < 2; ++at) {
        eNodePose poses[kgDemoGame::NUM_BONES];
        cTime time;
        time.SetSeconds(cycle->fSeconds * (at == 0 ? 0.25f : 0.5f));
        if (!animation.Sample(time, 1.0f, poses, kgDemoGame::NUM_BONES, nullptr, false)) return;
        for (int i = 0; i < 3; ++i) (at == 0 ? cycle->quarter : cycle->half)[i] = TurnAboutX(poses[bones[i]]);
        if (at == 1) cycle->fHipsZ = poses[kgDemoGame::BONE_HIPS].translation.z;
    }
}

void Inspect(cFactory& loaded, PlayerSeen* seen) {
    if (loaded.GetType() != gcMap::Type()) return;
    if (auto* model = FindNamed<eDynamicModelTemplate>(loaded, "Player")) {
        eDynamicMesh* mesh = model->m_hMesh.Get();
        seen->nMeshNodes = mesh ? mesh->GetNumNodes() : -1;
        seen->nBindMatrices = mesh ? mesh->GetNumBindMatrices() : -1;
        const eDynamicMeshPCData* data = mesh ? mesh->GetPlatformData() : nullptr;
        seen->nSkinVerts = data ? data->nSkinVerts : -1;
        eSkin* skin = model->GetNumSkins() > 0 ? model->m_skins[0].Get() : nullptr;
        seen->bSkinHasMaterials = skin && skin->GetMaterialSet(0) != nullptr;
    }
    for (int gait = 0; gait < kgDemoGame::NUM_GAITS; ++gait)
        if (auto* animation = FindNamed<eAnimation>(loaded, PLAYER_GAITS[gait].name))
            SampleCycle(*animation, &seen->cycles[gait]);
}

TEST(DemoPlayer, TheFirstMapHoldsTheSkinnedFigureAndItsThreeCycles) {
    cScratchDir scratch;
    std::string error;
    ASSERT_TRUE(kgDemoGame::WriteFolder(scratch / "game", &error)) << error;
    PlayerSeen seen;
    std::vector<std::string> problems;
    EXPECT_TRUE(
        kgDemoGame::Check(scratch / "game", &problems, [&](cFactory& loaded) { Inspect(loaded, &seen); }));
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    EXPECT_EQ(seen.nMeshNodes, kgDemoGame::NUM_BONES);
    EXPECT_EQ(seen.nBindMatrices, kgDemoGame::NUM_BONES);
    // A box of six four-cornered faces on each bone.
    EXPECT_EQ(seen.nSkinVerts, kgDemoGame::NUM_BONES * 24);
    EXPECT_TRUE(seen.bSkinHasMaterials);
    const float rest = kgDemoGame::PlayerBoneOffset(kgDemoGame::BONE_HIPS).z;
    for (int gait = 0; gait < kgDemoGame::NUM_GAITS; ++gait) {
        const kgDemoGame::PlayerGait& g = PLAYER_GAITS[gait];
        const PlayerSeen::Cycle& c = seen.cycles[gait];
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(c.bFound);
        EXPECT_EQ(c.nNodes, kgDemoGame::NUM_BONES);
        EXPECT_TRUE(c.bLooping);
        EXPECT_NEAR(c.fSeconds, g.fCycleSeconds, 0.01f);
        // A quarter in: the left leg fully forward, the right one back, the left arm against it.
        EXPECT_NEAR(c.quarter[0], g.fLegSwing, 0.2f);
        EXPECT_NEAR(c.quarter[1], -g.fLegSwing, 0.2f);
        EXPECT_NEAR(c.quarter[2], -g.fArmSwing, 0.2f);
        // Half way: the legs pass each other and the hips are down at their rest.
        for (float angle : c.half) EXPECT_NEAR(angle, 0.0f, 0.2f);
        EXPECT_NEAR(c.fHipsZ, rest, 0.005f);
    }
}

}  // namespace
