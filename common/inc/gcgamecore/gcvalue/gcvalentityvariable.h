#pragma once
// One of the entity's variables: read and assigned.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValEntityVariable : public gcExpressionT<gcValEntityVariable, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityVariable";
    static constexpr const char* DISPLAY_NAME = "Entity Variable";
    static constexpr int TYPE_ID = 210;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityVariable(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The variable; 0.0 without an entity or a slot ("Variable [%s] not found on Entity [%s/%s]").
    float Execute() override;
    // On an entity this machine controls, the variable becomes the value.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // ".Variable[<entry>]" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValEntityVariable::Record
    : cRecord<gcValEntityVariable, gcLValue, gcValEntityVariable::VERSION, gcValEntityVariable::VERSION,
              cField<&gcValEntityVariable::m_Entity>, cField<&gcValEntityVariable::m_Entry>> {};
