#pragma once
// The base of the handlers that push a volume out of the geometry it overlaps, as a movement shape hands them
// out.
// TODO(world queries): the flags, bins, collector, callback and Process come with the collision
// handlers.

class eEmbedVolumeCollisionHandler {
public:
    virtual ~eEmbedVolumeCollisionHandler() = default;
};
