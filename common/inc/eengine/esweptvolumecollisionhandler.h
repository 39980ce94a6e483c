#pragma once
// The base of the handlers that sweep a volume along a move, as a movement shape hands them out.
// TODO(world queries): the flags, bins, collector, callback and Process come with the collision
// handlers.

class eSweptVolumeCollisionHandler {
public:
    virtual ~eSweptVolumeCollisionHandler() = default;
};
