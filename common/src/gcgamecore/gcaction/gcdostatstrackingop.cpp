#include "gcgamecore/gcaction/gcdostatstrackingop.h"

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoStatsTrackingOp);

float gcDoStatsTrackingOp::Execute() {
    // A service would take the operation, the values and the texts; without one nothing happens.
    (void)nwNetwork::GetStatsService();
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoStatsTrackingOp::Describe(cTextWriter& text) const {
    gcOperation::Line line(text, "StatsTracking.%s( ");
    if (m_nOperation >= 7 && m_nOperation <= 10) line.Value(m_value0);
}
#endif
