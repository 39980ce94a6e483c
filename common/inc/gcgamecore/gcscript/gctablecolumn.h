#pragma once
// One typed column of a table template: its cells by row index, read and written as floats or
// wide texts, compared for sorting and carried on bit streams for profile saves. Each column
// class keeps its rows in its own form.

#include <cstdint>
#include <type_traits>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/cguid.h"
#include "gcgamecore/gcscript/gcstringtable.h"

class cBitStreamReader;
class cBitStreamWriter;

class gcTableColumn : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    // "gcTableColumn", "TableColumn", id 577, parent cBase, abstract.
    static cType* Type();

    explicit gcTableColumn(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block holding the cBase part; each column class wraps it.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
#if !defined(KG_FINAL)
    // The column type's display name.
    void GetName(char* out, int size) const override;
#endif

    // The rows on a bit stream; nothing here.
    virtual void WriteBits(cBitStreamWriter& stream) const;
    // Reads what WriteBits wrote for a table of nRows rows; false when the stored count differs
    // from nRows or does not fit the bits left. Nothing here (true).
    virtual bool ReadBits(cBitStreamReader& stream, int nRows);
    // Whether queries can sort by the column.
    virtual bool IsUsable() const { return true; }
    virtual void SetNumRows(int n) = 0;
    virtual void SetFloat(int row, float value) = 0;
    // fromScript: the write comes from a script.
    virtual void SetText(int row, const char16_t* text, bool fromScript) = 0;
    // The null GUID here.
    virtual cGUID GetGUID(int row) const;
    // Clears ref here.
    virtual void GetStringRef(int row, gcStringRef& ref) const;
    // The cell's text into buffer (size characters, terminated); empty here.
    virtual void GetText(int row, char16_t* buffer, int size) const;
    // 0 here.
    virtual float GetFloat(int row) const;
    // Below 0 when rowA sorts before rowB, 0 when equal, above 0 after.
    virtual int Compare(int rowA, int rowB) const = 0;
    // The string table whose strings are the rows; none here.
    virtual gcStringTable* GetStringTable() const { return nullptr; }
    // Rows the column holds itself; -1 for a column whose rows live elsewhere.
    virtual int GetRowCount() const { return -1; }

    // The integer a float cell truncates to (toward zero), its low bits kept; 0 for NaN.
    static uint32_t TruncateBits(float value);
    // Case-insensitive for A to Z only: the difference of the first differing folded characters.
    template <class TChar>
    static int CompareNoCase(const TChar* a, const TChar* b);

private:
    struct Record;
};

template <class TChar>
int gcTableColumn::CompareNoCase(const TChar* a, const TChar* b) {
    auto fold = [](TChar c) -> int {
        const int v = static_cast<int>(static_cast<std::make_unsigned_t<TChar>>(c));
        return v >= 'A' && v <= 'Z' ? v + ('a' - 'A') : v;
    };
    for (;; ++a, ++b) {
        const int ca = fold(*a), cb = fold(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// The body of the columns that keep one TValue per row in m_Values: sizing, the row count and
// the bit-stream form (the row count, then each value, all in the short form).
template <class TValue>
class gcTableColumnValuesT : public gcTableColumn {
public:
    using gcTableColumn::gcTableColumn;

    void SetNumRows(int n) override { m_Values.SetSize(n > 0 ? n : 0, TValue()); }
    int GetRowCount() const override { return m_Values.GetSize(); }
    void WriteBits(cBitStreamWriter& stream) const override;
    bool ReadBits(cBitStreamReader& stream, int nRows) override;

    cArray<TValue> m_Values;
};
