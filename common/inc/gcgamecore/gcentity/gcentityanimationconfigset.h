#pragma once
// The animation configurations of a controller template keyed by an enumeration: configuration i
// plays for entry i (a position may be null).
//
// Type "gcEntityAnimationConfigSet", "Entity Animation Config Set", id 177, parent gcNamedSet.
// Record, version 1 only: the gcNamedSet block, then the configurations (u32 count, each as an
// owned object); after reading, the set is fitted to its enumeration (Initialize without the base).

#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcownedsett.h"

class gcEntityAnimationConfigSet : public gcOwnedSetT<gcEntityAnimationConfig> {
public:
    static constexpr uint32_t VERSION = 1;

    // "gcEntityAnimationConfigSet", "Entity Animation Config Set", id 177, parent gcNamedSet.
    static cType* Type();

    explicit gcEntityAnimationConfigSet(cBase* owner = nullptr) : gcOwnedSetT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The gcNamedSet visit, then each configuration.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The gcNamedSet part and clones of the configurations.
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
