/*
 * Answers a table's row count, its result count, or the row behind one result. Execute resolves
 * the table, finds the reader for m_nQuery and passes it the table with an index. An unresolved
 * table or unlisted code answers 0.
 */
#include "gcgamecore/gcvalue/gcvaltableinfo.h"

#include "ccore/clog.h"
#include "gcgamecore/gcvalue/gctablecell.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValTableInfo);

namespace {
namespace gcTableInfoQueries {

// The unused int keeps the signature the table of readers needs.
float Rows(const gcTableTemplate& table, int) { return float(table.GetNumRows()); }
float Results(const gcTableTemplate& table, int) { return float(table.GetNumResults()); }
float ResultRow(const gcTableTemplate& table, int index) {
    // With 3 results the valid indices are 0 to 2. Index 3 is logged and answers 0, which looks
    // the same as a real row 0.
    if (index < 0 || index >= table.GetNumResults()) {
        cLogWarning("ValTableQueryResult: Selects invalid index!");
        return 0.0f;
    }
    return float(table.GetResultRow(index));
}

constexpr gcValueCode<float (*)(const gcTableTemplate&, int)> ENTRIES[] = {
    {gcValTableInfo::QUERY_ROWS, &Rows},
    {gcValTableInfo::QUERY_RESULTS, &Results},
    {gcValTableInfo::QUERY_RESULT_ROW, &ResultRow},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcTableInfoQueries
}  // namespace

void gcValTableInfo::ReadTableV1(cReadBlock& block) { gcReadTableSelectorV1(block, m_Table); }

float gcValTableInfo::Execute() {
    const gcTableTemplate* table = m_Table.ResolveAs(true);
    if (!table) return 0.0f;
    const auto* entry = gcTableInfoQueries::CODES.Find(m_nQuery);
    if (!entry || !entry->m_pRead) return 0.0f;
    // The index operand is evaluated only for the result row query. The other readers get 0 and
    // ignore it.
    return entry->m_pRead(*table, m_nQuery == QUERY_RESULT_ROW ? gcValue::ToIndex(m_pIndex.GetFloat()) : 0);
}

#if !defined(KG_FINAL)
void gcValTableInfo::Describe(cTextWriter& text) const {
    m_Table.Describe(text);
    text.Append(".???");
    if (m_nQuery == QUERY_RESULT_ROW) {
        text.Append("[ ");
        m_pIndex.Describe(text);
        text.Append(" ]");
    }
}
#endif
