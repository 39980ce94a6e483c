/*
 * Holds the authored parameters of an event: participants, enumeration entries, a string and
 * numbers. Read rebuilds them from several file versions and Apply resolves those that are set
 * into the gcEventParams and gcScriptFrame of a running script, while Describe lists them as text.
 * The version tests in ReadFields must stay in step with the order in which Write puts out the
 * fields.
 */
#include "gcgamecore/gcentity/gcdesiredeventparams.h"

#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_TYPE(gcDesiredEventParams, "Event Params", 339, cBase);

namespace {

// Param1 to Param3 from version 4, Param4 from version 5.
uint32_t ParamVersion(int param) { return param < 3 ? 4u : 5u; }

#if !defined(KG_FINAL)
template <class T>
void WriteArray(cWriteBlock& block, const cBasePtr<T>* slots, int n) {
    // The count goes ahead of the slots so that ReadArray can load a file written with fewer slots
    // than the class has now.
    block << static_cast<uint32_t>(n);
    for (int i = 0; i < n; ++i) block << slots[i];
}
#endif

}  // namespace

#if !defined(KG_FINAL)
void gcDesiredEventParams::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    WriteArray(block, m_apParticipants, MAX_PARTICIPANTS);
    WriteArray(block, m_apEntries, MAX_ENTRIES);
    block << m_pString;
    for (const gcValueRef& param : m_apParams) {
        // Every parameter sits in a block of its own with its own version, which ReadFields opens
        // and closes in the same way.
        cWriteBlock sub(file, PARAM_VERSION);
        sub << param;
        sub.End();
    }
    block.End();
}
#endif

template <class T>
bool gcDesiredEventParams::ReadArray(cReadBlock& block, cBasePtr<T>* slots, int n) {
    const uint32_t count = block.ReadU32();
    // More than the slots would make objects only to drop them: refused.
    if (count > static_cast<uint32_t>(n)) {
        block.FailBlock();
        return false;
    }
    // Slots past the stored count are cleared, not left alone. With 4 slots and a count of 2,
    // slots 0 and 1 are read and slots 2 and 3 emptied, so nothing survives from before the read.
    for (int i = 0; i < n; ++i) {
        if (i >= static_cast<int>(count))
            slots[i].Clear();
        else if (!cStreamRead(block, slots[i]))
            return false;
    }
    return true;
}

bool gcDesiredEventParams::ReadFields(cReadBlock& block) {
    const uint32_t version = block.GetVersion();
    if (!ReadArray(block, m_apParticipants, MAX_PARTICIPANTS)) return false;
    if (version >= 3) {
        if (!ReadArray(block, m_apEntries, MAX_ENTRIES)) return false;
    } else {
        // Files before version 3 hold a single entry inline instead of a counted array. The object
        // is therefore made here first, put in slot 0 and then read in place.
        auto* entry = static_cast<gcDesiredEnumerationEntry*>(
            cNewObject<gcDesiredEnumerationEntry>(cMemPool::GetPool(this), this));
        m_apEntries[0].Set(entry);
        m_apEntries[1].Clear();
        if (!entry || !cStreamRead(block, *entry)) return false;
    }
    if (version >= 2 && !cStreamRead(block, m_pString)) return false;
    for (int i = 0; i < MAX_PARAMS; ++i) {
        // A version 4 file holds Param1 to Param3 and reading skips Param4, which keeps the value
        // it had. A version 5 file holds all four.
        if (version < ParamVersion(i)) continue;
        cReadBlock sub(block.GetFile(), PARAM_VERSION, false);
        const bool ok = cStreamRead(sub, m_apParams[i]) && !sub.HasFailed();
        // The inner block is closed before the result is tested, so a failed parameter does not
        // leave it open.
        sub.End();
        if (!ok) return false;
    }
    return true;
}

