/*
 * Owns objects in a circular list whose links sit in the objects themselves. Creation builds the
 * object, links it and registers it with cManager, and is undone if registering fails. The saved
 * form is a list of references, each led by true and closed by a final false, with the object's
 * record inline where the group writes contents and the object has no file of its own. In a purge,
 * the mark flags on the objects decide which of them are destroyed.
 */
#include "ccore/cgroup.h"

#include "ccore/cblockallocation.h"
#include "ccore/cclass.h"
#include "ccore/cfile.h"
#include "ccore/cobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstrutil.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

namespace {

constexpr uint32_t LOCALIZED_VERSION = 1;

// Destroys a group's object; frees inside its load block pass silently and the block goes at once.
void Destroy(cObject* object) {
    cBlockAllocation scope;
    scope.BeginFree(object);
    delete object;
    scope.End();
}

// Tells of an unreferenced object that a report-only sweep keeps.
void ReportUnreferenced([[maybe_unused]] const cObject* object) {
#if !defined(KG_FINAL)
    const cType* type = object->GetType();
    const char* display = type ? type->GetDisplayName() : nullptr;
    char text[160];
    cStrFormatN(text, sizeof(text), "Deleting unreferenced [%s:%s:%8X:%8X] Please report immediately!",
                display ? display : "???", object->GetName(), object->GetGUID().GetFirst(),
                object->GetGUID().GetSecond());
    cREPORT(text);
#endif
}

// Reads "bool 1, reference" entries up to the closing bool 0; a list without its closing bool stops
// at the block's end, not in the end magic. Each resolved object gets the flags.
void ReadReferenceList(cReadBlock& block, cMemPool* pool, uint16_t flags) {
    while (block.GetBytesLeft() > 0 && block.ReadBool()) {
        cHandle handle;
        if (handle.Read(block, pool)) handle.Get()->AddFlags(flags);
    }
}

#if !defined(KG_FINAL)
// One entry of a reference list: bool 1 and the object's reference, with its record inline when
// asked.
void WriteReferenceEntry(cWriteBlock& block, const cObject* object, bool contents) {
    cHandle handle;
    handle.Set(object);
    block.WriteBool(true);
    handle.Write(block, contents);
    if (contents) object->Write(block.GetFile());
}
#endif

}  // namespace

// The record is hand-written: its reference list has no field of its own.
cCLASS_TYPE(cGroup, "Group", 4, cBase);

cGroup::cGroup(cBase* owner, bool keep) : cBase(owner), m_bKeep(keep ? 1 : 0) {}

cGroup::~cGroup() { DeleteAll(); }

// Copies the setting but not the objects: their links can serve just one list at a time.
cGroup& cGroup::operator=(const cGroup& other) {
    cBase::operator=(other);
    m_bKeep = other.m_bKeep;
    return *this;
}

#if !defined(KG_FINAL)
void cGroup::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    for (const cObject* object = m_pFirst; object; object = GetNext(object)) {
        WriteReferenceEntry(block, object, m_bWritesContents && !object->HasOwnFile());
    }
    block.WriteBool(false);
    block.End();
}
#endif

bool cGroup::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cBase::Read(file, pool);
    if (ok) {
        // Objects resolved from a group's saved list become OF_KEPT. If the list fails midway,
        // those already flagged stay so and only the result tells of it.
        ReadReferenceList(block, pool, cObject::OF_KEPT);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

bool cGroup::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                     uint32_t options) {
    bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    // Under option 1 a purgeable group is passed over unless it is kept, so that being listed here
    // does not make its objects count as reached.
    if ((options & 1) && IsPurgeable() && !m_bKeep) return result;
    for (cObject* object = m_pFirst; object;) {
        // Fetched first, in case the visitor removes the object.
        cObject* next = GetNext(object);
        // An object already carrying the mark is shown to the visitor but not walked again.
        if (object->HasFlags(mark)) {
            if (visitor) visitor(this, object, userValue);
        } else {
            object->ForEach(mark, this, visitor, userValue, options);
        }
        object = next;
    }
    return result;
}

cObject* cGroup::FindObject(const cGUID& guid) const {
    for (cObject* object = m_pFirst; object; object = GetNext(object))
        if (object->m_guid == guid) return object;
    return nullptr;
}

