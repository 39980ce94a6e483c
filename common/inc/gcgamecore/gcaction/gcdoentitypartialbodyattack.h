#pragma once
// Starts, chains or ends the attacks of one partial-body controller of an entity: an attack played
// on part of the body while the rest keeps moving. Only an entity this machine controls attacks.

#include <cstdint>

#include "gcgamecore/gcaction/gcentityattackaction.h"

class gcDoEntityPartialBodyAttack : public gcEntityAttackActionT<gcDoEntityPartialBodyAttack> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityPartialBodyAttack";
    static constexpr const char* DISPLAY_NAME = "Entity Attack Partial Body";
    static constexpr int TYPE_ID = 329;
    static constexpr const char* TEXTS[] = {".BeginPartialBodyAttack( ", ".ChainPartialBodyAttack( ",
                                            ".EndPartialBodyAttackChain in branch [",
                                            ".ForceBeginPartialBodyAttack( "};

    explicit gcDoEntityPartialBodyAttack(cBase* owner = nullptr) : gcEntityAttackActionT(owner) {}

    // A branch outside 0..1 is reported and answers 0.0 for every operation; so do an attacker
    // that does not resolve or that another machine controls, and one without a partial-body
    // controller of the entry.
    float Execute() override;

    gcDesiredEnumerationEntry m_controller{this};

    struct Record;
    struct VisitOrder;
};

// Version 3 ends before the custom-attack flag.
struct gcDoEntityPartialBodyAttack::Record
    : cRecord<gcDoEntityPartialBodyAttack, gcAction, gcDoEntityPartialBodyAttack::VERSION, 3,
              cField<&gcDoEntityPartialBodyAttack::m_attacker>,
              cValueBlock<&gcDoEntityPartialBodyAttack::m_branch>,
              cField<&gcDoEntityPartialBodyAttack::m_attack>,
              cField<&gcDoEntityPartialBodyAttack::m_nOperation>,
              cField<&gcDoEntityPartialBodyAttack::m_controller>,
              cField<&gcDoEntityPartialBodyAttack::m_nCustom, 4>,
              cField<&gcDoEntityPartialBodyAttack::m_customAttack, 4>> {};

struct gcDoEntityPartialBodyAttack::VisitOrder
    : cVisitOrder<gcDoEntityPartialBodyAttack::Record, cField<&gcDoEntityPartialBodyAttack::m_attacker>,
                  cField<&gcDoEntityPartialBodyAttack::m_attack>,
                  cField<&gcDoEntityPartialBodyAttack::m_branch>,
                  cField<&gcDoEntityPartialBodyAttack::m_controller>,
                  cField<&gcDoEntityPartialBodyAttack::m_customAttack>> {};