bool gcDesiredEventParams::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The version is tested first, and a file that is too old or too new stops here before the
    // base record is read.
    bool ok = block.IsVersion(OLDEST_VERSION) && cBase::Read(file, pool);
    if (ok) ok = ReadFields(block) && !block.HasFailed();
    if (!ok) block.ReadFailed("gcDesiredEventParams", OLDEST_VERSION);
    block.End();
    return ok;
}

bool gcDesiredEventParams::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                   uint32_t options) {
    const bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (const auto& participant : m_apParticipants) visit.Child(participant.Get());
    for (const auto& entry : m_apEntries) visit.Child(entry.Get());
    visit.Child(m_pString.Get());
    for (const gcValueRef& param : m_apParams) visit.Child(param.Get());
    return result;
}

void gcDesiredEventParams::CopyFrom(const cBase* source) {
    const gcDesiredEventParams* other = DynamicCast<gcDesiredEventParams>(source);
    if (!other || other == this) return;
    for (int i = 0; i < MAX_PARTICIPANTS; ++i) m_apParticipants[i].Assign(other->m_apParticipants[i]);
    for (int i = 0; i < MAX_ENTRIES; ++i) m_apEntries[i].Assign(other->m_apEntries[i]);
    m_pString.Assign(other->m_pString);
    for (int i = 0; i < MAX_PARAMS; ++i) m_apParams[i].Assign(other->m_apParams[i]);
}

// Writes just the slots that are set and leaves the others in params and frame as the caller had
// them. The string is put in the caller's buffer and params keeps a pointer to it, so the buffer
// must outlive the use of params.
void gcDesiredEventParams::Apply(gcEventParams& params, gcScriptFrame& frame, char16_t* buffer,
                                 int capacity) const {
    for (int i = 0; i < MAX_PARTICIPANTS; ++i)
        if (const gcDesiredEntity* participant = m_apParticipants[i].Get())
            params.pParticipants[i] = participant->Resolve(false);
    for (int i = 0; i < MAX_ENTRIES; ++i)
        if (const gcDesiredEnumerationEntry* entry = m_apEntries[i].Get())
            entry->Resolve(frame.EnumEntries[i]);
    for (int i = 0; i < MAX_PARAMS; ++i)
        if (m_apParams[i].Get()) frame.fParams[i] = m_apParams[i].GetFloat();
    const gcStringValue* string = m_pString.Get();
    if (!string || !buffer || capacity < 1) return;
    string->GetText(buffer, capacity);
    // Terminates the text even if it filled the whole buffer.
    buffer[capacity - 1] = 0;
    params.pString = buffer;
}

#if !defined(KG_FINAL)
// Returns whether anything was written, so that a caller can go on with its own separators.
bool gcDesiredEventParams::Describe(cTextWriter& text, bool bLeadingSeparator) const {
    bool any = false;
    // The separator before every item but a first one without the leading separator.
    auto separate = [&]() {
        if (any || bLeadingSeparator) text.Append(", ");
        any = true;
    };
    for (const auto& participant : m_apParticipants) {
        if (!participant.Get()) continue;
        separate();
        // The literal is split because two question marks followed by an equals sign form a
        // trigraph for the hash sign. Joined, the pieces read as three question marks and an
        // equals sign.
        text.Append(
            "??"
            "?=");
        participant.Get()->Describe(text);
    }
    // An entry writes its own separator, so it is told whether one is due, and it counts as an
    // item when it reports having written something.
    for (const auto& entry : m_apEntries)
        if (entry.Get() && entry.Get()->DescribeParam(text, any || bLeadingSeparator, true)) any = true;
    if (const gcStringValue* string = m_pString.Get()) {
        char name[256];
        string->GetName(name, sizeof(name));
        separate();
        text.Append("String=").Append(name);
    }
    for (int i = 0; i < MAX_PARAMS; ++i) {
        if (!m_apParams[i].Get()) continue;
        char label[16];
        std::snprintf(label, sizeof(label), "Param%d=", i + 1);
        separate();
        text.Append(label);
        m_apParams[i].Describe(text);
    }
    return any;
}
#endif
