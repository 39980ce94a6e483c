/*
 * Turns a table reference with row and column values into one checked cell. The caller's cell is
 * filled only once every check has passed, and on false it is untouched.
 */
#include "gcgamecore/gcvalue/gctablecell.h"

#include "ccore/chandle.h"
#include "ccore/clog.h"
#include "gcgamecore/gcscript/gctabletemplate.h"

bool gcSelectTableCell(const gcDesiredTableTemplate& table, const gcValueRef& row, const gcValueRef& column,
                       const char* prefix, gcTableCell& cell) {
    // A table that does not resolve returns false without a log line from here, unlike the checks
    // below.
    const gcTableTemplate* object = table.ResolveAs(true);
    if (!object) return false;
    // Rows count from 0: in a table of 4 rows, 3 is the last one accepted.
    const int r = gcValue::ToIndex(row.GetFloat());
    if (r < 0 || r >= object->GetNumRows()) {
        cLogWarning("%s: Selects invalid row!", prefix);
        return false;
    }
    const int c = gcValue::ToIndex(column.GetFloat());
    if (c < 0 || c >= object->GetNumColumns()) {
        cLogWarning("%s: Selects invalid column!", prefix);
        return false;
    }
    // An index within range may still have no column object, so the pointer needs its own test.
    gcTableColumn* slot = object->GetColumn(c);
    if (!slot) {
        cLogWarning("%s: Column [%i] is invalid", prefix, c);
        return false;
    }
    cell.m_pColumn = slot;
    cell.m_nRow = r;
    return true;
}

#if !defined(KG_FINAL)
void gcDescribeTableCell(cTextWriter& text, const gcDesiredTableTemplate& table, const gcValueRef& row,
                         const gcValueRef& column) {
    table.Describe(text);
    text.Append("[");
    row.Describe(text);
    text.Append(", ");
    column.Describe(text);
    text.Append("]");
}
#endif

void gcReadTableSelectorV1(cReadBlock& block, gcDesiredTableTemplate& table) {
    // Read in place: the reference resolves through the pool that holds the selector.
    table.m_Helper.m_hObject = cHandleT<gcTableTemplate>();
    block >> table.m_Helper.m_hObject;
    // Just a handle is read from the block, so the kind is set by hand.
    table.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
}
