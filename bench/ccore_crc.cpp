// CRC-32 throughput beside zlib's crc32 and, when installed, libdeflate's.

#include <benchmark/benchmark.h>
#include <zlib.h>
#if defined(KG_BENCH_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include <random>
#include <vector>

#include "ccore/ccrc32.h"

namespace {

// One megabyte of bytes from a fixed seed, made on the first call and shared by all the benchmarks
// here. The largest size argument, 1 << 20, is exactly this length; a larger one would read past
// the end.
const std::vector<uint8_t>& Data() {
    static std::vector<uint8_t> s_data = [] {
        std::vector<uint8_t> d(1 << 20);
        std::mt19937 rng(5);
        for (uint8_t& b : d) b = static_cast<uint8_t>(rng());
        return d;
    }();
    return s_data;
}

void BM_cCrc32(benchmark::State& state) {
    const std::vector<uint8_t>& d = Data();
    size_t n = static_cast<size_t>(state.range(0));
    // The starting register value is passed in explicitly here, whereas zlib and libdeflate start
    // from 0 and do their inversions inside.
    for (auto _ : state) benchmark::DoNotOptimize(cCrc32(d.data(), n, 0xFFFFFFFFu));
    state.SetBytesProcessed(state.iterations() * n);
}
void BM_cCrc32Bytewise(benchmark::State& state) {
    const std::vector<uint8_t>& d = Data();
    size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(cCrc32Bytewise(d.data(), n, 0xFFFFFFFFu));
    state.SetBytesProcessed(state.iterations() * n);
}
void BM_zlib_crc32(benchmark::State& state) {
    const std::vector<uint8_t>& d = Data();
    size_t n = static_cast<size_t>(state.range(0));
    // The cast is needed because zlib takes its length as uInt, which is narrower than size_t on
    // 64-bit systems.
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, d.data(), static_cast<uInt>(n)));
    state.SetBytesProcessed(state.iterations() * n);
}
#if defined(KG_BENCH_LIBDEFLATE)
void BM_libdeflate_crc32(benchmark::State& state) {
    const std::vector<uint8_t>& d = Data();
    size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(libdeflate_crc32(0, d.data(), n));
    state.SetBytesProcessed(state.iterations() * n);
}
#endif
// A 1,400-byte packet, and 1 MB.
BENCHMARK(BM_cCrc32)->Arg(1400)->Arg(1 << 20);
BENCHMARK(BM_zlib_crc32)->Arg(1400)->Arg(1 << 20);
#if defined(KG_BENCH_LIBDEFLATE)
BENCHMARK(BM_libdeflate_crc32)->Arg(1400)->Arg(1 << 20);
#endif
BENCHMARK(BM_cCrc32Bytewise)->Arg(1400)->Arg(1 << 20);

// The bit-range form over a packet that starts mid-byte, as the stream writer folds it.
void BM_cCrc32Bits_unaligned(benchmark::State& state) {
    const std::vector<uint8_t>& d = Data();
    // The range runs from bit 3 to bit 11,203, which is 11,200 bits or 1400 bytes of data. It
    // touches 1401 bytes, since both ends fall inside a byte.
    for (auto _ : state) benchmark::DoNotOptimize(cCrc32Bits(d.data(), 3, 3 + 1400 * 8, 0xFFFFFFFFu));
    state.SetBytesProcessed(state.iterations() * 1400);
}
BENCHMARK(BM_cCrc32Bits_unaligned);

}  // namespace
