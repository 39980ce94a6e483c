#pragma once
// The fog and sky of a room, a room set or the world.
// TODO(world): the environment (type, record, fog and sky) comes with the room sets; until then no
// handle names one and nothing is culled.

#include "ccore/chandle.h"

class eCamera;
class eCameraBins;
class mFrustum;

class eRoomEnvironment {
public:
    // The environment the handle names; null when it names none.
    static eRoomEnvironment* FromHandle(cHandle environment);
    // The sky's geoms into the draw list, once per stamp.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins);
};
