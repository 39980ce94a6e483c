#include "eengine/edynamicfluid.h"

// TODO(models): the geom's type decides.
const eDynamicFluid* eDynamicFluid::FromGeom(const eGeom*) { return nullptr; }

// TODO(models): the fluid tree in the geom's local frame.
bool eDynamicFluid::IsPointInFluid(const mVector3&) const { return false; }
