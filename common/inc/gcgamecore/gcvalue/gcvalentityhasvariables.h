#pragma once
// Whether the entity's template declares a variable set for an enumeration.

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityHasVariables : public gcExpressionT<gcValEntityHasVariables, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityHasVariables";
    static constexpr const char* DISPLAY_NAME = "Entity Has Variables";
    static constexpr int TYPE_ID = 211;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityHasVariables(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the entity's template declares a variable set for the enumeration; 0.0 otherwise.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".HasVariables[<enumeration>]" after the entity's text ("( Unnamed )", "<none>").
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    cHandleT<gcEnumeration> m_hEnumeration;

    struct Record;
};

struct gcValEntityHasVariables::Record
    : cRecord<gcValEntityHasVariables, gcValue, gcValEntityHasVariables::VERSION,
              gcValEntityHasVariables::VERSION, cField<&gcValEntityHasVariables::m_Entity>,
              cField<&gcValEntityHasVariables::m_hEnumeration>> {};
