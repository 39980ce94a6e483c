#pragma once
// One candidate piece of collision geometry of a world query: the geom that owns it, its shape and
// which part of it (triangle group or tile, collider, surface index for the geom's lookup).

#include <cstdint>

class eGeom;
class eShape;

struct eCollisionInfo {
    eGeom* pGeom;
    eShape* pShape;
    uint16_t nTriangle;  // mesh: triangle group; heightmap: tile; other colliders 0
    uint16_t nSubIndex;  // collider within a dynamic model; 0 for static models and heightmaps
    uint16_t nSurface;   // what the geom's surface lookup is given
};
// Bins hold thousands of infos: keep the record at two pointers and three indices.
static_assert(sizeof(eCollisionInfo) == 24, "two pointers and three 16-bit indices");
