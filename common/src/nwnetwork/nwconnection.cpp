/*
 * Runs one end of a connection over datagrams: setup, batching of messages, ordered reliable
 * delivery, and timing. Send collects messages in a channel's writer, and SendPacket joins control
 * records, resends and pending channel blocks into one datagram. HandlePacket takes the received
 * records, and DeliverBlock splits their blocks back into messages. Reliable blocks stay in the
 * out buffer until HandleAck drops them, while early arrivals wait in the in buffer. Update
 * advances m_time, the clock behind the timers.
 */
#include "nwnetwork/nwconnection.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cbits.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/crandom.h"
#include "ccore/csourcepath.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwmsg.h"
#include "nwnetwork/nwmsgconnectionaccepted.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransport.h"

// A block sent on the reliable channel and not yet acknowledged; its bytes follow, padded to 4.
struct nwConnection::OutBlock {
    // Blocks lie back to back in the order they were sent, with no index, so a walk steps by
    // header plus padded body: a 5-byte body takes 12 + 8 = 20 bytes.
    uint32_t m_nSequence;
    uint16_t m_nSize;
    uint16_t m_nResends;
    int32_t m_nLastSend;
};

// A reliable block that arrived ahead of its turn; its bytes follow, padded to 4.
struct nwConnection::InBlock {
    // Blocks are kept sorted by how far they are ahead of the last one received in order.
    uint32_t m_nSequence;
    uint32_t m_nSize;
};

namespace {

// Sequence numbers have 10 bits, so 0 follows 1023.
constexpr int SEQ_MASK = 0x3FF;
constexpr int STALE_WINDOW = 256;
// A 4-bit kind, a 10-bit sequence number and a 10-bit size make 24 bits.
constexpr int DATA_HEADER_BYTES = 3;

int Pad4(int n) { return (n + 3) & ~3; }

// How far a received sequence number is ahead of the channel's last one: 0 for a repeat, and for a
// number the stale window or more ahead, which with 10-bit numbers is an old block, not a new one.
int SequenceAhead(int sequence, int lastReceived) {
    // The mask carries the difference across the wrap: 1 after 1022 gives 3. A late 1020 after
    // 1022 gives 1022, which is past the window and so counts as old.
    const int d = (sequence - lastReceived) & SEQ_MASK;
    return d < STALE_WINDOW ? d : 0;
}

// Records are read and written through memcpy: the buffers hold them packed, and a record's
// place is only known to be a multiple of 4 from the start.
template <class T>
T Load(const uint8_t* at) {
    cASSERT((reinterpret_cast<uintptr_t>(at) & 0x3) == 0);
    T v;
    std::memcpy(&v, at, sizeof(T));
    return v;
}

template <class T>
void Store(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof(T));
}

// Leaves the reader at its end, so nothing after a bad record is parsed.
void DiscardRest(cBitStreamReader& reader) { reader.SetOffset(reader.GetBufferSize() * 8); }

}  // namespace

nwConnection::nwConnection(nwSocket* socket, nwConnectionHandle handle, int reliableBufferSize,
                           const nwAddress& address, StatusFunc statusCallback)
    : m_pSocket(socket),
      m_hConnection(handle),
      m_address(address),
      m_pStatusCallback(statusCallback),
      m_nReliableBufferSize(reliableBufferSize) {
    // Both sizes are multiples of 4, which together with Pad4 keeps each record in the buffers
    // aligned as Load asserts.
    static_assert(sizeof(OutBlock) == 12 && sizeof(InBlock) == 8);
}

nwConnection::~nwConnection() {
    // Disconnect and SetError leave the buffers allocated; they are released here.
    cASSERT(m_status == CS_DISCONNECTED);
    FreeBuffers();
}

nwConnection* nwConnection::FromHandle(nwConnectionHandle handle) {
    if (handle.IsEmpty()) return nullptr;
    int nSocket = handle.GetSocketIndex();
    cASSERTEXPR((nSocket >= 0) && (nSocket < NWCFG_MAX_SOCKETS),
                "( nSocket >= 0 ) && ( nSocket < NWCFG_MAX_SOCKETS )", nullptr);
    nwSocket* socket = nwSocket::FromIndex(nSocket);
    if (!socket) return nullptr;
    nwConnection* connection = socket->GetConnectionAt(handle.GetConnectionIndex());
    // A slot can hold a different connection from the one the handle was made for, so the whole
    // handle must match and not just its index.
    return connection && connection->m_hConnection == handle ? connection : nullptr;
}

