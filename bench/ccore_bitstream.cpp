// Bit-stream writes and reads of 1,400-byte packets, beside memcpy of the same bytes as a floor.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ccore/cbitstream.h"

namespace {

constexpr int PACKET = 1400;
constexpr int MIXED[] = {1, 3, 8, 13, 32};

// Fields of `width` bits (0: the mixed cycle of 1, 3, 8, 13 and 32) that fill a packet.
std::vector<int> Widths(int width) {
    std::vector<int> w;
    for (int bits = 0, i = 0;; ++i) {
        int n = width ? width : MIXED[i % 5];
        if (bits + n > PACKET * 8) break;
        w.push_back(n);
        bits += n;
    }
    return w;
}

void BM_BitStreamWrite(benchmark::State& state) {
    std::vector<int> widths = Widths(static_cast<int>(state.range(0)));
    static uint8_t s_packet[PACKET];
    uint32_t v = 0x9E3779B9u;
    for (auto _ : state) {
        cBitStreamWriter w(s_packet, PACKET);
        for (int n : widths) {
            w.TransferU(v & (~0u >> (32 - n)), n);
            v = v * 1664525u + 1013904223u;
        }
        benchmark::DoNotOptimize(s_packet);
    }
    state.SetBytesProcessed(state.iterations() * PACKET);
    state.SetItemsProcessed(state.iterations() * widths.size());
}

void BM_BitStreamRead(benchmark::State& state) {
    std::vector<int> widths = Widths(static_cast<int>(state.range(0)));
    static uint8_t s_packet[PACKET];
    for (int i = 0; i < PACKET; ++i) s_packet[i] = static_cast<uint8_t>(i * 131);
    for (auto _ : state) {
        cBitStreamReader r(s_packet, PACKET);
        uint32_t sum = 0;
        for (int n : widths) sum += r.ReadU(n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * PACKET);
    state.SetItemsProcessed(state.iterations() * widths.size());
}
// 0 is the mixed packet.
BENCHMARK(BM_BitStreamWrite)->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Arg(13)->Arg(32);
BENCHMARK(BM_BitStreamRead)->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Arg(13)->Arg(32);

void BM_memcpy_packet(benchmark::State& state) {
    static uint8_t s_from[PACKET], s_to[PACKET];
    for (auto _ : state) {
        benchmark::DoNotOptimize(s_from);
        std::memcpy(s_to, s_from, PACKET);
        benchmark::DoNotOptimize(s_to);
    }
    state.SetBytesProcessed(state.iterations() * PACKET);
}
BENCHMARK(BM_memcpy_packet);

}  // namespace

BENCHMARK_MAIN();
