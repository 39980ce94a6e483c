#pragma once
// Whether the entity's primary controller, or one of its partial-body controllers, runs an attack.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityIsAttacking : public gcExpressionT<gcValEntityIsAttacking, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityIsAttacking";
    static constexpr const char* DISPLAY_NAME = "Entity Is Attacking";
    static constexpr int TYPE_ID = 439;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityIsAttacking(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 while the controller's attack state reports an attack; 0.0 otherwise. A missing entity is
    // not reported.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".IsPartialBodyAttackActive( )" with FLAG_PARTIAL_BODY, else ".IsAttackActive( )", after the
    // entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    // Ask the partial-body controller named by the entry instead of the primary controller.
    static constexpr uint32_t FLAG_PARTIAL_BODY = 2;

    gcDesiredEntity m_Entity{this};
    gcDesiredEnumerationEntry m_Entry{this};
    uint32_t m_nFlags = 1;

    struct Record;
};

struct gcValEntityIsAttacking::Record
    : cRecord<gcValEntityIsAttacking, gcValue, gcValEntityIsAttacking::VERSION,
              gcValEntityIsAttacking::VERSION, cField<&gcValEntityIsAttacking::m_Entity>,
              cField<&gcValEntityIsAttacking::m_Entry>, cField<&gcValEntityIsAttacking::m_nFlags>> {};
