#pragma once
// An object placed in a world: drawn through the draw bins and hit by collision queries. Collision
// labels its contacts with the geom, its owner (the entity or room) and the surface of a sub part.
// TODO(geoms): the transform, flags, world and room links, records and the other operations come
// with the geom base classes.

#include <cstdint>

#include "ccore/cbase.h"

class eSurface;
class eWorld;

class eGeom : public cBase {
public:
    // Serials count up from 1 in construction order.
    explicit eGeom(cBase* owner = nullptr);

    // The surface of the sub part with the surface index; null for none.
    virtual eSurface* GetSurface(uint32_t surfaceIndex) const;

    // TODO(geoms): the world link is set by the world's add and remove.
    // The world the geom is in; null outside every world.
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }
    // Stable id of the geom, the same from run to run for the same construction order.
    uint32_t GetSerial() const { return m_nSerial; }

private:
    eWorld* m_pWorld = nullptr;
    uint32_t m_nSerial;
};
