/*
 * Registers gcParticleSystemConfig with the class system and does nothing else.
 */
#include "gcgamecore/gcentity/gcparticlesystemconfig.h"

#include "ccore/cclass.h"

cCLASS_STARTUP(gcParticleSystemConfig);
