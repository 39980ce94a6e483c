/*
 * Ties the rumble settings' start, duration, range, rumble strength and shake strength to a class
 * record whose current and oldest versions are both VERSION.
 */
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcEntityRumbleConfig, "Entity Rumble Config", 162,
       cRecord<gcEntityRumbleConfig, cBase, gcEntityRumbleConfig::VERSION, gcEntityRumbleConfig::VERSION,
               cField<&gcEntityRumbleConfig::m_tStart>, cField<&gcEntityRumbleConfig::m_tDuration>,
               cField<&gcEntityRumbleConfig::m_fRange>, cField<&gcEntityRumbleConfig::m_fRumbleStrength>,
               cField<&gcEntityRumbleConfig::m_fShakeStrength>>);
