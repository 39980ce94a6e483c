#include "eengine/egeom.h"

// TODO(geoms): concrete geoms answer from their mesh or surface set.
eSurface* eGeom::GetSurface(uint32_t) const { return nullptr; }

namespace {
uint32_t s_nNextSerial = 1;
}

eGeom::eGeom(cBase* owner) : cBase(owner), m_nSerial(s_nNextSerial++) {}
