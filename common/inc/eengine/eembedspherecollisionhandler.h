#pragma once
// The embed handler that a sphere shape hands out.
// TODO(world queries): running it comes with the collision handlers.

#include "eengine/eembedvolumecollisionhandler.h"
#include "eengine/espherehandlervolume.h"

class eEmbedSphereCollisionHandler : public eSphereHandlerVolume<eEmbedVolumeCollisionHandler> {};
