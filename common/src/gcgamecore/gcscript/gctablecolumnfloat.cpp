/*
 * Stores one float per row. Text output has two decimals, so 3.14159 reads back from its text as
 * 3.14.
 */
#include "gcgamecore/gcscript/gctablecolumnfloat.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcTableColumnFloat, "TableColumnFloat", 580,
       cRecord<gcTableColumnFloat, gcTableColumn, 1, 1, cField<&gcTableColumnFloat::m_Values>>);

void gcTableColumnFloat::SetFloat(int row, float value) { m_Values[row] = value; }

void gcTableColumnFloat::SetText(int row, const char16_t* text, bool) { m_Values[row] = cStrToFloatW(text); }

void gcTableColumnFloat::GetText(int row, char16_t* buffer, int size) const {
    cStrFormatNW(buffer, size, u"%.2f", static_cast<double>(m_Values[row]));
}

float gcTableColumnFloat::GetFloat(int row) const { return m_Values[row]; }

// With a NaN on either side both tests are false and the result is 0, the same as for equal
// values.
int gcTableColumnFloat::Compare(int rowA, int rowB) const {
    const float a = m_Values[rowA], b = m_Values[rowB];
    return a < b ? -1 : (a > b ? 1 : 0);
}
