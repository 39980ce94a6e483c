/*
 * Carries the game's packets over one non-blocking IPv4 UDP socket. Create builds a transport and
 * opens its socket, and the address functions translate between host numbers, text and the
 * sockaddr_in kept as raw bytes inside an nwAddress. BeginPacket puts NW_PACKET_TAG into the first
 * byte of an outgoing packet; ReceiveFrom looks for that byte to tell the game's packets from
 * foreign ones, which go to a callback if one is set. SendTo adds no tag itself, so BeginPacket
 * has to run before the payload is written.
 */
#include "nwnetwork/nwtransportudp.h"

#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cnumeric.h"
#include "ccore/csourcepath.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwnetwork.h"

using namespace winsock;

namespace {

sockaddr_in& Inet(nwAddress& address) { return *reinterpret_cast<sockaddr_in*>(address.address); }
const sockaddr_in& Inet(const nwAddress& address) {
    return *reinterpret_cast<const sockaddr_in*>(address.address);
}

// Parses a decimal number of at most max (no sign, at least one digit); advances the text.
bool ParseNumber(const char*& text, uint32_t max, uint32_t& out) {
    // The limit is checked after each digit, so the multiplication cannot overflow for the limits
    // used here. With max 255, "256" goes 2, 25, 256 and is refused at its last digit.
    uint32_t v = 0;
    const char* start = text;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + static_cast<uint32_t>(*text - '0');
        if (v > max) return false;
        ++text;
    }
    out = v;
    // Without a single digit the text has not moved, and the parse fails although out was set to
    // 0.
    return text != start;
}

}  // namespace

// The Inet casts and the length given to sendto rely on the two sizes being equal.
static_assert(sizeof(sockaddr_in) == sizeof(nwAddress::address));

// A factory set for tests takes over before the type is even checked. Otherwise the result is an
// open transport or null; one whose socket fails to open is deleted here, so callers never hold it
// half made.
nwTransport* nwTransport::Create(int transportType, uint16_t port) {
    if (s_pCreateForTest) return s_pCreateForTest(transportType, port);
    if (transportType != NWTT_UDP) {
        cREPORT("nwTransport: Transport type is not supported!");
        return nullptr;
    }
    nwTransportUDP* transport = nwNetwork::New<nwTransportUDP>(cSOURCE_FILE, __LINE__);
    if (transport && !transport->Open(port)) {
        nwNetwork::Delete(transport);
        return nullptr;
    }
    return transport;
}

nwTransportUDP::~nwTransportUDP() { Close(); }

// Can be called repeatedly: INVALID_SOCKET marks the closed state, which the destructor relies on
// after a failed Open or an earlier Close.
void nwTransportUDP::Close() {
    if (m_socket == INVALID_SOCKET) return;
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

bool nwTransportUDP::Open(uint16_t port) {
    cASSERTEXPR(m_socket == INVALID_SOCKET, "m_socket == INVALID_SOCKET", nullptr);
    // Opening again would overwrite the handle of the first socket and leak it.
    if (m_socket != INVALID_SOCKET) return false;
    m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_socket == INVALID_SOCKET) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = INADDR_ANY;
    int32_t on = 1;
    u_long nonBlocking = 1;
    // Broadcasting is requested in every mode but GM_INTERNET, and there a refusal fails the whole
    // Open. After the first failed step the later ones are skipped.
    bool ok =
        nwNetwork::GetGameMode() == GM_INTERNET ||
        setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on)) == 0;
    // ReceiveFrom depends on this: its loop ends when recvfrom reports an error on an empty queue,
    // where a blocking socket would stall the caller.
    ok = ok && ioctlsocket(m_socket, FIONBIO, &nonBlocking) == 0;
    ok = ok && bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0;
    if (!ok) Close();
    return ok;
}

// Takes the host with its first part in the highest byte: 0x7F000001 becomes 127.0.0.1.
nwAddress nwTransportUDP::MakeAddress(uint32_t hostAddress, uint16_t port) {
    nwAddress address;
    address.transportType = NWTT_UDP;
    sockaddr_in& in = Inet(address);
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    // Shifting the bytes out gives network order whatever the byte order of the machine.
    const uint8_t bytes[4] = {static_cast<uint8_t>(hostAddress >> 24),
                              static_cast<uint8_t>(hostAddress >> 16), static_cast<uint8_t>(hostAddress >> 8),
                              static_cast<uint8_t>(hostAddress)};
    std::memcpy(&in.sin_addr, bytes, 4);
    return address;
}

