#pragma once
// The base of script values: a node that computes a float. Its record is a version-1 block around
// the gcExpression block; values have neither action lists nor a next node.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpression.h"

class gcValue : public gcExpression {
public:
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    // "gcValue", "Value", id 108, parent gcExpression, flags 0x80, not creatable.
    static cType* Type();

    explicit gcValue(cBase* owner = nullptr) : gcExpression(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only.
    bool Read(cFile& file, cMemPool* pool) override;

    // A result used as a whole number (an index, a slot, a count), truncated toward zero;
    // INT32_MIN, which no index takes, for NaN and for results outside the 32-bit range.
    static int32_t ToIndex(float value) {
        if (!(value > -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
        return static_cast<int32_t>(value);
    }

private:
    struct Record;
};
