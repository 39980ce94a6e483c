/*
 * Reads or writes one table cell as a float. Execute and SetValue both go through Select, which
 * turns the table, row and column operands into a cell, and they touch the column only when that
 * succeeds.
 */
#include "gcgamecore/gcvalue/gcvaltableentry.h"

#include "gcgamecore/gcvalue/gctablecell.h"

cCLASS_STARTUP(gcValTableEntry);

void gcValTableEntry::ReadTableV1(cReadBlock& block) { gcReadTableSelectorV1(block, m_Table); }

bool gcValTableEntry::Select(gcTableCell& cell) const {
    return gcSelectTableCell(m_Table, m_pRow, m_pColumn, "ValTableEntry", cell);
}

float gcValTableEntry::Execute() {
    gcTableCell cell;
    return Select(cell) ? cell.m_pColumn->GetFloat(cell.m_nRow) : 0.0f;
}

void gcValTableEntry::SetValue(float x) {
    gcTableCell cell;
    // A failed selection drops the write, just as a read answers 0.
    if (Select(cell)) cell.m_pColumn->SetFloat(cell.m_nRow, x);
}

#if !defined(KG_FINAL)
void gcValTableEntry::Describe(cTextWriter& text) const {
    gcDescribeTableCell(text, m_Table, m_pRow, m_pColumn);
}
#endif
