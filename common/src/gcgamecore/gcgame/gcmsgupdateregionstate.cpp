/*
 * Carries the replicated state of one map region, found by its GUID. The writer needs the region
 * only to be loaded, while the reader also needs it added to the world before it lets replication
 * touch it.
 */
#include "gcgamecore/gcgame/gcmsgupdateregionstate.h"

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcnet/gcreplication.h"

namespace {

// Null covers three cases alike: no map, an invalid id, or a region that is not loaded.
gcRegion* FindRegion(const cGUID& guid) {
    gcMap* map = gcMap::Get();
    return map && guid.IsValid() ? map->FindLoadedRegion(guid) : nullptr;
}

}  // namespace

void gcMsgUpdateRegionState::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    gcRegion* region = FindRegion(m_region);
    if (!region) {
        // With no region to write, the stream's user flag is cleared and no state follows.
        stream.SetUserFlag(false);
        return;
    }
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull, true);
    region->Replicate(replication);
}

void gcMsgUpdateRegionState::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    // Tested apart from the region lookup so that the log tells a missing map from a missing
    // region.
    if (!gcMap::Get() || !gcMap::IsLoaded()) {
        cLogWarning("gcMsgUpdateRegionState: Attempting to update region state for invalid map.");
        return;
    }
    gcRegion* region = FindRegion(m_region);
    if (!region || !region->IsAddedWorld()) {
        cLogWarning("gcMsgUpdateRegionState: Attempting to update region state for invalid region.");
        return;
    }
    gcReplication replication(gcReplication::RVOP_NET_READ);
    replication.InitNetRead(&stream, sender, m_bFull, true);
    region->Replicate(replication);
}
