#pragma once
// A script value that can also be assigned: the assignment action stores its result through
// SetValue. Its record is a version-1 block around the gcValue block.

#include "gcgamecore/gcscript/gcvalue.h"

class gcLValue : public gcValue {
public:
    // The type flags are declared 0: the record inherits gcValue's.
    static constexpr uint32_t TYPE_FLAGS = 0;

    // "gcLValue", "L-Value", id 109, parent gcValue, not creatable.
    static cType* Type();

    explicit gcLValue(cBase* owner = nullptr) : gcValue(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only.
    bool Read(cFile& file, cMemPool* pool) override;

    // Stores the number into what the l-value names.
    virtual void SetValue(float value) = 0;

private:
    struct Record;
};
