#pragma once
// Seed records of the physics, animation and attack actions, shared by the actions' target and the entity
// actions' target: each with its references and values present, the values in the plain owned form
// (the physics actions) and in the block form (the start offset and the branch).

#include <vector>

#include "fuzzseeds.h"
#include "gcgamecore/gcaction/gcdoentityapplyrigidbodyimpulse.h"
#include "gcgamecore/gcaction/gcdoentityattack.h"
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"
#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"
#include "gcgamecore/gcaction/gcdoentitysetattractor.h"
#include "gcgamecore/gcaction/gcdoentitysetcollisionmask.h"
#include "gcgamecore/gcaction/gcdophysicsop.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"

// In the order of the targets' class lists.
inline std::vector<gcExpression*> WorldActionSeeds() {
    auto value = [](cBase* owner) { return SeedMake<gcValCaseRange>(owner); };
    auto* impulse = SeedMake<gcDoEntityApplyRigidBodyImpulse>();
    impulse->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    impulse->m_node = cName("Hand");
    for (gcValueRef* ref :
         {&impulse->m_heading, &impulse->m_pitch, &impulse->m_magnitude, &impulse->m_angularHeading,
          &impulse->m_angularPitch, &impulse->m_angularMagnitude, &impulse->m_linearX, &impulse->m_linearY,
          &impulse->m_linearZ})
        ref->Set(value(impulse));
    auto* play = SeedMake<gcDoEntityPlayAnimation>();
    play->m_startOffset.Set(value(play));
    auto* partial = SeedMake<gcDoEntityPlayPartialBodyAnimation>();
    partial->m_nCustom = 1;
    auto* attractor = SeedMake<gcDoEntitySetAttractor>();
    attractor->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    attractor->m_attractor.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
    attractor->m_node = cName("N");
    attractor->m_nodeIndex.Set(value(attractor));
    auto* mask = SeedMake<gcDoEntitySetCollisionMask>();
    mask->m_mask = eCollisionMask(5);
    mask->m_nCopy = 1;
    mask->m_source.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
    auto* physics = SeedMake<gcDoPhysicsOp>();
    physics->m_nOperation = gcDoPhysicsOp::OP_GRAVITY;
    physics->m_value.Set(value(physics));
    auto* attack = SeedMake<gcDoEntityAttack>();
    attack->m_nOperation = gcDoEntityAttack::OP_CHAIN;
    attack->m_branch.Set(value(attack));
    auto* partialAttack = SeedMake<gcDoEntityPartialBodyAttack>();
    partialAttack->m_nCustom = 1;
    partialAttack->m_branch.Set(value(partialAttack));
    return {impulse, play, partial, attractor, mask, physics, attack, partialAttack};
}
