#pragma once
// The keys of one table query's sort, on the stack: up to 100 column indices and directions, the
// event params and the comparison event.

#include <cstdint>

#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

class gcTableColumn;
class gcTableTemplate;

class gcTableSortContext {
public:
    static constexpr int MAX_KEYS = 100;

    gcTableSortContext(gcTableTemplate& table, const gcEventParams& params, gcEvent& compare, int rows);

    // Adds a key; false when the keys are full.
    bool AddKey(int column, int direction);
    int GetNumKeys() const { return m_nNumKeys; }
    // The first key whose comparison (or the comparison event's answer) is not 0, times its
    // direction; 0 when all are equal or the rows changed under the comparison event.
    int Compare(int rowA, int rowB);
    // True when the comparison event changed the table's rows.
    bool HasRowsChanged() const { return m_bRowsChanged; }

private:
    gcTableTemplate& m_table;
    int m_nNumKeys = 0;
    int m_nColumns[MAX_KEYS];
    // The key columns themselves: the comparison runs for every pair the sort looks at.
    const gcTableColumn* m_pColumns[MAX_KEYS];
    int m_nDirections[MAX_KEYS];
    gcEventParams m_params;
    gcEvent& m_compare;
    int m_nRows;
    bool m_bScripted;
    bool m_bRowsChanged = false;
};
