#pragma once
// The entity's constant of an enumeration entry, from its template.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityConstant : public gcExpressionT<gcValEntityConstant, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityConstant";
    static constexpr const char* DISPLAY_NAME = "Entity Constant";
    static constexpr int TYPE_ID = 212;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityConstant(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The template's constant of the entry (its "Constant [%s] not found on Entity [%s/%s]" and 0.0
    // when missing); 0.0 without an entity (reported).
    float Execute() override;
#if !defined(KG_FINAL)
    // ".Constant[<entry>]" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValEntityConstant::Record
    : cRecord<gcValEntityConstant, gcValue, gcValEntityConstant::VERSION, gcValEntityConstant::VERSION,
              cField<&gcValEntityConstant::m_Entity>, cField<&gcValEntityConstant::m_Entry>> {};
