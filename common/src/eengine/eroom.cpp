#include "eengine/eroom.h"

#include "ccore/cassert.h"
#include "eengine/egeom.h"

// TODO(rooms): the room links are unlinked from both rings when rooms hold geoms.
void eRoom::RemoveGeom(eGeom* geom) {
    cASSERTEXPR(geom->m_pPrimaryRoom == this, "pGeom->m_pPrimaryRoom == this", nullptr);
    if (geom->m_pPrimaryRoom != this) return;
    geom->m_pFirstRoomLink = nullptr;
    geom->m_pPrimaryRoom = nullptr;
}
