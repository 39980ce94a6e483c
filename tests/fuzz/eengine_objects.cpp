// Fuzz target: engine records that no other target reaches, read through the object-file path. The
// input's first byte picks the class (fuzzengineobjects.h: static and dynamic geoms, the static
// geom template, material sets, the lens flare, the sound, the surface property, the simulated
// controller around the physics controller's record, five asset groups, the light, projector and
// shadow geoms, the controllers' records); the rest, behind a valid header, is read as its record
// in a pool, then copied into a fresh object. Invariants: no read outside the file, and once both
// objects are gone the pool holds what it held before.
// Runs in CI: 3000

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "fuzzengineobjects.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("objects");
    return s_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), true);
    static cStaticMemPool s_pool("FuzzEngineObjects", 0x100000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzEngineKinds>(data[0],
                                    [&]<class T>() { FuzzReadAndCopy<T>(s_pool, ScratchPath(), [](T&) {}); });
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
