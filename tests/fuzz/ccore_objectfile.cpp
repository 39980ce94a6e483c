// Fuzz target: the object-file reader over hostile bytes. The input, behind a valid header, is
// written to a scratch file and read the way classes read: a nest of versioned blocks with values,
// names, fixed strings, GUIDs, arrays and owned objects (cNamed by id, skipped references). The
// first input byte chooses the reads. Invariants: no read outside the file or the destination
// buffers, names and strings stay terminated, and every object made is freed.
// Runs in CI: 5000

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cname.h"
#include "ccore/cnamed.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("objectfile");
    return s_path;
}

bool WriteInput(const uint8_t* data, size_t size, bool stripped) {
    return WriteFuzzObjectFile(ScratchPath(), data, size, stripped);
}

bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// One block's worth of reads, chosen by the op bits; nests once.
void ReadBlock(cFile& file, cMemPool* pool, uint8_t ops, int depth) {
    cReadBlock block(file, 1 + (ops & 3), true);
    uint32_t values[8];
    int16_t shorts[8];
    bool bools[8];
    block.ReadU32Array(static_cast<int>(block.ReadU8() % 9), values);
    block.ReadS16Array(static_cast<int>(block.ReadU8() % 9), shorts);
    block.ReadBools(static_cast<int>(block.ReadU8() % 9), bools);
    cName name;
    block.ReadName(name);
    if (!Terminated(name.c_str(), cName::MAX_LENGTH) || name.GetLength() > 19) std::abort();
    if (ops & 0x10) {
        cFixedString text;
        text.Read(block);
        if (!Terminated(text.c_str(), cFixedString::cFIXEDSTRING_SIZE)) std::abort();
    }
    cGUID guid;
    guid.Read(block);
    cBase* slot = nullptr;
    block.ReadObject(pool, nullptr, slot);
    cNamed* named = nullptr;
    block.ReadObject(pool, nullptr, named);
    if (named && !Terminated(named->GetName(), cName::MAX_LENGTH)) std::abort();
    block.SkipObjectRef();
    if (depth < 2 && (ops & 0x20)) ReadBlock(file, pool, static_cast<uint8_t>(ops >> 1), depth + 1);
    if (ops & 0x40) block.Skip();
    block.End();
    delete slot;
    delete named;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), true);
    static cStaticMemPool s_pool("FuzzObjectFile", 0x40000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    uint8_t ops = data[0];
    if (!WriteInput(data + 1, size - 1, ops & 0x80)) return 0;
    uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        ReadBlock(file, &s_pool, ops, 0);
        ReadBlock(file, &s_pool, static_cast<uint8_t>(ops * 7), 0);
        file.Close(true);
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
