/*
 * Runs the sockets: a fixed table of them, each owning a transport and an array of connection
 * slots. Handles carry an index and a random part, so a lookup with an outdated one normally gives
 * null. UpdateAll drives each socket, which first receives its datagrams, then updates its
 * connections and removes the disconnected ones. A datagram holds one or more packets, each
 * starting with a 4-bit kind; the sender's connection is offered a packet first, and the socket
 * itself takes connect requests, rejections and out-of-band messages. Writers and readers of these
 * must keep the same field order.
 */
#include "nwnetwork/nwsocket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cbits.h"
#include "ccore/cbitstream.h"
#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/crandom.h"
#include "ccore/csourcepath.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwmsg.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwtransport.h"

namespace {

nwSocket* s_sockets[NWCFG_MAX_SOCKETS] = {};

// Mixed into every version check word; the same in every peer of the program.
constexpr uint32_t NW_VERSION_MASK = 0x5A17C3E9u;

// The numbers are sent to the peer by RejectConnection, so both sides must agree on them.
enum RejectReason { RR_VERSION = 1, RR_PASSWORD = 2, RR_START = 3, RR_NO_SLOT = 4, RR_FILTERED = 5 };

// The cursor at the end makes the loop in HandleDatagram stop.
void DiscardRemaining(cBitStreamReader& reader) { reader.SetOffset(reader.GetBufferSize() * 8); }

// The first free entry of the socket table, or -1 (reported).
int FreeIndex() {
    for (int index = 0; index < NWCFG_MAX_SOCKETS; ++index)
        if (!s_sockets[index]) return index;
    cREPORT("nwSocket: No available sockets found.");
    return -1;
}

}  // namespace

nwSocket* nwSocketHandle::operator->() const { return nwSocket::FromHandle(*this); }

nwSocket::nwSocket(nwTransport* transport, nwSocketHandle handle, int gameVersion, int maxConnections,
                   int reliableBufferSize)
    : m_pTransport(transport),
      m_nReliableBufferSize(reliableBufferSize),
      m_nMaxConnections(maxConnections),
      m_hSocket(handle),
      m_nGameVersion(gameVersion) {}

nwSocket::~nwSocket() {
    // Create may delete a socket whose array could not be allocated, hence the test of
    // m_pConnections. The transport is deleted last, after the connections have been disconnected.
    for (int i = 0; i < m_nMaxConnections && m_pConnections; ++i) {
        if (!m_pConnections[i]) continue;
        m_pConnections[i]->Disconnect();
        nwNetwork::Delete(m_pConnections[i]);
    }
    cMemFree(m_pConnections);
    nwNetwork::Delete(m_pTransport);
}

nwSocketHandle nwSocket::Create(int transportType, uint16_t port, int gameVersion, int maxConnections,
                                int reliableBufferSize) {
    // Tested before the transport is made, so a full table creates none.
    if (FreeIndex() < 0) return nwSocketHandle();
    nwTransport* transport = nwTransport::Create(transportType, port);
    if (!transport) {
        char text[96];
        std::snprintf(text, sizeof(text), "nwSocket: Unable to create transport [%i] for socket.",
                      transportType);
        cREPORT(text);
        return nwSocketHandle();
    }
    return Create(transport, gameVersion, maxConnections, reliableBufferSize, port);
}

