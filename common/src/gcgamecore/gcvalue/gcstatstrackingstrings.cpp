/*
 * Describes a stats tracking text by its path, in builds without KG_FINAL.
 */
#include "gcgamecore/gcvalue/gcstatstrackingstrings.h"

#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcStatsTrackingStrings);

#if !defined(KG_FINAL)
void gcStatsTrackingStrings::Describe(cTextWriter& text) const {
    gcDescribeStatsTracking(text, m_pPath.Get());
}
#endif
