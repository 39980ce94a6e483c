#pragma once
// A table column of editable 8-bit texts: every row is a buffer of m_nMaxLength bytes holding a
// zero-terminated text of at most m_nMaxLength - 1 characters.

#include "gcgamecore/gcscript/gctablecolumn.h"

class gcTableColumnStringBuffer : public gcTableColumn {
public:
    static constexpr uint32_t VERSION = 2;

    // "gcTableColumnStringBuffer", "TableColumnStringBuffer", id 582, parent gcTableColumn.
    static cType* Type();

    explicit gcTableColumnStringBuffer(cBase* owner = nullptr) : gcTableColumn(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-2 block: the gcTableColumn block, the maximum length, then the rows (each its
    // byte count and bytes).
    void Write(cFile& file) const override;
#endif
    // Versions 1 (no rows) and 2. Every row read is brought to m_nMaxLength bytes with a
    // terminating 0; with a maximum length of 0 no row is touched.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Resizes; every row then holds m_nMaxLength bytes, new bytes 0.
    void SetNumRows(int n) override;
    int GetRowCount() const override { return m_Rows.GetSize(); }
    // Reports that string-buffer cells cannot be set from floats.
    void SetFloat(int row, float value) override;
    // The text narrowed and cut to m_nMaxLength - 1 characters.
    void SetText(int row, const char16_t* text, bool fromScript) override;
    // The row's text widened, at most min(size, m_nMaxLength) - 1 characters.
    void GetText(int row, char16_t* buffer, int size) const override;
    // Case-insensitive on the 8-bit texts.
    int Compare(int rowA, int rowB) const override;
    // The row count, then each row's length and bytes.
    void WriteBits(cBitStreamWriter& stream) const override;
    // Bytes beyond m_nMaxLength - 1 of a stored row are dropped.
    bool ReadBits(cBitStreamReader& stream, int nRows) override;

    uint32_t m_nMaxLength = 0;
    cArray<cArray<char>> m_Rows;

private:
    struct Record;
    // Brings every row to m_nMaxLength bytes ending in 0; nothing when it is 0.
    void FitRows();
    // The bytes of row that hold text and its terminator: min(row size, m_nMaxLength).
    int GetRowRoom(int row) const;
    // Copies at most GetRowRoom - 1 characters of text (low bytes) into row, terminated.
    template <class TChar>
    void StoreRow(int row, const TChar* text, int length);
};
