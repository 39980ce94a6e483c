// Fuzz target: the UDP transport's receive over a real loopback socket. For every input a fresh
// transport is opened on a port the system picks, and the input is sent to it from a plain socket
// on 127.0.0.1 as one datagram (the first byte made the protocol's tag unless its low bit is set).
// Invariants: only a datagram of 1 to the datagram size carrying the tag is taken, and then with
// its sender's address and exactly the bytes sent; a longer one is dropped (neither taken nor handed
// on) and counted as malformed; any other datagram goes to the foreign packet callback with exactly
// its bytes; the receive never writes past the reader's buffer.
// Runs in CI: 15000
// Assertions are findings

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwtransportudp.h"

// The system's socket headers come after the stand-in's, whose names their macros would replace.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::vector<uint8_t>>& Foreign() {
    static std::vector<std::vector<uint8_t>> s_foreign;
    return s_foreign;
}

void OnForeign(const uint8_t* data, int length, const winsock::sockaddr*) {
    Check(length >= 0 && length <= NWCFG_DATAGRAM_SIZE);
    Foreign().emplace_back(data, data + length);
}

uint16_t PortOf(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    Check(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0);
    return ntohs(local.sin_port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), true);
    (void)s_bReady;
    if (size < 1 || size > 2048) return 0;
    std::vector<uint8_t> datagram(data, data + size);
    if ((data[0] & 1) == 0) datagram[0] = nwTransport::NW_PACKET_TAG;

    Foreign().clear();
    nwTransportUDP transport;
    transport.SetForeignPacketCallback(&OnForeign);
    if (!transport.Open(0)) return 0;
    const int receiver = static_cast<int>(transport.GetSocket());
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    Check(sender >= 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(PortOf(receiver));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                             sizeof(to)) == static_cast<ssize_t>(datagram.size());
    pollfd ready{receiver, POLLIN, 0};
    if (sent) poll(&ready, 1, 100);

    // One byte more than a datagram holds, to see that nothing is written past the capacity.
    auto buffer = std::make_unique<uint8_t[]>(NWCFG_DATAGRAM_SIZE + 1);
    buffer[NWCFG_DATAGRAM_SIZE] = 0x5A;
    cBitStreamReader reader(buffer.get(), NWCFG_DATAGRAM_SIZE);
    nwAddress from;
    int received = 0;
    const bool taken = transport.Receive(reader, from, received);
    Check(buffer[NWCFG_DATAGRAM_SIZE] == 0x5A);
    const bool oversized = datagram.size() > size_t(NWCFG_DATAGRAM_SIZE);
    if (taken) {
        Check(sent && !oversized && datagram[0] == nwTransport::NW_PACKET_TAG);
        Check(received >= 1 && size_t(received) == datagram.size());
        Check(std::memcmp(buffer.get(), datagram.data(), datagram.size()) == 0);
        Check(from == nwTransportUDP::MakeAddress(INADDR_LOOPBACK, PortOf(sender)));
        Check(Foreign().empty());
    } else if (sent && ready.revents & POLLIN) {
        if (oversized) {
            Check(Foreign().empty() && transport.GetMalformedCount() == 1);
        } else {
            Check(datagram[0] != nwTransport::NW_PACKET_TAG);
            Check(Foreign().size() == 1 && Foreign()[0].size() == datagram.size() &&
                  std::memcmp(Foreign()[0].data(), datagram.data(), datagram.size()) == 0);
        }
    }
    close(sender);
    return 0;
}
