/*
 * Picks an enumeration entry while a script runs, from a stored selection and an optional numeric
 * offset. Resolve has ResolveSelection turn the kind into an entry reference, with the help of the
 * running script's context, and then moves that reference by the offset. The selection is stored
 * as a nested block with its own version, while ReadOldSelection takes the flat layout of older
 * records. The describe methods build text from the stored selection alone and need no running
 * script.
 */
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"

#include "ccore/cclass.h"
#include "ccore/cnumeric.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS(gcDesiredEnumerationEntry, "Desired Enumeration Entry", 421,
       cRecord<gcDesiredEnumerationEntry, cBase, gcDesiredEnumerationEntry::VERSION, 3,
               cField<&gcDesiredEnumerationEntry::m_Selection, 5>,
               cOnRead<&gcDesiredEnumerationEntry::ReadOldSelection, 3, 4>,
               cField<&gcDesiredEnumerationEntry::m_pOffset>>);

namespace {

// The object of the running script that a kind from the initiator on takes; null when no script
// runs or the kind names none.
cBase* ScriptObject(int kind) {
    // The distance from the first kind of the range is the array index, so ENUMSEL_INITIATOR reads
    // slot 0. The kinds must stay consecutive and in the order of pParticipants.
    if (kind >= gcDesiredEnumerationEntry::ENUMSEL_INITIATOR &&
        kind <= gcDesiredEnumerationEntry::ENUMSEL_PARTICIPANT3) {
        const gcEventParams* params = gcScriptContext::GetEventParams();
        return params ? params->pParticipants[kind - gcDesiredEnumerationEntry::ENUMSEL_INITIATOR] : nullptr;
    }
    // Works like the participants: ENUMSEL_TEMPOBJECT1 reads slot 0 of the frame's temp objects.
    if (kind >= gcDesiredEnumerationEntry::ENUMSEL_TEMPOBJECT1 &&
        kind <= gcDesiredEnumerationEntry::ENUMSEL_TEMPOBJECT6) {
        const gcScriptFrame* frame = gcScriptContext::GetFrame();
        return frame ? frame->pTempObjects[kind - gcDesiredEnumerationEntry::ENUMSEL_TEMPOBJECT1] : nullptr;
    }
    return nullptr;
}

}  // namespace

#if !defined(KG_FINAL)
void gcDesiredEnumerationEntry::cSelection::Write(cWriteBlock& block) const {
    // The version of this inner block is separate from the record's, so the selection's layout can
    // change alone. Read must take the fields in the same order.
    cWriteBlock selection(block.GetFile(), SELECTION_VERSION);
    selection.WriteU8(m_nKind);
    selection.WriteU8(m_nBound);
    selection << m_Fixed;
    selection.End();
}
#endif

bool gcDesiredEnumerationEntry::cSelection::Read(cReadBlock& block) {
    cReadBlock selection(block.GetFile(), SELECTION_VERSION, true);
    bool ok = selection.IsVersion(SELECTION_VERSION);
    // With an unknown version no field is read, and the members keep their values.
    if (ok) {
        m_nKind = selection.ReadU8();
        m_nBound = selection.ReadU8();
        selection >> m_Fixed;
        ok = !selection.HasFailed();
    }
    if (!ok) {
        selection.ReadFailed(gcDesiredEnumerationEntry::Type());
        // Failing the outer block too lets its reader notice that the selection is bad.
        block.FailBlock();
    }
    selection.End();
    return ok;
}

void gcDesiredEnumerationEntry::ReadOldSelection(cReadBlock& block) {
    // The old layout is a 32-bit kind followed by the reference, without a bound. A plain cast
    // would keep just the low byte and turn kind 300 into 44, which could be a real kind.
    const uint32_t kind = block.ReadU32();
    // Kinds past a byte name nothing, as unknown kinds do.
    m_Selection.m_nKind = static_cast<uint8_t>(kind > 0xFF ? 0xFF : kind);
    m_Selection.m_nBound = BOUND_NONE;
    block >> m_Selection.m_Fixed;
}

