#pragma once
// The swept handler that a sphere shape hands out.
// TODO(world queries): running it comes with the collision handlers.

#include "eengine/espherehandlervolume.h"
#include "eengine/esweptvolumecollisionhandler.h"

class eSweptSphereCollisionHandler : public eSphereHandlerVolume<eSweptVolumeCollisionHandler> {};
