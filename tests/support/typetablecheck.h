#pragma once
// Test helper: compares the type records registered in this process with the registered type table.

#include <cstring>
#include <string>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/ctype.h"
#include "support/typetable.h"

// The row of an id, or null for an id the table leaves free.
inline const cTypeTableRow* cFindTypeRow(int id) {
    for (const cTypeTableRow& row : TYPE_TABLE)
        if (row.m_nId == id) return &row;
    return nullptr;
}

// True for the ids that tests may give their own classes (common/testtypeids.h): 614..647 and
// 654..749, where the table leaves them free.
inline bool cIsTestTypeId(int id) {
    return ((id >= 614 && id <= 647) || (id >= 654 && id <= 749)) && !cFindTypeRow(id);
}

// The display name a row's record carries: the literal, or the class name without its prefix.
inline std::string cExpectedDisplayName(const cTypeTableRow& row) {
    if (row.m_sDisplay) return row.m_sDisplay;
    const char* p = row.m_sClass;
    while (*p >= 'a' && *p <= 'z') ++p;
    return p;
}

// What differs between the record and its row; empty when they agree.
inline std::string cCompareTypeRecord(const cTypeTableRow& row, const cType* type) {
    auto text = [](const char* s) { return std::string(s ? s : "(null)"); };
    auto same = [](const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); };
    std::string out;
    auto differs = [&](const char* field, const std::string& have, const std::string& want) {
        out += std::string(field) + " " + have + " (wanted " + want + ") ";
    };
    if (!same(type->GetTypeName(), row.m_sClass)) differs("class", text(type->GetTypeName()), row.m_sClass);
    if (text(type->GetDisplayName()) != cExpectedDisplayName(row))
        differs("display", text(type->GetDisplayName()), cExpectedDisplayName(row));
    int parent = type->GetParent() ? type->GetParent()->GetTypeId() : 0;
    if (parent != row.m_nParent) differs("parent", std::to_string(parent), std::to_string(row.m_nParent));
    if (type->CanCreate() != row.m_bCreator)
        differs("creator", type->CanCreate() ? "yes" : "no", row.m_bCreator ? "yes" : "no");
    if (!same(type->GetDirectory(), row.m_sEffectiveDirectory))
        differs("directory", text(type->GetDirectory()), text(row.m_sEffectiveDirectory));
    if (!same(type->GetExtension(), row.m_sEffectiveExtension))
        differs("extension", text(type->GetExtension()), text(row.m_sEffectiveExtension));
    if (type->GetFlags() != row.m_nEffectiveFlags)
        differs("flags", std::to_string(type->GetFlags()), std::to_string(row.m_nEffectiveFlags));
    return out;
}

// Every id of 1..749 looked up once, quietly: the registered records, and the ids whose empty slot
// did not answer with exactly the assertion "Type %i not initialized".
struct cTypeScan {
    std::vector<const cType*> m_registered;
    std::vector<int> m_badEmptySlots;
};

inline cTypeScan cScanTypes() {
    static std::string* s_pLast = nullptr;
    std::string last;
    s_pLast = &last;
    cAssertHook hook = cSetAssertHook([](const char*, const char* msg, const char*, int) {
        if (s_pLast) *s_pLast = msg ? msg : "";
    });
    cLogOutputFunc output = cLogSetOutput([](uint32_t, int, const char*) {}, 0);
    cTypeScan scan;
    for (int id = 1; id < cType::MAX_TYPES; ++id) {
        last.clear();
        if (const cType* type = cType::Get(id))
            scan.m_registered.push_back(type);
        else if (last != "Type " + std::to_string(id) + " not initialized")
            scan.m_badEmptySlots.push_back(id);
    }
    cLogSetOutput(output, 0);
    cSetAssertHook(hook);
    s_pLast = nullptr;
    return scan;
}

// True when the record is in its parent's ring of children (the root has none): the parent was
// registered first and linked it.
inline bool cIsInParentsRing(const cType* type) {
    const cType* parent = type->GetParent();
    if (!parent) return true;
    const cType* first = parent->GetFirstChild();
    for (const cType* child = first; child;
         child = child->GetNextSibling() == first ? nullptr : child->GetNextSibling())
        if (child == type) return true;
    return false;
}
