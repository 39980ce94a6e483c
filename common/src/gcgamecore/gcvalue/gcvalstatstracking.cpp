/*
 * Registers the stats tracking value and leaves its description to a shared text helper.
 */
#include "gcgamecore/gcvalue/gcvalstatstracking.h"

#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcValStatsTracking);

#if !defined(KG_FINAL)
void gcValStatsTracking::Describe(cTextWriter& text) const { gcDescribeStatsTracking(text, m_pField.Get()); }
#endif
