/*
 * Stores the settings a simple motor reads while it runs. GetInstanceType links them to the motor
 * class, which lets a controller create the right motor from a config alone.
 */
#include "eengine/ephysics/esimplemotorconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/esimplemotor.h"

using eSMC = eSimpleMotorConfig;

cCLASS(eSimpleMotorConfig, "SimpleMotorConfig", 611,
       cRecord<eSMC, ePhysicsMotorConfig, eSMC::VERSION, 1, cField<&eSMC::m_vAxis>, cField<&eSMC::m_fSpeed>,
               cField<&eSMC::m_fStrength>, cField<&eSMC::m_nSubObject>, cField<&eSMC::m_bEnabled, 2>,
               cField<&eSMC::m_bVelocityMode, 3>>);

cType* eSimpleMotorConfig::GetInstanceType() const { return eSimpleMotor::Type(); }
