#pragma once
// The value of a game constant, named by handle.

#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValConstant : public gcExpressionT<gcValConstant, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValConstant";
    static constexpr const char* DISPLAY_NAME = "Constant";
    static constexpr int TYPE_ID = 158;
    static constexpr uint32_t VERSION = 1;

    explicit gcValConstant(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The object's value when the handle resolves; else the warning "ValConstant: Selects invalid Constant!"
    // and 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<none>" when the handle resolves to nothing, "( Unnamed )" for an empty name, else the name.
    void Describe(cTextWriter& text) const override { text.Append(m_hConstant.GetName()); }
#endif

    cHandleT<gcConstant> m_hConstant;

    struct Record;
};

struct gcValConstant::Record
    : cRecord<gcValConstant, gcValue, VERSION, 1, cField<&gcValConstant::m_hConstant>> {};
