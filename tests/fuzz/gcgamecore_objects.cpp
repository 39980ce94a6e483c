// Fuzz target: game-core records that no other target reaches, read through the object-file path.
// The input's first byte picks the class (fuzzgamecoreobjects.h: the parts read through the object
// part, widgets, voice-overs, the named sets, an action, a value and an l-value around the
// expression's record, functions, enumeration entries, the script's numbers, players, profiles and
// viewports); the rest, behind a valid header, is read as its record in a pool, then copied into a
// fresh object. Invariants: no read outside the file, and once both objects are gone the pool holds
// what it held before.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "fuzzgamecoreobjects.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("gameobjects");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), true);
    static cStaticMemPool s_pool("FuzzGameObjects", 0x100000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzGameCoreKinds>(
        data[0], [&]<class T>() { FuzzReadAndCopy<T>(s_pool, ScratchPath(), [](T&) {}); });
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
