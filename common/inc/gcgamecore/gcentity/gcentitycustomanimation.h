#pragma once
// A custom animation that an entity template adds to its entities. Until the entities exist only
// its type record and the cObject part of its record are kept.

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"

class gcEntityCustomAnimation : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "CustomAnimations";
    static constexpr const char* TYPE_EXTENSION = "can";
    static constexpr uint32_t TYPE_FLAGS = 0x5;

    // "gcEntityCustomAnimation", "Entity Custom Animation", id 406, parent cObject, in "CustomAnimations"
    // with extension "can", flags 5.
    static cType* Type();

    explicit gcEntityCustomAnimation(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // TODO(entities): the record; the cObject part is read and the rest skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
};

cGROUP_CLASS(gcEntityCustomAnimationGroup, gcEntityCustomAnimation, 407);