// Takes over the transport, which must not be null and is deleted when creation fails.
nwSocketHandle nwSocket::Create(nwTransport* transport, int gameVersion, int maxConnections,
                                int reliableBufferSize, uint16_t port) {
    int index = FreeIndex();
    // Slots are numbered in a handle's low byte.
    if (index < 0 || maxConnections < 0 || maxConnections > 255) {
        nwNetwork::Delete(transport);
        return nwSocketHandle();
    }
    cFixedString rate;
    if (cCore::GetOption("net_droprate", &rate)) transport->SetDropRate(std::atoi(rate.c_str()));
    // The index goes in the low part and a random odd number in the upper 16 bits: index 2 with
    // random 0x1234 gives 0x12350002. The odd number keeps the handle from being 0 even for index
    // 0, and a reused table entry gets a new one, so an old handle rarely matches.
    nwSocketHandle handle(static_cast<uint32_t>(index) | ((cRand() | 1u) & 0xFFFFu) << 16);
    nwSocket* socket = nwNetwork::New<nwSocket>(cSOURCE_FILE, __LINE__, transport, handle, gameVersion,
                                                maxConnections, reliableBufferSize);
    if (socket && maxConnections > 0) {
        socket->m_pConnections = static_cast<nwConnection**>(nwNetwork::GetPool()->GetAllocator()->Alloc(
            sizeof(nwConnection*) * static_cast<size_t>(maxConnections), 16, cSOURCE_FILE, __LINE__));
        // CreateConnection takes a null slot as free, so the array must start zeroed.
        if (socket->m_pConnections)
            std::memset(socket->m_pConnections, 0,
                        sizeof(nwConnection*) * static_cast<size_t>(maxConnections));
    }
    if (!socket || (maxConnections > 0 && !socket->m_pConnections)) {
        char text[128];
        std::snprintf(text, sizeof(text),
                      "nwSocket: Unable to create socket. Port: [%i] MaxConnections: [%i]", port,
                      maxConnections);
        cREPORT(text);
        // The socket's destructor deletes the transport too, so it must not be deleted again here.
        if (socket)
            nwNetwork::Delete(socket);
        else
            nwNetwork::Delete(transport);
        return nwSocketHandle();
    }
    // Entered only when complete, so no lookup can find a half-built socket.
    s_sockets[index] = socket;
    return handle;
}

void nwSocket::Destroy(nwSocketHandle handle) {
    nwSocket* socket = FromHandle(handle);
    if (!socket) return;
    // The entry is cleared before the destructor runs, so lookups made while the connections are
    // being disconnected no longer find the socket.
    s_sockets[handle.GetSocketIndex()] = nullptr;
    nwNetwork::Delete(socket);
}

nwSocket* nwSocket::FromHandle(nwSocketHandle handle) {
    if (handle.IsEmpty()) return nullptr;
    int index = handle.GetSocketIndex();
    cASSERTEXPR((index >= 0) && (index < NWCFG_MAX_SOCKETS),
                "( hSocket.GetSocketIndex( ) >= 0 ) && ( hSocket.GetSocketIndex( ) < NWCFG_MAX_SOCKETS )",
                nullptr);
    nwSocket* socket = FromIndex(index);
    // The whole handle must match, not just the index: the entry may hold a newer socket.
    return socket && socket->m_hSocket == handle ? socket : nullptr;
}

nwSocket* nwSocket::FromIndex(int index) {
    return index >= 0 && index < NWCFG_MAX_SOCKETS ? s_sockets[index] : nullptr;
}

void nwSocket::UpdateAll(cTime dt) {
    for (nwSocket* socket : s_sockets)
        if (socket) socket->Update(dt);
}

bool nwSocket::Listen(const char* password, AcceptFunc acceptFilter, ConnectedFunc connectedCallback,
                      nwConnection::StatusFunc statusCallback) {
    std::snprintf(m_sPassword, sizeof(m_sPassword), "%s", password ? password : "");
    m_pAcceptFilter = acceptFilter;
    m_pConnectedCallback = connectedCallback;
    m_pStatusCallback = statusCallback;
    // From here on connect requests are considered, so the filter and callbacks are set first. The
    // lobby is told afterwards.
    m_bListening = true;
    if (nwILobby* lobby = nwNetwork::GetLobby()) lobby->NegotiateHost(m_hSocket);
    return true;
}

// -- Connections ---------------------------------------------------------------------------

