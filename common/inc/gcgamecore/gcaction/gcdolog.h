#pragma once
// Writes a line to the log (level 1) or the warning report (level 2), or stands in a script as a
// comment (level 0). The line is "Log: " and the text, then the values of the operand slots up to
// the first empty one.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoLog : public gcExpressionT<gcDoLog, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLog";
    static constexpr const char* DISPLAY_NAME = "Log";
    static constexpr int TYPE_ID = 113;
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_PARAMS = 3;

    enum eLevel : int32_t { LEVEL_COMMENT = 0, LEVEL_INFO = 1, LEVEL_WARNING = 2 };

    explicit gcDoLog(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // A comment answers 0.0 and writes nothing. Otherwise "Log: <text>" ("???" for an empty text),
    // then ": " and ", " between the values ("%g") up to the first empty slot, at level 1 as an
    // information line, at level 2 as a warning while reports are enabled, at any other level
    // nowhere; 1.0. The text is never taken as a format.
    float Execute() override;
    // True: a list of log actions alone does nothing to the game.
    bool OnlyReports() const override { return true; }
#if !defined(KG_FINAL)
    // Function style, closed when a line is written and slot 0 holds a value.
    int GetFlags() const override;
    uint32_t GetColor() const override { return 0xff008000u; }
    // "// " and the text for a comment; otherwise "???( \"text\"" and ", " before the values, or
    // " )" when slot 0 is empty.
    void Describe(cTextWriter& text) const override;
    // Describe, then the values up to the first empty slot and " )"; none for a comment.
    void DescribeLine(cTextWriter& text) const override;
#endif

    // The text with its terminating zero counted; empty: no characters at all.
    cArray<char> m_text;
    int32_t m_nLevel = LEVEL_COMMENT;
    cBasePtr<gcValue> m_pParam0{this};
    cBasePtr<gcValue> m_pParam1{this};
    cBasePtr<gcValue> m_pParam2{this};

    using Params = gcParams<&gcDoLog::m_pParam0, &gcDoLog::m_pParam1,
                            &gcDoLog::m_pParam2>::Bound<"( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )">;
    struct Record;

    // The text, "" when empty.
    const char* Text() const;
    // Slot i's value, null for an empty slot or one past the last.
    gcValue* Param(int i) const;

private:
    // A text read without its terminator gets one.
    void TerminateText();
};

struct gcDoLog::Record
    : cRecord<gcDoLog, gcAction, gcDoLog::VERSION, 1, cField<&gcDoLog::m_text>, cField<&gcDoLog::m_nLevel>,
              cField<&gcDoLog::m_pParam0>, cField<&gcDoLog::m_pParam1>, cField<&gcDoLog::m_pParam2>,
              cOnRead<&gcDoLog::TerminateText>> {};
