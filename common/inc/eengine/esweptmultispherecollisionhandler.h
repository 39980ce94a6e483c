#pragma once
// The swept handler that a multisphere or capsule shape hands out.
// TODO(world queries): running it comes with the collision handlers.

#include "eengine/emultispherehandlervolume.h"
#include "eengine/esweptvolumecollisionhandler.h"

class eSweptMultiSphereCollisionHandler : public eMultiSphereHandlerVolume<eSweptVolumeCollisionHandler> {};
