// Fuzz target: the records that controller templates hold, over hostile bytes: animation
// configurations, their sets and the two animation event classes. The input's first byte chooses
// the class (bits 0-1: configuration, set, timed event, events), whether the block's end offset is
// honest (bit 3, else the next four bytes are the stored end) and the block's version (bits 4-7);
// the rest is the block's content, and a trailer block follows it. What was read is then named,
// visited, looked up and copied. Invariants: no read outside the file or the arrays, only the
// accepted versions read, the reader ends behind the block (the trailer reads back), and once the
// objects are gone the pool holds what it held before.
// Runs in CI: 500

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcentity/gcanimationevent.h"
#include "gcgamecore/gcentity/gcanimationevents.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"

namespace {

constexpr uint32_t TRAILER = 0xC0A7F16u;

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Register() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    for (cType* type :
         {gcEvent::Type(), gcDoLog::Type(), gcValControllerState::Type(), gcAnimationEvent::Type(),
          gcAnimationEvents::Type(), gcEntityAnimationConfig::Type(), gcEntityAnimationConfigSet::Type()})
        (void)type;
    return true;
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("controllers", "record.obj");
    return s_path;
}

bool CountVisit(cBase*, cBase*, uintptr_t count) {
    ++*reinterpret_cast<int*>(count);
    return true;
}

// What the tools and the controllers ask of a configuration.
void Exercise(gcEntityAnimationConfig& config) {
    char text[128];
    config.GetName(text, sizeof(text));
    for (int i = -1; i <= config.m_TimedEvents.GetSize(); ++i) {
        config.DescribeTimedEvent(i, text, sizeof(text));
        if (i >= 0 && i < config.m_TimedEvents.GetSize())
            if (const gcAnimationEvent* event = config.m_TimedEvents.GetAt(i))
                event->GetName(text, sizeof(text));
    }
    config.GetBlendOut();
}

void Exercise(gcEntityAnimationConfigSet& set) {
    for (int i = -1; i <= set.GetSize(); ++i)
        if (gcEntityAnimationConfig* config = set.GetAt(i)) Exercise(*config);
}

void Exercise(gcAnimationEvent& event) {
    char text[128];
    event.GetName(text, sizeof(text));
}

void Exercise(gcAnimationEvents& events) { (void)events.IsEmpty(); }

// Reads the record into a new object of the class, exercises, visits and copies it; whether it read.
template <class T>
bool ReadOne(cFile& file, cMemPool& pool) {
    T* object = static_cast<T*>(cNewObject<T>(&pool, nullptr));
    Check(object != nullptr);
    const bool ok = object->Read(file, &pool);
    Exercise(*object);
    int visited = 0;
    object->ForEach(0, nullptr, &CountVisit, reinterpret_cast<uintptr_t>(&visited), 0);
    Check(visited >= 1);
    T* copy = static_cast<T*>(cNewObject<T>(&pool, nullptr));
    copy->CopyFrom(object);
    delete copy;
    delete object;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Register();
    static cStaticMemPool s_pool("FuzzControllers", 0x100000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    const uint32_t kind = data[0] & 3;
    const uint32_t version = data[0] >> 4;
    bool written = false;
    const bool honest = WriteFuzzRecordFile(ScratchPath(), data, size, version, TRAILER, &written);
    Check(written);

    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    bool ok = false;
    switch (kind) {
        case 0:
            ok = ReadOne<gcEntityAnimationConfig>(in, s_pool);
            Check(!ok || version == 5);
            break;
        case 1:
            ok = ReadOne<gcEntityAnimationConfigSet>(in, s_pool);
            Check(!ok || version == 1);
            break;
        case 2:
            ok = ReadOne<gcAnimationEvent>(in, s_pool);
            Check(!ok || version == 1);
            break;
        default:
            ok = ReadOne<gcAnimationEvents>(in, s_pool);
            Check(!ok || version == 1);
            break;
    }
    if (honest && !in.IsDamaged()) {
        cReadBlock trailer(in, 1, true);
        Check(trailer.ReadU32() == TRAILER);
        trailer.End();
    }
    in.Close(false);
    Check(s_pool.GetAllocator()->GetUsedSize() == used);
    return 0;
}
