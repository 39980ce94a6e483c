/*
 * Picks one reference from a list by a computed index and stores the object it resolves to. Two
 * indices are in play: m_pIndex selects from m_objects, while m_nIndex is the destination given to
 * Store.
 */
#include "gcgamecore/gcaction/gcdoseteventobjectarray.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcactiontemps.h"

cCLASS_STARTUP(gcDoSetEventObjectArray);

float gcDoSetEventObjectArray::Execute() {
    if (!Frame()) return 0.0f;
    gcValue* value = m_pIndex.Get();
    const int32_t index = gcValue::ToIndex(value ? value->Execute() : 0.0f);
    // With three objects the indices 0 to 2 pass and 3 is reported; an empty list rejects every
    // index.
    if (index < 0 || index >= m_objects.GetSize()) {
        char text[96];
        std::snprintf(text, sizeof(text), "SetEventObjectArray: Index [%i] is out of range",
                      static_cast<int>(index));
        cREPORT(text);
        return 0.0f;
    }
    // An entry may be null, and then null is what goes to Store.
    const gcDesiredObject* reference = m_objects[index];
    cBase* object = reference ? reference->Resolve(false) : nullptr;
    return gcActionTemps::Store(*this, m_nIndex, object) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcDoSetEventObjectArray::Describe(cTextWriter& text) const {
    text.Append("??? = ObjectArray[");
    if (const gcValue* value = m_pIndex.Get())
        value->DescribeLine(text);
    else
        text.Append("0");
    text.Append("]");
}
#endif
