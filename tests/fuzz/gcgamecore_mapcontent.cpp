// Fuzz target: the map-content records over hostile bytes. The input's first byte picks the class
// (fuzzmapcontent.h: timers, triggers, static and room instances, surfaces, the lighting
// configuration, a relationship, a string l-value and every desired object); the rest, behind a
// valid header, is read as its record in a pool and used: a timer is started and advanced, a
// trigger switched on and off, a static instance put into and out of the world, a room instance
// initialised, and a desired object resolved, described and named inside a running script. Then
// it is copied into a fresh object. Invariants: no read outside the file; once both objects are
// gone the pool holds what it held before and no timer is left in the active list.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "eengine/ebase/estartup.h"
#include "fuzzinput.h"
#include "fuzzmapcontent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstartup.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

bool Register() {
    cLogSetOutput(Quiet);
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    cStartup::Run(gcStartup::GetGameCoreList());
    (void)cFuzzRelationship::Type();
    return true;
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("mapcontent");
    return s_path;
}

void Exercise(gcDesiredObject& desired) {
    gcEventParams params;
    gcScriptFrame frame;
    const gcScriptContext context(&params, &frame, nullptr);
    desired.Resolve(true);
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    desired.DescribeAs(text, true);
    desired.GetName(buffer, sizeof(buffer));
}

// What a map does with each class once it is read.
template <class T>
void Exercise(T& object, cMemPool* pool) {
    if constexpr (std::is_same_v<T, gcTimer>) {
        object.Activate(true, (object.GetFlags() & gcTimer::TMF_REPEAT) != 0);
        gcTimer::UpdateActive(cTime(1));
        object.Update(cTime(object.GetDuration().GetTicks() + 1));
    } else if constexpr (std::is_same_v<T, gcTrigger>) {
        object.SetActive(!object.IsActive());
        object.SetActive(!object.IsActive());
    } else if constexpr (std::is_same_v<T, gcStaticInstance>) {
        object.SetInWorld(true);
        object.SetInWorld(false);
    } else if constexpr (std::is_same_v<T, gcRoomInstance>) {
        object.Initialize(pool, false);
    } else if constexpr (std::is_same_v<T, cFuzzStringLValue>) {
        gcStringRef ref;
        object.GetStringRef(ref);
        object.Assign(object);
    } else if constexpr (std::is_base_of_v<gcDesiredObject, T>) {
        Exercise(static_cast<gcDesiredObject&>(object));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Register();
    static cStaticMemPool s_pool("FuzzMapContent", 0x100000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzMapContentKinds>(data[0], [&]<class T>() {
        FuzzReadAndCopy<T>(s_pool, ScratchPath(), [](T& object) { Exercise(object, &s_pool); });
    });
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    if (gcTimer::GetNumActiveTimers() != 0) std::abort();
    return 0;
}
