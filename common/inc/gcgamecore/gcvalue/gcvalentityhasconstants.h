#pragma once
// Whether the entity's template declares a constant set for an enumeration.

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityHasConstants : public gcExpressionT<gcValEntityHasConstants, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityHasConstants";
    static constexpr const char* DISPLAY_NAME = "Entity Has Constants";
    static constexpr int TYPE_ID = 213;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityHasConstants(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the entity's template declares a constant set for the enumeration; 0.0 otherwise.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".HasConstants[<enumeration>]" after the entity's text ("( Unnamed )", "<none>").
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    cHandleT<gcEnumeration> m_hEnumeration;

    struct Record;
};

struct gcValEntityHasConstants::Record
    : cRecord<gcValEntityHasConstants, gcValue, gcValEntityHasConstants::VERSION,
              gcValEntityHasConstants::VERSION, cField<&gcValEntityHasConstants::m_Entity>,
              cField<&gcValEntityHasConstants::m_hEnumeration>> {};
