#pragma once
// The base of assignable string-valued script expressions.
//
// Type "gcStringLValue", "String LValue", id 369, parent gcStringValue, no creator. Its record is a
// version-1 block (1 only) around gcStringValue's.

#include <cstdint>

#include "gcgamecore/gcscript/gcstringvalue.h"

class gcStringLValue : public gcStringValue {
public:
    static constexpr uint32_t VERSION = 1;
    // Characters of the text that Assign carries over, the terminator included.
    static constexpr int ASSIGN_CAPACITY = 4096;

    static cType* Type();

    explicit gcStringLValue(cBase* owner = nullptr) : gcStringValue(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

    // Takes the other value's text (at most ASSIGN_CAPACITY - 1 characters) and stores it.
    virtual void Assign(const gcStringValue& value);
    // Stores the text.
    virtual void SetText(const char16_t* text) = 0;

private:
    struct Record;
};
