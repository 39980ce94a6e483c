#pragma once
// The base of script values: a node that computes a float. Its record is a version-1 block around
// the gcExpression block; values have neither action lists nor a next node.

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

private:
    struct Record;
};
