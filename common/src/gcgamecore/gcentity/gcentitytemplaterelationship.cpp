/*
 * Lets relationship access work on an entity template instead of a live entity. A selector
 * resolves to the template, a lookup returns the default object the template holds for an entry,
 * and a store changes nothing and only reports.
 */
#include "gcgamecore/gcentity/gcentitytemplaterelationship.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcentity/gcentity.h"

cCLASS_TYPE(gcEntityTemplateRelationship, "Entity Template Relationship", 518, gcObjectRelationship);

gcEntityTemplate* gcEntityTemplateRelationshipTraits::Select(
    const gcDesiredObjectHelperT<gcEntityTemplate>& selector, bool report) {
    return static_cast<gcEntityTemplate*>(selector.Resolve(report));
}

cObject* gcEntityTemplateRelationshipTraits::Lookup(const gcEntityTemplate& entityTemplate,
                                                    const gcEnumerationEntryRef& entry, bool report) {
    int slot = -1;
    int index = -1;
    // FindRelationship turns the entry into a slot and an index, and that pair then selects the
    // default.
    entityTemplate.FindRelationship(entry, report, slot, index);
    return entityTemplate.GetRelationshipDefault(slot, index);
}

void gcEntityTemplateRelationshipTraits::Store(gcEntityTemplate& entityTemplate, const gcEnumerationEntryRef&,
                                               cBase*) {
    gcEntity::Report("Attempting to set relationship on entity template [%s]. Not allowed.",
                     entityTemplate.GetName());
}
