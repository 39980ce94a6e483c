#pragma once
// The table cell that a table value selects (a table selector, a row and a column value), shared by
// the table string and the table entry, and the older record form of their selector.

#include "ccore/creadblock.h"
#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"
#include "gcgamecore/gcscript/gctablecolumn.h"
#include "gcgamecore/gcscript/gcvalueref.h"

struct gcTableCell {
    gcTableColumn* m_pColumn = nullptr;
    int m_nRow = -1;
};

// The cell: the table the selector resolves to (it reports itself), the row and the column, each
// truncated toward zero. A row or column outside the table reports "<prefix>: Selects invalid
// row!" or "... column!", an empty column slot "<prefix>: Column [%i] is invalid"; false then.
bool gcSelectTableCell(const gcDesiredTableTemplate& table, const gcValueRef& row, const gcValueRef& column,
                       const char* prefix, gcTableCell& cell);

#if !defined(KG_FINAL)
// The selector's text, then "[", the row value's text, ", ", the column value's text and "]".
void gcDescribeTableCell(cTextWriter& text, const gcDesiredTableTemplate& table, const gcValueRef& row,
                         const gcValueRef& column);
#endif

// Version 1 of the records held a plain reference to the table template: read as the selector's
// fixed object.
void gcReadTableSelectorV1(cReadBlock& block, gcDesiredTableTemplate& table);
