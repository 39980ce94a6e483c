#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoEntityPartialBodyAttack);

float gcDoEntityPartialBodyAttack::Execute() {
    const int32_t branch = gcValue::ToIndex(m_branch.GetFloat());
    if (branch < 0 || branch >= MAX_BRANCHES) {
        gcEntity::Report("EntityAttack chain [%i] out of range", branch);
        return 0.0f;
    }
    if (!m_attacker.ResolveLocal(true)) return 0.0f;
    // TODO(sub-geometries): the attacker's partial-body controller of the entry and its attack-chain
    // operations; until partial-body controllers exist no attacker has one.
    return 0.0f;
}
