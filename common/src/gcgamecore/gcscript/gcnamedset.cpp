/*
 * Keeps a named set as long as the enumeration that names its slots, and shows the set under that
 * enumeration's name.
 */
#include "gcgamecore/gcscript/gcnamedset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gcenumeration.h"

cCLASS(gcNamedSet, "Named Set", 173,
       cRecord<gcNamedSet, cBase, gcNamedSet::VERSION, 1, cField<&gcNamedSet::m_hNames>>);
cCLASS_FOREACH(gcNamedSet);

void gcNamedSet::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, true);
    const gcEnumeration* names = m_hNames.Get();
    // A missing or placeholder enumeration leaves the size as it is, because there is no real
    // entry count to follow.
    if (names && !names->IsPlaceholder()) SetSize(names->GetNumEntries());
}

#if !defined(KG_FINAL)
void gcNamedSet::GetName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, m_hNames.GetName(), size);
}
#endif
