/*
 * Hands an object to gcActionTemps::Store under the index m_nIndex and turns the outcome into 1 or
 * 0.
 */
#include "gcgamecore/gcaction/gcdoseteventobject.h"

#include "gcgamecore/gcaction/gcactiontemps.h"

cCLASS_STARTUP(gcDoSetEventObject);

float gcDoSetEventObject::Execute() {
    if (!Frame()) return 0.0f;
    // An unset reference does not end the action: null then goes to Store in place of an object.
    const gcDesiredObject* reference = m_pObject.Get();
    cBase* object = reference ? reference->Resolve(false) : nullptr;
    return gcActionTemps::Store(*this, m_nIndex, object) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcDoSetEventObject::Describe(cTextWriter& text) const {
    text.Append("??? = ");
    if (const gcDesiredObject* reference = m_pObject.Get())
        reference->DescribeAs(text, true);
    else
        text.Append("<empty>");
}
#endif
