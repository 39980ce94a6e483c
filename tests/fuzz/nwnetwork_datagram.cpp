// Fuzz target: whole datagrams as a socket receives them. The first byte chooses the sender: the
// connected client (its connection reads the sub-packets) or an unknown address (the
// connectionless path: connect requests, rejects and out-of-band messages, test messages
// registered). The datagram sits in a buffer of exactly its size, so any read outside it is caught.
// Runs in CI: 7000

#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzznet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1401) return 0;
    cFuzzNet net;  // made for this input alone
    nwConnection* connection = net.Connected();
    if (!connection) return 0;
    bool known = (data[0] & 1) != 0;
    size_t n = size - 1;
    auto datagram = std::make_unique<uint8_t[]>(n);
    std::memcpy(datagram.get(), data + 1, n);
    datagram[0] = 0xE8;  // the transport lets only tagged datagrams through
    nwAddress from = net.ClientAddress();
    if (!known) from.address[7] ^= 0x40;  // another machine
    net.Server()->HandleDatagram(datagram.get(), static_cast<int>(n), from);
    net.Step();
    return 0;
}
