/*
 * Selects a string for a script by one of two routes: a relationship that leads to a string table,
 * or, without one, the helper's own selector. The offset expression applies to both routes. Read
 * and Write keep the offset in a nested block behind the helper's data, and ReadCompat also
 * accepts older blocks that hold a bare string reference.
 */
#include "gcgamecore/gcscript/gcdesiredstring.h"

#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "mmath/mmathbase.h"

cCLASS_TYPE(gcDesiredString, "Desired String", 533, gcDesiredObject);

gcDesiredString& gcDesiredString::operator=(const gcDesiredString& source) {
    // Sharing CopyFrom gives assignment the same type and self checks.
    CopyFrom(&source);
    return *this;
}

#if !defined(KG_FINAL)
void gcDesiredString::Write(cFile& file) const {
    // The helper's data comes first and the offset second; Read depends on this order.
    WriteRecord(file, VERSION, [this](cWriteBlock& block) {
        m_Helper.Write(block);
        gcDesiredObjectHelper::WriteNested(block, OFFSET_VERSION,
                                           [this](cWriteBlock& offset) { offset << m_pOffset; });
    });
}
#endif

bool gcDesiredString::ReadOffset(cReadBlock& block) {
    return gcDesiredObjectHelper::ReadNested(block, OFFSET_VERSION,
                                             [this](cReadBlock& offset) { offset >> m_pOffset; });
}

bool gcDesiredString::Read(cFile& file, cMemPool* pool) {
    // The offset is read only when the helper was read, since after a failure the position in the
    // block cannot be relied on.
    return ReadRecord(file, pool, "gcDesiredString", VERSION,
                      [this](cReadBlock& block) { return m_Helper.Read(block) && ReadOffset(block); });
}

bool gcDesiredString::ReadCompat(cReadBlock& block, uint32_t version) {
    // A block of at least the given version holds a full record, an earlier one just the reference
    // and the offset. With version 4, a block of version 4 goes to Read and one of version 3 goes
    // on below.
    if (block.GetVersion() >= version) return Read(block.GetFile(), cMemPool::GetPool(this));
    // The old layout has no kind, as its reference is always to a fixed string.
    m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
    block >> m_Helper.m_String;
    return ReadOffset(block) && !block.HasFailed();
}

bool gcDesiredString::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    const bool result = gcDesiredObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // The table that owns the string is visited, not the string itself.
    visit.Reference(m_Helper.m_String.GetOwnerHandle());
    visit.Child(m_pOffset.Get());
    return result;
}

void gcDesiredString::CopyFrom(const cBase* source) {
    const gcDesiredString* other = DynamicCast<gcDesiredString>(source);
    // A source of another type, or the object itself, leaves everything unchanged.
    if (!other || other == this) return;
    m_pRelationship.Assign(other->m_pRelationship);
    m_Helper = other->m_Helper;
    m_pOffset.Assign(other->m_pOffset);
}

// The fraction is dropped, so an offset of 2.9 selects like 2.
int gcDesiredString::GetOffset() const { return mTruncToInt(m_pOffset.GetFloat()); }

cBase* gcDesiredString::Resolve(bool bReport) const {
    // The offset is evaluated before the route is chosen, so its expression runs even if no table
    // is found afterwards.
    const int offset = GetOffset();
    const gcObjectRelationship* relationship = m_pRelationship.Get();
    if (!relationship) return m_Helper.Resolve(offset, bReport);
    // The cast is unchecked and relies on the relationship returning only objects of the type
    // passed to it.
    const auto* table =
        static_cast<const gcStringTable*>(relationship->Resolve(bReport, gcStringTable::Type()));
    if (!table) {
        cREPORT("Desired String selects invalid string table");
        return nullptr;
    }
    // On this route the offset is the index from the table's start: a table of 3 strings accepts 0
    // to 2. For a fixed string the helper instead passes the string's own pair along with the
    // offset.
    if (offset >= 0 && offset < table->GetNumStrings()) return table->GetString(offset);
    char text[256];
    std::snprintf(text, sizeof(text), "Desired String selects invalid string table [%s] offset [%i]",
                  table->GetName(), offset);
    cREPORT(text);
    return nullptr;
}

void gcDesiredString::Describe(cTextWriter& text) const {
    if (const gcObjectRelationship* relationship = m_pRelationship.Get())
        relationship->Describe(text);
    else
        m_Helper.Describe(text);
#if !defined(KG_FINAL)
    if (m_pOffset.Get()) {
        text.Append(" + ");
        m_pOffset.Describe(text);
    }
#endif
}

cType* gcDesiredString::GetObjectType() const { return gcString::Type(); }
