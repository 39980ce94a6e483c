/*
 * Registers the record of a sky geom template: a template handle with a placed flag, position,
 * heading, pitch and scale.
 */
#include "eengine/eskygeomtemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/egeomtemplate.h"

using S = eSkyGeomTemplate;

cCLASS(eSkyGeomTemplate, "Sky Geom Template", 443,
       cRecord<S, cBase, S::VERSION, S::VERSION, cField<&S::m_hTemplate>, cField<&S::m_bPlaced>,
               cField<&S::m_vPosition>, cField<&S::m_fHeading>, cField<&S::m_fPitch>, cField<&S::m_fScale>>);
cCLASS_FOREACH(eSkyGeomTemplate);
