#pragma once
// A room of the world: the cell that holds the geoms placed in it through room links.
// TODO(rooms): the room itself (bounds, portals, its geom and volume links, environment); only the
// removal of a geom that the geom base calls lives here until it is built.

class eGeom;

class eRoom {
public:
    // Takes the geom out of this room: its room links go and its primary room is cleared; asserts
    // "pGeom->m_pPrimaryRoom == this" and leaves a geom of another room alone.
    void RemoveGeom(eGeom* geom);
};
