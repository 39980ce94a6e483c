#include "eengine/eroomenvironment.h"

// TODO(world): the handle resolves to an environment of the room sets.
eRoomEnvironment* eRoomEnvironment::FromHandle(cHandle) { return nullptr; }

// TODO(world): the sky's two geom lists.
void eRoomEnvironment::Cull(int, eCamera*, const mFrustum*, eCameraBins*) {}
