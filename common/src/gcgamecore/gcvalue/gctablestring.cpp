/*
 * Reads, references and writes the text of one table cell. Each access selects the cell anew, so
 * changed row or column values take effect at once, and a failed selection leaves the table
 * unchanged.
 */
#include "gcgamecore/gcvalue/gctablestring.h"

#include "gcgamecore/gcvalue/gctablecell.h"

cCLASS_STARTUP(gcTableString);

void gcTableString::ReadTableV1(cReadBlock& block) { gcReadTableSelectorV1(block, m_Table); }

bool gcTableString::Select(gcTableCell& cell) const {
    return gcSelectTableCell(m_Table, m_pRow, m_pColumn, "TableString", cell);
}

void gcTableString::GetText(char16_t* out, int size) const {
    gcTableCell cell;
    if (Select(cell)) cell.m_pColumn->GetText(cell.m_nRow, out, size);
}

void gcTableString::GetStringRef(gcStringRef& out) const {
    // Reset first, so a failed selection gives an empty reference and not the caller's old one.
    out = gcStringRef();
    gcTableCell cell;
    if (Select(cell)) cell.m_pColumn->GetStringRef(cell.m_nRow, out);
}

void gcTableString::SetText(const char16_t* text) {
    gcTableCell cell;
    if (Select(cell)) cell.m_pColumn->SetText(cell.m_nRow, text ? text : u"", true);
}

void gcTableString::Assign(const gcStringValue& value) {
    gcTableCell cell;
    if (!Select(cell)) return;
    char16_t text[ASSIGN_CAPACITY];
    // Covers a source that writes nothing, such as a gcTableString whose own selection fails; the
    // cell then receives an empty text.
    text[0] = 0;
    value.GetText(text, ASSIGN_CAPACITY);
    text[ASSIGN_CAPACITY - 1] = 0;
    cell.m_pColumn->SetText(cell.m_nRow, text, true);
}

#if !defined(KG_FINAL)
void gcTableString::Describe(cTextWriter& text) const {
    gcDescribeTableCell(text, m_Table, m_pRow, m_pColumn);
}
#endif
