/*
 * Registers the weather effect material, whose record adds a colour to the geom material, and
 * copies objects through that same record.
 */
#include "eengine/erender/eweathereffectmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eWeatherEffectMtl, "Weather Effect Material", 403,
              cRecord<eWeatherEffectMtl, eGeomMtl, eWeatherEffectMtl::VERSION, eWeatherEffectMtl::VERSION,
                      cField<&eWeatherEffectMtl::m_color>>);

void eWeatherEffectMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
