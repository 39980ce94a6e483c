#pragma once
// A named set of bool values, one per entry of its enumeration.

#include "gcgamecore/gcscript/gcnamedset.h"

class gcBoolSet : public gcNamedSetT<bool> {
public:
    // "gcBoolSet", "Bool Set", id 175, parent gcNamedSet.
    static cType* Type();

    explicit gcBoolSet(cBase* owner = nullptr) : gcNamedSetT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the gcNamedSet block, then the count and the values.
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the set is fitted to its enumeration (Initialize without the base).
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
