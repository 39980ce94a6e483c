#include "gcgamecore/gcscript/gctabletemplate.h"

#include <optional>

#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cprofiler.h"
#include "ccore/crecord.h"
#include "ccore/csort.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gctablesortcontext.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_NOCOPY(gcTableTemplate, "TableTemplate", 534,
              cRecord<gcTableTemplate, cObject, gcTableTemplate::VERSION, 1,
                      cField<&gcTableTemplate::m_hColumnNames>, cField<&gcTableTemplate::m_Columns>,
                      cField<&gcTableTemplate::m_RowOrder>, cOnRead<&gcTableTemplate::InitializeAfterRead>>);
cCLASS_FOREACH(gcTableTemplate);
cCLASS_STARTUP(gcTableTemplateGroup);

namespace {

// A script value's float, truncated toward zero; 0 for an empty value.
int ValueAsInt(gcValue* value) {
    return value ? static_cast<int>(static_cast<int32_t>(gcTableColumn::TruncateBits(value->Execute()))) : 0;
}

// The running script's params, or empty ones, with the table as participant 1.
gcEventParams QueryParams(gcTableTemplate* table) {
    gcEventParams params;
    if (const gcEventParams* running = gcScriptContext::GetEventParams()) params = *running;
    params.pParticipants[1] = table;
    return params;
}

// Raises one event for row after row, each time as gcEvent::Raise does with a copy of the query's
// params and a new frame holding the row in Param1. While no profiler or script debug hook is on
// and the nesting limit is not near, one script context stays open from one row's raise to the
// next: nothing runs between two rows that could tell, and a row then costs the event's list alone
// instead of a context and the two "Script" profile scopes. A context left open is closed before
// any raise that takes the general way, and by the destructor.
class cRowRaiser {
public:
    cRowRaiser(gcEvent& event, const gcEventParams& params) : m_event(event), m_params(params) {}
    cRowRaiser(const cRowRaiser&) = delete;
    cRowRaiser& operator=(const cRowRaiser&) = delete;

    // The event's result for the row.
    float Raise(int row) {
        m_raised = m_params;
        // Made in place: a frame assigned from a temporary is read back while its stores are in
        // flight, a stall on every row.
        m_frame.~gcScriptFrame();
        new (&m_frame) gcScriptFrame(static_cast<float>(row));
        const bool plain = !cProfiler::IsEnabled() && !gcScriptDebugHooks::GetHead() && !m_event.IsEmpty() &&
                           gcEvent::AreEventsEnabled();
        if (plain && !m_open && gcScriptContext::GetDepth() < gcEvent::MAX_NESTING)
            m_open.emplace(&m_raised, &m_frame, &m_event);
        else if (!plain)
            m_open.reset();
        return m_open ? m_event.GetList().Execute() : m_event.Raise(m_raised, m_frame);
    }

private:
    gcEvent& m_event;
    const gcEventParams& m_params;
    gcEventParams m_raised;
    gcScriptFrame m_frame;
    std::optional<gcScriptContext> m_open;  // the shared context; destroyed first, as it points at both
};

}  // namespace

void gcTableTemplate::CopyFrom(const cBase* source) {
    const gcTableTemplate* from = DynamicCast<gcTableTemplate>(source);
    if (!from || from == this) return;
    Record::CopyFrom(*this, source);
    m_nNumResults = from->m_nNumResults;
}

void gcTableTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    const gcEnumeration* names = m_hColumnNames.Get();
    m_Columns.SetSize(names ? names->GetNumEntries() : 0);
    // Columns and row order come as stored: a short column or a stray index would be read out of
    // range by every cell read and sort.
    const int rows = GetNumRows();
    bool repaired = false;
    for (int i = 0; i < m_Columns.GetSize(); ++i) {
        gcTableColumn* column = m_Columns[i];
        if (!column || column->GetRowCount() < 0 || column->GetRowCount() == rows) continue;
        column->SetNumRows(rows);
        repaired = true;
    }
    if (!IsRowOrderPermutation()) {
        ResetRowOrder();
        repaired = true;
    }
    if (repaired) cLogWarning("Table [%s] repaired after loading", GetName());
    m_nNumResults = rows;
}

bool gcTableTemplate::IsRowOrderPermutation() {
    const int n = m_RowOrder.GetSize();
    int32_t* order = m_RowOrder.GetData();
    for (int i = 0; i < n; ++i)
        if (order[i] < 0 || order[i] >= n) return false;
    // Each index seen marks its slot by complementing it (~v < 0); a slot marked twice is a repeat.
    bool ok = true;
    int i = 0;
    for (; i < n && ok; ++i) {
        const int32_t v = order[i] < 0 ? ~order[i] : order[i];
        if (order[v] < 0)
            ok = false;
        else
            order[v] = ~order[v];
    }
    for (int j = 0; j < n; ++j)
        if (order[j] < 0) order[j] = ~order[j];
    return ok;
}

void gcTableTemplate::ResetRowOrder() {
    for (int i = 0; i < m_RowOrder.GetSize(); ++i) m_RowOrder[i] = i;
}