nwConnection* nwConnectionHandle::operator->() const { return nwConnection::FromHandle(*this); }

nwSocketHandle nwConnection::GetSocketHandle() const { return m_pSocket->GetHandle(); }

void nwConnection::GetAddressText(char* text, int size) const {
    if (!text || size <= 0) return;
    text[0] = 0;
    m_pSocket->GetTransport()->AddressToText(m_address, text, std::min(size, 256));
}

int nwConnection::GetUnackedCount() const {
    int n = 0;
    // The count is found by walking the packed blocks, so it costs time in proportion to their
    // number.
    for (int at = 0; at < m_nReliableOutBufferSize; ++n)
        at += static_cast<int>(sizeof(OutBlock)) + Pad4(Load<OutBlock>(m_pReliableOutBuffer + at).m_nSize);
    return n;
}

// -- Starting and ending -------------------------------------------------------------------

bool nwConnection::AllocBuffers() {
    cASSERTEXPR(m_pReliableInBuffer == nullptr && m_pReliableOutBuffer == nullptr,
                "m_pReliableInBuffer == NULL && m_pReliableOutBuffer == NULL", nullptr);
    // Without buffers the connection still starts, but StoreReliableBlock then refuses each block
    // and InsertReliable drops each early one.
    if (m_nReliableBufferSize <= 0) return true;
    cMemAllocator* allocator = nwNetwork::GetPool()->GetAllocator();
    size_t size = static_cast<size_t>(m_nReliableBufferSize);
    m_pReliableInBuffer = static_cast<uint8_t*>(allocator->Alloc(size, 16, cSOURCE_FILE, __LINE__));
    m_pReliableOutBuffer = static_cast<uint8_t*>(allocator->Alloc(size, 16, cSOURCE_FILE, __LINE__));
    // Either both buffers exist afterwards or neither does.
    if (m_pReliableInBuffer && m_pReliableOutBuffer) return true;
    FreeBuffers();
    return false;
}

void nwConnection::FreeBuffers() {
    cMemFree(m_pReliableInBuffer);
    cMemFree(m_pReliableOutBuffer);
    m_pReliableInBuffer = m_pReliableOutBuffer = nullptr;
    m_nReliableInBufferSize = m_nReliableOutBufferSize = 0;
}

bool nwConnection::Connect(const char* password, bool viaNegotiation) {
    if (!AllocBuffers()) {
        SetError(NWCE_START);
        return false;
    }
    std::snprintf(m_sPassword, sizeof(m_sPassword), "%s", password ? password : "");
    nwILobby* lobby = nwNetwork::GetLobby();
    if (viaNegotiation && lobby) {
        m_status = CS_NEGOTIATING;
        // Setting the low bit keeps the id from being zero.
        m_nNegotiationId = static_cast<int>(cRand() | 1u);
        if (lobby->NegotiateClient(m_hConnection)) return true;
        // Refused: there is no negotiation left to cancel.
        m_status = CS_DISCONNECTED;
        return false;
    }
    SendConnectRequest();
    return true;
}

void nwConnection::SendConnectRequest() {
    m_status = CS_CONNECTING;
    m_pSocket->SendConnectRequest(m_address, m_sPassword);
}

void nwConnection::OnNegotiated(bool success, const nwAddress& address) {
    if (!success) {
        SetError(NWCE_NEGOTIATION);
        return;
    }
    // The negotiated address replaces the one given at construction before the request goes out.
    m_address = address;
    SendConnectRequest();
}

bool nwConnection::Accept() {
    if (!AllocBuffers()) return false;
    // Must come before the Send below, which drops messages unless the status is CS_CONNECTED.
    m_status = CS_CONNECTED;
    char text[256];
    GetAddressText(text, sizeof(text));
    cLogInfo("nwConnection:Accepted connection: [%s]", text);
    nwMsgConnectionAccepted accepted;
    Send(RELIABLE_CHANNEL, accepted, 0, nullptr);
    // Starts the pong clock now, so that UpdateRtt does not count the time before the connection
    // as an overdue pong.
    m_lastPong = m_time;
    return true;
}

void nwConnection::OnAccepted() {
    m_status = CS_CONNECTED;
    char text[256];
    GetAddressText(text, sizeof(text));
    cLogInfo("nwConnection:Connected: [%s]", text);
    m_lastPong = m_time;
}

