/*
 * Stores one GUID per row, whose text form is 16 hex digits, 8 for each 32-bit half. Floats cannot
 * set a row, and reading one as a float only tells whether the GUID is valid.
 */
#include "gcgamecore/gcscript/gctablecolumnguid.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcTableColumnGUID, "TableColumnGUID", 583,
       cRecord<gcTableColumnGUID, gcTableColumn, 1, 1, cField<&gcTableColumnGUID::m_Values>>);

#include <cstdio>

#include "ccore/clog.h"

void gcTableColumnGUID::SetFloat(int, float) { cLogWarning("Cannot set GUID table entries from floats"); }

void gcTableColumnGUID::SetText(int row, const char16_t* text, bool) {
    char narrow[32];
    cStrCopyNA(narrow, text ? text : u"", sizeof(narrow));
    unsigned first = 0, second = 0;
    // "0000000A0000000B" gives the halves 10 and 11. Up to 8 digits fill only the first half and
    // leave the second 0; null text or text without hex digits gives 0 for both.
    if (std::sscanf(narrow, "%8X%8X", &first, &second) < 1) first = second = 0;
    m_Values[row] = cGUID(first, second);
}

cGUID gcTableColumnGUID::GetGUID(int row) const { return m_Values[row]; }

void gcTableColumnGUID::GetText(int row, char16_t* buffer, int size) const {
    const cGUID& guid = m_Values[row];
    cStrFormatNW(buffer, size, u"%08X%08X", guid.GetFirst(), guid.GetSecond());
}

float gcTableColumnGUID::GetFloat(int row) const { return m_Values[row].IsValid() ? 1.0f : 0.0f; }

int gcTableColumnGUID::Compare(int rowA, int rowB) const {
    const cGUID &a = m_Values[rowA], &b = m_Values[rowB];
    if (a.GetFirst() != b.GetFirst()) return a.GetFirst() < b.GetFirst() ? -1 : 1;
    if (a.GetSecond() != b.GetSecond()) return a.GetSecond() < b.GetSecond() ? -1 : 1;
    return 0;
}
