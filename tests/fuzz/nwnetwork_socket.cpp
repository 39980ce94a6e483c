// Fuzz target: datagrams arriving at a listening socket of three slots through its transport, as
// its update receives them. The first byte chooses the sender: the connected client or one of
// three unknown machines (connect requests that may take the free slots, rejects, out-of-band
// messages, data for no connection); the rest is the datagram after its tag.
// Runs in CI: 8000

#include <cstdint>
#include <vector>

#include "fuzznet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1400) return 0;
    cFuzzNet net;  // made for this input alone
    if (!net.Connected()) return 0;
    nwAddress from = net.ClientAddress();
    int machine = data[0] & 3;
    if (machine) from.address[7] = static_cast<uint8_t>(from.address[7] + 16 * machine);
    std::vector<uint8_t> datagram(data, data + size);
    datagram[0] = 0xE8;  // the transport lets only tagged datagrams through
    net.Network().Inject(from, net.ServerAddress(), datagram);
    net.Step();
    return 0;
}
