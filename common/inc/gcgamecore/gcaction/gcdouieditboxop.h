#pragma once
// Edits the text and moves the cursor of an edit box.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcuieditbox.h"

class gcDoUIEditBoxOp : public gcUIWidgetActionT<gcDoUIEditBoxOp, gcUIEditBox> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUIEditBoxOp";
    static constexpr const char* DISPLAY_NAME = "UI EditBox Op";
    static constexpr int TYPE_ID = 372;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoUIEditBoxOp(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the edit box, or for 0 and 1 without a text; else 1.0.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    enum eOperation : uint32_t {
        OP_APPEND = 0,
        OP_INSERT = 1,
        OP_DELETE = 2,
        OP_BACKSPACE = 3,
        OP_SET_CURSOR = 4,
        OP_MOVE_CURSOR = 5,
    };
    // The text of operations 0 and 1, in 16-bit characters with the terminator.
    static constexpr int TEXT_SIZE = 4096;

    uint32_t m_nOperation = OP_BACKSPACE;
    cBasePtr<gcStringValue> m_pText{this};
    gcValueRef m_value{this};

    struct Record;
};

struct gcDoUIEditBoxOp::Record
    : cRecord<gcDoUIEditBoxOp, gcAction, gcDoUIEditBoxOp::VERSION, 2, cField<&gcDoUIEditBoxOp::m_widget>,
              cField<&gcDoUIEditBoxOp::m_nOperation>, cField<&gcDoUIEditBoxOp::m_pText>,
              cField<&gcDoUIEditBoxOp::m_value>> {};
