#pragma once
// A table column of floats.

#include "gcgamecore/gcscript/gctablecolumn.h"

class gcTableColumnFloat : public gcTableColumnValuesT<float> {
public:
    // "gcTableColumnFloat", "TableColumnFloat", id 580, parent gcTableColumn.
    static cType* Type();

    explicit gcTableColumnFloat(cBase* owner = nullptr) : gcTableColumnValuesT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the gcTableColumn block, the count and the values.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void SetFloat(int row, float value) override;
    // The text narrowed and read as a float (0 when it is none).
    void SetText(int row, const char16_t* text, bool fromScript) override;
    // "%.2f".
    void GetText(int row, char16_t* buffer, int size) const override;
    float GetFloat(int row) const override;
    // Unordered values compare equal.
    int Compare(int rowA, int rowB) const override;

private:
    struct Record;
};
