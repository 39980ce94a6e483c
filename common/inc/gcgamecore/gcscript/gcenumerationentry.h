#pragma once
// One named entry of an enumeration. Its handle pair (index and random serial) is its identity:
// a reference to a replaced entry no longer matches.
//
// Type "gcEnumerationEntry", "Enumeration Entry", id 170, parent cNamed, made by id. Its record is
// a version-2 block (2 only): the cNamed part, the handle as a signed 32-bit value and the
// replicated flag as a byte.

#include <cstdint>

#include "ccore/chandlepair.h"
#include "ccore/cnamed.h"

class gcEnumerationEntry : public cNamed {
public:
    static constexpr uint32_t VERSION = 2;

    static cType* Type();

    // Replicated, no handle.
    explicit gcEnumerationEntry(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cNamed part, the replicated flag and the handle.
    void CopyFrom(const cBase* source) override;

    bool IsReplicated() const { return (m_bReplicated & 1) != 0; }

    // Bit 0: the entry's value goes into partial network updates of entities.
    uint8_t m_bReplicated = 1;
    cHandlePair<gcEnumerationEntry> m_Handle;

private:
    struct Record;
};
