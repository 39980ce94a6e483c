#pragma once
// The template of a partial-body controller: the animation and attack sets it plays on one
// partial-body channel of the entity's model.
//
// Type "gcPartialBodyControllerTemplate", "Partial Body Controller Template", id 262, parent
// gcPartialEntityControllerTemplate. Record, version 3 only: the base block, the animation sets
// (u32 count, each as an owned object), the channel slot (i16), the attack sets (the same form).

#include <cstdint>

#include "ccore/cbasearray.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"

class gcPartialBodyController;

class gcPartialBodyControllerTemplate
    : public gcControllerPairT<gcPartialBodyControllerTemplate, gcPartialEntityControllerTemplate,
                               gcPartialBodyController> {
public:
    static constexpr uint32_t VERSION = 3;

    static cType* Type();

    explicit gcPartialBodyControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase step when asked, then Initialize (pool, true) on every set of both arrays.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The base visit, each animation set, each attack set.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

    // The configuration, or attack, of the name in the set keyed by its enumeration; null when
    // either is missing.
    gcEntityAnimationConfig* FindAnimationConfig(const gcEnumerationEntryRef& name) const;
    gcEntityAttack* FindAttack(const gcEnumerationEntryRef& name) const;
    // The set and entry of the configuration; false, both -1, when no set holds it.
    bool FindAnimationConfigIndex(const gcEntityAnimationConfig* config, int& setIndex,
                                  int& entryIndex) const;
    // The slot names a channel of the model template: 0 or more and below its channel count.
    bool IsChannelSlotValid() const;

    cBaseArray<gcEntityAnimationConfigSet> m_AnimationSets{this};
    int16_t m_nChannelSlot = 0;
    cBaseArray<gcEntityAttackSet> m_AttackSets{this};

private:
    struct Record;
};
