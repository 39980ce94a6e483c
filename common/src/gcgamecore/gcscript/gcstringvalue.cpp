/*
 * Gives string values their default behaviour: an empty string ref, a CopyFrom that copies
 * nothing, and the type's display name as description, which GetName writes into the caller's
 * buffer.
 */
#include "gcgamecore/gcscript/gcstringvalue.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"

cCLASS_NOCOPY(gcStringValue, "String Value", 368,
              cRecord<gcStringValue, cBase, gcStringValue::VERSION, gcStringValue::VERSION>);

void gcStringValue::GetStringRef(gcStringRef& out) const { out = gcStringRef(); }

void gcStringValue::CopyFrom(const cBase*) {}

#if !defined(KG_FINAL)
void gcStringValue::Describe(cTextWriter& text) const { text.Append(GetType()->GetDisplayName()); }

void gcStringValue::GetName(char* out, int size) const {
    cTextWriter text(out, size);
    Describe(text);
}
#endif
