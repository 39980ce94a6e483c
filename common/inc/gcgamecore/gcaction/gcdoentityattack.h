#pragma once
// Starts, chains or ends the attacks of an entity's primary controller (whole-body attacks). Only
// an entity this machine controls attacks.

#include <cstdint>

#include "gcgamecore/gcaction/gcentityattackaction.h"

class gcDoEntityAttack : public gcEntityAttackActionT<gcDoEntityAttack> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityAttack";
    static constexpr const char* DISPLAY_NAME = "Entity Attack";
    static constexpr int TYPE_ID = 328;
    static constexpr const char* TEXTS[] = {".BeginAttack( ", ".ChainAttack( ", ".EndAttackChain in branch [",
                                            ".ForceBeginAttack( "};

    explicit gcDoEntityAttack(cBase* owner = nullptr) : gcEntityAttackActionT(owner) {}

    // 0.0 when the attacker does not resolve, another machine controls it or it has no primary
    // controller. An end of chain answers 1.0; a begin or a chain without an attack is reported
    // and answers 0.0.
    float Execute() override;

    struct Record;
    struct VisitOrder;
};

// Version 3 ends before the custom-attack flag.
struct gcDoEntityAttack::Record
    : cRecord<gcDoEntityAttack, gcAction, gcDoEntityAttack::VERSION, 3, cField<&gcDoEntityAttack::m_attacker>,
              cValueBlock<&gcDoEntityAttack::m_branch>, cField<&gcDoEntityAttack::m_attack>,
              cField<&gcDoEntityAttack::m_nOperation>, cField<&gcDoEntityAttack::m_nCustom, 4>,
              cField<&gcDoEntityAttack::m_customAttack, 4>> {};

struct gcDoEntityAttack::VisitOrder
    : cVisitOrder<gcDoEntityAttack::Record, cField<&gcDoEntityAttack::m_attacker>,
                  cField<&gcDoEntityAttack::m_attack>, cField<&gcDoEntityAttack::m_branch>,
                  cField<&gcDoEntityAttack::m_customAttack>> {};
