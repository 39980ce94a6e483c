/*
 * Stores one signed 16-bit number per row. Numbers and text keep their low 16 bits, which are then
 * read as signed, so 40000 is stored as -25536.
 */
#include "gcgamecore/gcscript/gctablecolumnshort.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcTableColumnShort, "TableColumnShort", 579,
       cRecord<gcTableColumnShort, gcTableColumn, 1, 1, cField<&gcTableColumnShort::m_Values>>);

void gcTableColumnShort::SetFloat(int row, float value) {
    m_Values[row] = static_cast<int16_t>(static_cast<uint16_t>(TruncateBits(value)));
}

void gcTableColumnShort::SetText(int row, const char16_t* text, bool) {
    m_Values[row] = static_cast<int16_t>(static_cast<uint16_t>(cStrToIntW(text)));
}

void gcTableColumnShort::GetText(int row, char16_t* buffer, int size) const {
    cStrFormatNW(buffer, size, u"%i", static_cast<int>(m_Values[row]));
}

float gcTableColumnShort::GetFloat(int row) const { return static_cast<float>(m_Values[row]); }

// Compares the stored signed values, so a row set from 40000 sorts before one set from 0.
int gcTableColumnShort::Compare(int rowA, int rowB) const {
    const int16_t a = m_Values[rowA], b = m_Values[rowB];
    return a < b ? -1 : (a > b ? 1 : 0);
}
