#pragma once
// What the two attack actions share: the attacker, the attack (an attack-set entry or a custom
// attack), the branch a chain uses, the operation, and the editor text, whose words each action
// gives (Class::TEXTS: the prefixes of begin, chain, end of chain and forced begin).

#include <cstdint>
#include <type_traits>

#include "ccore/ctextwriter.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcdesiredcustomattack.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcPartialEntityController;

template <class Class>
class gcEntityAttackActionT : public gcExpressionT<Class, gcAction> {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t TYPE_FLAGS = 0x80;
    // The branches an attack-chain state holds.
    static constexpr int32_t MAX_BRANCHES = 2;

    enum eOperation : int32_t {
        OP_BEGIN = 0,
        OP_CHAIN = 1,
        OP_END_CHAIN = 2,
        OP_FORCE_BEGIN = 3,
    };

    explicit gcEntityAttackActionT(cBase* owner) : gcExpressionT<Class, gcAction>(owner) {}

#if !defined(KG_FINAL)
    // The attacker's text, then the operation's words with the attack's text (the entry's, or
    // the custom attack's in function style) and the branch's ("0" when empty); nothing for a
    // code without an operation.
    void Describe(cTextWriter& text) const override {
        if (m_nOperation < OP_BEGIN || m_nOperation > OP_FORCE_BEGIN) return;
        m_attacker.Describe(text);
        text.Append(Class::TEXTS[m_nOperation]);
        if (m_nOperation != OP_END_CHAIN) {
            gcEntityAction::DescribeChoice(text, m_nCustom != 0, m_attack, m_customAttack);
            text.Append(" )");
        }
        if (m_nOperation == OP_CHAIN || m_nOperation == OP_END_CHAIN) {
            if (m_nOperation == OP_CHAIN) text.Append(" in branch [");
            m_branch.Describe(text);
            text.Append("]");
        }
    }
#endif

protected:
    // The attack to start or chain: with the custom-attack flag the custom attack's (none when it
    // resolves to nothing or holds none), else what find answers for the entry.
    template <class Find>
    gcEntityAttack* FindAttack(Find find) const {
        if (m_nCustom) {
            gcEntityCustomAttack* custom = m_customAttack.ResolveAs(true);
            return custom ? gcEntityAttackState::GetCustomAttack(custom) : nullptr;
        }
        gcEnumerationEntryRef entry;
        m_attack.Resolve(entry);
        return find(entry);
    }

    // The operation on the attacker's controller (whole- or partial-body): an end of chain and a
    // chain answer 1.0, a begin the controller's time; an attack that cannot be found is reported
    // with invalid and answers 0.0. A partial-body controller is activated before a begin.
    template <class Controller, class Find>
    float Apply(const gcEntity& attacker, Controller& controller, int32_t branch, const char* invalid,
                Find find) const {
        if (m_nOperation == OP_END_CHAIN) {
            controller.EndAttackChain(branch);
            return 1.0f;
        }
        gcEntityAttack* attack = FindAttack(find);
        if (!attack) {
            gcEntity::Report(invalid, attacker.GetName());
            return 0.0f;
        }
        if (m_nOperation == OP_CHAIN) {
            controller.ChainAttack(attack, branch);
            return 1.0f;
        }
        if constexpr (std::is_base_of_v<gcPartialEntityController, Controller>) controller.SetActive(true);
        return controller.BeginAttack(attack, m_nOperation == OP_FORCE_BEGIN).GetSeconds();
    }

public:
    gcDesiredEntity m_attacker{this};
    int32_t m_nCustom = 0;
    gcDesiredEnumerationEntry m_attack{this};
    gcDesiredCustomAttack m_customAttack{this};
    gcValueRef m_branch{this};
    int32_t m_nOperation = OP_BEGIN;
};
