#pragma once
// The link of a geom into one room it reaches: in the room's m_pGeomList ring and the geom's ring
// of room links. A pool of 4096.

#include "eengine/eworld/eroomlink.h"

class eGeom;

class eRoomGeomLink : public eRoomLinkT<eRoomGeomLink, 4096> {
public:
    eGeom* pGeom;
};
