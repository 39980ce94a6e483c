/*
 * Compares the text of two string values and answers either 1 or 0 for equality or the comparison
 * result itself. Both texts go into fixed buffers first, so long ones are compared only by the
 * part that fits.
 */
#include "gcgamecore/gcvalue/gcvalstringcompare.h"

#include "ccore/cstrutil.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcValStringCompare);

namespace {
namespace gcStringCompareText {

void TextOf(const gcStringValue* value, char16_t (&text)[gcValStringCompare::TEXT_SIZE]) {
    // Terminated up front, so an unset value compares as an empty string.
    text[0] = 0;
    if (value) value->GetText(text, gcValStringCompare::TEXT_SIZE);
    // Keeps the text terminated even if GetText fills the whole buffer.
    text[gcValStringCompare::TEXT_SIZE - 1] = 0;
}

}  // namespace gcStringCompareText
}  // namespace

float gcValStringCompare::Execute() {
    char16_t first[TEXT_SIZE];
    char16_t second[TEXT_SIZE];
    gcStringCompareText::TextOf(m_pFirst.Get(), first);
    gcStringCompareText::TextOf(m_pSecond.Get(), second);
    const int result = cStrCompareW(first, second, m_bIgnoreCase);
    if (m_bTestEquality) return result == 0 ? 1.0f : 0.0f;
    return float(result);
}

#if !defined(KG_FINAL)
void gcValStringCompare::Describe(cTextWriter& text) const {
    if (!m_bTestEquality) text.Append("StringCompare( ");
    gcDescribeString(text, m_pFirst.Get());
    text.Append(m_bTestEquality ? " == " : ", ");
    gcDescribeString(text, m_pSecond.Get());
    if (!m_bTestEquality) text.Append(" )");
}
#endif
