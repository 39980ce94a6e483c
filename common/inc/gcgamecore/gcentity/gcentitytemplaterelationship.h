#pragma once
// A relationship read from an entity template that a template selection gives (a fixed template
// after construction): the template's default object under the entry. Templates are never set.
//
// Type "gcEntityTemplateRelationship", "Entity Template Relationship", id 518, parent
// gcObjectRelationship.

#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcrelationshipt.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"

struct gcEntityTemplateRelationshipTraits {
    using Holder = gcEntityTemplate;
    static gcEntityTemplate* Select(const gcDesiredObjectHelperT<gcEntityTemplate>& selector, bool report);
    static cObject* Lookup(const gcEntityTemplate& entityTemplate, const gcEnumerationEntryRef& entry,
                           bool report);
    static void Store(gcEntityTemplate& entityTemplate, const gcEnumerationEntryRef& entry, cBase* object);
};

class gcEntityTemplateRelationship
    : public gcRelationshipT<gcEntityTemplateRelationship, gcDesiredObjectHelperT<gcEntityTemplate>,
                             gcEntityTemplateRelationshipTraits> {
public:
    static cType* Type();

    explicit gcEntityTemplateRelationship(cBase* owner = nullptr) : gcRelationshipT(owner) {}

    cType* GetType() const override;
};