nwConnectionHandle nwSocket::CreateConnection(const nwAddress& address,
                                              nwConnection::StatusFunc statusCallback) {
    for (int slot = 0; slot < m_nMaxConnections; ++slot) {
        if (m_pConnections[slot]) continue;
        nwConnectionHandle handle = nwConnectionHandle::Make(cRand(), m_hSocket.GetSocketIndex(), slot);
        m_pConnections[slot] = nwNetwork::New<nwConnection>(cSOURCE_FILE, __LINE__, this, handle,
                                                            m_nReliableBufferSize, address, statusCallback);
        return m_pConnections[slot] ? handle : nwConnectionHandle();
    }
    return nwConnectionHandle();
}

void nwSocket::RemoveConnection(nwConnectionHandle handle) {
    nwConnection* connection = nwConnection::FromHandle(handle);
    // The handle may belong to another socket, whose slot number must not be used in this array.
    if (!connection || connection->GetSocketHandle() != m_hSocket) return;
    m_pConnections[handle.GetConnectionIndex()] = nullptr;
    nwNetwork::Delete(connection);
}

nwConnectionHandle nwSocket::Connect(const nwAddress& address, const char* password, bool viaNegotiation,
                                     nwConnection::StatusFunc statusCallback) {
    // SetLastError ignores a repeated code, so clearing first lets the same failure be reported
    // again on a new attempt.
    nwNetwork::SetLastError(0);
    nwConnectionHandle handle = CreateConnection(address, statusCallback);
    nwConnection* connection = nwConnection::FromHandle(handle);
    if (!connection) return nwConnectionHandle();
    if (!connection->Connect(password, viaNegotiation)) {
        RemoveConnection(handle);
        return nwConnectionHandle();
    }
    return handle;
}

nwConnectionHandle nwSocket::GetConnection(int slot) const {
    cASSERTEXPR(slot >= 0 && slot < m_nMaxConnections, "nConnection >= 0 && nConnection < m_nMaxConnections",
                nullptr);
    nwConnection* connection = GetConnectionAt(slot);
    return connection ? connection->GetHandle() : nwConnectionHandle();
}

nwConnection* nwSocket::GetConnectionAt(int slot) const {
    return slot >= 0 && slot < m_nMaxConnections ? m_pConnections[slot] : nullptr;
}

nwConnectionHandle nwSocket::FindConnection(const nwAddress& address) const {
    for (int slot = 0; slot < m_nMaxConnections; ++slot)
        if (m_pConnections[slot] && m_pConnections[slot]->GetAddress() == address)
            return m_pConnections[slot]->GetHandle();
    return nwConnectionHandle();
}

// Encodes the message once and hands the same stream to each Send. The writing sees an empty
// address and connection, so a message's Write must not depend on the receiver. If it cannot be
// written, nobody gets it.
void nwSocket::Broadcast(int channel, nwMsg& message, uint32_t filter, nwConnectionHandle except) {
    uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamWriter stream(buffer, sizeof(buffer));
    if (!nwConnection::WriteMessage(stream, message, m_hSocket, nwAddress(), nwConnectionHandle())) return;
    for (int slot = 0; slot < m_nMaxConnections; ++slot)
        if (m_pConnections[slot] && !(m_pConnections[slot]->GetHandle() == except))
            m_pConnections[slot]->Send(channel, message, filter, &stream);
}

void nwSocket::FlushAll() {
    for (int slot = 0; slot < m_nMaxConnections; ++slot)
        if (m_pConnections[slot]) m_pConnections[slot]->Flush();
}

// -- Connectionless datagrams ---------------------------------------------------------------

void nwSocket::BeginConnectionless(cBitStreamWriter& writer, int kind) {
    m_pTransport->BeginPacket(writer);
    writer.TransferU(static_cast<uint32_t>(kind), 4);
}

// Sends a random word and that word mixed with version and mask, so the check varies from packet
// to packet while equal versions still match. Version 3 with nonce 0x10 gives 0x10 ^ 3 ^
// 0x5A17C3E9 = 0x5A17C3FA.
void nwSocket::WriteVersionCheck(cBitStreamWriter& writer) const {
    uint32_t nonce = cRand();
    writer.TransferU(nonce, 32, true);
    writer.TransferU(nonce ^ static_cast<uint32_t>(m_nGameVersion) ^ NW_VERSION_MASK, 32, true);
}

