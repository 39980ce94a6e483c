#pragma once
// The attacks of a controller template keyed by an enumeration: attack i is begun for entry i (a
// position may be null).
//
// Type "gcEntityAttackSet", "Entity Attack Set", id 327, parent gcNamedSet. Record, version 1
// only: the gcNamedSet block, then the attacks (u32 count, each as an owned object); after
// reading, the set is fitted to its enumeration (Initialize without the base).

#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcownedsett.h"

class gcEntityAttackSet : public gcOwnedSetT<gcEntityAttack> {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcEntityAttackSet(cBase* owner = nullptr) : gcOwnedSetT(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The gcNamedSet visit, then each attack.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The gcNamedSet part and clones of the attacks.
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
