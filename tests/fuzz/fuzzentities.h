#pragma once
// The entity fuzz target's world, shared with its seed writer: a factory set on the pool, with a
// group of entities, one of entity templates and one of enumerations, and in it the enumeration
// that relationships and search categories name (three entries), so that references to it resolve.
// The target's file, behind the object-file header: the template group's record, then the record
// of each template it lists, in group order (a template's own file, as a load reads it), then the
// entity group's record with the entities inline.

#include <cstdint>
#include <string>

#include "ccore/cguid.h"
#include "ccore/cmempool.h"
#include "eengine/erender/grouptestfactory.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"

const cGUID FUZZ_ENTITY_FACTORY(0xF0E7, 1);
const cGUID FUZZ_ENTITY_NAMES(0xF0E7, 2);

struct cFuzzEntityWorld {
    explicit cFuzzEntityWorld(cMemPool* pool) : pool(pool) {
        factory = cGroupTestFactory::Install(pool, FUZZ_ENTITY_FACTORY);
        entities = factory->AddGroup<gcEntityGroup>(pool);
        templates = factory->AddGroup<gcEntityTemplateGroup>(pool);
        auto* enumerations = factory->AddGroup<gcEnumerationGroup>(pool);
        names = static_cast<gcEnumeration*>(
            enumerations->CreateObject(gcEnumeration::Type(), FUZZ_ENTITY_NAMES, pool, false, true));
        names->SetName("Names");
        for (int i = 0; i < 3; ++i) {
            auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(pool, names));
            entry->SetName(("E" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            names->AddEntry(entry, ref);
        }
    }
    // The groups go with their objects, entities first.
    ~cFuzzEntityWorld() {
        pool->SetFactory(nullptr);
        factory->~cGroupTestFactory();
        pool->GetAllocator()->Free(factory);
    }
    cFuzzEntityWorld(const cFuzzEntityWorld&) = delete;
    cFuzzEntityWorld& operator=(const cFuzzEntityWorld&) = delete;

    // The entry of the names.
    gcEnumerationEntryRef Entry(int index) const { return names->GetEntry(index); }

    cMemPool* pool;
    cGroupTestFactory* factory = nullptr;
    gcEntityGroup* entities = nullptr;
    gcEntityTemplateGroup* templates = nullptr;
    gcEnumeration* names = nullptr;
};
