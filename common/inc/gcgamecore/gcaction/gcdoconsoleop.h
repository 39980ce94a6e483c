#pragma once
// The machine's controls for the front end: quit and restart, video mode, screen size, gamma,
// language and full screen, through the game platform's console service.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoConsoleOp : public gcExpressionT<gcDoConsoleOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoConsoleOp";
    static constexpr const char* DISPLAY_NAME = "ConsoleOp";
    static constexpr int TYPE_ID = 479;
    static constexpr uint32_t VERSION = 10;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    explicit gcDoConsoleOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The console service's answer for the operation and value 0 (0.0 when absent).
    float Execute() override;
#if !defined(KG_FINAL)
    // "Console.???( ", the values and the references (those that name an item, as "[%s]") that
    // the operation uses, " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 1;
    // 0 or 1: whether some operations take values or references; from version 9.
    int32_t m_nForm = 0;
    // Value 0 from version 2, values 1 to 3 from version 5.
    gcValueRef m_value0{this};
    gcValueRef m_value1{this};
    gcValueRef m_value2{this};
    gcValueRef m_value3{this};
    // References 0 to 3 from version 7, 4 from version 8.
    gcEnumerationEntryRef m_reference0;
    gcEnumerationEntryRef m_reference1;
    gcEnumerationEntryRef m_reference2;
    gcEnumerationEntryRef m_reference3;
    gcEnumerationEntryRef m_reference4;

    struct Record;
};

// Versions 3 and 6 hold bytes after their last field that no version reads.
struct gcDoConsoleOp::Record
    : cRecord<gcDoConsoleOp, gcAction, gcDoConsoleOp::VERSION, 1, cField<&gcDoConsoleOp::m_nOperation>,
              cField<&gcDoConsoleOp::m_value0, 2>, cSkipRest<3, 3>, cField<&gcDoConsoleOp::m_value1, 5>,
              cField<&gcDoConsoleOp::m_value2, 5>, cField<&gcDoConsoleOp::m_value3, 5>, cSkipRest<6, 6>,
              cField<&gcDoConsoleOp::m_reference0, 7>, cField<&gcDoConsoleOp::m_reference1, 7>,
              cField<&gcDoConsoleOp::m_reference2, 7>, cField<&gcDoConsoleOp::m_reference3, 7>,
              cField<&gcDoConsoleOp::m_reference4, 8>, cField<&gcDoConsoleOp::m_nForm, 9>> {};
