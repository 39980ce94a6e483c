#pragma once
// The base of script values: a node that computes a float. Its record is a version-1 block around
// the gcExpression block; values have neither action lists nor a next node.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpression.h"
#include "mmath/mmathbase.h"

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

    // The conversions of a child's float, which data may set to anything: a plain cast is undefined
    // for NaN and outside the 32-bit range.
    // An index, id, row, kind or option: truncated toward zero; NaN and values outside the range give
    // INT32_MIN, which no range accepts.
    static int32_t ToIndex(float x) { return mTruncToInt(x); }
    // A number printed or counted with: truncated toward zero, saturating at the ends of the range;
    // NaN gives 0.
    static int32_t ToInt(float x) {
        if (x != x) return 0;
        if (x <= -2147483648.0f) return INT32_MIN;
        if (x >= 2147483648.0f) return INT32_MAX;
        return static_cast<int32_t>(x);
    }
    // Seconds as ticks (600 a second): ToInt(x * 600).
    static int32_t ToTicks(float x) { return ToInt(x * 600.0f); }

private:
    struct Record;
};
