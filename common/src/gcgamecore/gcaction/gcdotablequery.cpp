/*
 * Queries a table with a set of sort keys and three events for filtering and comparing. A sort key
 * is the pair of entries at the same index in m_sortColumns and m_sortDirections, and EvenKeys
 * brings the two arrays to one length. The result is 1 even when no table resolves.
 */
#include "gcgamecore/gcaction/gcdotablequery.h"

#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"

cCLASS_STARTUP(gcDoTableQuery);

// This form of the data holds just an object handle, so the kind is not read but set to
// KIND_FIXED.
void gcDoTableQuery::ReadOldTable(cReadBlock& block) {
    block >> m_table.m_Helper.m_hObject;
    m_table.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
}

// Cuts both arrays to the length of the shorter one, so three columns with two directions leave
// two keys. At most MAX_COLUMNS - 1 keys remain.
void gcDoTableQuery::EvenKeys() {
    int keys = m_sortColumns.GetSize() < m_sortDirections.GetSize() ? m_sortColumns.GetSize()
                                                                    : m_sortDirections.GetSize();
    if (keys > gcTableTemplate::MAX_COLUMNS - 1) keys = gcTableTemplate::MAX_COLUMNS - 1;
    if (m_sortColumns.GetSize() != keys) m_sortColumns.SetSize(keys);
    if (m_sortDirections.GetSize() != keys) m_sortDirections.SetSize(keys);
}

float gcDoTableQuery::Execute() {
    if (gcTableTemplate* table = m_table.ResolveAs(true))
        table->Query(m_sortColumns, m_sortDirections, m_filterEvent, m_postFilterEvent, m_compareEvent);
    return 1.0f;
}

#if !defined(KG_FINAL)
namespace {
void DescribeKeyPart(cTextWriter& text, const gcValue* value) {
    if (value)
        value->DescribeLine(text);
    else
        text.Append("<none>");
}
}  // namespace

void gcDoTableQuery::Describe(cTextWriter& text) const {
    text.Append("TableQuery( ");
    m_table.Describe(text);
    if (m_sortColumns.GetSize() > 0) {
        text.Append(", Sort=");
        for (int i = 0; i < m_sortColumns.GetSize(); ++i) {
            if (i > 0) text.Append(", ");
            DescribeKeyPart(text, m_sortColumns.GetAt(i));
            text.Append("(");
            // The arrays may differ in length here, so a column without a direction gets null
            // instead of a read past the end.
            DescribeKeyPart(text, i < m_sortDirections.GetSize() ? m_sortDirections.GetAt(i) : nullptr);
            text.Append(")");
        }
    }
    text.Append(" )");
}
#endif
