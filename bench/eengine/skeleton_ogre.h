#pragma once
// Ogre 1.12's skeletal animation (manual Ogre::Skeletons, AnimationStates blended and
// Skeleton::_getBoneMatrices), the model update benchmark's peer. Made without Ogre::Root or a
// render system; its headers stay in its own file.

// One node's key at one frame: rotation (x, y, z, w) and translation.
struct cOgreBoneKey {
    float rotation[4];
    float translation[3];
};

// count skeletons of nodes bones: bone n hangs under parents[n] (-1 for the root) at its bind
// translation bind[n]. Each skeleton plays the animations (keys[a][n * frames + f]) of frames keys
// frameSeconds apart, looping, through one AnimationState each.
void OgreSkeletonsSetUp(int count, int nodes, const int* parents, const float (*bind)[3], int animations,
                        const cOgreBoneKey* const* keys, int frames, float frameSeconds);
// Every skeleton: its states advanced by seconds, the state of each animation a at weights[a]
// blended onto the bones, and the bone matrices taken. Answers the last bone matrix's translation
// x of the last skeleton, so that the work is used.
float OgreSkeletonsUpdate(float seconds, const float* weights);
void OgreSkeletonsTearDown();
