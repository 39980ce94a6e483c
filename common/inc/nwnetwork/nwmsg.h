#pragma once
// Network messages and their registry. On the wire a message is named only by its 6-bit type id;
// the registry maps the id to the type's name, flags and creator, so that a receiver can build the
// message and let it read itself.

#include <cstdint>
#include <new>

#include "nwnetwork/nwaddress.h"
#include "nwnetwork/nwconnectionhandle.h"
#include "nwnetwork/nwmsgbuffer.h"
#include "nwnetwork/nwsockethandle.h"

class cBitStreamWriter;
class cBitStreamReader;
class nwMsg;

using nwMsgNewFunc = nwMsg* (*)(nwMsgBuffer& buffer);

// One type's record; id 0 marks an empty record.
struct nwMsgType {
    // Quiet types log no traffic lines on the unreliable channels.
    static constexpr uint8_t MTF_QUIET = 0x1;
    // Connectionless types may travel out of band, from any address: only the lobby's discovery
    // messages. Every other type is dropped there, since it would act for a peer without a
    // connection.
    static constexpr uint8_t MTF_CONNECTIONLESS = 0x2;

    uint8_t m_nTypeId;
    uint8_t m_nFlags;
    const char* m_sTypeName;
    nwMsgNewFunc m_pNewFunc;

    uint8_t GetTypeId() const { return m_nTypeId; }
    uint8_t GetFlags() const { return m_nFlags; }
    const char* GetName() const { return m_sTypeName; }
    bool IsQuiet() const { return (m_nFlags & MTF_QUIET) != 0; }
    bool IsConnectionless() const { return (m_nFlags & MTF_CONNECTIONLESS) != 0; }
    // A message of the type built in the buffer; null when the buffer has no room.
    nwMsg* Create(nwMsgBuffer& buffer) const;
};

class nwMsg {
public:
    static constexpr int MAX_TYPES = 64;

    nwMsg() = default;
    virtual ~nwMsg() = default;

    // The type record; the base's is type 0 "nwMsg", which the table never holds.
    virtual const nwMsgType* GetType() const;
    // A line for the traffic log; the base writes an empty text.
    virtual void Describe(char* text, int size) const;
    // Writes the body for the peer (socket, address and connection of the destination).
    virtual void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
                       nwConnectionHandle connection);
    // Reads the body that came from the peer and acts on it.
    virtual void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
                      nwConnectionHandle connection);

    // Fills the record of an id (0 < id < 64) unless it already holds it; a record that holds
    // another name asserts and stays. Returns the record (null for an id out of range).
    static nwMsgType* RegisterType(int typeId, uint8_t flags, const char* typeName, nwMsgNewFunc newFunc);
    // The record of a registered id; null for id 0, an empty record or an id of 64 or more.
    static const nwMsgType* FindType(int typeId);
    // The creator of a message class T: T built in the buffer, or null when it has no room.
    template <class T>
    static nwMsg* New(nwMsgBuffer& buffer) {
        void* p = buffer.Alloc(static_cast<int>(sizeof(T)));
        return p ? new (p) T() : nullptr;
    }
};
