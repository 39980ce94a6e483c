/*
 * Ties the stored form of a lighting configuration to its members through one versioned record,
 * whose two read hooks overwrite loaded values.
 */
#include "gcgamecore/gcgame/gclightingconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

void gcLightingConfig::FixValue4(cReadBlock& block) {
    // Blocks of other versions keep the value they were read with.
    if (block.GetVersion() == 4) m_fValue4 = 2.0f;
}

// Takes no block, so the value becomes 1.0 whatever the version.
void gcLightingConfig::FixValue6() { m_fValue6 = 1.0f; }

cCLASS(gcLightingConfig, "Lighting Configuration", 252,
       cRecord<gcLightingConfig, cBase, gcLightingConfig::VERSION, gcLightingConfig::OLDEST,
               cField<&gcLightingConfig::m_nValue1>, cField<&gcLightingConfig::m_fValue2>,
               cDropped<float, 1, 2>, cField<&gcLightingConfig::m_nValue3, 3>,
               cField<&gcLightingConfig::m_fValue4, 2>, cOnRead<&gcLightingConfig::FixValue4>,
               cField<&gcLightingConfig::m_nValue5, 5>, cField<&gcLightingConfig::m_fValue6>,
               cField<&gcLightingConfig::m_nValue7, 4>, cOnRead<&gcLightingConfig::FixValue6>>);
