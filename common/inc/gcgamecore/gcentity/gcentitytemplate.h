#pragma once
// The template an entity is made from: its categories, relationships and their default objects.
// Until the templates exist it answers that it has none of them.

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"

class gcEnumeration;
class gcEnumerationEntry;

class gcEntityTemplate : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "EntityTemplates";
    static constexpr const char* TYPE_EXTENSION = "et";
    static constexpr uint32_t TYPE_FLAGS = 0x5;

    using EntryRef = cSubHandle<gcEnumeration, gcEnumerationEntry>;

    // "gcEntityTemplate", "Entity Template", id 142, parent cObject, in "EntityTemplates" with
    // extension "et", flags 5.
    static cType* Type();

    explicit gcEntityTemplate(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // TODO(entities): the template record; the cObject part is read and the rest skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // TODO(entities): relationships and categories; none here, and nothing is reported.
    // The relationship slot of the entry's enumeration; -1 when none.
    int FindRelationship(const EntryRef& entry) const;
    // The slot and the entry's index in it, each -1 when not found; reports with warn.
    void FindRelationshipItem(const EntryRef& entry, bool warn, int& slot, int& index) const;
    // The default object at that place; null outside the lists.
    cObject* GetDefaultObject(int slot, int index) const;
    bool HasCategory(const EntryRef& entry) const;
    // Default objects of the relationship, at most maxCount of them into objects.
    int GetRelationshipObjects(const EntryRef& entry, int maxCount, cObject** objects) const;
};

cGROUP_CLASS(gcEntityTemplateGroup, gcEntityTemplate, 143);
