/*
 * Holds a list of streamed cinematic configurations and hands them out by index. An index outside
 * the list, such as the -1 that FindConfig returns, gives null, so its result can go straight into
 * GetConfig.
 */
#include "gcgamecore/gcstreamedcinematicconfiggroup.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcStreamedCinematicConfigGroup, "StreamedCinematicConfig Group", 276,
       cRecord<gcStreamedCinematicConfigGroup, cNamed, gcStreamedCinematicConfigGroup::VERSION,
               gcStreamedCinematicConfigGroup::VERSION, cField<&gcStreamedCinematicConfigGroup::m_configs>>);
cCLASS_FOREACH(gcStreamedCinematicConfigGroup);

// TODO(cinematics): configurations are found by the GUID of their streamed cinematic.
int gcStreamedCinematicConfigGroup::FindConfig(const cGUID&) const { return -1; }

cBase* gcStreamedCinematicConfigGroup::GetConfig(int index) const {
    return index >= 0 && index < m_configs.GetSize() ? m_configs.GetAt(index) : nullptr;
}
