// The seeds of the relationships' target: each class's record, written by its own Write, with the
// initiator's entity or a fixed one (fuzzrelationships.h) and the names' entries, and the class
// byte in front.

#include "fuzz/fuzzrelationships.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcentity/gcentityrelationship.h"
#include "gcgamecore/gcentity/gcentitytemplaterelationship.h"

FUZZ_SEEDS(gcgamecore_relationships) {
    cFuzzRelationshipWorld world(&SeedPool());
    auto add = [&](const char* name, uint8_t head, const cBase& link) {
        seeds.Add(name, Join({head}, ObjectBody(link)));
    };
    auto* initiator = SeedMake<gcEntityRelationship>();
    initiator->m_Relation.m_Selection.m_Fixed = world.Entry(2);
    add("0_initiator", 2, *initiator);
    auto* fixed = SeedMake<gcEntityRelationship>();
    fixed->m_Relation.m_Selection.m_Fixed = world.Entry(1);
    fixed->m_Selector = {gcDesiredEntityHelper::KIND_FIXED, gcDesiredEntityHelper::RELATION_PARENT,
                         gcDesiredEntityHelper::RELATION_ORIGINATOR, world.entity};
    add("1_fixed", 0, *fixed);
    auto* linked = SeedMake<gcEntityTemplateRelationship>();
    linked->m_Relation.m_Selection.m_Fixed = world.Entry(2);
    linked->m_Selector.m_hObject = world.entityTemplate;
    add("2_template", 3, *linked);
    delete initiator;
    delete fixed;
    delete linked;
}
