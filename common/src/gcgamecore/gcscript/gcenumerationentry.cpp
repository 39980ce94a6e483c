/*
 * Registers gcEnumerationEntry with a record of its handle pair and replicated flag on top of
 * cNamed.
 */
#include "gcgamecore/gcscript/gcenumerationentry.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcEnumerationEntry, "Enumeration Entry", 170,
       cRecord<gcEnumerationEntry, cNamed, gcEnumerationEntry::VERSION, gcEnumerationEntry::VERSION,
               cField<&gcEnumerationEntry::m_Handle>, cField<&gcEnumerationEntry::m_bReplicated>>);
