/*
 * Resolves the chosen enumeration entry and returns its index as a float.
 */
#include "gcgamecore/gcvalue/gcvalenumerationentry.h"

#include "gcgamecore/gcscript/gcenumeration.h"

cCLASS_STARTUP(gcValEnumerationEntry);

float gcValEnumerationEntry::Execute() {
    gcEnumerationEntryRef entry;
    m_Entry.Resolve(entry);
    return float(entry.GetIndex());
}
