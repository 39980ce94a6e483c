// Field streaming of a pool array: 1M floats through an object-file block (count, then one bulk
// run) against memcpy into a buffer and fwrite/fread of the same bytes; 100k floats through a bit
// stream, each in the short form, against the bare float transfers and a memcpy.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "benchscratch.h"
#include "ccore/cfile.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cstreamops.h"

namespace {

// Times whole float arrays going through object-file blocks and bit streams, next to plain copies
// and C file calls on the same amount of data. Value supplies the contents, and cPooledFloats
// holds them in a pool for the array operators, while the baselines use vectors. Read benchmarks
// first write their input in an inner scope, so the writer is destroyed before the timed loop
// starts. Each timed pass then opens a new file or stream and begins again at the start of the
// data.
constexpr int BLOCK_FLOATS = 1000000;
constexpr int STREAM_FLOATS = 100000;
// Every item at most 33 bits, and the count.
constexpr int STREAM_BYTES = (STREAM_FLOATS * 33 + 33 + 7) / 8 + 8;

// Each call replaces the one static string, so callers take a copy and not a reference.
const std::string& ScratchFile(const char* name) {
    static const cBenchScratch s_scratch("streams");
    static std::string s_path;
    s_path = s_scratch.File(name);
    return s_path;
}

// Values with a share of 0.0 and 1.0, which the short form sends in two bits.
float Value(int i) {
    // Half the values are 0 or 1. For i = 4 to 7 the results are 0, 1, 2.22 and 2.59, so the short
    // and the full encoding alternate in pairs.
    switch (i % 4) {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        default:
            return static_cast<float>(i) * 0.37f;
    }
}

// A float array inside a pool, as data classes hold them.
struct cPooledFloats {
    cStaticMemPool pool{"StreamBench", 16u << 20, 0};
    cArray<float>* array = nullptr;
    explicit cPooledFloats(int n) {
        // Placement new: the cArray header itself comes from the pool, so no delete expression may
        // be used on it. The destructor below undoes the two steps separately.
        array = new (pool.GetAllocator()->Alloc(sizeof(cArray<float>), 8, "bench", __LINE__)) cArray<float>();
        array->SetSize(n, 0.0f);
        for (int i = 0; i < n; ++i) (*array)[i] = Value(i);
    }
    ~cPooledFloats() {
        // The array is destroyed first, then its block is freed. Both happen in the destructor
        // body, which runs before the pool member is destroyed, so the pool still exists for them.
        array->~cArray<float>();
        cMemFree(array);
    }
};

// -- Blocks ------------------------------------------------------------------------------------

void BM_ArrayBlockWrite(benchmark::State& state) {
    cPooledFloats floats(BLOCK_FLOATS);
    const std::string path = ScratchFile("array.obj");
    for (auto _ : state) {
        cFile file;
        file.Create(path.c_str());
        cWriteBlock block(file, 1);
        block << *floats.array;
        block.End();
        file.Close();
    }
    // Counts the 4,000,000 bytes of floats; the element count in front of them is left out here
    // and in the other block benchmarks.
    state.SetBytesProcessed(state.iterations() * BLOCK_FLOATS * 4);
}

void BM_ArrayBlockRead(benchmark::State& state) {
    cPooledFloats floats(BLOCK_FLOATS);
    const std::string path = ScratchFile("array.obj");
    {
        // Writes the input once. The block is declared after the file and so is destroyed before
        // it, and both are gone before the first Open below.
        cFile file;
        file.Create(path.c_str());
        cWriteBlock block(file, 1);
        block << *floats.array;
    }
    for (auto _ : state) {
        cFile file;
        file.Open(path.c_str());
        cReadBlock block(file, 1, true);
        block >> *floats.array;  // the same count: read in place
        block.End();
        file.Close();
        benchmark::DoNotOptimize(floats.array->GetData()[BLOCK_FLOATS - 1]);
    }
    state.SetBytesProcessed(state.iterations() * BLOCK_FLOATS * 4);
}

void BM_memcpyIntoBuffer(benchmark::State& state) {
    // The extra element leaves room for the 4-byte count, which is copied over the first float's
    // place; the values start at buffer.data() + 1.
    std::vector<float> source(BLOCK_FLOATS), buffer(BLOCK_FLOATS + 1);
    for (int i = 0; i < BLOCK_FLOATS; ++i) source[i] = Value(i);
    for (auto _ : state) {
        const uint32_t count = BLOCK_FLOATS;
        std::memcpy(buffer.data(), &count, 4);
        std::memcpy(buffer.data() + 1, source.data(), BLOCK_FLOATS * 4);
        // A compiler barrier on memory, placed here because nothing in the loop reads the buffer
        // back.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * BLOCK_FLOATS * 4);
}

void BM_fwriteArray(benchmark::State& state) {
    std::vector<float> source(BLOCK_FLOATS);
    for (int i = 0; i < BLOCK_FLOATS; ++i) source[i] = Value(i);
    const std::string path = ScratchFile("plain.bin");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        const uint32_t count = BLOCK_FLOATS;
        std::fwrite(&count, 4, 1, f);
        // One call for the whole run, unlike the call per value in the object benchmarks, since
        // the array operator it is compared with also handles the array as a bulk run.
        std::fwrite(source.data(), 4, BLOCK_FLOATS, f);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * BLOCK_FLOATS * 4);
}

void BM_freadArray(benchmark::State& state) {
    std::vector<float> dest(BLOCK_FLOATS);
    const std::string path = ScratchFile("plain.bin");
    {
        // The file holds the count and a million zeros, as dest has not been filled; fread's work
        // does not depend on the values.
        FILE* f = std::fopen(path.c_str(), "wb");
        const uint32_t count = BLOCK_FLOATS;
        std::fwrite(&count, 4, 1, f);
        std::fwrite(dest.data(), 4, BLOCK_FLOATS, f);
        std::fclose(f);
    }
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        uint32_t count = 0;
        // The count is checked before it is used as a length, so a short or different file cannot
        // make fread write past dest. In that case dest just keeps its contents.
        if (std::fread(&count, 4, 1, f) == 1 && count == BLOCK_FLOATS) std::fread(dest.data(), 4, count, f);
        std::fclose(f);
        benchmark::DoNotOptimize(dest[BLOCK_FLOATS - 1]);
    }
    state.SetBytesProcessed(state.iterations() * BLOCK_FLOATS * 4);
}

