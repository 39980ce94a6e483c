/*
 * Builds a figure of boxes and its gait cycles from one table of bones. The table's offsets feed
 * both the skeleton's nodes and the animation's poses, while its boxes, given in model space, feed
 * the skin. Row order ties the results together: nodes are added in it, skin vertices store the
 * row as their bone, and poses are set by it, so it has to match ePlayerBone.
 */
#include "demoplayer.h"

#include <cmath>

#include "emeshbuilder.h"
#include "mmath/mquat.h"

namespace {

using kgDemoGame::NUM_BONES;

constexpr float PI = 3.14159265f;

struct Bone {
    // Row of the parent in BONES, -1 for the root. Parents stand before their children.
    int parent;
    const char* name;
    mVector3 offset;  // from the parent
    // The bone's box in the bind pose, in model units.
    mVector3 centre;
    // Half the box's size along each axis. The head's joint lies at z 0.95 + 0.25 + 0.45 = 1.65,
    // while its box reaches from 1.66 to 1.9, the figure's full height.
    mVector3 half;
};

// clang-format off
const Bone BONES[NUM_BONES] = {
    {-1, "Hips",     {0.0f, 0.0f, 0.95f},    {0.0f, 0.0f, 0.95f},    {0.16f, 0.1f, 0.1f}},
    {0,  "Spine",    {0.0f, 0.0f, 0.25f},    {0.0f, 0.0f, 1.35f},    {0.2f, 0.12f, 0.25f}},
    {1,  "Head",     {0.0f, 0.0f, 0.45f},    {0.0f, 0.0f, 1.78f},    {0.11f, 0.11f, 0.12f}},
    {1,  "ArmLeft",  {-0.26f, 0.0f, 0.35f},  {-0.27f, 0.0f, 1.28f},  {0.05f, 0.05f, 0.28f}},
    {1,  "ArmRight", {0.26f, 0.0f, 0.35f},   {0.27f, 0.0f, 1.28f},   {0.05f, 0.05f, 0.28f}},
    {0,  "LegLeft",  {-0.1f, 0.0f, -0.05f},  {-0.1f, 0.0f, 0.45f},   {0.07f, 0.07f, 0.45f}},
    {0,  "LegRight", {0.1f, 0.0f, -0.05f},   {0.1f, 0.0f, 0.45f},    {0.07f, 0.07f, 0.45f}},
};
// clang-format on

// The box's six faces as one-bone vertices with outward normals, wound alike.
void AddBox(eMeshChunkBuilder::SkinList& list, const Bone& bone, int index) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            mVector3 normal = mVector3::Zero();
            (&normal.x)[axis] = float(side);
            // Taking the axes in cyclic order makes u x v point along +axis. Multiplying the u
            // offset by side below mirrors the corners on the negative face, so both faces wind
            // counter-clockwise seen from outside.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Faces share no corners, as their normals differ: a box takes 24 vertices and 36
            // indices.
            const uint16_t first = static_cast<uint16_t>(list.verts.size());
            for (int corner = 0; corner < 4; ++corner) {
                const float cu = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                const float cv = corner >= 2 ? 1.0f : -1.0f;
                eMeshChunkBuilder::SkinVertex vertex;
                vertex.position = bone.centre;
                (&vertex.position.x)[axis] += side * (&bone.half.x)[axis];
                (&vertex.position.x)[u] += cu * (&bone.half.x)[u] * float(side);
                (&vertex.position.x)[v] += cv * (&bone.half.x)[v];
                vertex.normal = normal;
                vertex.u = (cu + 1.0f) * 0.5f;
                vertex.v = (cv + 1.0f) * 0.5f;
                vertex.bones[0] = static_cast<uint8_t>(index);
                list.verts.push_back(vertex);
            }
            for (int i : {0, 1, 2, 0, 2, 3}) list.indices.push_back(static_cast<uint16_t>(first + i));
        }
}

mQuat TurnX(float degrees) {
    mQuat q;
    q.SetAxisAngle(mVector3(1.0f, 0.0f, 0.0f), degrees);
    return q;
}

}  // namespace

mVector3 kgDemoGame::PlayerBoneOffset(int bone) { return BONES[bone].offset; }

void kgDemoGame::AddPlayerSkeleton(eMeshBuilder& builder) {
    for (const Bone& bone : BONES) {
        mMatrix4 local = mMatrix4::Identity();
        local.m_pos = bone.offset;
        builder.AddNode(bone.parent, local, bone.name);
    }
    // The range starts at node 0, as the table's parent indices do, so both fit a builder that
    // held no nodes before this call.
    builder.SetSkin(0, NUM_BONES);
}

eMeshChunkBuilder::Dynamic kgDemoGame::PlayerChunk(int material) {
    eMeshChunkBuilder::Dynamic chunk;
    eMeshChunkBuilder::SkinList list;
    for (int i = 0; i < NUM_BONES; ++i) AddBox(list, BONES[i], i);
    chunk.buckets[material].skinned.push_back(list);
    return chunk;
}

eAnimationBuilder kgDemoGame::PlayerAnimation(ePlayerGait gait) {
    const PlayerGait& g = PLAYER_GAITS[gait];
    cTime frameTime;
    // 25 key frames enclose 24 intervals, so a run cycle of 0.6 s gives 0.025 s a frame.
    frameTime.SetSeconds(g.fCycleSeconds / float(PLAYER_FRAMES - 1));
    eAnimationBuilder builder(NUM_BONES, PLAYER_FRAMES, frameTime);
    builder.SetLooping(true);
    for (int frame = 0; frame < PLAYER_FRAMES; ++frame) {
        // The last frame closes the cycle exactly.
        const float phase = frame == PLAYER_FRAMES - 1 ? 0.0f : float(frame) / float(PLAYER_FRAMES - 1);
        // Walk at frame 6 has phase 0.25 and swing 1: left leg +25 degrees, right leg -25, left
        // arm -20, right arm +20, hips at 0.95 + 0.03 = 0.98. At frame 18 swing is -1, so the
        // limbs trade places while the absolute value lifts the hips again.
        const float swing = std::sin(2.0f * PI * phase);
        for (int bone = 0; bone < NUM_BONES; ++bone) {
            eNodePose pose;
            pose.translation = BONES[bone].offset;
            if (bone == BONE_LEG_L || bone == BONE_LEG_R)
                pose.rotation = TurnX((bone == BONE_LEG_L ? 1.0f : -1.0f) * g.fLegSwing * swing);
            if (bone == BONE_ARM_L || bone == BONE_ARM_R)
                pose.rotation = TurnX((bone == BONE_ARM_L ? -1.0f : 1.0f) * g.fArmSwing * swing);
            // Two steps a cycle: the hips rise at each.
            if (bone == BONE_HIPS) pose.translation.z += g.fBob * std::fabs(swing);
            builder.SetPose(frame, bone, pose);
        }
    }
    return builder;
}
