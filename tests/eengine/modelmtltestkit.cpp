/*
 * Describes cTestXboxSettings to the class system as an eMaterialXboxSettings record with two
 * fields.
 */
#include "modelmtltestkit.h"

cCLASS(cTestXboxSettings, "Test Xbox Settings", TESTTYPE_MATERIALS_FIRST + 2,
       cRecord<cTestXboxSettings, eMaterialXboxSettings, 1, 1, cField<&cTestXboxSettings::m_bFill>,
               cField<&cTestXboxSettings::m_bConfigured>>);
