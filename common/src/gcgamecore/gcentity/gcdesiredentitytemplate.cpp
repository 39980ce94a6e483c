/*
 * Resolves to an entity template from one of three sources, tried in a fixed order: an entity
 * selection, whose resolved entity supplies its template, then a relationship, then the reference
 * held by the helper. Describe tests the sources in the same order as Resolve, so the text names
 * the source that is used. The queries at the end resolve first and put their question to the
 * template, answering false or 0 when nothing resolves.
 */
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"

#include <algorithm>

#include "ccore/cclass.h"
#include "gcgamecore/gcscript/gcenumeration.h"

cCLASS_TYPE(gcDesiredEntityTemplate, "Desired EntityTemplate", 422, gcDesiredObject);

#if !defined(KG_FINAL)
void gcDesiredEntityTemplate::Write(cFile& file) const {
    WriteRecord(file, VERSION, [this](cWriteBlock& block) {
        // The helper goes out before the entity selection because Read takes them back in that
        // order.
        m_Helper.Write(block);
        block << m_pEntity;
    });
}
#endif

bool gcDesiredEntityTemplate::Read(cFile& file, cMemPool* pool) {
    return ReadRecord(file, pool, "gcDesiredEntityTemplate", VERSION, [this](cReadBlock& block) {
        return m_Helper.Read(block) && cStreamRead(block, m_pEntity);
    });
}

bool gcDesiredEntityTemplate::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                      uint32_t options) {
    const bool result = gcDesiredObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Reference(m_Helper.m_hObject);
    visit.Child(m_pEntity.Get());
    return result;
}

void gcDesiredEntityTemplate::CopyFrom(const cBase* source) {
    const gcDesiredEntityTemplate* other = DynamicCast<gcDesiredEntityTemplate>(source);
    if (!other || other == this) return;
    m_pRelationship.Assign(other->m_pRelationship);
    m_Helper = other->m_Helper;
    m_pEntity.Assign(other->m_pEntity);
}

cBase* gcDesiredEntityTemplate::Resolve(bool bReport) const {
    // A selection that is set settles the answer. If it resolves to no entity the result is null,
    // and neither the relationship nor the helper is tried.
    if (const gcDesiredEntity* selection = m_pEntity.Get()) {
        const gcEntity* entity = selection->ResolveAs(true);
        return entity ? entity->GetTemplate().Get() : nullptr;
    }
    if (const gcObjectRelationship* relationship = m_pRelationship.Get())
        return relationship->Resolve(bReport, gcEntityTemplate::Type());
    return m_Helper.Resolve(bReport);
}

void gcDesiredEntityTemplate::Describe(cTextWriter& text) const {
    if (const gcDesiredEntity* selection = m_pEntity.Get()) {
        selection->DescribeAs(text, true);
        text.Append(".Template");
    } else if (const gcObjectRelationship* relationship = m_pRelationship.Get()) {
        relationship->Describe(text);
    } else {
        m_Helper.Describe(text);
    }
}

cType* gcDesiredEntityTemplate::GetObjectType() const { return gcEntityTemplate::Type(); }

bool gcDesiredEntityTemplate::HasNode(const gcEnumerationEntryRef& relation, bool bRequireObject) const {
    const gcEntityTemplate* entityTemplate = ResolveAs(true);
    // The slot is looked up by the enumeration that owns the entry, and a negative slot means the
    // template has no such relationship.
    if (!entityTemplate || entityTemplate->FindRelationshipSlot(relation.GetOwner()) < 0) return false;
    if (!bRequireObject) return true;
    int slot = -1;
    int index = -1;
    entityTemplate->FindRelationship(relation, true, slot, index);
    return entityTemplate->GetRelationshipDefault(slot, index) != nullptr;
}

bool gcDesiredEntityTemplate::QueryTemplate(const gcEnumerationEntryRef& category) const {
    const gcEntityTemplate* entityTemplate = ResolveAs(true);
    return entityTemplate && entityTemplate->HasSearchCategory(category);
}

int gcDesiredEntityTemplate::GetNodeObjects(const gcEnumerationEntryRef& relation, int maxCount,
                                            cBase** objects) const {
    const gcEntityTemplate* entityTemplate = ResolveAs(true);
    if (!entityTemplate || maxCount <= 0 || !objects) return 0;
    // GetRelationshipDefaults fills an array of cObject pointers, which cannot stand in for an
    // array of cBase pointers, hence the local array and the copy one by one. Its fixed size is
    // why the caller's maximum is capped at MAX_NODE_OBJECTS.
    cObject* found[MAX_NODE_OBJECTS];
    const int count = entityTemplate->GetRelationshipDefaults(relation.GetOwner(),
                                                              std::min(maxCount, MAX_NODE_OBJECTS), found);
    for (int i = 0; i < count; ++i) objects[i] = found[i];
    return count;
}
