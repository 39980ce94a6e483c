/*
 * Reads and writes a variable through a handle and reports an invalid one; on a network client a
 * write returns at once, before the handle is looked up.
 */
#include "gcgamecore/gcvalue/gcvalvariable.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcnet/gcnetgame.h"

cCLASS_STARTUP(gcValVariable);

float gcValVariable::Execute() {
    if (const gcVariable* variable = m_hVariable.Get()) return variable->GetValue();
    cREPORT("ValVariable: Selects invalid Variable!");
    return 0.0f;
}

void gcValVariable::SetValue(float value) {
    if (gcNetGame::IsClient()) return;
    if (gcVariable* variable = m_hVariable.Get()) {
        variable->SetValue(value);
        return;
    }
    cREPORT("ValVariable: Selects invalid Variable!");
}
