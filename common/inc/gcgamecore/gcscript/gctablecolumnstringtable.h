#pragma once
// A table column whose rows are the strings of a string table: row i is string i.

#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gctablecolumn.h"

class gcTableColumnStringTable : public gcTableColumn {
public:
    // "gcTableColumnStringTable", "TableColumnStringTable", id 581, parent gcTableColumn.
    static cType* Type();

    explicit gcTableColumnStringTable(cBase* owner = nullptr) : gcTableColumn(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the gcTableColumn block and the string table's reference.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase part, then the string table.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

    // True when the string table resolves.
    bool IsUsable() const override { return GetStringTable() != nullptr; }
    // Sizes the string table's array; without a table it reports and changes nothing.
    void SetNumRows(int n) override;
    // Reports that string-table cells cannot be set from floats.
    void SetFloat(int row, float value) override;
    // From a script: reported, nothing changes (string tables are not edited by scripts).
    // Otherwise the table's string at index row takes the text.
    void SetText(int row, const char16_t* text, bool fromScript) override;
    // (the table, the string's handle); ref unchanged when there is no table or string.
    void GetStringRef(int row, gcStringRef& ref) const override;
    // The string's text cut to size; empty without a table or string.
    void GetText(int row, char16_t* buffer, int size) const override;
    // Case-insensitive; a missing string compares as an empty text.
    int Compare(int rowA, int rowB) const override;
    gcStringTable* GetStringTable() const override { return m_hStringTable.Get(); }

    cHandleT<gcStringTable> m_hStringTable;

private:
    struct Record;
    // The text of row, empty when there is no table or string.
    const char16_t* GetRowText(int row) const;
};
