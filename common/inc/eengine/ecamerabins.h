#pragma once
// The per-pass draw list. So far only what material selection calls of its draw-state cache.

class eCameraBins {
public:
    // Forgets the geom of the entry drawn last, so that the next entry's draw code redoes its set-up.
    // TODO(draw bins): the draw list keeps no last geom yet, so there is nothing to forget.
    static void InvalidateLastGeom() {}
};
