// Ogre's skeletons behind the plain interface of skeleton_ogre.h.
#include "eengine/skeleton_ogre.h"

#include <OGRE/OgreAnimation.h>
#include <OGRE/OgreAnimationState.h>
#include <OGRE/OgreBone.h>
#include <OGRE/OgreKeyFrame.h>
#include <OGRE/OgreSkeleton.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Lives on the heap and never moves, so the pointers in playing stay good while the scene's vector
// grows. They point into states, which owns the AnimationState objects.
struct cOgreSkeleton {
    std::unique_ptr<Ogre::Skeleton> skeleton;
    Ogre::AnimationStateSet states;
    std::vector<Ogre::AnimationState*> playing;
};

struct cOgreScene {
    std::vector<std::unique_ptr<cOgreSkeleton>> skeletons;
    // One buffer shared by the skeletons: each update overwrites it, skeleton after skeleton.
    std::vector<Ogre::Affine3> matrices;
};

cOgreScene& TheScene() {
    static cOgreScene s_scene;
    return s_scene;
}

}  // namespace

void OgreSkeletonsSetUp(int count, int nodes, const int* parents, const float (*bind)[3], int animations,
                        const cOgreBoneKey* const* keys, int frames, float frameSeconds) {
    cOgreScene& scene = TheScene();
    // Keys are slerped, as ours are.
    Ogre::Animation::setDefaultRotationInterpolationMode(Ogre::Animation::RIM_SPHERICAL);
    // The last key lies exactly at the end: 5 frames 0.1 s apart have keys from 0 to 0.4 s.
    const float length = float(frames - 1) * frameSeconds;
    for (int s = 0; s < count; ++s) {
        auto entry = std::make_unique<cOgreSkeleton>();
        // Manual and without a resource manager: no Root is needed.
        entry->skeleton =
            std::make_unique<Ogre::Skeleton>(nullptr, "Bench" + std::to_string(s), 0, "Bench", true);
        Ogre::Skeleton& skeleton = *entry->skeleton;
        for (int n = 0; n < nodes; ++n) {
            Ogre::Bone* bone =
                skeleton.createBone("Bone" + std::to_string(n), static_cast<unsigned short>(n));
            bone->setPosition(bind[n][0], bind[n][1], bind[n][2]);
            // The parent is looked up among the bones already made, so parents[n] must be less
            // than n.
            if (parents[n] >= 0) skeleton.getBone(static_cast<unsigned short>(parents[n]))->addChild(bone);
        }
        // Ogre applies key frames on top of the binding pose, so it is taken once all the bones
        // are placed and linked.
        skeleton.setBindingPose();
        for (int a = 0; a < animations; ++a) {
            Ogre::Animation* animation = skeleton.createAnimation("Anim" + std::to_string(a), length);
            for (int n = 0; n < nodes; ++n) {
                Ogre::NodeAnimationTrack* track = animation->createNodeTrack(
                    static_cast<unsigned short>(n), skeleton.getBone(static_cast<unsigned short>(n)));
                for (int f = 0; f < frames; ++f) {
                    // Keys run node by node: with 300 frames, node 2 at frame 5 is key 605.
                    const cOgreBoneKey& key = keys[a][n * frames + f];
                    Ogre::TransformKeyFrame* frame = track->createNodeKeyFrame(float(f) * frameSeconds);
                    // Ogre's constructor takes w first, while the key stores it last.
                    frame->setRotation(
                        Ogre::Quaternion(key.rotation[3], key.rotation[0], key.rotation[1], key.rotation[2]));
                    frame->setTranslate(
                        Ogre::Vector3(key.translation[0], key.translation[1], key.translation[2]));
                }
            }
        }
        // Creates one state for each animation the skeleton has, hence after the animations.
        skeleton._initAnimationState(&entry->states);
        for (int a = 0; a < animations; ++a) {
            Ogre::AnimationState* state = entry->states.getAnimationState("Anim" + std::to_string(a));
            state->setLoop(true);
            // States start disabled, and Ogre blends only enabled ones.
            state->setEnabled(true);
            entry->playing.push_back(state);
        }
        scene.skeletons.push_back(std::move(entry));
    }
    scene.matrices.resize(size_t(nodes));
}

float OgreSkeletonsUpdate(float seconds, const float* weights) {
    cOgreScene& scene = TheScene();
    for (auto& entry : scene.skeletons) {
        for (size_t a = 0; a < entry->playing.size(); ++a) {
            entry->playing[a]->addTime(seconds);
            // weights must hold an entry for each animation. Ogre's default blending averages:
            // weights 1, 0.5 and 0.5 sum to 2 and act as 0.5, 0.25 and 0.25.
            entry->playing[a]->setWeight(weights[a]);
        }
        // Resets the bones and applies the states, so times and weights must be set by now.
        entry->skeleton->setAnimationState(entry->states);
        entry->skeleton->_getBoneMatrices(scene.matrices.data());
    }
    // Column 3 of an Ogre matrix is the translation; before any set-up there is no matrix and the
    // answer is 0.
    return scene.matrices.empty() ? 0.0f : scene.matrices.back()[0][3];
}

void OgreSkeletonsTearDown() { TheScene().skeletons.clear(); }
