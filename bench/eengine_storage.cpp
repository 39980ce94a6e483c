// Save storage: Save then Load of one 294,912-byte item (a save game) through eMemCardPlatform, on
// the frozen test clock so that the fixed 100 ms wait costs nothing, beside the bare work it stands
// on: zlib's crc32, write(2) to a temporary file, rename(2) over the item, and read(2) back with a
// second crc32.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/cbufferedfile.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "cpackwriter.h"
#include "eengine/esave/ememcardloadrequest.h"
#include "eengine/esave/ememcardplatform.h"
#include "eengine/esave/ememcardsaverequest.h"
#include "win32/wintime.h"

namespace {

// Two benchmarks send the same buffer to disk and back, one through the memory card layer and one
// through plain system calls. Both take their buffers and folder from one static fixture, built by
// the first call to Fixture before its loop starts and torn down at exit. The fixture makes the
// folders, starts the file system on them, then the card layer, and freezes the clock last.
// Failures go to the benchmark state as an error.
constexpr int32_t ITEM_SIZE = 294912;

struct cFixture {
    std::string root;
    std::vector<uint8_t> data;
    std::vector<uint8_t> back;
    cFixture() : data(ITEM_SIZE), back(ITEM_SIZE) {
        char folder[] = "/tmp/kg_bench_storage_XXXXXX";
        root = mkdtemp(folder);
        // open with O_CREAT makes a file but not its folders, so save/bench has to exist before
        // the plain loop runs.
        std::system(("mkdir -p '" + root + "/data' '" + root + "/save/bench'").c_str());
        // A game always has its pack; an empty one keeps the file system from warning of none.
        cPackWriter().WriteFile(root + "/data/data.pak");
        // The multiply and shift vary the bytes: i = 1 gives 2654435761 >> 11 = 1296111, whose low
        // byte is 239.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
        cBufferedFile::InitOverlappedMode();
        cFileSystem::SetDataRoot((root + "/data").c_str());
        cFileSystem::Init();
        eMemCardPlatform::Init();
        PlatFreezePerformanceCounter(TRUE);
    }
    ~cFixture() {
        PlatFreezePerformanceCounter(FALSE);
        cFileSystem::Shutdown();
        std::system(("rm -rf '" + root + "'").c_str());
    }
};

cFixture& Fixture() {
    static cFixture s_fixture;
    return s_fixture;
}

void BM_MemCardSaveLoad(benchmark::State& state) {
    cFixture& f = Fixture();
    for (auto _ : state) {
        {
            eMemCardSaveRequest save;
            save.m_szFolder = "bench";
            save.m_szName = "slot1.sav";
            save.m_nHeader = cCore::GetBuildId();
            save.m_pData = f.data.data();
            save.m_nSize = ITEM_SIZE;
            // Iterations reuse one slot, so from the second on the item is already there.
            save.m_bOverwrite = true;
            eMemCardPlatform::Save(save);
        }
        eMemCardLoadRequest load;
        load.m_szFolder = "bench";
        load.m_szName = "slot1.sav";
        load.m_nHeader = cCore::GetBuildId();
        load.m_pData = f.back.data();
        load.m_nSize = ITEM_SIZE;
        eMemCardPlatform::Load(load);
        if (eMemCardPlatform::GetStatus() != 0) state.SkipWithError("save or load failed");
        benchmark::DoNotOptimize(f.back.data());
    }
    // Counts the item once out and once back: 589,824 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * ITEM_SIZE * 2);
}
BENCHMARK(BM_MemCardSaveLoad)->Unit(benchmark::kMicrosecond);

void BM_CrcWriteRenameRead(benchmark::State& state) {
    cFixture& f = Fixture();
    std::string item = f.root + "/save/bench/plain.sav";
    std::string temp = item + ".tmp";
    for (auto _ : state) {
        uint32_t header[3] = {1, static_cast<uint32_t>(crc32(0, f.data.data(), ITEM_SIZE)), ITEM_SIZE};
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = write(fd, header, sizeof(header)) == sizeof(header) &&
                  write(fd, f.data.data(), ITEM_SIZE) == ITEM_SIZE;
        // close stands first in the chain so that it runs even after a short write. rename runs
        // only if all before it succeeded, so a failed write leaves the previous item in place.
        ok = close(fd) == 0 && ok && rename(temp.c_str(), item.c_str()) == 0;
        fd = open(item.c_str(), O_RDONLY);
        ok = ok && read(fd, header, sizeof(header)) == sizeof(header) &&
             read(fd, f.back.data(), ITEM_SIZE) == ITEM_SIZE;
        close(fd);
        // header now holds what the file gave back, so the sum of the bytes read is checked
        // against the stored one.
        ok = ok && crc32(0, f.back.data(), ITEM_SIZE) == header[1];
        if (!ok) state.SkipWithError("plain save or load failed");
        benchmark::DoNotOptimize(f.back.data());
    }
    state.SetBytesProcessed(state.iterations() * ITEM_SIZE * 2);
}
BENCHMARK(BM_CrcWriteRenameRead)->Unit(benchmark::kMicrosecond);

}  // namespace
