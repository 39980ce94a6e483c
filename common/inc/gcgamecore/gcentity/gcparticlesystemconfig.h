#pragma once
// A particle system hung on the entity's model; a controllable one gets a gcParticleSystemController.
//
// Type "gcParticleSystemConfig", "Particle System", id 505, parent gcEntityGeomConfig, made by id. Its record
// is a version-1 block (1 only) holding the gcEntityGeomConfig block and nothing else.

#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"
#include "gcgamecore/gcentity/gcsubgeommembert.h"

class gcParticleSystemConfig
    : public gcSubGeomMemberT<
          gcParticleSystemConfig,
          gcControllerPairT<gcParticleSystemConfig, gcEntityGeomConfig, gcParticleSystemController>> {
public:
    static constexpr const char* TYPE_NAME = "gcParticleSystemConfig";
    static constexpr const char* DISPLAY_NAME = "Particle System";
    static constexpr int TYPE_ID = 505;

    using gcSubGeomMemberT::gcSubGeomMemberT;
};
