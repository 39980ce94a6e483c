#pragma once
// A game variable, named by handle: read and assigned. A network client never assigns one: the server's
// values are sent to it.

#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcvariable.h"

class gcValVariable : public gcExpressionT<gcValVariable, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValVariable";
    static constexpr const char* DISPLAY_NAME = "Variable";
    static constexpr int TYPE_ID = 157;
    static constexpr uint32_t VERSION = 1;

    explicit gcValVariable(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The object's value when the handle resolves; else the warning "ValVariable: Selects invalid Variable!"
    // and 0.0.
    float Execute() override;
    // The object's value becomes the number when the handle resolves; else the warning above. Nothing at all
    // on a network client.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // "<none>" when the handle resolves to nothing, "( Unnamed )" for an empty name, else the name.
    void Describe(cTextWriter& text) const override { text.Append(m_hVariable.GetName()); }
#endif

    cHandleT<gcVariable> m_hVariable;

    struct Record;
};

struct gcValVariable::Record
    : cRecord<gcValVariable, gcLValue, VERSION, 1, cField<&gcValVariable::m_hVariable>> {};