// Tells the peer directly, or cancels a negotiation still under way. Messages pending in the
// channels are not flushed, and a second call does nothing.
void nwConnection::Disconnect() {
    if (m_status == CS_DISCONNECTED) return;
    if (m_status == CS_NEGOTIATING) {
        if (nwILobby* lobby = nwNetwork::GetLobby()) lobby->CancelNegotiation(m_hConnection);
    } else {
        uint8_t buffer[8] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        m_pSocket->GetTransport()->BeginPacket(writer);
        writer.TransferU(PK_DISCONNECT, 4);
        SendDatagram(writer);
    }
    m_status = CS_DISCONNECTED;
}

// The first error wins. m_nError is set before Flush because a failing send inside it comes back
// here and must return at once; the status changes after Flush because Flush sends only while
// connected. The callback is left to Update.
void nwConnection::SetError(int code) {
    if (m_nError != 0) return;
    m_nError = code;
    Flush();
    m_status = CS_DISCONNECTED;
    cLogWarning("nwConnection[%i]: Error = %s (%i)", m_hConnection.GetConnectionIndex(), "???", code);
}

// -- Sending -------------------------------------------------------------------------------

bool nwConnection::WriteMessage(cBitStreamWriter& stream, nwMsg& message, nwSocketHandle socket,
                                const nwAddress& address, nwConnectionHandle connection) {
    // The flag is raised first, so a message that clears it while writing counts as not written,
    // as does one that overflows the stream.
    stream.SetUserFlag(true);
    message.Write(stream, socket, address, connection);
    return stream.GetUserFlag() && !stream.IsOverflow();
}

