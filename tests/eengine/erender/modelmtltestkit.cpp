/*
 * Registers the settings class with a record of its two flags, fill first.
 */
#include "modelmtltestkit.h"

cCLASS(cTestXboxSettings, "Test Xbox Settings", TESTTYPE_MODELMTLSETTINGS,
       cRecord<cTestXboxSettings, eMaterialXboxSettings, 1, 1, cField<&cTestXboxSettings::m_bFill>,
               cField<&cTestXboxSettings::m_bConfigured>>);
