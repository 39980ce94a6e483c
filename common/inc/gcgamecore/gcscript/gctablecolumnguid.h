#pragma once
// A table column of GUIDs, printed and parsed as sixteen hexadecimal digits.

#include "gcgamecore/gcscript/gctablecolumn.h"

class gcTableColumnGUID : public gcTableColumnValuesT<cGUID> {
public:
    // "gcTableColumnGUID", "TableColumnGUID", id 583, parent gcTableColumn.
    static cType* Type();

    explicit gcTableColumnGUID(cBase* owner = nullptr) : gcTableColumnValuesT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the gcTableColumn block, the count and the values.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Reports that GUID cells cannot be set from floats.
    void SetFloat(int row, float value) override;
    // The text narrowed (its first 31 characters) and parsed as two 8-digit hexadecimal words.
    void SetText(int row, const char16_t* text, bool fromScript) override;
    cGUID GetGUID(int row) const override;
    // "%08X%08X", cut to size.
    void GetText(int row, char16_t* buffer, int size) const override;
    // 1 for a valid GUID, else 0.
    float GetFloat(int row) const override;
    // By the first words, then the second, unsigned.
    int Compare(int rowA, int rowB) const override;
    // GUID cells do not travel on bit streams.
    void WriteBits(cBitStreamWriter&) const override {}
    bool ReadBits(cBitStreamReader&, int) override { return true; }

private:
    struct Record;
};
