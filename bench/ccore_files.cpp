// Sequential reads through the file system (a loose file and a file inside data.pak) beside the C
// library's fread and read(2) of the same warm file; pack lookups in a pack of 10,000 entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ccore/cbufferedfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfilesystemfile.h"
#include "ccore/cpackfile.h"
#include "cpackwriter.h"

namespace {

constexpr size_t FILE_SIZE = 64u << 20;
constexpr int LOOKUP_ENTRIES = 10000;

std::vector<uint8_t> Content(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    return data;
}

// A data root with big.bin on disk and inside data.pak (after a few small files), made once.
struct cFixture {
    std::string root;
    std::string loose, packed;
    cFixture() {
        char folder[] = "/tmp/kg_bench_files_XXXXXX";
        root = mkdtemp(folder);
        std::vector<uint8_t> data = Content(FILE_SIZE);
        loose = root + "/big.bin";
        FILE* f = std::fopen(loose.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        cPackWriter writer;
        for (int i = 0; i < 8; ++i) writer.AddFile("small/file" + std::to_string(i), Content(1000 + i));
        writer.AddFile("data/big.bin", data);
        writer.WriteFile(root + "/data.pak");
        packed = root + "/data/big.bin";
        cBufferedFile::InitOverlappedMode();  // as start-up does: the game reads overlapped
        cFileSystem::SetDataRoot(root.c_str());
        cFileSystem::Init();
    }
    ~cFixture() {
        cFileSystem::Shutdown();
        std::system(("rm -rf " + root).c_str());
    }
};

cFixture& Files() {
    static cFixture s_fixture;
    return s_fixture;
}

// A page-aligned buffer (what a loader that streams big files allocates), or with an argument of 1
// one 16 bytes off a page, where unbuffered reads cannot go straight into it.
struct cChunk {
    explicit cChunk(size_t size, bool offPage = false)
        : m_pBlock(static_cast<uint8_t*>(std::aligned_alloc(4096, size + 4096))),
          m_pData(m_pBlock + (offPage ? 16 : 0)) {}
    ~cChunk() { std::free(m_pBlock); }
    uint8_t* m_pBlock;
    uint8_t* m_pData;
};

void ReadThroughFileSystem(benchmark::State& state, const std::string& path) {
    const uint32_t chunk = static_cast<uint32_t>(state.range(0));
    cChunk buffer(chunk, state.range(1) != 0);
    for (auto _ : state) {
        cFileSystemFile* file = cFileSystem::Open(path.c_str());
        size_t total = 0;
        while (uint32_t n = cFileSystem::Read(file, buffer.m_pData, chunk)) total += n;
        cFileSystem::Close(file);
        benchmark::DoNotOptimize(total);
        if (total != FILE_SIZE) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_SIZE);
}

void BM_FileSystemReadLoose(benchmark::State& state) { ReadThroughFileSystem(state, Files().loose); }
void BM_FileSystemReadPacked(benchmark::State& state) { ReadThroughFileSystem(state, Files().packed); }

void BM_Fread(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(chunk);
    for (auto _ : state) {
        FILE* f = std::fopen(Files().loose.c_str(), "rb");
        size_t total = 0;
        while (size_t n = std::fread(buffer.data(), 1, chunk, f)) total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_SIZE);
}

void BM_ReadSyscall(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    cChunk buffer(chunk, state.range(1) != 0);
    for (auto _ : state) {
        int fd = open(Files().loose.c_str(), O_RDONLY);
        size_t total = 0;
        ssize_t n;
        while ((n = read(fd, buffer.m_pData, chunk)) > 0) total += static_cast<size_t>(n);
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_SIZE);
}

// Wall time: the file system's reader waits for its read-ahead rather than spending CPU.
// The floor of any reader that goes through 32 KB block buffers: pread of each block into an
// aligned buffer, then a copy out in the caller's chunks (no locks, no read-ahead, no bookkeeping).
void BM_PreadThroughBlockBuffer(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(chunk);
    void* block = std::aligned_alloc(4096, 32768);
    for (auto _ : state) {
        int fd = open(Files().loose.c_str(), O_RDONLY);
        size_t total = 0;
        off_t offset = 0;
        ssize_t n;
        while ((n = pread(fd, block, 32768, offset)) > 0) {
            for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(chunk)) {
                size_t part = std::min(chunk, static_cast<size_t>(n - at));
                std::memcpy(buffer.data(), static_cast<uint8_t*>(block) + at, part);
                total += part;
            }
            offset += n;
        }
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    std::free(block);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_SIZE);
}

BENCHMARK(BM_FileSystemReadLoose)
    ->Args({4096, 0})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FileSystemReadPacked)
    ->Args({4096, 0})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Fread)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSyscall)
    ->Args({4096, 0})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreadThroughBlockBuffer)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pack of 10,000 GUID-named entries in 20 type folders, linked and indexed in memory.
struct cLookupPack {
    std::vector<uint32_t> directory, index;
    std::vector<std::string> paths;
    cPackFile pack;
    cLookupPack() {
        cPackWriter writer(512);
        std::mt19937 random(42);
        for (int i = 0; i < LOOKUP_ENTRIES; ++i) {
            std::string folder = "Type" + std::to_string(i % 20);
            uint32_t first = random(), second = random();
            writer.AddGuidFile(folder, first, second, "obj", {});
            char name[40];
            std::snprintf(name, sizeof(name), "/%08X%08X.obj", first, second);
            paths.push_back(folder + name);
        }
        std::vector<uint8_t> bytes = writer.Build();
        cPackFile::cHeader header;
        const char* reason;
        cPackFile::ParseHeader(bytes.data(), static_cast<uint32_t>(bytes.size()), bytes.size(), &header,
                               &reason);
        directory.resize(header.m_nDirectorySize / 4 + 1);
        std::memcpy(directory.data(), bytes.data() + header.m_nDirectoryBlock * header.m_nBlockSize,
                    header.m_nDirectorySize);
        pack.Link(reinterpret_cast<uint8_t*>(directory.data()), header, bytes.size(), &reason);
        index.resize(pack.GetIndexSize() / 4 + 1);
        pack.BuildIndex(index.data());
        std::shuffle(paths.begin(), paths.end(), random);
    }
};

cLookupPack& Lookups() {
    static cLookupPack s_pack;
    return s_pack;
}

void BM_PackFind(benchmark::State& state) {
    cLookupPack& p = Lookups();
    size_t i = 0;
    uint32_t block, size;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.pack.Find(p.paths[i].c_str(), &block, &size));
        i = (i + 1) % p.paths.size();
    }
}

// The plain scan from the root: compare names one by one, counting blocks.
void BM_PackFindScan(benchmark::State& state) {
    cLookupPack& p = Lookups();
    size_t i = 0;
    uint32_t block, size;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.pack.Find(p.pack.GetRoot(), p.paths[i].c_str(), &block, &size));
        i = (i + 1) % p.paths.size();
    }
}

// Baseline: a hash map from the lower-cased path, the lower-casing included.
void BM_UnorderedMapFind(benchmark::State& state) {
    cLookupPack& p = Lookups();
    std::unordered_map<std::string, uint32_t> map;
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(c));
        return s;
    };
    for (size_t i = 0; i < p.paths.size(); ++i) map[lower(p.paths[i])] = static_cast<uint32_t>(i);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(lower(p.paths[i])));
        i = (i + 1) % p.paths.size();
    }
}

BENCHMARK(BM_PackFind);
BENCHMARK(BM_PackFindScan);
BENCHMARK(BM_UnorderedMapFind);

}  // namespace
