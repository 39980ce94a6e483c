#pragma once
// A relationship read from an entity that an entity selection gives (the initiator after
// construction): its own object under the entry, else its template's default. Setting stores the
// entity's own object, on the machine that controls the entity only.
//
// Type "gcEntityRelationship", "Entity Relationship", id 306, parent gcObjectRelationship.

#include "gcgamecore/gcentity/gcdesiredentityhelper.h"
#include "gcgamecore/gcentity/gcrelationshipt.h"

class cObject;
class gcEntity;

struct gcEntityRelationshipTraits {
    using Holder = gcEntity;
    static gcEntity* Select(const gcDesiredEntityHelper& selector, bool report);
    static cObject* Lookup(const gcEntity& entity, const gcEnumerationEntryRef& entry, bool report);
    static void Store(gcEntity& entity, const gcEnumerationEntryRef& entry, cBase* object);
};

class gcEntityRelationship
    : public gcRelationshipT<gcEntityRelationship, gcDesiredEntityHelper, gcEntityRelationshipTraits> {
public:
    static cType* Type();

    explicit gcEntityRelationship(cBase* owner = nullptr) : gcRelationshipT(owner) {}

    cType* GetType() const override;
};