bool nwSocket::ReadVersionCheck(cBitStreamReader& reader) const {
    uint32_t nonce = reader.ReadU(32, true);
    uint32_t check = reader.ReadU(32, true);
    return !reader.IsUnderrun() && check == (nonce ^ static_cast<uint32_t>(m_nGameVersion) ^ NW_VERSION_MASK);
}

bool nwSocket::SendConnectRequest(const nwAddress& address, const char* password) {
    uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    BeginConnectionless(writer, nwConnection::PK_CONNECT);
    WriteVersionCheck(writer);
    writer.WriteString(password);
    return m_pTransport->Send(address, writer);
}

bool nwSocket::RejectConnection(const nwAddress& address, int reason) {
    char text[256];
    AddressToText(address, text, sizeof(text));
    cLogInfo("nwSocket::Rejecting connection attempt [%s].  reason=%i", text, reason);
    uint8_t buffer[16] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    BeginConnectionless(writer, nwConnection::PK_REJECT);
    writer.TransferU(static_cast<uint32_t>(reason), 32, true);
    return m_pTransport->Send(address, writer);
}

bool nwSocket::SendMessageTo(nwMsg& message, const nwAddress& address) {
    uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    BeginConnectionless(writer, nwConnection::PK_OUT_OF_BAND);
    WriteVersionCheck(writer);
    // Moves to a byte boundary, from bit 76 to 80 for example; HandleOutOfBand does the same
    // before it reads the type.
    writer.Advance(cAlign8(writer.GetOffset()) - writer.GetOffset());
    writer.TransferU(message.GetType()->GetTypeId(), 6);
    int sizeAt = writer.GetOffset();
    // The size is not known yet, so 10 bits are reserved and filled in below. With the 6-bit type
    // they make 16 bits, which keeps the body byte-aligned.
    writer.TransferU(0, 10);
    int body = writer.GetOffset();
    // If the flag is no longer set after Write, nothing is sent.
    writer.SetUserFlag(true);
    message.Write(writer, m_hSocket, address, nwConnectionHandle());
    int end = writer.GetOffset();
    // Rounds up to whole bytes: a body of 20 bits counts as 3 bytes.
    int size = (end - body + 7) / 8;
    if (!writer.GetUserFlag() || writer.IsOverflow() || size >= nwChannel::CHANNEL_BUFFER_SIZE) return false;
    writer.SetOffset(sizeAt);
    writer.TransferU(static_cast<uint32_t>(size), 10);
    // Leaves the cursor behind the padded body, 24 bits on in that case, not after the size field.
    writer.SetOffset(body + size * 8);
    return m_pTransport->Send(address, writer);
}

bool nwSocket::AddressToText(const nwAddress& address, char* text, int length) const {
    return m_pTransport->AddressToText(address, text, length);
}

bool nwSocket::TextToAddress(const char* text, nwAddress& address) const {
    return m_pTransport->TextToAddress(text, address);
}

void nwSocket::GetBroadcastAddress(uint16_t port, nwAddress& address) const {
    m_pTransport->GetBroadcastAddress(port, address);
}

// -- Receiving -----------------------------------------------------------------------------

void nwSocket::Update(cTime dt) {
    // Receiving comes first, so the connections work with this update's packets, and one ended by
    // a packet can be removed in the same pass.
    ReceivePackets();
    for (int slot = 0; slot < m_nMaxConnections; ++slot) {
        nwConnection* connection = m_pConnections[slot];
        if (!connection) continue;
        connection->Update(dt);
        if (connection->GetStatus() == nwConnection::CS_DISCONNECTED)
            RemoveConnection(connection->GetHandle());
    }
}

void nwSocket::ReceivePackets() {
    uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamReader reader(buffer, sizeof(buffer));
    nwAddress from;
    int size = 0;
    while (m_pTransport->Receive(reader, from, size)) HandleDatagram(buffer, size, from);
}

