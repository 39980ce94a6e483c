/*
 * Hands a numbered console operation and its first value to gcConsoleOp and returns the result.
 * Describe works out from the number and the form which operands belong in the text.
 */
#include "gcgamecore/gcaction/gcdoconsoleop.h"

#include "ccore/cobject.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcscript/gcenumeration.h"

cCLASS_STARTUP(gcDoConsoleOp);

float gcDoConsoleOp::Execute() { return gcConsoleOp(m_nOperation, m_value0.GetFloat()); }

#if !defined(KG_FINAL)
namespace {

// A reference only when it names an item, as "[%s]" with the entry's name.
void AddReference(gcOperation::Line& line, const gcEnumerationEntryRef& reference) {
    const gcEnumerationEntry* entry = reference.GetItem();
    if (!entry) return;
    char name[128];
    cTextWriter text(name, sizeof(name));
    text.Append("[").Append(entry->GetName()).Append("]");
    line.Text(name);
}

}  // namespace

void gcDoConsoleOp::Describe(cTextWriter& text) const {
    using gcOperation::IsOneOf;
    const int32_t op = m_nOperation;
    // The form matters for operations 47 to 50 alone. Operation 48 shows values 0 and 1 in form 0,
    // and references 0 and 1 in any other.
    const bool byValue = m_nForm == 0;
    gcOperation::Line line(text, "Console.%s( ");
    // The order of these tests is the order of the operands in the text. Operation 41 passes
    // through nearly all of them: values 0 and 1, then references 0 to 4.
    if (IsOneOf(op, {14, 15, 17, 19, 21, 25, 28, 37, 38, 39, 40, 41, 54, 55, 56, 57, 59}) ||
        (byValue && IsOneOf(op, {47, 48, 49, 50})))
        line.Value(m_value0);
    if (IsOneOf(op, {38, 39, 40, 41, 49, 57}) || (byValue && op == 48)) line.Value(m_value1);
    if (op == 38) line.Value(m_value2);
    if (IsOneOf(op, {36, 39, 40, 41}) || (!byValue && IsOneOf(op, {47, 48, 49, 50})))
        AddReference(line, m_reference0);
    if (IsOneOf(op, {36, 39, 40, 41}) || (!byValue && op == 48)) AddReference(line, m_reference1);
    if (IsOneOf(op, {36, 39, 40, 41})) AddReference(line, m_reference2);
    if (IsOneOf(op, {40, 41})) AddReference(line, m_reference3);
    if (op == 41) AddReference(line, m_reference4);
}
#endif
