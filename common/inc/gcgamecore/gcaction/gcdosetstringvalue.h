#pragma once
// Assignment to a string l-value: the source's text (at most gcStringLValue::ASSIGN_CAPACITY - 1
// characters), or the empty text without a source. The operands are not exposed as params.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

class gcDoSetStringValue : public gcExpressionT<gcDoSetStringValue, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSetStringValue";
    static constexpr const char* DISPLAY_NAME = "Set String";
    static constexpr int TYPE_ID = 384;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoSetStringValue(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 once the target holds the text; without a target "Invalid string assignment. Destination
    // value is invalid." and 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "%s = %s" with the target's and the source's names, "<none>" for a missing one.
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcStringLValue> m_pDest{this};
    cBasePtr<gcStringValue> m_pSource{this};

    struct Record;
};

struct gcDoSetStringValue::Record
    : cRecord<gcDoSetStringValue, gcAction, gcDoSetStringValue::VERSION, 1,
              cField<&gcDoSetStringValue::m_pDest>, cField<&gcDoSetStringValue::m_pSource>> {};
