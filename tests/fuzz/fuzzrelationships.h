#pragma once
// The relationship fuzz target's world, shared with its seed writer: the entity world of
// fuzzentities.h with one template that declares the names as a relationship slot (a default at
// entry 2) and one entity of it, at GUIDs of their own so that the seeds' fixed selections resolve.

#include "fuzzentities.h"

const cGUID FUZZ_RELATIONSHIP_TEMPLATE(0xF0E7, 3);
const cGUID FUZZ_RELATIONSHIP_ENTITY(0xF0E7, 4);

struct cFuzzRelationshipWorld : cFuzzEntityWorld {
    explicit cFuzzRelationshipWorld(cMemPool* pool) : cFuzzEntityWorld(pool) {
        entityTemplate = static_cast<gcEntityTemplate*>(
            templates->CreateObject(gcEntityTemplate::Type(), FUZZ_RELATIONSHIP_TEMPLATE, pool, false, true));
        entityTemplate->SetName("Linked");
        entityTemplate->m_Relationships.Add(cHandleT<gcEnumeration>(names));
        entityTemplate->m_nTemplateFlags |= gcEntityTemplate::ETF_KEEP_DEFAULTS;
        entityTemplate->Initialize(pool, false);
        entityTemplate->m_RelationshipDefaults[0][2].Set(names);
        entity = static_cast<gcEntity*>(
            entities->CreateObject(gcEntity::Type(), FUZZ_RELATIONSHIP_ENTITY, pool, false, true));
        entity->SetName("Holder");
        entity->SetTemplate(entityTemplate);
        entity->Initialize(pool, false);
    }

    gcEntityTemplate* entityTemplate = nullptr;
    gcEntity* entity = nullptr;
};
