#pragma once
// An optional owned value expression for a numeric parameter of an action, a value, a desired
// object or a cinematic event: evaluated on demand, 0.0 when empty. In a record it is a plain
// field (the owned-object record of the value, -1 when empty); copies clone the value.

#include "ccore/cbaseptr.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValueRef : public cBasePtr<gcValue> {
public:
    // Empty, with the object that holds the reference as owner of the value.
    explicit gcValueRef(cBase* owner) : cBasePtr<gcValue>(owner) {}
    // Deep copy.
    gcValueRef& operator=(const gcValueRef& source) {
        Assign(source);
        return *this;
    }

    // The value's result in the innermost script context; 0.0 when empty.
    float GetFloat() const {
        gcValue* value = Get();
        return value ? value->Execute() : 0.0f;
    }
#if !defined(KG_FINAL)
    // The value's editor line, or "0" when empty.
    void Describe(cTextWriter& text) const;
#endif
};
