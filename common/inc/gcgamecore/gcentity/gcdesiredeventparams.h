#pragma once
// The optional block with which an action raising an event, calling a function or sending a
// message says how the target script runs: each entry that is set overrides the corresponding field
// of a copy of the running script's params (initiator and participants 1-3, the text) and of the
// new frame (the two enumeration entries, Param1 to Param4). Entries not set leave them as they
// are; the transform and the handled flag are never touched.
//
// Type "gcDesiredEventParams", "Event Params", id 339, parent cBase, made by id. Its record is a
// version-5 block (1 to 5): the participants (u32 count, at most 4, then each as an owned-object
// record), the enumeration entries likewise (at most 2; versions 1 and 2 hold one entry's record
// in place), the string as an owned-object record (from 2), then Param1 to Param3 (from 4) and
// Param4 (from 5), each a version-1 block holding an owned-object record. A larger count fails the
// read and the block is skipped.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbaseptr.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcEventParams;
class gcScriptFrame;

class gcDesiredEventParams : public cBase {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST_VERSION = 1;
    static constexpr uint32_t PARAM_VERSION = 1;
    static constexpr int MAX_PARTICIPANTS = 4;
    static constexpr int MAX_ENTRIES = 2;
    static constexpr int MAX_PARAMS = 4;

    static cType* Type();

    explicit gcDesiredEventParams(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cBase rule on itself, then the participants, the entries, the string and the parameters.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // A deep copy of every entry.
    void CopyFrom(const cBase* source) override;

    // Fills the params and the frame from the entries that are set: participants resolved without
    // reports (null overrides too), entries resolved into the frame's, parameters evaluated now.
    // The string's text goes into buffer (capacity characters with the terminator) and pString
    // points at it; without a buffer, or with a capacity below 1, pString is left as it is.
    void Apply(gcEventParams& params, gcScriptFrame& frame, char16_t* buffer, int capacity) const;
#if !defined(KG_FINAL)
    // Appends the set entries' texts separated by ", " (and led by one with bLeadingSeparator):
    // "???=<participant>", each entry, "String=<name>", "Param<n>=<value>". True when it appended.
    bool Describe(cTextWriter& text, bool bLeadingSeparator) const;
#endif

    // Owned; null where not set.
    cBasePtr<gcDesiredEntity> m_apParticipants[MAX_PARTICIPANTS]{
        cBasePtr<gcDesiredEntity>(this), cBasePtr<gcDesiredEntity>(this), cBasePtr<gcDesiredEntity>(this),
        cBasePtr<gcDesiredEntity>(this)};
    cBasePtr<gcDesiredEnumerationEntry> m_apEntries[MAX_ENTRIES]{cBasePtr<gcDesiredEnumerationEntry>(this),
                                                                 cBasePtr<gcDesiredEnumerationEntry>(this)};
    cBasePtr<gcStringValue> m_pString{this};
    gcValueRef m_apParams[MAX_PARAMS]{gcValueRef(this), gcValueRef(this), gcValueRef(this), gcValueRef(this)};

private:
    // The fields after the version test.
    bool ReadFields(cReadBlock& block);
    // An array of owned objects: a count of at most n, then each; slots past the count are emptied.
    template <class T>
    static bool ReadArray(cReadBlock& block, cBasePtr<T>* slots, int n);
};