void gcTableTemplate::SetNumRows(int n) {
    if (n < 0) n = 0;
    if (m_nQueryDepth > 0) {
        m_nPendingRows = n;
        return;
    }
    for (int i = 0; i < m_Columns.GetSize(); ++i)
        if (gcTableColumn* column = m_Columns[i]) column->SetNumRows(n);
    m_RowOrder.SetSize(n, 0);
    ResetRowOrder();
}

void gcTableTemplate::GetColumnName(int i, char* out, int size) const {
    if (!out || size <= 0) return;
    if (const gcEnumeration* names = m_hColumnNames.Get()) {
        out[0] = 0;
        names->GetEntryName(i, out, size);
        return;
    }
    cStrFormatN(out, size, "Column%i", i);
}

gcTableColumn* gcTableTemplate::GetColumn(int i) const {
    return i >= 0 && i < m_Columns.GetSize() ? m_Columns[i] : nullptr;
}

void gcTableTemplate::SetColumn(int i, gcTableColumn* column) {
    if (i >= 0 && i < m_Columns.GetSize()) m_Columns.SetAt(i, column);
}

int gcTableTemplate::GetResultRow(int k) const {
    return k >= 0 && k < m_nNumResults && k < m_RowOrder.GetSize() ? m_RowOrder[k] : -1;
}

bool gcTableTemplate::Select(gcEvent& filter, const gcEventParams& params, int rows) {
    if (filter.IsEmpty()) {
        ResetRowOrder();
        m_nNumResults = rows;
        return true;
    }
    cRowRaiser raiser(filter, params);
    for (int r = 0; r < rows; ++r) {
        const float result = raiser.Raise(r);
        if (GetNumRows() != rows || m_nPendingRows >= 0) return false;
        if (result != 0.0f) m_RowOrder[m_nNumResults++] = r;
    }
    return true;
}

bool gcTableTemplate::Pass(gcEvent& pass, const gcEventParams& params, int rows) {
    if (pass.IsEmpty()) return true;
    cRowRaiser raiser(pass, params);
    int kept = 0;
    for (int k = 0; k < m_nNumResults; ++k) {
        const int32_t row = m_RowOrder[k];
        const float result = raiser.Raise(row);
        if (GetNumRows() != rows || m_nPendingRows >= 0) return false;
        if (result != 0.0f) m_RowOrder[kept++] = row;
    }
    m_nNumResults = kept;
    return true;
}

void gcTableTemplate::EndChangedQuery() {
    m_nNumResults = 0;
    cLogWarning("Table [%s] changed during a query", GetName());
    const int pending = m_nPendingRows;
    m_nPendingRows = -1;
    if (pending >= 0) SetNumRows(pending);
    m_nNumResults = 0;
}

void gcTableTemplate::Query(const cBaseArray<gcValue>& columns, const cBaseArray<gcValue>& directions,
                            gcEvent& filter, gcEvent& pass, gcEvent& compare) {
    const int rows = GetNumRows();
    if (rows == 0) return;
    const gcEventParams params = QueryParams(this);
    m_nNumResults = 0;
    ++m_nQueryDepth;
    bool ok = Select(filter, params, rows);
    if (ok && columns.GetSize() > 0) {
        cASSERTEXPR(columns.GetSize() == directions.GetSize(),
                    "sortColumns.GetSize( ) == sortDirections.GetSize( )", nullptr);
        cASSERTEXPR(columns.GetSize() < MAX_COLUMNS, "sortColumns.GetSize( ) < MAX_COLUMNS", nullptr);
        gcTableSortContext context(*this, params, compare, rows);
        // Mismatched or oversized arrays: the keys of the shorter one, at most MAX_COLUMNS - 1.
        int n = columns.GetSize() < directions.GetSize() ? columns.GetSize() : directions.GetSize();
        if (n > MAX_COLUMNS - 1) n = MAX_COLUMNS - 1;
        for (int i = 0; i < n; ++i) {
            const int direction = ValueAsInt(directions.GetAt(i));
            if (direction == 0) continue;
            const int c = ValueAsInt(columns.GetAt(i));
            const gcTableColumn* column = GetColumn(c);
            if (column && column->IsUsable()) context.AddKey(c, direction);
        }
        if (context.GetNumKeys() > 0)
            QuickSort(m_RowOrder.GetData(), static_cast<unsigned>(m_nNumResults),
                      [&context](int32_t a, int32_t b) { return context.Compare(a, b); });
        ok = !context.HasRowsChanged();
    }
    if (ok) ok = Pass(pass, params, rows);
    --m_nQueryDepth;
    if (!ok) EndChangedQuery();
}

void gcTableTemplate::WriteBits(cBitStreamWriter& stream) const {
    const int n = m_Columns.GetSize();
    stream.TransferS(n, 32, true);
    for (int i = 0; i < n; ++i) {
        const gcTableColumn* column = m_Columns[i];
        stream.TransferBool(column != nullptr);
        if (column) column->WriteBits(stream);
    }
}

bool gcTableTemplate::ReadBits(cBitStreamReader& stream) {
    const int n = m_Columns.GetSize();
    if (stream.ReadS(32, true) != n) return false;
    const int rows = GetNumRows();
    for (int i = 0; i < n; ++i) {
        gcTableColumn* column = m_Columns[i];
        if (stream.ReadBool() != (column != nullptr)) return false;
        if (column && !column->ReadBits(stream, rows)) return false;
    }
    return !stream.IsUnderrun();
}