void nwSocket::HandleDatagram(const uint8_t* data, int size, const nwAddress& from) {
    if (size <= 1 || size > NWCFG_DATAGRAM_SIZE) return;
    // Every bound below is the datagram's own length, not the receive buffer's.
    cBitStreamReader reader(data, size);
    reader.SetOffset(8);
    // An unknown sender gives an empty handle, and its packets go straight to the socket's own
    // handlers.
    nwConnectionHandle sender = FindConnection(from);
    while (reader.NumBytesRead() < size && !reader.IsUnderrun()) {
        int kind = static_cast<int>(reader.ReadU(4));
        if (reader.IsUnderrun()) break;
        // Looked up again for each packet, since handling the previous one may have removed the
        // connection.
        if (nwConnection* connection = nwConnection::FromHandle(sender)) {
            bool handled = connection->HandlePacket(kind, reader);
            if (connection->GetStatus() == nwConnection::CS_DISCONNECTED) break;
            if (handled) continue;
        }
        if (kind == nwConnection::PK_CONNECT)
            HandleConnectRequest(reader, from, sender);
        else if (kind == nwConnection::PK_REJECT)
            HandleReject(reader, sender);
        else if (kind == nwConnection::PK_OUT_OF_BAND)
            HandleOutOfBand(reader, from, sender);
        else
            break;
    }
}

void nwSocket::HandleConnectRequest(cBitStreamReader& reader, const nwAddress& from,
                                    nwConnectionHandle sender) {
    // The fields are read before the first decision, so the cursor stands behind the packet even
    // when the request is ignored.
    bool checked = ReadVersionCheck(reader);
    char password[8];
    reader.ReadString(password, sizeof(password));
    // A known sender, a socket that is not listening or a cut-off packet gets no answer at all,
    // not even a rejection.
    if (!m_bListening || !sender.IsEmpty() || reader.IsUnderrun()) return;
    int reason = RR_VERSION;
    if (checked) {
        // RR_FILTERED stands for a matching password until a later step changes it, and is the
        // reason sent if the filter says no.
        reason = std::strcmp(password, m_sPassword) != 0 ? RR_PASSWORD : RR_FILTERED;
        if (reason == RR_FILTERED && (!m_pAcceptFilter || m_pAcceptFilter())) {
            nwConnectionHandle handle = CreateConnection(from, m_pStatusCallback);
            nwConnection* connection = nwConnection::FromHandle(handle);
            if (!connection) {
                reason = RR_NO_SLOT;
            } else if (connection->Accept()) {
                // Called only after Accept succeeded, so the callback never sees a connection that
                // failed to start.
                if (m_pConnectedCallback) m_pConnectedCallback(handle);
                return;
            } else {
                reason = RR_START;
                RemoveConnection(handle);
            }
        }
    }
    RejectConnection(from, reason);
}

void nwSocket::HandleReject(cBitStreamReader& reader, nwConnectionHandle sender) {
    int reason = static_cast<int>(reader.ReadU(32, true));
    if (reader.IsUnderrun()) return;
    if (nwConnection* connection = nwConnection::FromHandle(sender)) connection->SetError(reason);
}

void nwSocket::HandleOutOfBand(cBitStreamReader& reader, const nwAddress& from, nwConnectionHandle sender) {
    if (!ReadVersionCheck(reader)) {
        // Messages of another version may have a different layout, so nothing after the check is
        // read.
        DiscardRemaining(reader);
        return;
    }
    reader.SetOffset(std::min(cAlign8(reader.GetOffset()), reader.GetBufferSize() * 8));
    int start = reader.GetOffset();
    const nwMsgType* type = nwMsg::FindType(static_cast<int>(reader.ReadU(6)));
    // The type was only peeked at: ReceiveMessage reads the message from its header.
    reader.SetOffset(start);
    // A type not marked connectionless is refused here even when the sender has a connection. The
    // end of a refused message is not worked out, so the rest of the datagram goes with it.
    if (!type || !type->IsConnectionless() ||
        !nwConnection::ReceiveMessage(reader, m_hSocket, from, sender, false))
        DiscardRemaining(reader);
}
