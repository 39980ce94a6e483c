/*
 * Returns 1 when the resolved entity keeps elapsed times for an enumeration, otherwise 0.
 */
#include "gcgamecore/gcvalue/gcvalentityhastimesince.h"

#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityHasTimeSince);

float gcValEntityHasTimeSince::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    if (!entity) return 0.0f;
    gcEnumerationEntryRef entry;
    m_Entry.Resolve(entry);
    // Only the entry's owner is passed on, so every entry of one enumeration gives the same
    // answer.
    return entity->HasTimeSince(entry.GetOwner()) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityHasTimeSince::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".HasTimeSince[");
    m_Entry.Describe(text);
    text.Append("]");
}
#endif
