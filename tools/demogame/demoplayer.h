#pragma once
// The demo player's figure, made by code: a skeleton of seven bones (hips, spine, head, two arms,
// two legs), a skin of one-bone boxes over it in the model's bind pose (z up, facing +y, its feet
// on z = 0), and its idle, walk and run cycles as looping animations of the same bones.

#include "eanimationbuilder.h"
#include "emeshchunkbuilder.h"

class eMeshBuilder;

namespace kgDemoGame {

enum ePlayerBone {
    BONE_HIPS,
    BONE_SPINE,
    BONE_HEAD,
    BONE_ARM_L,
    BONE_ARM_R,
    BONE_LEG_L,
    BONE_LEG_R,
    NUM_BONES
};
enum ePlayerGait { GAIT_IDLE, GAIT_WALK, GAIT_RUN, NUM_GAITS };

struct PlayerGait {
    const char* name;
    float fCycleSeconds;
    float fLegSwing;  // degrees either way about the hip's x axis
    float fArmSwing;  // degrees, against the leg on the same side
    float fBob;       // the hips' rise at each step, in model units
};
// clang-format off
constexpr PlayerGait PLAYER_GAITS[NUM_GAITS] = {
    {"PlayerIdle", 2.0f, 0.0f, 3.0f, 0.01f},
    {"PlayerWalk", 1.0f, 25.0f, 20.0f, 0.03f},
    {"PlayerRun", 0.6f, 45.0f, 35.0f, 0.06f},
};
// clang-format on
// Key frames per cycle (the last repeats the first): 24 steps divide every cycle into whole ticks.
constexpr int PLAYER_FRAMES = 25;
// The figure's height.
constexpr float PLAYER_HEIGHT = 1.9f;

// Adds the bones (parents first) and the skin's bind matrices over all of them.
void AddPlayerSkeleton(eMeshBuilder& builder);
// The skin's drawing data: every box in the bucket of the material slot.
eMeshChunkBuilder::Dynamic PlayerChunk(int material);
// The gait's cycle, in the bones' order; the bones keep the skeleton's offsets. A quarter into the
// cycle the left leg swings fully forward (+x turn) and the right one back; the arms swing against
// the legs of their side.
eAnimationBuilder PlayerAnimation(ePlayerGait gait);
// The skeleton's local offset of the bone from its parent.
mVector3 PlayerBoneOffset(int bone);

}  // namespace kgDemoGame
