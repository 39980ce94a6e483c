// Fuzz target: field streaming from hostile bytes. The first input byte picks the form; the rest is
// read either as a bit stream (network input) or, behind a valid file header, as one versioned
// block, into a record of arrays that already hold items: floats, arrays of 8-bit values, names
// and 16-bit values. Invariants: no array ends up holding more items than the input had room for
// (a refused count leaves the array as it was), and every block the reads took is freed.
// Runs in CI: 15000

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "fuzzstreamrecord.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("streams");
    return s_path;
}

bool WriteInput(const uint8_t* data, size_t size) { return WriteFuzzObjectFile(ScratchPath(), data, size); }

void ReadBlock(cFuzzStreamRecord& record, int before, const uint8_t* data, size_t size) {
    if (!WriteInput(data, size)) return;
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    cReadBlock block(file, 1, true);
    const uint32_t room = block.GetBytesLeft();
    record.ReadFrom(block);
    if (!record.Within(before, room)) std::abort();
    block.End();
    file.Close(true);
}

void ReadBits(cFuzzStreamRecord& record, int before, const uint8_t* data, size_t size) {
    cBitStreamReader stream(data, static_cast<int>(size));
    record.ReadFrom(stream);
    if (!record.Within(before, static_cast<uint32_t>(size) * 8)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), true);
    static cStaticMemPool s_pool("FuzzStreams", 0x400000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x2000) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    void* memory = s_pool.GetAllocator()->Alloc(sizeof(cFuzzStreamRecord), 8, "fuzz", __LINE__);
    if (!memory) std::abort();
    auto* record = new (memory) cFuzzStreamRecord();
    const int before = (data[0] >> 1) % 4;
    record->Fill(before);
    if (data[0] & 1)
        ReadBits(*record, before, data + 1, size - 1);
    else
        ReadBlock(*record, before, data + 1, size - 1);
    record->~cFuzzStreamRecord();
    cMemFree(record);
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
