#include "gcgamecore/gcaction/gcdoentityattack.h"

#include "gcgamecore/gcentity/gcentity.h"

cCLASS_STARTUP(gcDoEntityAttack);

float gcDoEntityAttack::Execute() {
    gcEntity* attacker = m_attacker.ResolveLocal(true);
    if (!attacker || !attacker->GetPrimaryController()) return 0.0f;
    // TODO(sub-geometries): the controller's attack-chain operations on the entry's or the custom attack's
    // attack; until attacks exist no attack is found and no controller holds a chain to end.
    if (m_nOperation == OP_END_CHAIN) return 1.0f;
    gcEntity::Report("EntityAttack attempted to start an invalid attack for entity [%s]",
                     attacker->GetName());
    return 0.0f;
}
