/*
 * Assigns to a script variable, either directly or combined with its present value by an
 * arithmetic operator. The result is the operand, not what was stored: a target of 10 with
 * OP_SUBTRACT and a value of 3 stores 7 and returns 3.
 */
#include "gcgamecore/gcaction/gcdosetvalue.h"

cCLASS_STARTUP(gcDoSetValue);

float gcDoSetValue::Execute() {
    gcLValue* target = m_pLValue.Get();
    gcValue* value = m_pValue.Get();
    // Both sides must be present before either is evaluated, so an incomplete action has no side
    // effects.
    if (!target || !value) return 0.0f;
    // The target is read before the value is evaluated, and only when the operator needs it.
    const float current = m_nOp != OP_SET ? target->Execute() : 0.0f;
    const float v = value->Execute();
    switch (m_nOp) {
        case OP_SET:
            target->SetValue(v);
            break;
        case OP_ADD:
            target->SetValue(current + v);
            break;
        case OP_SUBTRACT:
            target->SetValue(current - v);
            break;
        case OP_MULTIPLY:
            target->SetValue(current * v);
            break;
        case OP_DIVIDE:
            target->SetValue(current / v);
            break;
        // Any other operator leaves the target as it was, though the value has been evaluated by
        // now.
        default:
            break;
    }
    return v;
}

#if !defined(KG_FINAL)
void gcDoSetValue::Describe(cTextWriter& text) const { text.Append("???"); }
#endif
