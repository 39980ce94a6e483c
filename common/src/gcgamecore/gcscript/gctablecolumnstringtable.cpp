/*
 * Serves table cells from an assigned string table: the row number picks the string, and the
 * column's own record holds just the handle. Without a table, reads give empty text and a resize
 * is refused with a warning. Scripts may not change the strings; other callers write through to
 * the table.
 */
#include "gcgamecore/gcscript/gctablecolumnstringtable.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcTableColumnStringTable, "TableColumnStringTable", 581,
       cRecord<gcTableColumnStringTable, gcTableColumn, 1, 1,
               cField<&gcTableColumnStringTable::m_hStringTable>>);
cCLASS_FOREACH(gcTableColumnStringTable);

void gcTableColumnStringTable::SetNumRows(int n) {
    gcStringTable* table = GetStringTable();
    if (!table) {
        cLogWarning("Cannot size table column without a string table assigned");
        return;
    }
    // The resize lands in the string table itself, so other users of that table see the new count
    // too.
    table->SetNumStrings(n);
}

void gcTableColumnStringTable::SetFloat(int, float) {
    cLogWarning("Cannot set string table entries from floats");
}

void gcTableColumnStringTable::SetText(int row, const char16_t* text, bool fromScript) {
    if (fromScript) {
        cLogWarning("String table entries cannot be modified. Use a StringBuffer instead.");
        return;
    }
    if (gcStringTable* table = GetStringTable()) table->SetString(row, text);
}

// The reference is left as it was when the row has no string, so the caller must set it
// beforehand.
void gcTableColumnStringTable::GetStringRef(int row, gcStringRef& ref) const {
    gcStringTable* table = GetStringTable();
    const gcString* string = table ? table->GetString(row) : nullptr;
    if (string) ref = gcStringRef(table, string->m_Handle);
}

const char16_t* gcTableColumnStringTable::GetRowText(int row) const {
    const gcStringTable* table = GetStringTable();
    const gcString* string = table ? table->GetString(row) : nullptr;
    return string ? string->GetText() : u"";
}

void gcTableColumnStringTable::GetText(int row, char16_t* buffer, int size) const {
    cStrCopyNW(buffer, GetRowText(row), size);
}

int gcTableColumnStringTable::Compare(int rowA, int rowB) const {
    return CompareNoCase(GetRowText(rowA), GetRowText(rowB));
}
