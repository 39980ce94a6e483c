#pragma once
// A desired object naming one string of a string table: a fixed string, a string or table from a
// slot of the running script, or the string of a table reached through a relationship; an offset
// value moves the position inside a selected table (an empty value counts as 0, the value is
// truncated toward zero, and NaN or a value outside the int range selects nothing).
//
// Type "gcDesiredString", "Desired String", id 533, parent gcDesiredObject, made by id. Its record
// is a version-1 block (1 only): the gcDesiredObject record, the helper's, then a version-1 block
// holding the offset as an owned-object record (-1 when empty).

#include <cstdint>

#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcdesiredstringhelper.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDesiredString : public gcDesiredObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t OFFSET_VERSION = 1;

    static cType* Type();

    explicit gcDesiredString(cBase* owner = nullptr) : gcDesiredObject(owner) {}
    gcDesiredString& operator=(const gcDesiredString& source);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // An older value record stored a string reference and an offset where it now stores a desired
    // string: with the enclosing block at version or later this reads the desired string's own
    // record; before it, kind 7, the reference and the offset block.
    bool ReadCompat(cReadBlock& block, uint32_t version);
    // The base rule, the fixed string's table, then the offset value.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The relationship and the offset deep, the helper as it is.
    void CopyFrom(const cBase* source) override;

    // Through a relationship: the table's string at the offset, reporting "Desired String selects
    // invalid string table" or "... [%s] offset [%i]" whatever bReport is; else the helper's.
    cBase* Resolve(bool bReport) const override;
    // The relationship's or the helper's text, then " + " and the offset's text when one is set.
    void Describe(cTextWriter& text) const override;
    cType* GetObjectType() const override;

    gcString* ResolveAs(bool bReport) const { return static_cast<gcString*>(Resolve(bReport)); }

    gcDesiredStringHelper m_Helper;
    // Empty after construction.
    gcValueRef m_pOffset{this};

private:
    // The offset now, truncated toward zero.
    int GetOffset() const;
    // The offset's version-1 block.
    bool ReadOffset(cReadBlock& block);
};