// -- Bit streams -------------------------------------------------------------------------------

void BM_ArrayTransfer(benchmark::State& state) {
    cPooledFloats floats(STREAM_FLOATS);
    // STREAM_BYTES comes to 412,513: 3,300,033 bits round up to 412,505 bytes, and 8 are added.
    // Value's mix needs much less, since half the floats take two bits: at most 1,750,000 bits
    // plus the count.
    std::vector<uint8_t> buffer(STREAM_BYTES);
    for (auto _ : state) {
        cBitStreamWriter stream(buffer.data(), STREAM_BYTES);
        stream << *floats.array;
        // Inside the timed loop, so that finishing the stream is part of the measured cost, as it
        // is in BM_TransferFloatLoop.
        stream.Flush();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * STREAM_FLOATS);
}

void BM_TransferFloatLoop(benchmark::State& state) {
    std::vector<float> source(STREAM_FLOATS);
    for (int i = 0; i < STREAM_FLOATS; ++i) source[i] = Value(i);
    std::vector<uint8_t> buffer(STREAM_BYTES);
    for (auto _ : state) {
        cBitStreamWriter stream(buffer.data(), STREAM_BYTES);
        // Sends the count ahead of the floats, so this loop does by hand what the array operator
        // does in BM_ArrayTransfer. A reader has to use the same width and flag.
        stream.TransferS(STREAM_FLOATS, 32, true);
        for (float f : source) stream.TransferFloat(f, true);
        stream.Flush();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * STREAM_FLOATS);
}

void BM_ArrayReadBits(benchmark::State& state) {
    cPooledFloats floats(STREAM_FLOATS);
    std::vector<uint8_t> buffer(STREAM_BYTES);
    {
        cBitStreamWriter stream(buffer.data(), STREAM_BYTES);
        stream << *floats.array;
    }
    for (auto _ : state) {
        cBitStreamReader stream(buffer.data(), STREAM_BYTES);
        // The array already has STREAM_FLOATS elements and the stream carries the same count, so
        // the size stays the same from pass to pass.
        stream >> *floats.array;
        benchmark::DoNotOptimize(floats.array->GetData()[STREAM_FLOATS - 1]);
    }
    state.SetItemsProcessed(state.iterations() * STREAM_FLOATS);
}

void BM_ReadFloatLoop(benchmark::State& state) {
    std::vector<float> dest(STREAM_FLOATS);
    std::vector<uint8_t> buffer(STREAM_BYTES);
    {
        cBitStreamWriter stream(buffer.data(), STREAM_BYTES);
        stream.TransferS(STREAM_FLOATS, 32, true);
        for (int i = 0; i < STREAM_FLOATS; ++i) stream.TransferFloat(Value(i), true);
    }
    for (auto _ : state) {
        cBitStreamReader stream(buffer.data(), STREAM_BYTES);
        // Mirrors the TransferS call above with the same 32 and true; other arguments would
        // misread the count and shift every float after it.
        const int n = stream.ReadS(32, true);
        // Bounded twice: n is what the stream says, STREAM_FLOATS is what dest can hold. A larger
        // n stops at the end of dest, and a smaller or negative one leaves the rest untouched.
        for (int i = 0; i < n && i < STREAM_FLOATS; ++i) dest[i] = stream.ReadFloat(true);
        benchmark::DoNotOptimize(dest[STREAM_FLOATS - 1]);
    }
    state.SetItemsProcessed(state.iterations() * STREAM_FLOATS);
}

// A lower bound for the stream benchmarks: 400,000 bytes copied with no encoding.
void BM_memcpyStreamFloats(benchmark::State& state) {
    std::vector<float> source(STREAM_FLOATS), dest(STREAM_FLOATS);
    for (int i = 0; i < STREAM_FLOATS; ++i) source[i] = Value(i);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), STREAM_FLOATS * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * STREAM_FLOATS);
}

}  // namespace

// Registered from outside the unnamed namespace, whose names remain visible in the rest of this
// source file. Writes and their baselines are listed before reads, so the report shows them side
// by side.
BENCHMARK(BM_ArrayBlockWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpyIntoBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fwriteArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrayBlockRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_freadArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrayTransfer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransferFloatLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrayReadBits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFloatLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpyStreamFloats)->Unit(benchmark::kMicrosecond);
