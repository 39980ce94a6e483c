/*
 * Compares the value that gcDoSwitch left in s_fSwitchValue with up to three conditions and runs
 * the actions on the first match. The result 1 tells the switch to stop looking.
 */
#include "gcgamecore/gcaction/gcdoswitchcase.h"

#include "gcgamecore/gcaction/gcdoswitch.h"

cCLASS_STARTUP(gcDoSwitchCase);

float gcDoSwitchCase::Execute() {
    if (!Frame()) return 0.0f;
    gcValue* conditions[MAX_CONDITIONS] = {m_pCondition0.Get(), m_pCondition1.Get(), m_pCondition2.Get()};
    for (gcValue* condition : conditions) {
        // The first empty slot ends the list, so conditions have to be filled from slot 0 on.
        if (!condition) break;
        // The comparison is exact: with conditions 2 and 5, a switch value of 5 matches the
        // second, and 5.1 matches neither.
        if (condition->Execute() == gcDoSwitch::s_fSwitchValue) {
            m_actions.Execute();
            return 1.0f;
        }
    }
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoSwitchCase::Describe(cTextWriter& text) const { text.Append("case"); }

void gcDoSwitchCase::DescribeLine(cTextWriter& text) const {
    gcExpressionT::DescribeLine(text);
    text.Append(":");
}
#endif
