/*
 * Answers 1 when a selection is set and resolves to an object, and 0 otherwise.
 */
#include "gcgamecore/gcvalue/gcvalobjectisvalid.h"

cCLASS_STARTUP(gcValObjectIsValid);

float gcValObjectIsValid::Execute() {
    return m_pObject.Get() && m_pObject.Get()->Resolve(false) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValObjectIsValid::Describe(cTextWriter& text) const {
    // Returns early because the lines below dereference the selection.
    if (!m_pObject.Get()) {
        text.Append("<none>.IsValid( )");
        return;
    }
    m_pObject.Get()->Describe(text);
    const cType* type = m_pObject.Get()->GetObjectType();
    text.Append(".IsValid( [").Append(type ? type->GetDisplayName() : "???").Append("] )");
}
#endif
