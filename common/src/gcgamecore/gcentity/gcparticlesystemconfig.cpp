#include "gcgamecore/gcentity/gcparticlesystemconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcParticleSystemConfig, "Particle System", 505,
       cRecord<gcParticleSystemConfig, gcEntityGeomConfig, gcParticleSystemConfig::VERSION,
               gcParticleSystemConfig::VERSION>);
