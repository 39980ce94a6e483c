#pragma once
// What the operation actions share: a 32-bit code chosen in the editor, one constexpr table of
// rows per class (code, function over the action, the row's answer) in the form of the values'
// code table, the conversions of their arguments, and their editor texts.
//
//     constexpr gcOperationRow<Args> ROWS[] = {{0, &Connect}, {1}, {2, &Host, 1.0f}, ...};
//     constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);
//     float gcDoFoo::Execute() { Args args{...}; return OPERATIONS.Run(m_nOperation, args, 0.0f); }
//
// Args is what the rows work on: the action itself, or the action with the arguments that the
// class evaluates once before choosing its row.
//
// A row stands at the index of its code (an entry out of place does not build), so lookup is an
// index. A row without functions is a code the class leaves alone: it calls nothing, reports
// nothing and answers the class's default answer, as a code outside the table does.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "ccore/clog.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

class gcStringValue;

// One operation: Run does the work and the action answers m_fAnswer; a row with Answer answers
// what that gives instead (the callee's result).
template <class Args>
struct gcOperationRow {
    uint32_t m_nCode;
    void (*m_pRun)(Args&) = nullptr;
    float m_fAnswer = 0.0f;
    float (*m_pAnswer)(Args&) = nullptr;
};

template <class Args, std::size_t N>
class gcOperationTable : public gcValueCodeTable<gcOperationRow<Args>, N> {
public:
    consteval explicit gcOperationTable(const gcOperationRow<Args> (&rows)[N])
        : gcValueCodeTable<gcOperationRow<Args>, N>(rows) {}

    // The row of the code, or the default answer for a code without one.
    float Run(int32_t code, Args& args, float defaultAnswer) const {
        const gcOperationRow<Args>* row = Row(code);
        if (!row) return defaultAnswer;
        if (row->m_pAnswer) return row->m_pAnswer(args);
        row->m_pRun(args);
        return row->m_fAnswer;
    }
    // The row of the code when it has one; null for a code the class leaves alone.
    const gcOperationRow<Args>* Row(int32_t code) const {
        const gcOperationRow<Args>* row = this->Find(static_cast<uint32_t>(code));
        return row && (row->m_pRun || row->m_pAnswer) ? row : nullptr;
    }
};

namespace gcOperation {

// A number passed on (count, id, score, size): truncated, saturating; NaN and no value give 0.
int32_t Int(const gcValueRef& value);
// An index the callee checks: truncated; NaN and values outside the 32-bit range give INT32_MIN,
// which every callee refuses; no value gives 0.
int32_t Index(const gcValueRef& value);
// The value != 0.0; false without a value.
bool Flag(const gcValueRef& value);
// The value's text narrowed into at most size - 1 characters and a terminator: printable ASCII is
// kept and any other character becomes '?'. No value gives the empty text. False when a character
// had to be replaced.
bool Text(const gcStringValue* value, char* out, int size);
// The code is one of the codes.
inline bool IsOneOf(int32_t code, std::initializer_list<int32_t> codes) {
    for (int32_t c : codes)
        if (c == code) return true;
    return false;
}
// A script problem on the report channel, formatted.
void Report(const char* format, ...) cLOG_FORMAT(1, 2);
// Saturating parse of the decimal number at the start of a text: blanks, a sign, digits; 0 when
// no digit follows.
int32_t LeadingNumber(const char* text);

#if !defined(KG_FINAL)
// An editor line: the prefix formatted with "???", then the arguments joined by ", ", then " )"
// (its blank dropped when no argument was shown and the prefix already ends in one).
class Line {
public:
    Line(cTextWriter& text, const char* prefix);
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line();

    // A value's text, "0" when absent.
    Line& Value(const gcValueRef& value);
    // A string value's text, "<none>" when absent.
    Line& String(const gcStringValue* value);
    // An argument's own text.
    Line& Text(const char* argument);

private:
    void Next();

    cTextWriter& m_text;
    bool m_bAny = false;
    bool m_bBlankEnd = false;
};
#endif

}  // namespace gcOperation
