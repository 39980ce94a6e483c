#pragma once
// A material set of sprite materials. Type "eSpriteMtlSet", "Sprite Material Set", id 41. Its
// record is the eMaterialSet record inside a version-1 block (only 1 read).

#include <cstdint>

#include "eengine/erender/ematerial.h"

class eSpriteMtlSet : public eMaterialSet {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eSpriteMtlSet(cBase* owner = nullptr) : eMaterialSet(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
