/*
 * Compares two rows by a list of sort keys in the order they were added; the first key with a
 * nonzero result decides. A non-empty compare event gets each key's built-in result and replaces
 * it with its own.
 */
#include "gcgamecore/gcscript/gctablesortcontext.h"

#include "gcgamecore/gcscript/gctabletemplate.h"

gcTableSortContext::gcTableSortContext(gcTableTemplate& table, const gcEventParams& params, gcEvent& compare,
                                       int rows)
    : m_table(table), m_params(params), m_compare(compare), m_nRows(rows), m_bScripted(!compare.IsEmpty()) {}

bool gcTableSortContext::AddKey(int column, int direction) {
    if (m_nNumKeys >= MAX_KEYS) return false;
    m_nColumns[m_nNumKeys] = column;
    // Compare calls this pointer unchecked, so the column must exist.
    m_pColumns[m_nNumKeys] = m_table.GetColumn(column);
    m_nDirections[m_nNumKeys] = direction;
    ++m_nNumKeys;
    return true;
}

int gcTableSortContext::Compare(int rowA, int rowB) {
    if (m_bRowsChanged) return 0;
    for (int k = 0; k < m_nNumKeys; ++k) {
        int r = m_pColumns[k]->Compare(rowA, rowB);
        if (m_bScripted) {
            gcEventParams params = m_params;
            gcScriptFrame frame(static_cast<float>(m_nColumns[k]), static_cast<float>(rowA),
                                static_cast<float>(rowB), static_cast<float>(r));
            r = static_cast<int32_t>(gcTableColumn::TruncateBits(m_compare.Raise(params, frame)));
            // The event may resize the table or leave a resize pending; from then on each
            // comparison gives 0.
            if (m_table.GetNumRows() != m_nRows || m_table.m_nPendingRows >= 0) {
                m_bRowsChanged = true;
                return 0;
            }
        }
        if (r != 0) return r * m_nDirections[k];
    }
    return 0;
}
