/*
 * Describes a value reference as text, with "0" for an empty one.
 */
#include "gcgamecore/gcscript/gcvalueref.h"

#if !defined(KG_FINAL)
void gcValueRef::Describe(cTextWriter& text) const {
    if (const gcValue* value = Get()) {
        value->DescribeLine(text);
    } else {
        text.Append("0");
    }
}
#endif
