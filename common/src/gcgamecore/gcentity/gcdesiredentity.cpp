/*
 * Selects an entity for a script and can then step to an object which that entity holds under a
 * relation. The base class and m_Helper find the first entity, and m_Relation names the step. The
 * query methods resolve the entity anew on each call and answer false or 0 when there is none.
 */
#include "gcgamecore/gcentity/gcdesiredentity.h"

#include <algorithm>

#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gcenumeration.h"

cCLASS_STARTUP(gcDesiredEntity);

gcDesiredEntity::gcDesiredEntity(cBase* owner, int8_t kind) : gcDesiredObjectT(owner) {
    m_Helper.m_nKind = kind;
}

// Shares CopyFrom, whose identity test makes self-assignment harmless.
gcDesiredEntity& gcDesiredEntity::operator=(const gcDesiredEntity& source) {
    CopyFrom(&source);
    return *this;
}

#if !defined(KG_FINAL)
void gcDesiredEntity::Write(cFile& file) const {
    WriteRecord(file, VERSION, [this](cWriteBlock& block) {
        m_Helper.Write(block);
        block << m_Relation;
    });
}
#endif

bool gcDesiredEntity::Read(cFile& file, cMemPool* pool) {
    return ReadRecord(file, pool, TYPE_NAME, VERSION, [this](cReadBlock& block) {
        // The relation is read only if the helper succeeded; the order matches Write.
        return m_Helper.Read(block) && cStreamRead(block, m_Relation);
    });
}

bool gcDesiredEntity::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    const bool result = gcDesiredObjectT::ForEach(mark, parent, visitor, userValue, options);
    // The relation is visited whatever the base returned, with this object as its parent, and does
    // not affect the result.
    m_Relation.ForEach(mark, this, visitor, userValue, options);
    return result;
}

void gcDesiredEntity::CopyFrom(const cBase* source) {
    const gcDesiredEntity* other = DynamicCast<gcDesiredEntity>(source);
    // Another type of source, or the object itself, changes nothing.
    if (!other || other == this) return;
    gcDesiredObjectT::CopyFrom(source);
    m_Relation.CopyFrom(&other->m_Relation);
}

cBase* gcDesiredEntity::Resolve(bool bReport) const {
    cBase* selected = gcDesiredObjectT::Resolve(bReport);
    // The relation is considered only when no relationship object is set; otherwise the base
    // selection already is the answer.
    if (!selected || m_pRelationship.Get() || !m_Relation.CanSelect()) return selected;
    gcEnumerationEntryRef entry;
    m_Relation.Resolve(entry);
    // An entry without an owner names no step, so the selection stands.
    if (!entry.GetOwner()) return selected;
    // The static cast depends on the base selecting an entity here. A held object that is not an
    // entity becomes null.
    gcEntity* held = DynamicCast<gcEntity>(static_cast<gcEntity*>(selected)->GetNodeObject(entry));
    if (!held && bReport) cREPORT("Action/Evaluation selects invalid entity.");
    return held;
}

gcEntity* gcDesiredEntity::ResolveLocal(bool report) const {
    gcEntity* entity = DynamicCast<gcEntity>(Resolve(report));
    return entity && entity->IsLocallyControlled() ? entity : nullptr;
}

void gcDesiredEntity::Describe(cTextWriter& text) const {
    gcDesiredObjectT::Describe(text);
#if !defined(KG_FINAL)
    // The bracketed suffix is left out when a relationship is set, as in Resolve, where the
    // relation then has no effect.
    if (m_pRelationship.Get()) return;
    char entry[RELATION_TEXT] = "";
    cTextWriter entryText(entry, sizeof(entry));
    if (!m_Relation.DescribeParam(entryText, false, false)) return;
    text.Append('[').Append(entry).Append(']');
#endif
}

// Having the relationship is enough unless bRequireObject is set; then an object must also be held
// under it.
bool gcDesiredEntity::HasNode(const gcEnumerationEntryRef& relation, bool bRequireObject) const {
    const gcEntity* entity = ResolveAs(true);
    if (!entity || !entity->HasRelationship(relation)) return false;
    return !bRequireObject || entity->GetNodeObject(relation) != nullptr;
}

bool gcDesiredEntity::QueryTemplate(const gcEnumerationEntryRef& category) const {
    const gcEntity* entity = ResolveAs(true);
    return entity && entity->HasTemplateCategory(category);
}

int gcDesiredEntity::GetNodeObjects(const gcEnumerationEntryRef& relation, int maxCount,
                                    cBase** objects) const {
    const gcEntity* entity = ResolveAs(true);
    if (!entity || maxCount <= 0 || !objects) return 0;
    // Through a bounded buffer: the entity answers cObject pointers.
    cObject* found[MAX_NODE_OBJECTS];
    const int count =
        entity->GetRelationshipObjects(relation.GetOwner(), std::min(maxCount, MAX_NODE_OBJECTS), found);
    // Copied one by one because a cObject pointer has to be converted to a cBase pointer; the
    // arrays are not interchangeable.
    for (int i = 0; i < count; ++i) objects[i] = found[i];
    return count;
}
