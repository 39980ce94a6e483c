/*
 * Copies out the text of the string the reference resolves to, handing the copy a null source when
 * none resolves.
 */
#include "gcgamecore/gcvalue/gcstringtablevalue.h"

#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gcstring.h"

cCLASS_STARTUP(gcStringTableValue);

void gcStringTableValue::GetText(char16_t* out, int size) const {
    const gcString* string = m_String.ResolveAs(true);
    cStrCopyNW(out, string ? string->GetText() : nullptr, size);
}

#if !defined(KG_FINAL)
void gcStringTableValue::Describe(cTextWriter& text) const { m_String.Describe(text); }
#endif
