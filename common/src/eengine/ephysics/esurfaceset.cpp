/*
 * Registers a list of surfaces and looks them up by index. GetSurface returns null for an index
 * out of range, so callers must check.
 */
#include "eengine/ephysics/esurfaceset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/esurface.h"

cCLASS(eSurfaceSet, "Surface Set", 59,
       cRecord<eSurfaceSet, cObject, eSurfaceSet::VERSION, eSurfaceSet::VERSION,
               cField<&eSurfaceSet::m_surfaces>>);
cCLASS_FOREACH(eSurfaceSet);
cCLASS_STARTUP(eSurfaceSetGroup);

eSurface* eSurfaceSet::GetSurface(int i) const {
    return i >= 0 && i < m_surfaces.GetSize() ? m_surfaces[i].Get() : nullptr;
}
