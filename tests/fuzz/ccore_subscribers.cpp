// Fuzz target: the list and language subscribers' records and a factory's record over hostile
// bytes. The input's first byte picks the class (fuzzcoreobjects.h); the rest, behind a valid
// header, is read as its record in a pool, then copied into a fresh object (the factory's groups
// read into the slots of a thing group and an asset group). Invariants: no read outside the file,
// every object in the factory's groups is registered under its handle, and once both objects are
// gone the pool holds what it held before.
// Runs in CI: 4000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "fuzzcoreobjects.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("subscribers");
    return s_path;
}

void CheckGroups(const cFactory& factory) {
    int count = 0;
    cGroup** groups = factory.GetGroups(count);
    for (int i = 0; i < count; ++i)
        for (cObject* o = groups[i] ? groups[i]->GetFirst() : nullptr; o; o = groups[i]->GetNext(o))
            if (o->GetHandle().Get() != o) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), RegisterObjectTestTypes(), true);
    static cStaticMemPool s_pool("FuzzSubscribers", 0x80000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzCoreKinds>(data[0], [&]<class T>() {
        FuzzReadAndCopy<T>(s_pool, ScratchPath(), [](T& object) {
            if constexpr (std::is_base_of_v<cFactory, T>) CheckGroups(object);
        });
    });
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
