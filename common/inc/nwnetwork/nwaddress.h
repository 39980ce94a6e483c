#pragma once
// A peer's address: the transport type and 16 bytes in the transport's own format (for UDP the
// IPv4 socket address image). All zero is the empty address.

#include <cstdint>
#include <cstring>

enum nwTransportType : int32_t { NWTT_UDP = 1 };

struct nwAddress {
    int32_t transportType = 0;
    uint8_t address[16] = {};

    // Back to the empty address.
    void Clear() { *this = nwAddress(); }
    bool IsEmpty() const { return *this == nwAddress(); }
    // Equal when the type and all 16 bytes are.
    bool operator==(const nwAddress& other) const {
        return transportType == other.transportType &&
               std::memcmp(address, other.address, sizeof(address)) == 0;
    }
};
static_assert(sizeof(nwAddress) == 20);
