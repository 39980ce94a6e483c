/*
 * Holds the settings that the controllers of one template share, loads and copies them, and
 * creates or reuses the controller built from them. The record lists the stored fields and adds
 * two hooks: one brings the speed smoothing into range after a read, the other carries the flags
 * over on a copy. Initialize prepares the sets once they are filled, the Find methods search those
 * sets by enumeration or by entry, and CreateController keeps a caller's slot in step with the
 * template wanted for it.
 */
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cnamed.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

// clang-format off
cCLASS(gcEntityControllerTemplate, "Entity Controller Template", 154,
       cRecord<gcEntityControllerTemplate, cBase, gcEntityControllerTemplate::VERSION, 6,
               cField<&gcEntityControllerTemplate::m_AnimationConfigSets>,
               cField<&gcEntityControllerTemplate::m_hStateMachineLow>,
               cField<&gcEntityControllerTemplate::m_hStateMachineHigh>,
               cField<&gcEntityControllerTemplate::m_AttackSets>,
               cField<&gcEntityControllerTemplate::m_turnSmoothing>,
               cField<&gcEntityControllerTemplate::m_fReserved0>, cField<&gcEntityControllerTemplate::m_fReserved1>,
               cField<&gcEntityControllerTemplate::m_fSpeedSmoothing>,
               cOnRead<&gcEntityControllerTemplate::ClampSpeedSmoothing>,
               cOnCopy<&gcEntityControllerTemplate::CopyTemplateFlags>>);
// clang-format on
cCLASS_FOREACH(gcEntityControllerTemplate);

gcEntityControllerTemplate::~gcEntityControllerTemplate() {
    m_AttackSets.RemoveAll();
    m_AnimationConfigSets.RemoveAll();
}

// The flags are not among the record's fields, so the record's own copy would leave them behind;
// this hook brings them across.
void gcEntityControllerTemplate::CopyTemplateFlags(const gcEntityControllerTemplate& source) {
    m_nTemplateFlags = source.m_nTemplateFlags;
}

// Runs as the record's read hook, so a bad value from a file is corrected before the template is
// used.
void gcEntityControllerTemplate::ClampSpeedSmoothing() {
    // Above 1 the speed scale would diverge, below 0 it would oscillate.
    if (m_fSpeedSmoothing >= 0.0f && m_fSpeedSmoothing <= 1.0f) return;
    const cNamed* owner = DynamicCast<cNamed>(GetOwner());
    cLogWarning("Controller template of [%s] has speed smoothing [%f] outside 0..1; clamped.",
                owner ? owner->GetName() : "???", static_cast<double>(m_fSpeedSmoothing));
    // For example, 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both range tests above and the
    // test here, so it ends as 0.
    m_fSpeedSmoothing = m_fSpeedSmoothing > 1.0f ? 1.0f : 0.0f;
}

// With callBase false only the sets are prepared, for a caller that handles the base itself. Empty
// places in either array are skipped.
void gcEntityControllerTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, true);
    for (int i = 0; i < m_AnimationConfigSets.GetSize(); ++i)
        if (gcEntityAnimationConfigSet* set = m_AnimationConfigSets[i]) set->Initialize(pool, true);
    for (int i = 0; i < m_AttackSets.GetSize(); ++i)
        if (gcEntityAttackSet* set = m_AttackSets[i]) set->Initialize(pool, true);
}

#if !defined(KG_FINAL)
void gcEntityControllerTemplate::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    // The high state machine gives the name when it resolves, otherwise the low one does. If
    // neither resolves, the name is an empty string.
    const cHandleT<gcStateMachine>& machine =
        m_hStateMachineHigh.Get() ? m_hStateMachineHigh : m_hStateMachineLow;
    cStrCopyN(out, machine.Get() ? machine.GetName() : "", size);
}
#endif

// Only level 1 selects the high machine; any other value, even one out of range, gives the low
// one.
gcStateMachine* gcEntityControllerTemplate::GetStateMachine(int level) const {
    return level == 1 ? m_hStateMachineHigh.Get() : m_hStateMachineLow.Get();
}

int gcEntityControllerTemplate::FindAnimationConfigSet(const gcEnumeration* names) const {
    return gcEntityAnimationConfigSet::FindSet(m_AnimationConfigSets, names);
}

gcEntityAnimationConfig* gcEntityControllerTemplate::FindAnimationConfig(
    const gcEnumerationEntryRef& name) const {
    return gcEntityAnimationConfigSet::Find(m_AnimationConfigSets, name);
}

int gcEntityControllerTemplate::FindAttackSet(const gcEnumeration* names) const {
    return gcEntityAttackSet::FindSet(m_AttackSets, names);
}

gcEntityAttack* gcEntityControllerTemplate::FindAttack(const gcEnumerationEntryRef& name) const {
    return gcEntityAttackSet::Find(m_AttackSets, name);
}

// The slot owns its controller: a null template deletes it and empties the slot, a different
// template replaces it, and the same template keeps the object and only initializes it again.
void gcEntityControllerTemplate::CreateController(cMemPool* pool, gcEntity* entity,
                                                  gcEntityControllerTemplate* controllerTemplate,
                                                  gcEntityController*& slot) {
    if (!controllerTemplate) {
        delete slot;
        slot = nullptr;
        return;
    }
    if (!slot || slot->GetTemplate() != controllerTemplate) {
        delete slot;
        slot = nullptr;
        const cType* type = controllerTemplate->GetControllerType();
        // The slot is already empty here, so a template without a controller type simply leaves
        // the entity without a controller.
        cBase* made = type ? type->New(pool, entity) : nullptr;
        slot = DynamicCast<gcEntityController>(made);
        // An object of some other class cannot go into the slot, and nothing else holds it, so it
        // is deleted here.
        if (!slot) delete made;
        if (slot) slot->SetTemplate(controllerTemplate);
    }
    if (slot) slot->Initialize(pool, true);
}
