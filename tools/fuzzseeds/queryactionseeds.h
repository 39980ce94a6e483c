#pragma once
// Seed records of the look-at and biped-shape actions for the actions' target, in the order of its
// class list: each with its references present, the shape in the value-block form.

#include <vector>

#include "fuzzseeds.h"
#include "gcgamecore/gcaction/gcdoentitybipedsetshape.h"
#include "gcgamecore/gcaction/gcdoentitysetlookattarget.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"

inline std::vector<gcExpression*> QueryActionSeeds() {
    auto* look = SeedMake<gcDoEntitySetLookAtTarget>();
    look->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    look->m_controller.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY1;
    look->m_nMode = gcDoEntitySetLookAtTarget::MODE_POINT;
    look->m_target.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
    look->m_node = cName("Head");
    auto* shape = SeedMake<gcDoEntityBipedSetShape>();
    shape->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    shape->m_offset = mVector3(0.0f, 0.5f, 1.0f);
    shape->m_shape.Set(SeedMake<gcValCaseRange>(shape));
    return {look, shape};
}
