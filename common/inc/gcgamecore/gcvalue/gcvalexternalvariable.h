#pragma once
// An external variable, named by handle: read and assigned.

#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValExternalVariable : public gcExpressionT<gcValExternalVariable, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValExternalVariable";
    static constexpr const char* DISPLAY_NAME = "External Variable";
    static constexpr int TYPE_ID = 358;
    static constexpr uint32_t VERSION = 1;

    explicit gcValExternalVariable(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The object's value when the handle resolves; else the warning "ValExternalVariable: Selects invalid
    // External Variable!" and 0.0.
    float Execute() override;
    // The object's value becomes the number when the handle resolves; else the warning above.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // "<none>" when the handle resolves to nothing, "( Unnamed )" for an empty name, else the name.
    void Describe(cTextWriter& text) const override { text.Append(m_hVariable.GetName()); }
#endif

    cHandleT<gcExternalVariable> m_hVariable;

    struct Record;
};

struct gcValExternalVariable::Record
    : cRecord<gcValExternalVariable, gcLValue, VERSION, 1, cField<&gcValExternalVariable::m_hVariable>> {};
