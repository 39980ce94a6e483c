/*
 * Reads and sets the float an entity stores for an enumeration entry. Reading a variable that
 * isn't found gives 0, and writing one does nothing.
 */
#include "gcgamecore/gcvalue/gcvalentityvariable.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityVariable);

namespace {
// Both indices start at -1 and go to GetVariable whatever the search did, so callers must test the
// pointer before using it.
float* FindVariableSlot(gcEntity& entity, const gcDesiredEnumerationEntry& selection) {
    gcEnumerationEntryRef entry;
    selection.Resolve(entry);
    int slot = -1, index = -1;
    entity.FindVariable(entry, true, slot, index);
    return entity.GetVariable(slot, index);
}
}  // namespace

float gcValEntityVariable::Execute() {
    gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    const float* variable = entity ? FindVariableSlot(*entity, m_Entry) : nullptr;
    return variable ? *variable : 0.0f;
}

void gcValEntityVariable::SetValue(float value) {
    gcEntity* entity = gcValEntityHelper::ResolveLocal(m_Entity);
    if (float* variable = entity ? FindVariableSlot(*entity, m_Entry) : nullptr) *variable = value;
}

#if !defined(KG_FINAL)
void gcValEntityVariable::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".Variable[");
    m_Entry.Describe(text);
    text.Append("]");
}
#endif