bool cGroup::AddObject(cObject* pObj, const cGUID& guid, bool platformSpecific, bool keep) {
    cASSERTEXPR(FindObject(guid) == nullptr, "FindObject( guid ) == NULL", nullptr);
    cASSERT(pObj != NULL);
    if (!pObj) return false;
    if (!m_pFirst) {
        // A lone object links to itself, so a non-null m_pGroupNext tells that an object is in a
        // list.
        m_pFirst = pObj->m_pGroupNext = pObj->m_pGroupPrev = pObj;
    } else {
        // Appends at the tail, which is the first object's predecessor. Adding C to A, B sets C's
        // links to A and B, then B's next and A's previous to C. The old tail must be updated
        // before m_pFirst's link to it is overwritten.
        pObj->m_pGroupNext = m_pFirst;
        pObj->m_pGroupPrev = m_pFirst->m_pGroupPrev;
        m_pFirst->m_pGroupPrev->m_pGroupNext = pObj;
        m_pFirst->m_pGroupPrev = pObj;
    }
    pObj->m_guid = guid;
    pObj->SetOwner(this);
    if (platformSpecific) pObj->AddFlags(cObject::OF_PLATFORMSPECIFIC);
    // A kept group passes the flag on to what is added to it, whatever the caller asked.
    if (keep || m_bKeep) pObj->AddFlags(cObject::OF_KEPT);
    if (cManager::Add(pObj)) return true;
    // On failure the object is unlinked but not deleted; it remains the caller's to destroy.
    RemoveObject(pObj);
    return false;
}

cObject* cGroup::CreateObject(const cType* type, const cGUID& guid, cMemPool* pool, bool platformSpecific,
                              bool keep) {
    // A class that cannot be made by id (an abstract class named by a damaged file) gives nothing.
    if (!type || !type->CanCreate()) return nullptr;
    cBase* made = type->New(pool, this);
    cObject* object = cObject::Cast(made);
    if (!object) {
        // The type made something that is not a cObject, so it cannot be linked and is deleted as
        // a cBase.
        delete made;
        return nullptr;
    }
    if (AddObject(object, guid, platformSpecific, keep)) return object;
    Destroy(object);
    return nullptr;
}

cObject* cGroup::CloneObject(const cObject* source, const cGUID& guid, cMemPool* pool) {
    if (!source) return nullptr;
    cObject* object =
        CreateObject(source->GetType(), guid, pool, source->IsPlatformSpecific(), source->IsKept());
    if (object) object->CopyFrom(source);
    return object;
}

void cGroup::RemoveObject(cObject* object) {
    // An object without links is left alone, so removing it twice does no harm.
    if (!object || !object->m_pGroupNext) return;
    if (object->m_pGroupNext == object) {
        if (m_pFirst == object) m_pFirst = nullptr;
    } else {
        if (m_pFirst == object) m_pFirst = object->m_pGroupNext;
        object->m_pGroupPrev->m_pGroupNext = object->m_pGroupNext;
        object->m_pGroupNext->m_pGroupPrev = object->m_pGroupPrev;
    }
    object->m_pGroupNext = object->m_pGroupPrev = nullptr;
}

void cGroup::DeleteAll() {
    while (cObject* object = m_pFirst) {
        // Unlinking first moves m_pFirst on, which is what ends the loop.
        RemoveObject(object);
        Destroy(object);
    }
}

void cGroup::ClearMarks(uint32_t mask) {
    for (cObject* object = m_pFirst; object; object = GetNext(object))
        object->RemoveFlags(static_cast<uint16_t>(mask & cObject::OF_MARKS));
}

bool cGroup::DeleteUnreferenced(uint32_t mark, bool reportOnly) {
    if (!IsPurgeable() || m_bKeep) return true;
    for (cObject* object = m_pFirst; object;) {
        // Must be read before Destroy takes the object and its links away.
        cObject* next = GetNext(object);
        // Takes off the given mark before the test, so an object that carried no other is
        // destroyed. A report-only pass leaves the flags as they are.
        if (!reportOnly) object->RemoveFlags(static_cast<uint16_t>(mark & cObject::OF_MARKS));
        if (!(object->GetFlags() & cObject::OF_MARKS)) {
            if (reportOnly)
                ReportUnreferenced(object);
            else
                Destroy(object);
        }
        object = next;
    }
    return true;
}

#if !defined(KG_FINAL)
void cGroup::WriteLocalizedRefs(cFile& file, uint32_t mark) const {
    cWriteBlock block(file, LOCALIZED_VERSION);
    for (const cObject* object = m_pFirst; object; object = GetNext(object)) {
        bool listed = object->IsLocalized() || object->IsExternal();
        // The mark bits must equal mark exactly; an object that also carries another mark is not
        // listed.
        if (!listed || (object->GetFlags() & cObject::OF_MARKS) != mark) continue;
        WriteReferenceEntry(block, object, m_bWritesContents && !object->HasOwnFile());
    }
    block.WriteBool(false);
    block.End();
}
#endif

// Needs no group: the references resolve through their handles, and the objects found get
// OF_LOCALIZED. A wrong version fails the block, but the result is still true.
bool cGroup::ReadLocalizedRefs(cFile& file, cMemPool* pool) {
    cReadBlock block(file, LOCALIZED_VERSION, true);
    if (block.IsVersion(LOCALIZED_VERSION)) {
        ReadReferenceList(block, pool, cObject::OF_LOCALIZED);
    } else {
        block.ReadFailed(Type());
    }
    block.End();
    return true;
}
