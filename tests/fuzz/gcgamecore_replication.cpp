// Fuzz target: the replication reader over hostile state, acknowledgement and save-game bytes. The
// first byte chooses the operation; the rest is the stream, in a buffer of exactly its size. The
// object reads groups of mixed fields, as replicate operations do. Each input meets a connection,
// a state and a counter of its own (fuzznet.h), so that a finding replays on its own.
// Assertions are findings
// Runs in CI: 7000

#include <cstdint>
#include <cstring>
#include <memory>

#include "ccore/cbitstream.h"
#include "fuzznet.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"

namespace {

struct cFuzzState {
    gcReplicationGroup m_groups[6];
    char m_name[24] = {};
    float m_fValue = 0.0f;
    int32_t m_nCount = 0;

    void Replicate(gcReplication& r) {
        for (gcReplicationGroup& g : m_groups) {
            cBitStreamReader* in = r.BeginReadGroup(&g);
            if (!in) continue;
            m_nCount = in->ReadS(12, true);
            m_fValue = in->ReadQuantized(8, 8, true);
            in->ReadString(m_name, sizeof(m_name));
            r.EndReadGroup();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cFuzzState state;
    if (size < 1) return 0;
    cFuzzNet net;  // made for this input alone
    nwConnection* connection = net.Connected();
    if (!connection) return 0;
    static const int OPS[] = {gcReplication::RVOP_NET_READ, gcReplication::RVOP_NET_READ_CRC,
                              gcReplication::RVOP_MEMCARD_READ};
    int op = OPS[data[0] % 3];
    size_t n = size - 1;
    auto bytes = std::make_unique<uint8_t[]>(n ? n : 1);
    if (n) std::memcpy(bytes.get(), data + 1, n);
    cBitStreamReader reader(n ? bytes.get() : nullptr, static_cast<int>(n));
    // The counter comes from this input alone, so that a finding replays on its own.
    gcReplication::SetCounter(static_cast<uint16_t>(data[0] >> 2));
    gcReplication r(op);
    if (op == gcReplication::RVOP_MEMCARD_READ)
        r.SetInStream(&reader);
    else
        r.InitNetRead(&reader, connection->GetHandle(), (data[0] & 0x80) != 0, (data[0] & 0x40) != 0);
    r.Replicate(&state);
    return 0;
}
