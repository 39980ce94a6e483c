/*
 * Resolves the selector behind a desired string: a fixed string of a table, or an object of the
 * running script that is a string or a string table. The object lookup and the block layout come
 * from gcDesiredObjectHelper, so both helpers understand the same kinds.
 */
#include "gcgamecore/gcscript/gcdesiredstringhelper.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

namespace {

// The table's string at the offset; null outside the table.
gcString* StringAt(const gcStringTable& table, int offset) {
    return offset >= 0 && offset < table.GetNumStrings() ? table.GetString(offset) : nullptr;
}

}  // namespace

gcString* gcDesiredStringHelper::Resolve(int offset, bool bReport) const {
    // Outside a running script the answer is null without a report, whatever bReport says.
    if (!gcScriptContext::GetEventParams() || !gcScriptContext::GetFrame()) return nullptr;
    gcString* string = nullptr;
    if (m_nKind == gcDesiredObjectHelper::KIND_FIXED) {
        const gcStringTable* table = m_String.GetOwner();
        string = table ? table->FindString(m_String.GetItemPair(), offset) : nullptr;
    } else if (cBase* object = gcDesiredObjectHelper::ResolveKind(m_nKind, cHandle())) {
        // A string object is taken as it is and ignores the offset, while a table uses the offset
        // as index. The empty handle passed above is enough, because ResolveKind reads it just for
        // the fixed kind, which is handled earlier.
        string = DynamicCast<gcString>(object);
        if (const gcStringTable* table = DynamicCast<gcStringTable>(object))
            string = StringAt(*table, offset);
    }
    if (!string && bReport) cREPORT("Action/Evaluation: Selects invalid string.");
    return string;
}

void gcDesiredStringHelper::Describe(cTextWriter& text) const {
    if (m_nKind != gcDesiredObjectHelper::KIND_FIXED) {
        text.Append("???");
        return;
    }
    // A reference whose item is not found is described by the name of its owner.
    if (!m_String.GetItem()) {
        text.Append(m_String.GetOwnerHandle().GetName());
        return;
    }
    char reference[TEXT_CAPACITY];
    text.Append(m_String.Describe(reference, sizeof(reference), false));
}

#if !defined(KG_FINAL)
void gcDesiredStringHelper::Write(cWriteBlock& block) const {
    gcDesiredObjectHelper::WriteKindAndRef(block, VERSION, m_nKind, m_String);
}
#endif

bool gcDesiredStringHelper::Read(cReadBlock& block) {
    return gcDesiredObjectHelper::ReadKindAndRef(block, VERSION, m_nKind, m_String);
}
