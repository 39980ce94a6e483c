/*
 * Calls the function its handle selects by raising that function's event with the stored
 * parameters, and returns the result; an unresolved handle is reported and gives 0.
 */
#include "gcgamecore/gcaction/gcdofunction.h"

#include "ccore/cassert.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcaction/gcactioncall.h"

cCLASS_STARTUP(gcDoFunction);

float gcDoFunction::Execute() {
    gcFunction* function = m_hFunction.Get();
    if (!function) {
        cREPORT("gcDoFunction: Selects invalid function.");
        return 0.0f;
    }
    return gcActionCall::RaiseFunction(function->GetEvent(), m_params, m_pEventParams.Get());
}

#if !defined(KG_FINAL)
void gcDoFunction::Describe(cTextWriter& text) const {
    char name[256] = "???";
    // A handle that resolves to nothing leaves the question marks in place.
    if (const gcFunction* function = m_hFunction.Get()) function->GetName(name, sizeof(name));
    text.Append(name);
    text.Append("( ");
    gcActionCall::DescribeOverride(text, m_pEventParams.Get(), false, m_params, false);
}
#endif
