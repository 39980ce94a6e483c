/*
 * Reads and sets the elapsed time an entity keeps for an enumeration entry, in seconds. Both
 * directions share one slot lookup.
 */
#include "gcgamecore/gcvalue/gcvalentitytimesince.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityTimeSince);

namespace {
// Returns a pointer to the entity's time, or null, which both callers check. They use it at once
// and don't keep it.
cTime* FindTimeSinceSlot(gcEntity& entity, const gcDesiredEnumerationEntry& selection) {
    gcEnumerationEntryRef entry;
    selection.Resolve(entry);
    int slot = -1, index = -1;
    entity.FindTimeSince(entry, true, slot, index);
    return entity.GetTimeSince(slot, index);
}
}  // namespace

float gcValEntityTimeSince::Execute() {
    gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    const cTime* time = entity ? FindTimeSinceSlot(*entity, m_Entry) : nullptr;
    return time ? time->GetSeconds() : 0.0f;
}

void gcValEntityTimeSince::SetValue(float value) {
    gcEntity* entity = gcValEntityHelper::ResolveLocal(m_Entity);
    // The seconds are converted to ticks, and the whole stored time is replaced.
    if (cTime* time = entity ? FindTimeSinceSlot(*entity, m_Entry) : nullptr) *time = cTime(ToTicks(value));
}

#if !defined(KG_FINAL)
void gcValEntityTimeSince::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".TimeSince[");
    m_Entry.Describe(text);
    text.Append("]");
}
#endif
