#pragma once
// An object placed in a world: drawn through the draw bins and hit by collision queries. Collision
// labels its contacts with the geom, its owner (the entity or room) and the surface of a sub part.
// TODO(geoms): the transform, flags, world and room links, records and the other operations come
// with the geom base classes.

#include <cstdint>

#include "ccore/cbase.h"

class eSurface;

class eGeom : public cBase {
public:
    explicit eGeom(cBase* owner = nullptr) : cBase(owner) {}

    // The surface of the sub part with the surface index; null for none.
    virtual eSurface* GetSurface(uint32_t surfaceIndex) const;
};
