/*
 * Keeps the table of message types, indexed by type id. Message classes enter themselves through
 * RegisterType, and a receiver turns the id it read into an entry with FindType, whose Create
 * makes the message in a message buffer.
 */
#include "nwnetwork/nwmsg.h"

#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"

namespace {

// Static storage is zero before the first registration.
nwMsgType s_types[nwMsg::MAX_TYPES];
// Id 0 marks a free table entry and RegisterType refuses it, so the base type can never be found
// by id.
constexpr nwMsgType BASE_TYPE = {0, 0, "nwMsg", nullptr};

[[maybe_unused]] bool SameName(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

}  // namespace

nwMsg* nwMsgType::Create(nwMsgBuffer& buffer) const {
    cASSERTEXPR(m_pNewFunc != nullptr, "m_pNewFunc != NULL", nullptr);
    return m_pNewFunc ? m_pNewFunc(buffer) : nullptr;
}

const nwMsgType* nwMsg::GetType() const { return &BASE_TYPE; }

void nwMsg::Describe(char* text, int size) const {
    if (text && size > 0) text[0] = 0;
}

void nwMsg::Write(cBitStreamWriter&, nwSocketHandle, const nwAddress&, nwConnectionHandle) {}
void nwMsg::Read(cBitStreamReader&, nwSocketHandle, const nwAddress&, nwConnectionHandle) {}

// The first registration of an id fills the entry; a repeated one leaves it unchanged and returns
// the same address, so callers may keep the pointer.
nwMsgType* nwMsg::RegisterType(int typeId, uint8_t flags, const char* typeName, nwMsgNewFunc newFunc) {
    cASSERTEXPR(typeId < MAX_TYPES, "nTypeId < MAX_TYPES", nullptr);
    if (typeId <= 0 || typeId >= MAX_TYPES) return nullptr;
    nwMsgType& type = s_types[typeId];
    bool free = type.m_nTypeId == 0 && type.m_sTypeName == nullptr;
#if !defined(KG_FINAL)
    char message[160];
    std::snprintf(message, sizeof(message), "nwMsg: TypeId [%i:%s] already in use by [%s]!", typeId,
                  typeName ? typeName : "", type.m_sTypeName ? type.m_sTypeName : "");
    cASSERTEXPR(
        free || (type.m_nTypeId == typeId && SameName(type.m_sTypeName, typeName)),
        "( ( s_types[nTypeId].m_nTypeId == 0 ) || ( s_types[nTypeId].m_nTypeId == nTypeId ) ) && "
        "( ( s_types[nTypeId].m_sTypeName == NULL ) || ( s_types[nTypeId].m_sTypeName == sTypeName ) )",
        message);
#endif
    if (free) type = {static_cast<uint8_t>(typeId), flags, typeName, newFunc};
    return &type;
}

const nwMsgType* nwMsg::FindType(int typeId) {
    cASSERTEXPR(typeId < MAX_TYPES, "nTypeId < MAX_TYPES", nullptr);
    // An id inside the table that was never registered still has type id 0 and gives null like one
    // out of range, so callers must test the result.
    if (typeId <= 0 || typeId >= MAX_TYPES || s_types[typeId].m_nTypeId == 0) return nullptr;
    return &s_types[typeId];
}
