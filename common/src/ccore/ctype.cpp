/*
 * Keeps one static table of type records, indexed by type id, that gives a type's names, parent,
 * directory, extension, flags and creation function at run time. Register clears the table on
 * first use, fills the record and links it into its parent's ring of children; a parent has to be
 * registered before its subclasses for them to inherit from it. Get and Find read records by id,
 * Get reporting a bad id and Find quietly giving null, and New calls the record's creation
 * function.
 */
#include "ccore/ctype.h"

#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"

namespace {

// The records live in a union so that no destructor ever runs over them: a lookup from a static
// destructor at exit still finds its record. Constant initialisation means no constructor runs
// either, so registrations made before this file's static initialisation are kept.
union cTypeTable {
    constexpr cTypeTable() : m_records{} {}
    ~cTypeTable() {}
    cType m_records[cType::MAX_TYPES];
};

constinit cTypeTable s_types;
constinit bool s_bInitialized = false;

// Two null names match through the pointer test, as happens in KG_FINAL builds, where Register
// drops the names. Null against text does not match.
bool SameName(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// Printing a null pointer with %s is undefined, hence the placeholder.
[[maybe_unused]] const char* Text(const char* s) { return s ? s : "(null)"; }

void ReportOutOfRange([[maybe_unused]] int typeId, [[maybe_unused]] const char* typeName) {
#if !defined(KG_FINAL)
    char text[160];
    std::snprintf(text, sizeof(text), "TypeId [%i:%s] is out of range", typeId, Text(typeName));
    if (typeId <= 0)
        cASSERTEXPR(false, "nTypeId > 0", text);
    else
        cASSERTEXPR(false, "nTypeId < MAX_TYPES", text);
#endif
}

void ReportInUse([[maybe_unused]] int typeId, [[maybe_unused]] const char* typeName,
                 [[maybe_unused]] const char* usedBy) {
#if !defined(KG_FINAL)
    char text[256];
    std::snprintf(text, sizeof(text), "TypeId [%i:%s] already in use by [%s]!", typeId, Text(typeName),
                  Text(usedBy));
    cASSERTEXPR(
        false,
        "( ( s_types[nTypeId].m_nTypeId == 0 ) || ( s_types[nTypeId].m_nTypeId == nTypeId ) ) && "
        "( ( s_types[nTypeId].m_sTypeName == NULL ) || ( s_types[nTypeId].m_sTypeName == sTypeName ) )",
        text);
#endif
}

void ReportNotInitialized([[maybe_unused]] int typeId) {
#if !defined(KG_FINAL)
    char text[64];
    std::snprintf(text, sizeof(text), "Type %i not initialized", typeId);
    cASSERTEXPR(false, "s_types[ nTypeId ].m_nTypeId > 0", text);
#endif
}

}  // namespace

cType* cType::Register(const char* typeName, const char* displayName, int typeId, cType* parent,
                       NewFunc newFunc, const char* directory, const char* extension, uint32_t flags) {
#if defined(KG_FINAL)
    typeName = displayName = nullptr;
#endif
    InitTable();
    if (typeId <= 0 || typeId >= MAX_TYPES) {
        ReportOutOfRange(typeId, typeName);
        return nullptr;
    }
    cType& record = s_types.m_records[typeId];
    // Registering an id again leaves the first record as it is, even when the names differ and the
    // clash is reported, so pointers and child links to it stay good.
    if (record.m_nTypeId == typeId) {
        if (!SameName(record.m_sTypeName, typeName)) ReportInUse(typeId, typeName, record.m_sTypeName);
        return &record;
    }
    record.Init(typeName, displayName, typeId, parent, newFunc, directory, extension, flags);
    return &record;
}

void cType::InitTable() {
    // Clearing a second time would lose the types registered so far.
    if (s_bInitialized) return;
    for (cType& record : s_types.m_records) record.Clear();
    s_bInitialized = true;
}

void cType::Init(const char* typeName, const char* displayName, int typeId, cType* parent, NewFunc newFunc,
                 const char* directory, const char* extension, uint32_t flags) {
    m_sTypeName = typeName;
    m_sDisplayName = displayName;
    m_nTypeId = typeId;
    m_pParent = parent;
    m_pNewFunc = newFunc;
    // What a subclass leaves empty it takes from its parent as the parent stands now.
    m_sDirectory = directory ? directory : (parent ? parent->m_sDirectory : nullptr);
    m_sExtension = extension ? extension : (parent ? parent->m_sExtension : nullptr);
    // Passing 0 means inherit, so a subclass cannot ask for no flags under a parent that has some.
    // On a cleared record, with parent flags 5, passing 0 gives 5 and passing 2 gives 2.
    m_nFlags |= flags ? flags : (parent ? parent->m_nFlags : 0);
    m_pFirstChild = nullptr;
    // A ring of one, which LinkToParent leaves as it is for a first child.
    m_pPrevSibling = m_pNextSibling = this;
    LinkToParent();
}

void cType::Clear() {
    m_nFlags = 0;
    m_nTypeId = 0;
    m_sTypeName = m_sDisplayName = m_sDirectory = m_sExtension = nullptr;
    m_pNewFunc = nullptr;
    m_pParent = m_pFirstChild = m_pPrevSibling = m_pNextSibling = nullptr;
}

void cType::LinkToParent() {
    if (!m_pParent) return;
    // With children A and B, first is A and its previous link is B. Adding C puts it between B and
    // A, so a walk from A meets the children in order of registration.
    cType* first = m_pParent->m_pFirstChild;
    if (!first) {
        m_pParent->m_pFirstChild = this;
        return;
    }
    // In front of the first child is the end of the ring.
    cType* last = first->m_pPrevSibling;
    m_pPrevSibling = last;
    m_pNextSibling = first;
    last->m_pNextSibling = this;
    first->m_pPrevSibling = this;
}

cType* cType::Get(int typeId) {
    cASSERTEXPR(s_bInitialized, "s_bInitialized", nullptr);
    // Ids come from files: nothing outside the table is ever looked at.
    if (typeId < 0) {
        cASSERTEXPR(false, "nTypeId >= 0", nullptr);
        return nullptr;
    }
    if (typeId >= MAX_TYPES) {
        cASSERTEXPR(false, "nTypeId < MAX_TYPES", nullptr);
        return nullptr;
    }
    cType& record = s_types.m_records[typeId];
    // Id 0 passes the range tests above but Register refuses it, so it ends here like an id that
    // was never registered.
    if (record.m_nTypeId <= 0) {
        ReportNotInitialized(typeId);
        return nullptr;
    }
    return &record;
}

cType* cType::Find(int typeId) {
    if (typeId <= 0 || typeId >= MAX_TYPES) return nullptr;
    cType& record = s_types.m_records[typeId];
    return record.m_nTypeId > 0 ? &record : nullptr;
}

cBase* cType::New(cMemPool* pool, cBase* owner) const {
    cASSERTEXPR(m_pNewFunc != nullptr, "m_pNewFunc != NULL", nullptr);
    return m_pNewFunc ? m_pNewFunc(pool, owner) : nullptr;
}

// For example "cType" gives "Type"; text made only of lower-case letters gives a pointer to its
// terminator.
const char* cType::SkipPrefix(const char* text) {
    if (!text) return nullptr;
    while (*text >= 'a' && *text <= 'z') ++text;
    return text;
}
