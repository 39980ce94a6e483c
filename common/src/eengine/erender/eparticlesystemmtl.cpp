/*
 * Registers the particle system material, whose record adds a colour to the geometry material and
 * also serves for copying.
 */
#include "eengine/erender/eparticlesystemmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eParticleSystemMtl, "Particle System Material", 50,
              cRecord<eParticleSystemMtl, eGeomMtl, eParticleSystemMtl::VERSION, eParticleSystemMtl::VERSION,
                      cField<&eParticleSystemMtl::m_color>>);

void eParticleSystemMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
