#pragma once
// A table of game texts: strings in index order, each with its own handle, loaded from its own
// file. Scripts and widgets name a string by a string reference: the table's handle and the
// string's handle, which resolves to nothing once the string in that slot was replaced.

#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "gcgamecore/gcscript/gcstring.h"

class gcStringTable;
using gcStringRef = cSubHandle<gcStringTable, gcString>;

class gcStringTable : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "StringTables";
    static constexpr const char* TYPE_EXTENSION = "stb";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    static constexpr uint32_t VERSION = 2;

    using StringPair = cHandlePair<gcString>;

    // "gcStringTable", "StringTable", id 284, parent cObject, in "StringTables" with extension
    // "stb", flags 5.
    static cType* Type();

    explicit gcStringTable(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 1 and 2 (2 adds the stored flag).
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, then every string that exists.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, clones of the strings in this table's pool, the stored flag.
    void CopyFrom(const cBase* source) override;

    int GetNumStrings() const { return strings.GetSize(); }
    // The string in slot i; null for an empty slot or an index outside the array.
    gcString* GetString(int i) const;
    // i must lie within the array (asserted; nothing changes otherwise). A non-empty text goes to
    // the string in slot i, made there when the slot is empty; an empty text destroys it.
    void SetString(int i, const char16_t* text);
    // The string offset places after the one h names, when h names the string in its slot and
    // both slots lie within the array; null otherwise, without a message.
    gcString* FindString(StringPair h, int offset) const;
    bool IsValidString(StringPair h, int offset) const;
    // A reference to that string; (this table, item 0) when there is none.
    gcStringRef OffsetString(StringPair h, int offset) const;
    // Sizes the array to n slots; new slots are empty.
    void SetNumStrings(int n) { strings.SetSize(n); }

    // The owner operations of string references (ccore/csubhandle.h).
    bool HasSubItem(StringPair h, int offset) const { return IsValidString(h, offset); }
    gcString* GetSubItem(StringPair h, int offset) const { return FindString(h, offset); }
    gcStringRef GetSubHandle(StringPair h, int offset) const { return OffsetString(h, offset); }

    // Editing: appends the string with a handle made from its new index; ref names it.
    void AddString(gcString* string, gcStringRef& ref);
    // Editing: every string whose handle is unset gets one made from its slot.
    void AssignStringHandles();
    // Editing: one reference per existing string, in order, into refs; returns their number.
    int GetStringRefs(cArray<gcStringRef>& refs) const;

    bool m_bStoredFlag = true;

private:
    struct Record;

    cBaseArray<gcString> strings{this};
};

cGROUP_CLASS(gcStringTableGroup, gcStringTable, 136);