bool gcDesiredEnumerationEntry::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                        uint32_t options) {
    // The result is the base class's alone; the visits of the fixed enumeration and of the offset
    // do not change it.
    const bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Reference(m_Selection.m_Fixed.GetOwnerHandle());
    visit.Child(m_pOffset.Get());
    return result;
}

void gcDesiredEnumerationEntry::Resolve(gcEnumerationEntryRef& out) const {
    // Without a selection the result is empty and the offset expression is not evaluated.
    if (m_Selection.m_nKind == ENUMSEL_NONE) {
        out.Clear();
        return;
    }
    ResolveSelection(out);
    // Without an offset the reference goes out as selected, even if it names an enumeration but no
    // entry.
    if (m_pOffset.IsEmpty()) return;
    const gcEnumeration* enumeration = out.GetOwner();
    if (!enumeration) {
        out.Clear();
        return;
    }
    // The fraction of the offset is dropped, so 1.9 moves by one entry.
    out = enumeration->OffsetEntry(out.GetItemPair(), TruncateToInt(m_pOffset.GetFloat()));
}

void gcDesiredEnumerationEntry::ResolveSelection(gcEnumerationEntryRef& out) const {
    // Clearing first means that each path below that finds nothing leaves an empty reference.
    out.Clear();
    const int kind = m_Selection.m_nKind;
    if (kind == ENUMSEL_FIXED) {
        out = m_Selection.m_Fixed;
    } else if (kind == ENUMSEL_FRAMEENTRY1 || kind == ENUMSEL_FRAMEENTRY2) {
        if (const gcScriptFrame* frame = gcScriptContext::GetFrame())
            out = frame->EnumEntries[kind - ENUMSEL_FRAMEENTRY1];
    } else if (const gcEnumeration* enumeration = DynamicCast<gcEnumeration>(ScriptObject(kind))) {
        // A script object that is an enumeration gives an owner without an entry; the bound below
        // or the offset in Resolve can then choose one.
        out = gcEnumerationEntryRef(enumeration, gcEnumeration::EntryPair());
    }
    const gcEnumeration* enumeration = out.GetOwner();
    if (!enumeration) return;
    // A bound needs just the enumeration and replaces whatever entry was selected. With 5 entries
    // BOUND_LAST asks for index 4.
    if (m_Selection.m_nBound == BOUND_FIRST) out = enumeration->GetEntry(0);
    if (m_Selection.m_nBound == BOUND_LAST) out = enumeration->GetEntry(enumeration->GetNumEntries() - 1);
}

#if !defined(KG_FINAL)
void gcDesiredEnumerationEntry::DescribeSelection(cTextWriter& text, bool any) const {
    if (m_Selection.m_nKind != ENUMSEL_FIXED) {
        text.Append("???");
    } else if (m_Selection.m_nBound == BOUND_NONE) {
        char buffer[256];
        text.Append(m_Selection.m_Fixed.Describe(buffer, sizeof(buffer), any));
    } else {
        // With a bound the fixed entry plays no part in the result, so the enumeration's name is
        // enough.
        text.Append(m_Selection.m_Fixed.GetOwnerHandle().GetName());
    }
    if (m_Selection.m_nBound != BOUND_NONE) text.Append(".???");
}

void gcDesiredEnumerationEntry::Describe(cTextWriter& text) const {
    DescribeSelection(text);
    if (m_pOffset.IsEmpty()) return;
    text.Append(" + ");
    m_pOffset.Describe(text);
}

bool gcDesiredEnumerationEntry::DescribeParam(cTextWriter& text, bool comma, bool label) const {
    if (m_Selection.m_nKind == ENUMSEL_NONE) return false;
    // A fixed selection without bound or item counts as unset. False tells the caller that nothing
    // was appended, which is why comma and label wait until after these checks.
    if (m_Selection.m_nKind == ENUMSEL_FIXED && m_Selection.m_nBound == BOUND_NONE &&
        !m_Selection.m_Fixed.HasItem(0))
        return false;
    if (comma) text.Append(", ");
    if (label) text.Append("Enum=");
    Describe(text);
    return true;
}
#endif
