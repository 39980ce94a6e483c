/*
 * Adapts entity relationships to gcObjectRelationship: how an entity is selected, how its object
 * for an entry is looked up, and how a new object is stored.
 */
#include "gcgamecore/gcentity/gcentityrelationship.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcentity/gcentity.h"

cCLASS_TYPE(gcEntityRelationship, "Entity Relationship", 306, gcObjectRelationship);

gcEntity* gcEntityRelationshipTraits::Select(const gcDesiredEntityHelper& selector, bool report) {
    return selector.Resolve(report);
}

cObject* gcEntityRelationshipTraits::Lookup(const gcEntity& entity, const gcEnumerationEntryRef& entry,
                                            bool report) {
    int slot = -1;
    int index = -1;
    entity.FindRelationship(entry, report, slot, index);
    return entity.GetRelationshipObject(slot, index);
}

void gcEntityRelationshipTraits::Store(gcEntity& entity, const gcEnumerationEntryRef& entry, cBase* object) {
    // Only the controlling machine changes what an entity holds.
    if (!entity.IsLocallyControlled()) return;
    // An object that is not a cObject is stored as null.
    entity.SetRelationshipObject(entry, DynamicCast<cObject>(object));
}
