/*
 * Gives scripts one external variable as a value, reached through a handle on every access; when
 * the handle finds nothing, a read reports it and yields 0, and a write reports it and is dropped.
 */
#include "gcgamecore/gcvalue/gcvalexternalvariable.h"

#include "ccore/cassert.h"

cCLASS_STARTUP(gcValExternalVariable);

float gcValExternalVariable::Execute() {
    if (const gcExternalVariable* variable = m_hVariable.Get()) return variable->GetValue();
    cREPORT("ValExternalVariable: Selects invalid External Variable!");
    return 0.0f;
}

void gcValExternalVariable::SetValue(float value) {
    if (gcExternalVariable* variable = m_hVariable.Get()) {
        variable->SetValue(value);
        return;
    }
    cREPORT("ValExternalVariable: Selects invalid External Variable!");
}
