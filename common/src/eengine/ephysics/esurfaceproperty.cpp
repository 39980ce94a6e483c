/*
 * Registers the surface property class, whose record adds m_id to its cNamed base.
 */
#include "eengine/ephysics/esurfaceproperty.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eSurfaceProperty, "Surface Property", 695,
       cRecord<eSurfaceProperty, cNamed, eSurfaceProperty::VERSION, eSurfaceProperty::VERSION,
               cField<&eSurfaceProperty::m_id>>);
