/*
 * Stores one unsigned byte per row. Numbers and text keep only their low 8 bits, so 300 is stored
 * as 44 and -1 as 255.
 */
#include "gcgamecore/gcscript/gctablecolumnbyte.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcTableColumnByte, "TableColumnByte", 578,
       cRecord<gcTableColumnByte, gcTableColumn, 1, 1, cField<&gcTableColumnByte::m_Values>>);

// The row is used as an index without a check here, so the caller must keep it within the row
// count.
void gcTableColumnByte::SetFloat(int row, float value) {
    m_Values[row] = static_cast<uint8_t>(TruncateBits(value));
}

void gcTableColumnByte::SetText(int row, const char16_t* text, bool) {
    m_Values[row] = static_cast<uint8_t>(cStrToIntW(text));
}

void gcTableColumnByte::GetText(int row, char16_t* buffer, int size) const {
    cStrFormatNW(buffer, size, u"%i", static_cast<int>(m_Values[row]));
}

float gcTableColumnByte::GetFloat(int row) const { return static_cast<float>(m_Values[row]); }

int gcTableColumnByte::Compare(int rowA, int rowB) const {
    const uint8_t a = m_Values[rowA], b = m_Values[rowB];
    return a < b ? -1 : (a > b ? 1 : 0);
}
