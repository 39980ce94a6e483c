#pragma once
// One part of a replicated object's state: per connection slot, the checksum of what was last
// sent, how often it is still repeated unchanged, and when the group was last touched.

#include <cstdint>

#include "nwnetwork/nwconfig.h"

class gcReplicationGroup {
public:
    // The slot the group was last written for.
    uint8_t m_nLastConnection = 0;
    // Sends still due although unchanged.
    int8_t m_nRepeats[NWCFG_MAX_CONNECTIONS] = {};
    // Low byte of the replication counter when last written (state) or received.
    uint8_t m_nStamps[NWCFG_MAX_CONNECTIONS] = {};
    // Low 16 bits of the checksum of the data as last sent; 0 is none recorded.
    uint16_t m_nCrcs[NWCFG_MAX_CONNECTIONS] = {};
};
