#pragma once
// Stores one object of a list of selections, picked by an index value, into one of the running
// script's temporary object slots.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoSetEventObjectArray : public gcExpressionT<gcDoSetEventObjectArray, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSetEventObjectArray";
    static constexpr const char* DISPLAY_NAME = "Set Event Object Array";
    static constexpr int TYPE_ID = 509;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoSetEventObjectArray(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Picks the selection at the index (the value truncated toward zero, 0 without one), resolves
    // it without reports and stores the object into slot m_nIndex: 1.0. An index outside the list
    // (NaN and huge values too) warns "SetEventObjectArray: Index [%i] is out of range" and answers
    // 0.0; so does a bad slot, and outside a script. Nothing is stored then.
    float Execute() override;
#if !defined(KG_FINAL)
    // "??? = ObjectArray[%s]" with the index value's line, "0" without one.
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nIndex = 0;
    cBaseArray<gcDesiredObject> m_objects{this};
    cBasePtr<gcValue> m_pIndex{this};

    struct Record;
};

struct gcDoSetEventObjectArray::Record
    : cRecord<gcDoSetEventObjectArray, gcAction, gcDoSetEventObjectArray::VERSION, 1,
              cField<&gcDoSetEventObjectArray::m_nIndex>, cField<&gcDoSetEventObjectArray::m_objects>,
              cField<&gcDoSetEventObjectArray::m_pIndex>> {};
