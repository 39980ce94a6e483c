#pragma once
// A script parameter naming an enumeration entry: a fixed one, a frame entry or an enumeration from
// the running script, optionally moved to its first or last entry and on by an offset value.
//
// Type "gcDesiredEnumerationEntry", "Desired Enumeration Entry", id 421, parent cBase, made by id.
// Its record is a version-5 block (3 to 5): the cBase part, the selection, the offset as an
// owned-object record. From version 5 the selection is a nested version-1 block of kind (byte),
// bound (byte) and reference; versions 3 and 4 hold a u32 kind and the reference, bound 0.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDesiredEnumerationEntry : public cBase {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t SELECTION_VERSION = 1;

    enum eKind : uint8_t {
        ENUMSEL_NONE = 0,
        ENUMSEL_FIXED = 1,
        ENUMSEL_FRAMEENTRY1 = 2,
        ENUMSEL_FRAMEENTRY2 = 3,
        ENUMSEL_INITIATOR = 4,
        ENUMSEL_PARTICIPANT1 = 5,
        ENUMSEL_PARTICIPANT3 = 7,
        ENUMSEL_TEMPOBJECT1 = 8,
        ENUMSEL_TEMPOBJECT6 = 13,
    };
    enum eBound : uint8_t { BOUND_NONE = 0, BOUND_FIRST = 1, BOUND_LAST = 2 };

    // Which entry: kind, bound and the fixed reference.
    struct cSelection {
        uint8_t m_nKind = ENUMSEL_FIXED;
        uint8_t m_nBound = BOUND_NONE;
        gcEnumerationEntryRef m_Fixed;
#if !defined(KG_FINAL)
        // The nested version-1 block.
        void Write(cWriteBlock& block) const;
#endif
        bool Read(cReadBlock& block);
    };

    static cType* Type();

    explicit gcDesiredEnumerationEntry(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The visitor on itself, the fixed reference's enumeration when it resolves, then the offset.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The selection and a copy of the offset value.
    void CopyFrom(const cBase* source) override;

    // The entry named now, in the innermost script context; empty when nothing is selected.
    void Resolve(gcEnumerationEntryRef& out) const;
    // The selection's entry before the offset: kind, then bound.
    void ResolveSelection(gcEnumerationEntryRef& out) const;
    // False when Resolve can only give an empty entry: no kind, or a fixed entry of no enumeration.
    bool CanSelect() const {
        return m_Selection.m_nKind != ENUMSEL_NONE &&
               (m_Selection.m_nKind != ENUMSEL_FIXED || !m_Selection.m_Fixed.GetOwnerHandle().IsNull());
    }

#if !defined(KG_FINAL)
    // The selection's text; "<any>" rather than "<none>" for item 0 with any.
    void DescribeSelection(cTextWriter& text, bool any = false) const;
    // The selection's text, then " + " and the offset's line when there is one.
    void Describe(cTextWriter& text) const;
    // False, appending nothing, for kind 0 or a fixed entry that is not valid; else ", " with comma,
    // "Enum=" with label, then Describe.
    bool DescribeParam(cTextWriter& text, bool comma, bool label) const;
#endif

    cSelection m_Selection;
    gcValueRef m_pOffset{this};

private:
    struct Record;
    void ReadOldSelection(cReadBlock& block);
};
