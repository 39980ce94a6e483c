/*
 * Holds the data a partial body controller plays from: animation sets, attack sets and the model
 * channel slot. Initialize prepares the sets, the Find methods search them by name or by config,
 * and IsChannelSlotValid checks the slot against the owner's model template. The controller calls
 * these through its own methods of similar name.
 */
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcscript/gcenumeration.h"

// clang-format off
cCLASS(gcPartialBodyControllerTemplate, "Partial Body Controller Template", 262,
       cRecord<gcPartialBodyControllerTemplate, gcPartialEntityControllerTemplate,
               gcPartialBodyControllerTemplate::VERSION, 3,
               cField<&gcPartialBodyControllerTemplate::m_AnimationSets>,
               cField<&gcPartialBodyControllerTemplate::m_nChannelSlot>,
               cField<&gcPartialBodyControllerTemplate::m_AttackSets>>);
// clang-format on
cCLASS_FOREACH(gcPartialBodyControllerTemplate);

void gcPartialBodyControllerTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, true);
    // Null entries are allowed in both arrays and are passed over.
    for (int i = 0; i < m_AnimationSets.GetSize(); ++i)
        if (gcEntityAnimationConfigSet* set = m_AnimationSets[i]) set->Initialize(pool, true);
    for (int i = 0; i < m_AttackSets.GetSize(); ++i)
        if (gcEntityAttackSet* set = m_AttackSets[i]) set->Initialize(pool, true);
}

gcEntityAnimationConfig* gcPartialBodyControllerTemplate::FindAnimationConfig(
    const gcEnumerationEntryRef& name) const {
    return gcEntityAnimationConfigSet::Find(m_AnimationSets, name);
}

gcEntityAttack* gcPartialBodyControllerTemplate::FindAttack(const gcEnumerationEntryRef& name) const {
    return gcEntityAttackSet::Find(m_AttackSets, name);
}

// The reverse of a lookup by name: it turns a config pointer into its set and entry indices,
// handed back through the two references.
bool gcPartialBodyControllerTemplate::FindAnimationConfigIndex(const gcEntityAnimationConfig* config,
                                                               int& setIndex, int& entryIndex) const {
    return gcEntityAnimationConfigSet::FindIndex(m_AnimationSets, config, setIndex, entryIndex);
}

// Slots count from 0: with two partial channels, 0 and 1 are valid and 2 is not. A missing model
// template makes each slot invalid.
bool gcPartialBodyControllerTemplate::IsChannelSlotValid() const {
    const eDynamicModelTemplate* model = GetModelTemplate();
    // The sign is tested before the cast, which would turn a negative slot into a large positive
    // number.
    return model && m_nChannelSlot >= 0 &&
           static_cast<uint32_t>(m_nChannelSlot) < model->GetNumPartialChannels();
}
