#pragma once
// A table column of unsigned bytes, 0 to 255.

#include "gcgamecore/gcscript/gctablecolumn.h"

class gcTableColumnByte : public gcTableColumnValuesT<uint8_t> {
public:
    // "gcTableColumnByte", "TableColumnByte", id 578, parent gcTableColumn.
    static cType* Type();

    explicit gcTableColumnByte(cBase* owner = nullptr) : gcTableColumnValuesT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the gcTableColumn block, the count and the values.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The value truncated toward zero, its low bits kept.
    void SetFloat(int row, float value) override;
    // The decimal integer of the text (0 when it is none), its low bits kept.
    void SetText(int row, const char16_t* text, bool fromScript) override;
    void GetText(int row, char16_t* buffer, int size) const override;
    float GetFloat(int row) const override;
    int Compare(int rowA, int rowB) const override;

private:
    struct Record;
};