// Appends a message to the channel's pending block; it leaves with a later SendPacket. A nonzero
// filter must share a bit with m_nSendMask: filter 4 against mask 3 drops the message. A caller
// that passes written has already serialized the body, and the message itself then supplies only
// its type.
void nwConnection::Send(int channel, nwMsg& message, uint32_t filter, cBitStreamWriter* written) {
    if (m_status != CS_CONNECTED || (filter != 0 && (filter & m_nSendMask) == 0)) return;
    cASSERT(channel >= 0 && channel < NUM_CHANNELS);
    if (channel < 0 || channel >= NUM_CHANNELS) return;
    uint8_t local[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamWriter localStream(local, sizeof(local));
    cBitStreamWriter* stream = written;
    if (!stream) {
        if (!WriteMessage(localStream, message, GetSocketHandle(), m_address, m_hConnection)) return;
        stream = &localStream;
    }
    const nwMsgType* type = message.GetType();
    int nBytes = stream->GetNumBytes();
#if defined(KG_DEBUG)
    if (channel == RELIABLE_CHANNEL || !type->IsQuiet()) {
        char address[256], description[256];
        GetAddressText(address, sizeof(address));
        message.Describe(description, sizeof(description));
        cLogInfo("nwConnection:Send%c( %8i ) [%40s] %20s ( %4i bytes ) [%s]",
                 channel == RELIABLE_CHANNEL ? 'R' : ' ', static_cast<int>(m_time.GetTicks()),
                 type->GetName(), address, nBytes, description);
    }
#endif
    // The 2 bytes are the message header, a 6-bit type and a 10-bit size.
    if (nBytes + 2 >= nwChannel::CHANNEL_BUFFER_SIZE) {
        char text[192];
        std::snprintf(text, sizeof(text),
                      "nwConnection: Unable to send message [%s]. Message exceeds buffer size.",
                      type->GetName());
        cREPORT(text);
        SetError(NWCE_TOO_LARGE);
        return;
    }
    nwChannel& ch = m_channels[channel];
    // Sending the channel empties its writer, which makes room for this message.
    if (ch.GetPending() + nBytes + 2 >= nwChannel::CHANNEL_BUFFER_SIZE) SendPacket(channel);
    cBitStreamWriter& out = ch.m_writer;
    out.TransferU(type->GetTypeId(), 6);
    // The size is first written as 0 to hold its place, then filled in behind the body. Putting
    // the offset back to the end lets the next message append.
    int sizeAt = out.GetOffset();
    out.TransferU(0, 10);
    out.WriteBytes(nBytes, stream->GetBuffer());
    int end = out.GetOffset();
    out.SetOffset(sizeAt);
    out.TransferU(static_cast<uint32_t>(nBytes), 10);
    out.SetOffset(end);
}

// Bytes the channel's pending block will take in a datagram: 100 pending need 103, an empty
// channel needs none.
int nwConnection::Reserve(int channel) const {
    int pending = m_channels[channel].GetPending();
    return pending ? pending + DATA_HEADER_BYTES : 0;
}

bool nwConnection::TryWriteChannel(cBitStreamWriter& writer, int channel, int forced) {
    // Another channel gives way when its block would leave too little room for the forced one.
    // Once the forced channel is written its reserve is 0, and the check covers only the block at
    // hand.
    if (channel != forced && writer.GetNumBytes() + Reserve(channel) + Reserve(forced) > NWCFG_DATAGRAM_SIZE)
        return false;
    WriteChannel(writer, channel);
    return true;
}

// Sends one datagram that carries the given channel's pending block, filled up with whatever else
// fits. Control records come first and resends may use only what the forced channel leaves, so old
// blocks cannot crowd out the one that must go.
void nwConnection::SendPacket(int channel) {
    uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    nwTransport* transport = m_pSocket->GetTransport();
    transport->BeginPacket(writer);
    int header = writer.GetOffset();
    WriteControl(writer);
    WriteResends(writer, NWCFG_DATAGRAM_SIZE - (writer.GetNumBytes() + Reserve(channel)));
    TryWriteChannel(writer, RELIABLE_CHANNEL, channel);
    TryWriteChannel(writer, 0, channel);
    transport->OnPacket(writer);
    // Tried after the transport has had the writer, so any bytes it added count in this channel's
    // space check.
    TryWriteChannel(writer, 1, channel);
    // A datagram with nothing behind its header is not sent. The status is looked at again because
    // WriteChannel can end the connection.
    if (!writer.IsOverflow() && writer.GetOffset() > header && m_status == CS_CONNECTED) SendDatagram(writer);
}

void nwConnection::WriteControl(cBitStreamWriter& writer) {
    int32_t now = m_time.GetTicks();
    // The acknowledgement names the last block received in order and is repeated at each interval
    // even without news, so a lost one is made good by the next.
    if (now - m_lastAck.GetTicks() >= ACK_INTERVAL) {
        writer.TransferU(PK_ACK, 4);
        writer.TransferU(static_cast<uint32_t>(m_channels[RELIABLE_CHANNEL].m_nLastReceived), 10);
        m_lastAck = m_time;
    }
    if (now - m_lastPing.GetTicks() > PING_INTERVAL) {
        writer.TransferU(PK_PING, 4);
        // Time travels in units of 10 ticks within 12 bits: 12345 goes out as 1234, and 41000
        // wraps to 4.
        writer.TransferU(static_cast<uint32_t>(now / 10) & 0xFFF, 12);
        m_lastPing = m_time;
    }
    // A negative m_pongDue means no ping is waiting for an answer. It is reset after writing so
    // that a ping is answered once.
    if (m_pongDue.GetTicks() >= 0) {
        writer.TransferU(PK_PONG, 4);
        writer.TransferU(static_cast<uint32_t>(m_pongDue.GetTicks() / 10) & 0xFFF, 12);
        m_pongDue = cTime(-1);
    }
}

// Repeats blocks whose last send is at least RESEND_INTERVAL old, under their first sequence
// number so the receiver can recognise repeats. A block too big for the budget is passed over, not
// waited for: with 100 bytes left, a 60-byte block takes 63, then a 40-byte one is skipped and a
// 30-byte one still fits.
void nwConnection::WriteResends(cBitStreamWriter& writer, int budget) {
    int32_t now = m_time.GetTicks();
    for (int at = 0; at < m_nReliableOutBufferSize;) {
        OutBlock block = Load<OutBlock>(m_pReliableOutBuffer + at);
        const uint8_t* bytes = m_pReliableOutBuffer + at + sizeof(OutBlock);
        if (now - block.m_nLastSend >= RESEND_INTERVAL && block.m_nSize + DATA_HEADER_BYTES <= budget) {
            writer.TransferU(PK_DATA + RELIABLE_CHANNEL, 4);
            writer.TransferU(block.m_nSequence, 10);
            writer.TransferU(block.m_nSize, 10);
            writer.WriteBytes(block.m_nSize, bytes);
            block.m_nLastSend = now;
            ++block.m_nResends;
            // Load returned a copy, so the new send time and count must be stored back.
            Store(m_pReliableOutBuffer + at, block);
            budget -= block.m_nSize + DATA_HEADER_BYTES;
        }
        at += static_cast<int>(sizeof(OutBlock)) + Pad4(block.m_nSize);
    }
}

bool nwConnection::StoreReliableBlock(uint32_t sequence, const uint8_t* bytes, int size) {
    int need = static_cast<int>(sizeof(OutBlock)) + Pad4(size);
    if (!m_pReliableOutBuffer || m_nReliableOutBufferSize + need > m_nReliableBufferSize) return false;
    uint8_t* at = m_pReliableOutBuffer + m_nReliableOutBufferSize;
    cASSERTEXPR((reinterpret_cast<uintptr_t>(at) & 0x3) == 0, "( uintptr_t( pBlockInfo ) & 0x3 ) == 0",
                nullptr);
    // The send time is now, so WriteResends leaves the block alone until a full interval has
    // passed.
    Store(at, OutBlock{sequence, static_cast<uint16_t>(size), 0, m_time.GetTicks()});
    std::memcpy(at + sizeof(OutBlock), bytes, static_cast<size_t>(size));
    m_nReliableOutBufferSize += need;
    return true;
}

void nwConnection::WriteChannel(cBitStreamWriter& writer, int channel) {
    nwChannel& ch = m_channels[channel];
    int size = ch.GetPending();
    if (size == 0) return;
    // An empty channel returned above, so only real blocks use up sequence numbers and a gap at
    // the receiver means a block did not arrive in turn.
    ch.m_nLastSent = (ch.m_nLastSent + 1) & SEQ_MASK;
    const uint8_t* bytes = ch.m_writer.GetBuffer();
    // The copy is stored before anything is written, so a reliable block does not go out unless it
    // can be repeated.
    if (channel == RELIABLE_CHANNEL &&
        !StoreReliableBlock(static_cast<uint32_t>(ch.m_nLastSent), bytes, size)) {
        // The block is lost with the connection; emptied first so the flush of the failure
        // does not try it again.
        ch.Clear();
        SetError(NWCE_BUFFER_FULL);
        return;
    }
    writer.TransferU(static_cast<uint32_t>(PK_DATA + channel), 4);
    writer.TransferU(static_cast<uint32_t>(ch.m_nLastSent), 10);
    writer.TransferU(static_cast<uint32_t>(size), 10);
    writer.WriteBytes(size, bytes);
    ch.Clear();
}

void nwConnection::SendDatagram(cBitStreamWriter& writer) {
    m_nBytesSent += static_cast<uint32_t>(writer.GetNumBytes());
    if (!m_pSocket->GetTransport()->Send(m_address, writer)) SetError(NWCE_DISCONNECTED);
}

// Sends what the channels hold, then the stored reliable blocks that are due, in as many datagrams
// as they need. WriteResends stamps each block it writes with the present time, so every pass
// leaves fewer due and the loop ends at a pass that writes nothing.
void nwConnection::Flush() {
    if (m_status != CS_CONNECTED) return;
    for (int c = 0; c < NUM_CHANNELS; ++c) SendPacket(c);
    nwTransport* transport = m_pSocket->GetTransport();
    while (m_status == CS_CONNECTED) {
        uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        transport->BeginPacket(writer);
        int header = writer.GetOffset();
        WriteResends(writer, NWCFG_DATAGRAM_SIZE - writer.GetNumBytes());
        if (writer.IsOverflow() || writer.GetOffset() == header) break;
        SendDatagram(writer);
    }
}

// -- Receiving -----------------------------------------------------------------------------

bool nwConnection::HandlePacket(int kind, cBitStreamReader& reader) {
    // An earlier record in the same datagram may have ended the connection; the rest is then
    // consumed without effect.
    if (m_status == CS_DISCONNECTED) {
        DiscardRest(reader);
        return true;
    }
    switch (kind) {
        case PK_PING:
            // Scaled back to ticks here and divided by 10 again in WriteControl, so the peer gets
            // its own number back.
            m_pongDue = cTime(static_cast<int32_t>(reader.ReadU(12)) * 10);
            break;
        case PK_PONG:
            // Works across the 12-bit wrap because 40960 ticks is a multiple of 4096: a ping sent
            // at 41000 comes back as 4, and at 41060 the sum (41060 - 40) & 0xFFF is 60.
            m_rttSample = cTime((m_time.GetTicks() - static_cast<int32_t>(reader.ReadU(12)) * 10) & 0xFFF);
            m_lastPong = m_time;
            break;
        case PK_DISCONNECT:
            SetError(NWCE_DISCONNECTED);
            break;
        case PK_ACK:
            HandleAck(reader.ReadU(10));
            break;
        case PK_DATA:
        case PK_DATA + 1:
        case PK_DATA + 2:
            HandleData(kind - PK_DATA, reader);
            break;
        default:
            return false;
    }
    // Any known record counts as a sign of life for the timeout in Update; an unknown kind returns
    // before this.
    m_lastReceive = m_time;
    return true;
}

// Drops the blocks up to and including the acknowledged number and closes the gaps, keeping the
// order of the rest.
void nwConnection::HandleAck(uint32_t acked) {
    uint32_t s = static_cast<uint32_t>(m_channels[RELIABLE_CHANNEL].m_nLastSent), a = acked;
    int keep = 0;
    for (int at = 0; at < m_nReliableOutBufferSize;) {
        OutBlock block = Load<OutBlock>(m_pReliableOutBuffer + at);
        int length = static_cast<int>(sizeof(OutBlock)) + Pad4(block.m_nSize);
        uint32_t q = block.m_nSequence;
        // Still outstanding are the numbers after a up to s, counted around the wrap. With s = 10
        // and a = 7, blocks 8 to 10 stay; with s = 5 and a = 1020, block 1018 is done while 1022
        // and 3 stay.
        bool done = s >= a ? !(a < q && q <= s) : (s < q && q <= a);
        if (!done) {
            if (keep != at)
                std::memmove(m_pReliableOutBuffer + keep, m_pReliableOutBuffer + at,
                             static_cast<size_t>(length));
            keep += length;
        }
        at += length;
    }
    m_nReliableOutBufferSize = keep;
}

void nwConnection::HandleData(int channel, cBitStreamReader& reader) {
    int sequence = static_cast<int>(reader.ReadU(10));
    int size = static_cast<int>(reader.ReadU(10));
    // The body starts on the next whole byte after the header.
    int start = cAlign8(reader.GetOffset()) / 8;
    // A block that claims more than the datagram holds ends the datagram.
    if (reader.IsUnderrun() || size > reader.GetBufferSize() - start) {
        DiscardRest(reader);
        return;
    }
    const uint8_t* bytes = reader.GetBuffer() + start;
    // The reader moves past the body before delivery, so a block that is then ignored does not
    // disturb the next record.
    reader.SetOffset((start + size) * 8);
    if (channel == RELIABLE_CHANNEL)
        ReceiveReliable(sequence, bytes, size);
    else
        ReceiveUnreliable(m_channels[channel], sequence, bytes, size);
}

void nwConnection::ReceiveUnreliable(nwChannel& channel, int sequence, const uint8_t* bytes, int size) {
    const int d = SequenceAhead(sequence, channel.m_nLastReceived);
    if (d == 0) return;
    // Going from 10 to 13 counts 2 as lost. If 12 turns up later it is taken as old and dropped,
    // and the count stays.
    channel.m_nLost += d - 1;
    channel.m_nLastReceived = sequence;
    DeliverBlock(bytes, size, false);
}

// Delivers blocks strictly in sequence. The next one expected is delivered at once, followed by
// any buffered blocks it makes ready; one further ahead is kept for later, and a repeat is
// dropped.
void nwConnection::ReceiveReliable(int sequence, const uint8_t* bytes, int size) {
    nwChannel& ch = m_channels[RELIABLE_CHANNEL];
    const int d = SequenceAhead(sequence, ch.m_nLastReceived);
    if (d == 0) return;
    if (d != 1) {
        InsertReliable(sequence, bytes, size);
        return;
    }
    // Advanced before delivery, so a packet sent by a message's own code already acknowledges this
    // block.
    ch.m_nLastReceived = sequence;
    DeliverBlock(bytes, size, true);
    // A delivered message may end the connection, which frees nothing but stops delivery.
    while (m_status != CS_DISCONNECTED && DeliverNextBuffered()) {
    }
}

void nwConnection::InsertReliable(int sequence, const uint8_t* bytes, int size) {
    int need = static_cast<int>(sizeof(InBlock)) + Pad4(size);
    // A block that finds no room is simply dropped. It has not been acknowledged, so the sender
    // still holds it and repeats it.
    if (!m_pReliableInBuffer || m_nReliableInBufferSize + need > m_nReliableBufferSize) return;
    int last = m_channels[RELIABLE_CHANNEL].m_nLastReceived;
    int d = (sequence - last) & SEQ_MASK;
    int at = 0;
    while (at < m_nReliableInBufferSize) {
        InBlock block = Load<InBlock>(m_pReliableInBuffer + at);
        // Ordering by distance from the last received number, not by the number itself, survives
        // the wrap: after 1021, block 1023 is at 2 and block 0 at 3. An equal distance is a
        // repeat.
        int bd = (static_cast<int>(block.m_nSequence) - last) & SEQ_MASK;
        if (bd == d) return;
        if (bd > d) break;
        at += static_cast<int>(sizeof(InBlock)) + Pad4(static_cast<int>(block.m_nSize));
    }
    std::memmove(m_pReliableInBuffer + at + need, m_pReliableInBuffer + at,
                 static_cast<size_t>(m_nReliableInBufferSize - at));
    Store(m_pReliableInBuffer + at, InBlock{static_cast<uint32_t>(sequence), static_cast<uint32_t>(size)});
    std::memcpy(m_pReliableInBuffer + at + sizeof(InBlock), bytes, static_cast<size_t>(size));
    m_nReliableInBufferSize += need;
}

bool nwConnection::DeliverNextBuffered() {
    nwChannel& ch = m_channels[RELIABLE_CHANNEL];
    if (m_nReliableInBufferSize == 0) return false;
    InBlock block = Load<InBlock>(m_pReliableInBuffer);
    int next = (ch.m_nLastReceived + 1) & SEQ_MASK;
    // The buffer is sorted, so if its first block is not the next in sequence, no later one is.
    if (static_cast<int>(block.m_nSequence) != next) return false;
    int size = static_cast<int>(block.m_nSize);
    int length = static_cast<int>(sizeof(InBlock)) + Pad4(size);
    // Delivered from a copy: a message that sends may not move this buffer, but the block leaves
    // it before its messages run.
    uint8_t copy[nwChannel::CHANNEL_BUFFER_SIZE];
    std::memcpy(copy, m_pReliableInBuffer + sizeof(InBlock), static_cast<size_t>(size));
    m_nReliableInBufferSize -= length;
    std::memmove(m_pReliableInBuffer, m_pReliableInBuffer + length,
                 static_cast<size_t>(m_nReliableInBufferSize));
    ch.m_nLastReceived = next;
    DeliverBlock(copy, size, true);
    return true;
}

void nwConnection::DeliverBlock(const uint8_t* bytes, int size, bool reliable) {
    cBitStreamReader blockStream(bytes, size);
    bool whole = true;
    // A block can hold several messages back to back. An unreadable one stops the loop, and the
    // messages before it have already been handled.
    while (blockStream.NumBytesRead() < size && whole)
        whole = ReceiveMessage(blockStream, GetSocketHandle(), m_address, m_hConnection, reliable);
    if (whole) cASSERT(size == blockStream.NumBytesRead());
}

bool nwConnection::ReceiveMessage(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
                                  nwConnectionHandle connection, [[maybe_unused]] bool reliable) {
    int nTypeId = static_cast<int>(stream.ReadU(6));
    int nMsgSize = static_cast<int>(stream.ReadU(10));
    // The type and size fill 16 bits; the body begins on a whole byte.
    int start = cAlign8(stream.GetOffset()) / 8;
    const nwMsgType* pMsgType = nwMsg::FindType(nTypeId);
    // An unknown type or a body past the end leaves nothing of the stream to trust.
    if (stream.IsUnderrun() || !pMsgType || nMsgSize > stream.GetBufferSize() - start) {
        DiscardRest(stream);
        return false;
    }
    // The outer stream skips by the stated size before the body is read, and the message gets a
    // reader limited to its own bytes. A message that reads too little therefore does not shift
    // the ones after it.
    stream.SetOffset((start + nMsgSize) * 8);
    cBitStreamReader msgStream(stream.GetBuffer() + start, nMsgSize);
    nwMsgBuffer buffer;
    nwMsg* message = pMsgType->Create(buffer);
    // A type that creates no object loses only this message; the stream already stands at the
    // next.
    if (!message) return true;
#if defined(KG_DEBUG)
    char text[256];
    if (reliable || !pMsgType->IsQuiet()) {
        nwConnection* c = FromHandle(connection);
        text[0] = 0;
        if (c) c->GetAddressText(text, sizeof(text));
        cLogInfo("nwConnection:Recv%c[%40s] %20s ( %4i bytes )", reliable ? 'R' : ' ', pMsgType->GetName(),
                 text, nMsgSize);
    }
#endif
    message->Read(msgStream, socket, address, connection);
#if defined(KG_DEBUG)
    if (reliable || !pMsgType->IsQuiet()) {
        message->Describe(text, sizeof(text));
        if (text[0]) cLogInfo("nwConnection:Desc^[%40s] (%s)", pMsgType->GetName(), text);
    }
#endif
#if !defined(KG_FINAL)
    // A peer decides the sizes: a body its message did not read to the end is reported, not
    // asserted, and a flood of them is logged once in every 1000.
    static int s_nMismatches = 0;
    // The count rises only on a mismatch, so the 1st, the 1001st and so on are logged.
    if (nMsgSize != msgStream.NumBytesRead() && s_nMismatches++ % 1000 == 0)
        cLogWarning("nwConnection: Message[%i] nMsgSize[%i] != msgStream.NumBytesRead( )[%i]", nTypeId,
                    nMsgSize, msgStream.NumBytesRead());
#endif
    // The message was created with the local buffer and is ended by an explicit destructor call,
    // not by delete.
    message->~nwMsg();
    return true;
}

// -- Timers and estimates ------------------------------------------------------------------

float nwConnection::QualityOf(float rtt) {
    // 1 up to a round trip of 0.25 seconds, 0 from 0.6 on, and a straight line between: 0.425
    // gives 0.5.
    return 1.0f - std::min(1.0f, std::max(0.0f, rtt - 0.25f) / (0.6f - 0.25f));
}

void nwConnection::UpdateRtt() {
    // Time past the ping interval without a pong is added to the last sample, so the estimate
    // climbs while the peer is silent.
    int32_t overdue = m_time.GetTicks() - m_lastPong.GetTicks() - PING_INTERVAL;
    int32_t sample = m_rttSample.GetTicks() + (overdue > 0 ? overdue : 0);
    sample = std::min(sample, RTT_SAMPLE_CAP);
    float f = overdue > 0 ? 0.97f : 0.99f;
    // A moving average in which an overdue pong weighs 3% per update and a normal sample 1%: 0.100
    // with a sample of 0.200 becomes 0.101.
    m_fRtt = m_fRtt * f + cTime(sample).GetSeconds() * (1.0f - f);
}

void nwConnection::UpdateBandwidth(cTime dt) {
    float rate = static_cast<float>(m_nBytesSent) / dt.GetSeconds();
    // Rises faster than it falls: from 1000, a rate of 2000 gives 1035, while a rate of 0 gives
    // 985.
    float f = m_fBandwidth < rate ? 0.965f : 0.985f;
    m_fBandwidth = m_fBandwidth * f + rate * (1.0f - f);
    // Starts the next interval's count; dt must be above zero for the division, which Update
    // checks before calling.
    m_nBytesSent = 0;
}

void nwConnection::Update(cTime dt) {
    m_time += dt.GetTicks();
    int32_t now = m_time.GetTicks();
    if (m_status == CS_CONNECTING && now - m_lastConnectRequest.GetTicks() > RESEND_INTERVAL) {
        m_pSocket->SendConnectRequest(m_address, m_sPassword);
        m_lastConnectRequest = m_time;
    }
    if (m_status == CS_CONNECTED && dt.GetTicks() > 0) {
        UpdateRtt();
        UpdateBandwidth(dt);
    }
    // Applies whatever the status, so an unanswered connection attempt also ends here. Once an
    // error is set, further calls change nothing.
    if (now - m_lastReceive.GetTicks() > TIMEOUT) SetError(NWCE_TIMEOUT);
    // Errors raised in the middle of sending or receiving are reported from here, once. The flag
    // is set before the call, so an Update made from inside the callback does not report again.
    if (m_nError != 0 && m_pStatusCallback && !m_bErrorReported) {
        m_bErrorReported = true;
        m_pStatusCallback(m_hConnection, m_nError);
    }
}
