#pragma once
// The base of string-valued script expressions: a value that gives a text, and a string
// reference when it names a string of a table. The concrete values live with the script values.
//
// Type "gcStringValue", "String Value", id 368, parent cBase, no creator. Its record is a
// version-1 block (1 only) around the cBase part.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcstringtable.h"

class gcStringValue : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcStringValue(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base part, which has no fields: nothing to copy.
    void CopyFrom(const cBase* source) override;
#if !defined(KG_FINAL)
    // The editor text, appended at the writer's cursor; the display name here.
    virtual void Describe(cTextWriter& text) const;
    // The editor text.
    void GetName(char* out, int size) const override;
#endif

    // The string the value names; the base names none (the reference is cleared).
    virtual void GetStringRef(gcStringRef& out) const;
    // The value's text, at most size - 1 characters and a terminator.
    virtual void GetText(char16_t* out, int size) const = 0;

private:
    struct Record;
};
