#pragma once
// A custom attack that an entity template adds to its entities. Until the entities exist only
// its type record and the cObject part of its record are kept.

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"

class gcEntityCustomAttack : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "CustomAttacks";
    static constexpr const char* TYPE_EXTENSION = "cat";
    static constexpr uint32_t TYPE_FLAGS = 0x5;

    // "gcEntityCustomAttack", "Entity Custom Attack", id 461, parent cObject, in "CustomAttacks" with
    // extension "cat", flags 5.
    static cType* Type();

    explicit gcEntityCustomAttack(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // TODO(entities): the record; the cObject part is read and the rest skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
};

cGROUP_CLASS(gcEntityCustomAttackGroup, gcEntityCustomAttack, 462);
