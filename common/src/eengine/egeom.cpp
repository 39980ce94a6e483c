#include "eengine/egeom.h"

// TODO(geoms): concrete geoms answer from their mesh or surface set.
eSurface* eGeom::GetSurface(uint32_t) const { return nullptr; }
