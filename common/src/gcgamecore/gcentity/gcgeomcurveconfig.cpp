/*
 * Registers the config record of a curve geom, whose fields say whether and in how many steps the
 * curve collides, what it ignores and which event a hit raises; gcGeomCurveController reads them
 * on each update.
 */
#include "gcgamecore/gcentity/gcgeomcurveconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcenumeration.h"

cCLASS(gcGeomCurveConfig, "Geom Curve", 470,
       cRecord<gcGeomCurveConfig, gcEntityGeomConfig, gcGeomCurveConfig::VERSION, gcGeomCurveConfig::VERSION,
               cField<&gcGeomCurveConfig::m_bCollide>, cField<&gcGeomCurveConfig::m_nCollisionSteps>,
               cField<&gcGeomCurveConfig::m_OnCollide>, cField<&gcGeomCurveConfig::m_pEventParams>,
               cField<&gcGeomCurveConfig::m_CollisionMask>, cField<&gcGeomCurveConfig::m_bTouchSurfaces>,
               cField<&gcGeomCurveConfig::m_EnumEntry>, cField<&gcGeomCurveConfig::m_IgnoreList>>);
cCLASS_FOREACH(gcGeomCurveConfig);
