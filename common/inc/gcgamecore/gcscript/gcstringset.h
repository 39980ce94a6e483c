#pragma once
// A named set of gcStringRef values, one per entry of its enumeration.

#include "gcgamecore/gcscript/gcnamedset.h"
#include "gcgamecore/gcscript/gcstringtable.h"

class gcStringSet : public gcNamedSetT<gcStringRef> {
public:
    // "gcStringSet", "String Set", id 493, parent gcNamedSet.
    static cType* Type();

    explicit gcStringSet(cBase* owner = nullptr) : gcNamedSetT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the gcNamedSet block, then the count and the values.
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the set is fitted to its enumeration (Initialize without the base).
    bool Read(cFile& file, cMemPool* pool) override;
    // The enumeration, then the table of each reference.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
