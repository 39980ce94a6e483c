#pragma once
// The base of the controller templates that an entity template lists, one per controller slot of
// its entities. Owned by the entity template.
//
// Type "gcEntityControllerTemplate", "Entity Controller Template", id 154, parent cBase; abstract,
// registered without a creator. Record, version 6 only: the cBase part, the animation config sets
// (owned objects), the low- and high-level state machines, the attack sets (owned objects), the
// turn smoothing (3 floats), the reserved pair (2 floats) and the speed smoothing.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "mmath/mvector3.h"

class gcEntity;
class gcEntityController;
class gcStateMachine;

class gcEntityControllerTemplate : public cBase {
public:
    static constexpr uint32_t VERSION = 6;
    // m_nTemplateFlags: moves of entities with this controller test the world's volumes and
    // triggers. Set by the constructors of the templates that ask for it, never read from a file.
    static constexpr uint32_t CTF_VOLUME_EVENTS = 0x1;

    static cType* Type();

    explicit gcEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}
    // The attack sets, then the animation config sets.
    ~gcEntityControllerTemplate() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The high-level state machine's name, else the low-level one's.
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase step when asked, then Initialize (pool, true) on every set.
    void Initialize(cMemPool* pool, bool callBase) override;
    // Itself, the animation config sets, both state machines, the attack sets.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The base fields; a concrete template's record copies its own after them.
    void CopyFrom(const cBase* source) override;
    // The type record of the controller class the template makes.
    virtual const cType* GetControllerType() const = 0;

    // Keeps one controller slot of the entity in step with the template: a null template deletes
    // the slot's controller; a slot that is empty or holds a controller of another template gets a
    // new controller of the template's controller type, made in the pool with the entity as owner.
    // A controller in the slot then runs Initialize (pool, true).
    static void CreateController(cMemPool* pool, gcEntity* entity,
                                 gcEntityControllerTemplate* controllerTemplate, gcEntityController*& slot);

    // The first animation config set keyed by the enumeration; -1 for none.
    int FindAnimationConfigSet(const gcEnumeration* names) const;
    // The configuration of the entry in its set; null when the set or the entry is missing.
    gcEntityAnimationConfig* FindAnimationConfig(const gcEnumerationEntryRef& name) const;
    // The first attack set keyed by the enumeration; -1 for none.
    int FindAttackSet(const gcEnumeration* names) const;
    // The attack of the entry in its set; null when the set or the entry is missing.
    gcEntityAttack* FindAttack(const gcEnumerationEntryRef& name) const;
    bool HasAttackSets() const { return m_AttackSets.GetSize() > 0; }

    uint32_t GetTemplateFlags() const { return m_nTemplateFlags; }
    gcStateMachine* GetStateMachine(int level) const;
    const cBaseArray<gcEntityAnimationConfigSet>& GetAnimationConfigSets() const {
        return m_AnimationConfigSets;
    }

    cBaseArray<gcEntityAnimationConfigSet> m_AnimationConfigSets{this};
    cHandleT<gcStateMachine> m_hStateMachineLow;
    cHandleT<gcStateMachine> m_hStateMachineHigh;
    cBaseArray<gcEntityAttackSet> m_AttackSets{this};
    mVector3 m_turnSmoothing = mVector3(0.85f, 0.85f, 0.85f);
    // Stored, read and copied; nothing else uses them.
    float m_fReserved0 = 0.85f;
    float m_fReserved1 = 0.85f;
    // Fraction of the old speed scale kept per update, 0..1.
    float m_fSpeedSmoothing = 0.0f;

protected:
    uint32_t m_nTemplateFlags = 0;

private:
    struct Record;
    void ClampSpeedSmoothing();
    void CopyTemplateFlags(const gcEntityControllerTemplate& source);
};
