#pragma once
// A game-data table: typed columns named by the entries of an enumeration, all with the same
// number of rows. Queries select rows with a filter event, sort them by up to 99 keys and pass
// them through a second event; the selected row indices are left, in order, at the front of the
// row-order list. Profiles keep a table's cells through its bit-stream form.

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcscript/gctablecolumn.h"

class cBitStreamReader;
class cBitStreamWriter;
class gcEnumeration;
class gcEvent;
class gcEventParams;
class gcValue;

class gcTableTemplate : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "TableTemplates";
    static constexpr const char* TYPE_EXTENSION = "tt";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    static constexpr uint32_t VERSION = 1;
    // Sort keys stay below this.
    static constexpr int MAX_COLUMNS = 100;

    // "gcTableTemplate", "TableTemplate", id 534, parent cObject, in "TableTemplates" with
    // extension "tt", flags 5.
    static cType* Type();

    explicit gcTableTemplate(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then Initialize without the cBase part.
    bool Read(cFile& file, cMemPool* pool) override;
    // With callBase the cBase part first. The column slots follow the column-name enumeration
    // (none when it does not resolve); every column is brought to the row count and a row order
    // that is no permutation of the rows is reset ("Table [%s] repaired after loading"); the
    // result count becomes the row count.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, the column-name enumeration, then every column.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, the enumeration, clones of the columns in this table's pool, the row order
    // and the result count.
    void CopyFrom(const cBase* source) override;

    // The size of the row order.
    int GetNumRows() const { return m_RowOrder.GetSize(); }
    // Every column to n rows, the row order to 0 .. n - 1. Inside a query the change waits for
    // the query's end, which it ends with no results.
    void SetNumRows(int n);
    // The name of entry i of the column-name enumeration, else "Column%i".
    void GetColumnName(int i, char* out, int size) const;
    // Number of column slots.
    int GetNumColumns() const { return m_Columns.GetSize(); }
    // The column in slot i; null outside the slots or for an empty one.
    gcTableColumn* GetColumn(int i) const;
    // Editing: stores column (owned by the table) in slot i; nothing outside the slots.
    void SetColumn(int i, gcTableColumn* column);
    // Rows selected by the last query.
    int GetNumResults() const { return m_nNumResults; }
    // The k-th selected row; -1 outside 0 .. GetNumResults() - 1.
    int GetResultRow(int k) const;

    // Selects with filter (every row when it is empty), sorts by the keys (column and direction
    // values; a direction of 0, a column outside the slots, an empty slot or an unusable column
    // skips the key; at most MAX_COLUMNS - 1 keys, of the shorter array), then keeps the rows
    // pass accepts. compare may replace each column comparison. A table without rows is left
    // as it is; a table whose rows change under the events ends with no results ("Table [%s]
    // changed during a query").
    void Query(const cBaseArray<gcValue>& columns, const cBaseArray<gcValue>& directions, gcEvent& filter,
               gcEvent& pass, gcEvent& compare);

    // The number of column slots, then per slot a presence bit and the column's bits.
    void WriteBits(cBitStreamWriter& stream) const;
    // False when the slot count, a presence bit or a column's row count does not match this table
    // (the columns read before stay changed).
    bool ReadBits(cBitStreamReader& stream);

    cHandleT<gcEnumeration> m_hColumnNames;

private:
    struct Record;
    friend class gcTableSortContext;

    void InitializeAfterRead() { Initialize(cMemPool::GetPool(this), false); }
    // True when the row order holds each of 0 .. n - 1 once; the list is left as it was.
    bool IsRowOrderPermutation();
    void ResetRowOrder();
    // The row order of every row, or of those filter accepts; false when the rows changed.
    bool Select(gcEvent& filter, const gcEventParams& params, int rows);
    // Keeps the selected rows pass accepts; false when the rows changed.
    bool Pass(gcEvent& pass, const gcEventParams& params, int rows);
    // Ends a query whose rows changed under it: no results, the report, then a waiting resize.
    void EndChangedQuery();

    cBaseArray<gcTableColumn> m_Columns{this};
    cArray<int32_t> m_RowOrder;
    int32_t m_nNumResults = 0;
    // Inside a query: the row count a script asked for (-1 for none).
    int m_nQueryDepth = 0;
    int m_nPendingRows = -1;
};

cGROUP_CLASS(gcTableTemplateGroup, gcTableTemplate, 535);