bool nwTransportUDP::AddressToText(const nwAddress& address, char* text, int length) {
    cASSERT(length >= 0);
    if (text && length > 0) text[0] = 0;
    cASSERT(address.transportType == NWTT_UDP);
    if (address.transportType != NWTT_UDP || !text || length <= 0) return false;
    const sockaddr_in& in = Inet(address);
    uint8_t b[4];
    std::memcpy(b, &in.sin_addr, 4);
    std::snprintf(text, static_cast<size_t>(length), "%i.%i.%i.%i:%i", b[0], b[1], b[2], b[3],
                  ntohs(in.sin_port));
    return true;
}

bool nwTransportUDP::TextToAddress(const char* text, nwAddress& address) {
    address.Clear();
    uint32_t parts[5];
    const char* at = text ? text : "";
    for (int i = 0; i < 5; ++i) {
        if (!ParseNumber(at, i < 4 ? 255u : 65535u, parts[i])) return false;
        // A dot must follow the first three numbers, a colon the fourth and the end of the text
        // the port, so trailing characters are refused.
        if (*at != (i < 3 ? '.' : i == 3 ? ':' : '\0')) return false;
        if (i < 4) ++at;
    }
    address = MakeAddress(parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3],
                          static_cast<uint16_t>(parts[4]));
    return true;
}

void nwTransportUDP::GetBroadcastAddress(uint16_t port, nwAddress& address) {
    address = MakeAddress(0xFFFFFFFFu, port);
}

bool nwTransportUDP::SendTo(const nwAddress& address, cBitStreamWriter& writer) {
    cASSERT(address.transportType == NWTT_UDP);
    if (address.transportType != NWTT_UDP || m_socket == INVALID_SOCKET) return false;
    int nBytes = writer.GetNumBytes();
    int sent = sendto(m_socket, reinterpret_cast<const char*>(writer.GetBuffer()), nBytes, 0,
                      reinterpret_cast<const sockaddr*>(address.address), sizeof(sockaddr_in));
    // True means that the system took the whole datagram; UDP gives no word of its arrival.
    return sent == nBytes;
}

// Returns the next packet of the game, working through oversized and foreign datagrams on the way.
// On false, size and the reader's offset are untouched, but the address bytes may hold a skipped
// sender.
bool nwTransportUDP::ReceiveFrom(cBitStreamReader& reader, nwAddress& address, int& size) {
    if (m_socket == INVALID_SOCKET) return false;
    auto* buffer = const_cast<uint8_t*>(reader.GetBuffer());
    const int capacity = Min(reader.GetBufferSize(), NWCFG_DATAGRAM_SIZE);
    // A byte more than a datagram may hold: a longer one shows as such instead of arriving cut.
    uint8_t datagram[NWCFG_DATAGRAM_SIZE + 1];
    for (;;) {
        int fromLength = sizeof(sockaddr_in);
        int n = recvfrom(m_socket, reinterpret_cast<char*>(datagram), capacity + 1, 0,
                         reinterpret_cast<sockaddr*>(address.address), &fromLength);
        if (n == SOCKET_ERROR) return false;
        if (n > capacity) {
            ++m_nMalformed;
            continue;
        }
        // The length check comes first because an empty UDP datagram is legal and leaves no tag
        // byte to read.
        if (n >= 1 && datagram[0] == NW_PACKET_TAG) {
            std::memcpy(buffer, datagram, static_cast<size_t>(n));
            size = n;
            address.transportType = NWTT_UDP;
            // Reading starts after the 8-bit tag, while size still counts it.
            reader.SetOffset(8);
            return true;
        }
        if (m_pForeignPacketCallback)
            m_pForeignPacketCallback(datagram, n, reinterpret_cast<const sockaddr*>(address.address));
    }
}

void nwTransportUDP::BeginPacket(cBitStreamWriter& writer) {
    // Rewinding makes the tag the first byte, so anything already in the writer is overwritten.
    writer.SetOffset(0);
    writer.TransferU(NW_PACKET_TAG, 8);
}
