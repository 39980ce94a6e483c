/*
 * Answers one of two questions with 1 or 0: whether a streamed cinematic is playing, or whether a
 * given config in a given group of a region has a valid cinematic.
 */
#include "gcgamecore/gcvalue/gcvalcinematicinfo.h"

#include "ccore/cdynamiccast.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregionbase.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"

cCLASS_STARTUP(gcValCinematicInfo);

float gcValCinematicInfo::Execute() {
    if (m_nQuery == QUERY_PLAYING) return gcStreamedCinematic::IsPlaying() ? 1.0f : 0.0f;
    // An unknown query gives 0 before either index value is evaluated.
    if (m_nQuery != QUERY_HAS_CINEMATIC) return 0.0f;
    const int i = gcValue::ToIndex(m_pFirst.GetFloat());
    const int j = gcValue::ToIndex(m_pSecond.GetFloat());
    const gcRegionBase* region = nullptr;
    // Climbs the chain of owners and stops at the nearest region; the map stands in when no owner
    // is one.
    for (const cBase* owner = GetOwner(); owner && !region; owner = owner->GetOwner())
        region = DynamicCast<gcRegionBase>(owner);
    if (!region) region = gcMap::Get();
    if (!region || i < 0 || i >= region->m_configGroups.GetSize()) return 0.0f;
    const gcStreamedCinematicConfigGroup* group = region->m_configGroups[i];
    // An empty group slot or a missing config counts as having no cinematic.
    const gcStreamedCinematicConfig* config = group ? group->GetConfig(j) : nullptr;
    return config && config->m_cinematic.IsValid() ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValCinematicInfo::Describe(cTextWriter& text) const {
    text.Append("???");
    text.Append("( ");
    if (m_nQuery == QUERY_HAS_CINEMATIC) {
        m_pFirst.Describe(text);
        text.Append(", ");
        m_pSecond.Describe(text);
        text.Append(" ");
    }
    text.Append(")");
}
#endif
