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

// Field values made before the run, so that only the writer is timed.
std::vector<uint32_t> Values(const std::vector<int>& widths) {
    std::vector<uint32_t> values;
    uint32_t v = 0x9E3779B9u;
    for (int n : widths) {
        values.push_back(v & (~0u >> (32 - n)));
        v = v * 1664525u + 1013904223u;
    }
    return values;
}

// Each field through the writer's own TransferU.
void BM_BitStreamWrite(benchmark::State& state) {
    std::vector<int> widths = Widths(static_cast<int>(state.range(0)));
    std::vector<uint32_t> values = Values(widths);
    static uint8_t s_packet[PACKET];
    for (auto _ : state) {
        cBitStreamWriter w(s_packet, PACKET);
        for (size_t i = 0; i < widths.size(); ++i) w.TransferU(values[i], widths[i]);
        benchmark::DoNotOptimize(w.GetNumBytes());
        benchmark::DoNotOptimize(s_packet);
    }
    state.SetBytesProcessed(state.iterations() * PACKET);
    state.SetItemsProcessed(state.iterations() * widths.size());
}

// The same fields in one run: cursor and scratch word in registers, one hand-back at the end.
void BM_BitStreamWriteRun(benchmark::State& state) {
    std::vector<int> widths = Widths(static_cast<int>(state.range(0)));
    std::vector<uint32_t> values = Values(widths);
    static uint8_t s_packet[PACKET];
    for (auto _ : state) {
        cBitStreamWriter w(s_packet, PACKET);
        {
            cBitStreamWriter::cRun run(w);
            for (size_t i = 0; i < widths.size(); ++i) run.TransferU(values[i], widths[i]);
        }
        benchmark::DoNotOptimize(w.GetNumBytes());
        benchmark::DoNotOptimize(s_packet);
    }
    state.SetBytesProcessed(state.iterations() * PACKET);
    state.SetItemsProcessed(state.iterations() * widths.size());
}

// A message's fields as code writes them: the widths are constants, one group of the mixed cycle
// after another until the packet is full.
void BM_BitStreamWriteMessage(benchmark::State& state) {
    std::vector<uint32_t> values = Values(Widths(0));
    const size_t groups = values.size() / 5;
    static uint8_t s_packet[PACKET];
    for (auto _ : state) {
        cBitStreamWriter w(s_packet, PACKET);
        {
            cBitStreamWriter::cRun run(w);
            for (size_t g = 0; g < groups; ++g) {
                const uint32_t* v = &values[g * 5];
                run.TransferU(v[0], 1);
                run.TransferU(v[1], 3);
                run.TransferU(v[2], 8);
                run.TransferU(v[3], 13);
                run.TransferU(v[4], 32);
            }
        }
        benchmark::DoNotOptimize(w.GetNumBytes());
        benchmark::DoNotOptimize(s_packet);
    }
    state.SetBytesProcessed(state.iterations() * PACKET);
    state.SetItemsProcessed(state.iterations() * groups * 5);
}
BENCHMARK(BM_BitStreamWriteMessage);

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
BENCHMARK(BM_BitStreamWriteRun)->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Arg(13)->Arg(32);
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
