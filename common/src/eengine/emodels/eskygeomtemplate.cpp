/*
 * Registers the stored description of one sky piece: a geom template with an optional placement
 * and a scale, which eSky applies to the geom.
 */
#include "eengine/emodels/eskygeomtemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/eworld/egeomtemplate.h"

using eSGT = eSkyGeomTemplate;

cCLASS(eSkyGeomTemplate, "Sky Geom Template", 443,
       cRecord<eSGT, cBase, eSGT::VERSION, eSGT::VERSION, cField<&eSGT::m_hTemplate>,
               cField<&eSGT::m_bPlaced>, cField<&eSGT::m_vPosition>, cField<&eSGT::m_fHeading>,
               cField<&eSGT::m_fPitch>, cField<&eSGT::m_fScale>>);
cCLASS_FOREACH(eSkyGeomTemplate);
