/*
 * Registers a point object whose record holds a transform and a colour, starting as identity and
 * the default colour.
 */
#include "eengine/eworld/epoint.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(ePoint, "Point", 67,
       cRecord<ePoint, cObject, ePoint::VERSION, ePoint::VERSION, cField<&ePoint::m_transform>,
               cField<&ePoint::m_color>>);
cCLASS_STARTUP(ePointGroup);

ePoint::ePoint(cBase* owner) : cObject(owner), m_color(DEFAULT_COLOR) { m_transform.SetIdentity(); }
