// Replication: the group checksum over bit ranges beside zlib's crc32 over the same bytes, and a
// state pass over unchanged groups beside a full write of the same groups.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "benchwatch.h"
#include "ccore/cbitstream.h"
#include "ccore/ccrc32.h"
#include "ccore/clog.h"
#include "common/memtransport.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "nwnetwork/nwsocket.h"

namespace {

constexpr int GROUPS = 2000;

struct cRange {
    int m_nFrom, m_nTo;
};

// Group ranges as a state pass leaves them: 40 to 200 bits, each starting after a presence bit.
const std::vector<cRange>& Ranges() {
    static std::vector<cRange> s_ranges = [] {
        std::vector<cRange> r;
        std::mt19937 rng(9);
        int at = 0;
        for (int i = 0; i < GROUPS; ++i) {
            int length = 40 + static_cast<int>(rng() % 161);
            r.push_back({at + 1, at + 1 + length});
            at += 1 + length;
        }
        return r;
    }();
    return s_ranges;
}

const std::vector<uint8_t>& Bytes() {
    static std::vector<uint8_t> s_bytes = [] {
        std::vector<uint8_t> b(static_cast<size_t>(Ranges().back().m_nTo / 8 + 16));
        std::mt19937 rng(4);
        for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
        return b;
    }();
    return s_bytes;
}

void BM_GroupCrc_cCrc32Bits(benchmark::State& state) {
    const std::vector<uint8_t>& b = Bytes();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const cRange& r : Ranges()) sum += cCrc32Bits(b.data(), r.m_nFrom, r.m_nTo, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * GROUPS);
}

// Baseline: zlib over the bytes that hold each range.
void BM_GroupCrc_zlib(benchmark::State& state) {
    const std::vector<uint8_t>& b = Bytes();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const cRange& r : Ranges()) {
            int first = r.m_nFrom / 8, last = (r.m_nTo + 7) / 8;
            sum += static_cast<uint32_t>(crc32(0, b.data() + first, static_cast<uInt>(last - first)));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * GROUPS);
}

// 2,000 entity-like groups: an id, a quantized position and heading, a state word.
struct cBenchState {
    struct Item {
        gcReplicationGroup m_group;
        uint32_t m_nId;
        float m_pos[3];
        float m_fHeading;
        uint32_t m_nState;
    };
    std::vector<Item> m_items;
    int m_nDelay = 30;

    cBenchState() : m_items(GROUPS) {
        std::mt19937 rng(2);
        for (Item& it : m_items) {
            it.m_nId = rng() % 100000;
            for (float& p : it.m_pos) p = static_cast<float>(rng() % 4000) / 8.0f;
            it.m_fHeading = static_cast<float>(rng() % 360);
            it.m_nState = rng();
        }
    }
    void Replicate(gcReplication& r) {
        for (Item& it : m_items) {
            cBitStreamWriter* w = r.BeginWriteGroup(&it.m_group, m_nDelay);
            if (!w) continue;
            w->TransferU(it.m_nId, 32, true);
            for (float p : it.m_pos) w->TransferQuantized(p, 12, 4);
            w->TransferQuantized(it.m_fHeading, 10, 3);
            w->TransferU(it.m_nState, 32);
            r.EndWriteGroup();
        }
    }
};

// A live connection for the pass's bookkeeping slot.
struct cBenchLink {
    cBenchLink() {
        cLogSetOutput(&BenchQuietLog, 0);
        auto* a = cMemTransport::Make(m_network, 1);
        auto* b = cMemTransport::Make(m_network, 2);
        nwAddress to = a->GetAddress();
        m_hServer = nwSocket::Create(a, 101, 1, 1024);
        m_hClient = nwSocket::Create(b, 101, 1, 1024);
        m_hConnection = nwSocket::FromHandle(m_hClient)->Connect(to, "", false, nullptr);
    }
    ~cBenchLink() {
        nwSocket::Destroy(m_hClient);
        nwSocket::Destroy(m_hServer);
    }
    cMemNetwork m_network;
    nwSocketHandle m_hServer, m_hClient;
    nwConnectionHandle m_hConnection;
};

std::vector<uint8_t> s_buffer(64 * 1024);

void Pass(cBenchState& s, nwConnectionHandle h, bool full, int advance = 1) {
    gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + advance));
    cBitStreamWriter out(s_buffer.data(), static_cast<int>(s_buffer.size()));
    gcReplication r(gcReplication::RVOP_NET_WRITE);
    r.InitNetWrite(&out, h, full, true);
    r.Replicate(&s);
    benchmark::DoNotOptimize(out.GetOffset());
}

// Unchanged groups after their three sends, over successive steps with the game's update delay of
// 30 and the counter advancing as the game advances it: 29 steps of presence bits, then one that
// writes every group again, checks its checksum and drops it.
void BM_Replicate_Unchanged(benchmark::State& state) {
    cBenchLink link;
    cBenchState s;
    for (int i = 0; i < 200; ++i) Pass(s, link.m_hConnection, false);
    for (auto _ : state) Pass(s, link.m_hConnection, false);
    state.SetItemsProcessed(state.iterations() * GROUPS);
}

// The same with the counter held inside the update delay, so that no checksum step runs: the cost
// of the presence bits alone.
void BM_Replicate_UnchangedCounterHeld(benchmark::State& state) {
    cBenchLink link;
    cBenchState s;
    for (int i = 0; i < 200; ++i) Pass(s, link.m_hConnection, false);
    for (auto _ : state) Pass(s, link.m_hConnection, false, 0);
    state.SetItemsProcessed(state.iterations() * GROUPS);
}

// The same groups unchanged with an update delay of 1: every group is written, checked and
// dropped at every step.
void BM_Replicate_UnchangedEveryStep(benchmark::State& state) {
    cBenchLink link;
    cBenchState s;
    s.m_nDelay = 1;
    for (int i = 0; i < 4; ++i) Pass(s, link.m_hConnection, false);
    for (auto _ : state) Pass(s, link.m_hConnection, false);
    state.SetItemsProcessed(state.iterations() * GROUPS);
}

// Baseline: a full write of every group.
void BM_Replicate_Full(benchmark::State& state) {
    cBenchLink link;
    cBenchState s;
    for (auto _ : state) Pass(s, link.m_hConnection, true);
    state.SetItemsProcessed(state.iterations() * GROUPS);
}

BENCHMARK(BM_GroupCrc_cCrc32Bits);
BENCHMARK(BM_GroupCrc_zlib);
BENCHMARK(BM_Replicate_Unchanged);
BENCHMARK(BM_Replicate_UnchangedCounterHeld);
BENCHMARK(BM_Replicate_UnchangedEveryStep);
BENCHMARK(BM_Replicate_Full);

}  // namespace
