/*
 * Yields the value of the constant behind the handle, or reports and gives 0 without one.
 */
#include "gcgamecore/gcvalue/gcvalconstant.h"

#include "ccore/cassert.h"

cCLASS_STARTUP(gcValConstant);

float gcValConstant::Execute() {
    if (const gcConstant* constant = m_hConstant.Get()) return constant->GetValue();
    cREPORT("ValConstant: Selects invalid Constant!");
    return 0.0f;
}
