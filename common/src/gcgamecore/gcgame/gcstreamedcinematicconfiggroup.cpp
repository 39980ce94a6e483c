/*
 * Keeps the configs of streamed cinematics and finds them by index or by cinematic GUID. Find
 * hands the -1 of a failed FindIndex to GetConfig, which answers null for an index out of range.
 */
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcStreamedCinematicConfigGroup, "StreamedCinematicConfig Group", 276,
       cRecord<gcStreamedCinematicConfigGroup, cNamed, gcStreamedCinematicConfigGroup::VERSION,
               gcStreamedCinematicConfigGroup::VERSION, cField<&gcStreamedCinematicConfigGroup::m_configs>>);
cCLASS_FOREACH(gcStreamedCinematicConfigGroup);

int gcStreamedCinematicConfigGroup::FindIndex(const cGUID& guid) const {
    // An invalid GUID is refused first, so it cannot match a config whose own GUID was left unset.
    if (!guid.IsValid()) return -1;
    for (int i = 0; i < m_configs.GetSize(); ++i) {
        const gcStreamedCinematicConfig* config = m_configs.GetAt(i);
        if (config && config->m_cinematic == guid) return i;
    }
    return -1;
}

gcStreamedCinematicConfig* gcStreamedCinematicConfigGroup::Find(const cGUID& guid) const {
    return GetConfig(FindIndex(guid));
}

gcStreamedCinematicConfig* gcStreamedCinematicConfigGroup::GetConfig(int index) const {
    return index >= 0 && index < m_configs.GetSize() ? m_configs.GetAt(index) : nullptr;
}

// A null entry gets the same placeholder as an index out of range.
void gcStreamedCinematicConfigGroup::GetConfigName(int index, char* out, int size) const {
    if (const gcStreamedCinematicConfig* config = GetConfig(index))
        config->GetName(out, size);
    else
        cStrCopyN(out, "???", size);
}
