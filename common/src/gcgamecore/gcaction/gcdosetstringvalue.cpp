/*
 * Assigns one script string to another, or clears the destination when no source is set. A missing
 * destination is reported and gives 0.
 */
#include "gcgamecore/gcaction/gcdosetstringvalue.h"

#include "ccore/cassert.h"

cCLASS_STARTUP(gcDoSetStringValue);

float gcDoSetStringValue::Execute() {
    gcStringLValue* dest = m_pDest.Get();
    if (!dest) {
        cREPORT("Invalid string assignment. Destination value is invalid.");
        return 0.0f;
    }
    if (const gcStringValue* source = m_pSource.Get())
        dest->Assign(*source);
    else
        dest->SetText(u"");
    return 1.0f;
}

#if !defined(KG_FINAL)
namespace {

void AppendName(cTextWriter& text, const cBase* value) {
    if (!value) {
        text.Append("<none>");
        return;
    }
    char name[256];
    // Emptied first, so that Append gets a terminated string even if GetName writes nothing.
    name[0] = 0;
    value->GetName(name, sizeof(name));
    text.Append(name);
}

}  // namespace

void gcDoSetStringValue::Describe(cTextWriter& text) const {
    AppendName(text, m_pDest.Get());
    text.Append(" = ");
    AppendName(text, m_pSource.Get());
}
#endif
