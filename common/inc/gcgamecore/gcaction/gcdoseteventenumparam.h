#pragma once
// Stores an enumeration entry into one of the running script's two enumeration-entry values.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoSetEventEnumParam : public gcExpressionT<gcDoSetEventEnumParam, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSetEventEnumParam";
    static constexpr const char* DISPLAY_NAME = "Set Event Enum Param";
    static constexpr int TYPE_ID = 340;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoSetEventEnumParam(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Stores the resolved entry (an empty one when nothing is selected) into the frame's value
    // m_nIndex: 1.0, also outside a script. An index outside 0 and 1 warns "%s: Enumeration entry
    // index [%i] is out of range" and answers 0.0, the frame unchanged.
    float Execute() override;
#if !defined(KG_FINAL)
    // "??? = " and the entry's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEnumerationEntry m_entry{this};
    // Which enumeration-entry value of the frame receives the entry; from version 2.
    int32_t m_nIndex = 0;

    struct Record;
};

struct gcDoSetEventEnumParam::Record
    : cRecord<gcDoSetEventEnumParam, gcAction, gcDoSetEventEnumParam::VERSION, 1,
              cField<&gcDoSetEventEnumParam::m_entry>, cField<&gcDoSetEventEnumParam::m_nIndex, 2>> {};
