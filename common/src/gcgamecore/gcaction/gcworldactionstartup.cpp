// The start-up sub-list of the script actions on entities and the world.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script actions): the further type records and globals, in the order of their files.
// One line per class, so that each group of actions adds its own lines.
// clang-format off
constexpr cStartupFunc gcWORLD_ACTION_ROUTINES[] = {
    cSTARTUP_CLASS(gcDoDecalSpawn),
    cSTARTUP_CLASS(gcDoPortalActivate),
    cSTARTUP_CLASS(gcDoPlayerAssignController),
    cSTARTUP_CLASS(gcDoPlayerSetAvatarOffset),
    cSTARTUP_CLASS(gcDoPlayerSetEntity),
    cSTARTUP_CLASS(gcDoPlayerSetViewport),
    cSTARTUP_CLASS(gcDoPlayerWarp),
    cSTARTUP_CLASS(gcDoEntitySendMessage),
    cSTARTUP_CLASS(gcDoEntityActivate),
    cSTARTUP_CLASS(gcDoEntityActivatePartialController),
    cSTARTUP_CLASS(gcDoEntityAttach),
    cSTARTUP_CLASS(gcDoEntitySpawn),
    cSTARTUP_CLASS(gcDoEntityApplyRigidBodyImpulse),
    cSTARTUP_CLASS(gcDoEntityAttack),
    cSTARTUP_CLASS(gcDoEntityPartialBodyAttack),
    cSTARTUP_CLASS(gcDoEntityPlayAnimation),
    cSTARTUP_CLASS(gcDoEntityPlayPartialBodyAnimation),
    cSTARTUP_CLASS(gcDoEntitySetAttractor),
    cSTARTUP_CLASS(gcDoEntitySetCollisionMask),
    cSTARTUP_CLASS(gcDoPhysicsOp),
    cSTARTUP_CLASS(gcDoEntitySetLookAtTarget),
    cSTARTUP_CLASS(gcDoEntityBipedSetShape),
};
// clang-format on
constinit const cStartupList gcStartup::WORLD_ACTIONS =
    cMakeStartupList("world actions", gcWORLD_ACTION_ROUTINES);
