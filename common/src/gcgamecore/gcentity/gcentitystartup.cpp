// The start-up sub-list of entities and controllers.
#include "ccore/cstartup.h"
#include "gcgamecore/gcentity/gcentitylayerimpl.h"
#include "gcgamecore/gcentity/gcentityrelationship.h"
#include "gcgamecore/gcentity/gcentitytemplaterelationship.h"
#include "gcgamecore/gcentity/gcmsgackentitystate.h"
#include "gcgamecore/gcentity/gcmsgassignentitycontrol.h"
#include "gcgamecore/gcentity/gcmsgattachentity.h"
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"
#include "gcgamecore/gcentity/gcmsgentitymoveto.h"
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"
#include "gcgamecore/gcentity/gcmsgentityspawn.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystatesimulated.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(entities): the further type records and globals, in the order of their files.
constexpr cStartupFunc gcENTITY_ROUTINES[] = {
    // First: the game reaches the entities only through the layer.
    &gcEntityLayerImpl::Install,
    cSTARTUP_CLASS(gcEntity),
    cSTARTUP_CLASS(gcEntityGroup),
    cSTARTUP_CLASS(gcEntityCustomAnimation),
    cSTARTUP_CLASS(gcEntityCustomAnimationGroup),
    cSTARTUP_CLASS(gcEntityCustomAttack),
    cSTARTUP_CLASS(gcEntityCustomAttackGroup),
    cSTARTUP_CLASS(gcEntityTemplate),
    cSTARTUP_CLASS(gcEntityTemplateGroup),
    cSTARTUP_CLASS(gcDesiredCamera),
    cSTARTUP_CLASS(gcDesiredCustomAnimation),
    cSTARTUP_CLASS(gcDesiredCustomAttack),
    cSTARTUP_CLASS(gcDesiredEntity),
    cSTARTUP_CLASS(gcDesiredEntityTemplate),
    cSTARTUP_CLASS(gcDesiredEventParams),
    cSTARTUP_CLASS(gcEntityController),
    cSTARTUP_CLASS(gcEntityControllerTemplate),
    cSTARTUP_CLASS(gcEntityRumbleConfig),
    cSTARTUP_CLASS(gcEntitySoundConfig),
    cSTARTUP_CLASS(gcAnimationEvent),
    cSTARTUP_CLASS(gcAnimationEvents),
    cSTARTUP_CLASS(gcEntityAnimationConfig),
    cSTARTUP_CLASS(gcEntityAnimationConfigSet),
    // The entities' network message types, by id.
    +[] { gcMsgEntitySpawn::MsgType(); },
    +[] { gcMsgAckEntityState::MsgType(); },
    +[] { gcMsgUpdateEntityState::MsgType(); },
    +[] { gcMsgAssignEntityControl::MsgType(); },
    +[] { gcMsgEntityDestroy::MsgType(); },
    +[] { gcMsgUpdateEntityStateSimulated::MsgType(); },
    +[] { gcMsgEntitySendMessage::MsgType(); },
    +[] { gcMsgEntityMoveTo::MsgType(); },
    +[] { gcMsgAttachEntity::MsgType(); },
    cSTARTUP_CLASS(gcEntityRelationship),
    cSTARTUP_CLASS(gcEntityTemplateRelationship),
    // The concrete controllers and their templates, by id.
    cSTARTUP_CLASS(gcCreatureControllerTemplate),
    cSTARTUP_CLASS(gcCreatureController),
    cSTARTUP_CLASS(gcBipedControllerTemplate),
    cSTARTUP_CLASS(gcBipedController),
    cSTARTUP_CLASS(gcPCBipedControllerTemplate),
    cSTARTUP_CLASS(gcPCBipedController),
    cSTARTUP_CLASS(gcSimpleControllerTemplate),
    cSTARTUP_CLASS(gcSimpleController),
    cSTARTUP_CLASS(gcNPCBipedControllerTemplate),
    cSTARTUP_CLASS(gcNPCBipedController),
    cSTARTUP_CLASS(gcStationaryControllerTemplate),
    cSTARTUP_CLASS(gcStationaryController),
    cSTARTUP_CLASS(gcFlyingControllerTemplate),
    cSTARTUP_CLASS(gcFlyingController),
    cSTARTUP_CLASS(gcNPCFlyingControllerTemplate),
    cSTARTUP_CLASS(gcNPCFlyingController),
    cSTARTUP_CLASS(gcVehicleControllerTemplate),
    cSTARTUP_CLASS(gcVehicleController),
    // Sub-geometry configurations and their controllers.
    cSTARTUP_CLASS(gcEntityGeomConfig),
    cSTARTUP_CLASS(gcDynamicModelConfig),
    cSTARTUP_CLASS(gcGeomCurveConfig),
    cSTARTUP_CLASS(gcGeomTrailConfig),
    cSTARTUP_CLASS(gcParticleSystemConfig),
    cSTARTUP_CLASS(gcShadowConfig),
    cSTARTUP_CLASS(gcSubGeomController),
    cSTARTUP_CLASS(gcDynamicModelController),
    cSTARTUP_CLASS(gcGeomCurveController),
    cSTARTUP_CLASS(gcGeomTrailController),
    cSTARTUP_CLASS(gcParticleSystemController),
    cSTARTUP_CLASS(gcShadowController),
    // Projectile and rigid body controllers.
    cSTARTUP_CLASS(gcProjectileControllerTemplate),
    cSTARTUP_CLASS(gcProjectileController),
    cSTARTUP_CLASS(gcRigidBodyControllerTemplate),
    cSTARTUP_CLASS(gcRigidBodyController),
    cSTARTUP_CLASS(gcEntityAttackHelper),
    cSTARTUP_CLASS(gcEntityAttack),
    cSTARTUP_CLASS(gcEntityAttackSet),
    cSTARTUP_CLASS(gcPartialEntityControllerTemplate),
    cSTARTUP_CLASS(gcPartialEntityController),
    cSTARTUP_CLASS(gcLookAtControllerTemplate),
    cSTARTUP_CLASS(gcLookAtController),
    cSTARTUP_CLASS(gcPartialBodyControllerTemplate),
    cSTARTUP_CLASS(gcPartialBodyController),
};
// Wraps the table above, in its order, under the name "entities". Because of constinit,
// cMakeStartupList has to work at compile time, so the list is ready before any dynamic
// initializer runs and does not depend on the order in which source files are initialized. Entries
// must therefore be constant function pointers: the unary plus turns each captureless lambda into
// one, and its body calls MsgType() only for the effect of the call, dropping the result. In the
// concrete controller section each template stands directly before its controller, and a new pair
// should keep that order.
constinit const cStartupList gcStartup::ENTITIES = cMakeStartupList("entities", gcENTITY_ROUTINES);
