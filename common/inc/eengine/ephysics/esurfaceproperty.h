#pragma once
// One named physical property of a surface property table. Its id (index in the table and a random
// odd serial) is its identity: a reference to a replaced property no longer matches.
//
// Type "eSurfaceProperty", "Surface Property", id 695, parent cNamed, made by id, flags 0. Its
// record is a version-1 block (1 only): the cNamed part, then the id as 32 bits.

#include <cstdint>

#include "ccore/chandlepair.h"
#include "ccore/cnamed.h"

class eSurfaceProperty : public cNamed {
public:
    static constexpr uint32_t VERSION = 1;

    using Id = cHandlePair<eSurfaceProperty>;

    static cType* Type();

    // No name, id 0.
    explicit eSurfaceProperty(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The name and the id.
    void CopyFrom(const cBase* source) override;

    Id m_id;

private:
    struct Record;
};
