#pragma once
// The embed handler that a multisphere or capsule shape hands out.
// TODO(world queries): running it comes with the collision handlers.

#include "eengine/eembedvolumecollisionhandler.h"
#include "eengine/emultispherehandlervolume.h"

class eEmbedMultiSphereCollisionHandler : public eMultiSphereHandlerVolume<eEmbedVolumeCollisionHandler> {};
