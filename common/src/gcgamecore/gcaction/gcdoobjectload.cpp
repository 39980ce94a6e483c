/*
 * Loads entity templates into the current map and deletes them again, with the GUIDs taken from
 * script tables. The operation code picks a handler, and each handler does nothing to the map when
 * there is none. For a load, CellGuid turns table, row and column into a GUID, which the map
 * receives with a group number; delete passes a group number too. Begin and end go straight to the
 * map's own pair of calls.
 */
#include "gcgamecore/gcaction/gcdoobjectload.h"

#include <iterator>

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gctablecolumn.h"

cCLASS_STARTUP(gcDoObjectLoad);

using gcOperation::Index;
using gcOperation::Report;

namespace objectLoad {
namespace {

// The GUID of the table cell; an invalid one after reporting why.
cGUID CellGuid(const gcDoObjectLoad& action) {
    // The order of the checks matters: the bounds come from the table, and the cell is read from
    // the column. Every failure returns an invalid GUID, so the caller has a single test to make.
    const gcTableTemplate* table = action.m_table.Get();
    if (!table) {
        cREPORT("DoObjectLoad: Action selects invalid table template");
        return cGUID();
    }
    const int32_t row = Index(action.m_row);
    // Rows count from zero: a table of 10 rows takes 0 to 9, and 10 is reported.
    if (row < 0 || row >= table->GetNumRows()) {
        cREPORT("DoObjectLoad: Selects invalid row!");
        return cGUID();
    }
    const int32_t column = Index(action.m_column);
    if (column < 0 || column >= table->GetNumColumns()) {
        cREPORT("DoObjectLoad: Selects invalid column!");
        return cGUID();
    }
    // An index within range may still have no column behind it.
    const gcTableColumn* cells = table->GetColumn(column);
    if (!cells) {
        Report("DoObjectLoad: Column [%i] is invalid", column);
        return cGUID();
    }
    const cGUID guid = cells->GetGUID(row);
    // An invalid cell is reported here but returned all the same, and Load then skips it.
    if (!guid.IsValid())
        Report("DoObjectLoad: Table entry [%i, %i] does not contain a valid GUID", row, column);
    return guid;
}

cHandleT<gcEntity> Listener(const gcDoObjectLoad& action) { return action.m_entity.ResolveAs(false); }

void Load(gcDoObjectLoad& action) {
    // Comes before the map test, so a bad table selection is reported even when no map exists.
    const cGUID guid = CellGuid(action);
    gcMap* map = gcMap::Get();
    if (guid.IsValid() && map)
        map->LoadObject(gcOperation::Int(action.m_group), gcEntityTemplate::Type(), guid);
}
void Delete(gcDoObjectLoad& action) {
    const cHandleT<gcEntity> listener = Listener(action);
    if (gcMap* map = gcMap::Get())
        map->DeleteDynamicLoadedObjects(gcOperation::Int(action.m_group), listener);
}
void BeginLoad(gcDoObjectLoad& action) {
    const cHandleT<gcEntity> listener = Listener(action);
    if (gcMap* map = gcMap::Get()) map->BeginObjectLoad(listener);
}
void EndLoad(gcDoObjectLoad&) {
    if (gcMap* map = gcMap::Get()) map->EndObjectLoad();
}

constexpr gcOperationRow<gcDoObjectLoad> ROWS[] = {
    {gcDoObjectLoad::OP_LOAD, &Load, 1.0f},
    {gcDoObjectLoad::OP_DELETE, &Delete, 1.0f},
    {gcDoObjectLoad::OP_BEGIN_LOAD, &BeginLoad, 1.0f},
    {gcDoObjectLoad::OP_END_LOAD, &EndLoad, 1.0f},
};
constexpr gcOperationTable<gcDoObjectLoad, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace objectLoad

// The handlers return void, so a refused load shows in the reports and not in the value returned
// here.
float gcDoObjectLoad::Execute() { return objectLoad::OPERATIONS.Run(m_nOperation, *this, 1.0f); }

#if !defined(KG_FINAL)
void gcDoObjectLoad::Describe(cTextWriter& text) const {
    gcOperation::Line line(text, "Object%s( ");
    if (m_nOperation == OP_LOAD || m_nOperation == OP_DELETE) line.Value(m_group);
    // Only a load names a table cell; the other operations are complete at this point.
    if (m_nOperation != OP_LOAD) return;
    // The cell is first put together in a local buffer, as Name[row, column], because the line
    // takes it as one finished piece.
    char cell[256];
    cTextWriter part(cell, sizeof(cell));
    part.Append(m_table.GetName()).Append("[");
    m_row.Describe(part);
    part.Append(", ");
    m_column.Describe(part);
    part.Append("]");
    line.Text(cell);
}
#endif
