// Fuzz target: one record of a script value class, read through the object-file path. The input's
// first byte picks the class (fuzzvalues.h, the value family's order); the rest, behind a valid
// header, is read as its record in a pool. The value is then evaluated, assigned (l-values) and
// described, once outside any script and once inside a dispatching state machine's handler script
// (a script context with a frame and event params); a string value gives its text into small and
// large buffers (guarded), its string reference, takes a text (l-values) and describes itself. It is then
// copied into a fresh object, and both objects
// are deleted. Invariants: no read outside the file, no crash or hang, and once both objects are
// gone the pool holds what it held before.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "fuzzinput.h"
#include "fuzzvalues.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("values");
    return s_path;
}

// The text into buffers of 1, 2 and 256 characters, each followed by a guard word that must stay.
void ExerciseText(const gcStringValue& value) {
    constexpr char16_t GUARD = 0xFDFD;
    for (int size : {1, 2, 256}) {
        char16_t buffer[257];
        buffer[size] = GUARD;
        value.GetText(buffer, size);
        if (buffer[size] != GUARD) std::abort();
    }
}

template <class T>
void Exercise(T& value) {
    if constexpr (std::is_base_of_v<gcStringValue, T>) {
        ExerciseText(value);
        gcStringRef ref;
        value.GetStringRef(ref);
        if constexpr (std::is_base_of_v<gcStringLValue, T>) {
            value.SetText(u"fuzz");
            value.Assign(value);
        }
#if !defined(KG_FINAL)
        char line[512];
        cTextWriter text(line, sizeof(line));
        value.Describe(text);
#endif
    } else {
        value.Execute();
        if constexpr (std::is_base_of_v<gcLValue, T>) value.SetValue(1.5f);
#if !defined(KG_FINAL)
        char line[512];
        cTextWriter text(line, sizeof(line));
        value.DescribeLine(text);
#endif
    }
}

cFuzzDispatch& Dispatcher() {
    static cFuzzDispatch s_dispatch;
    return s_dispatch;
}

// The core's types and every value class, so that operands read by type id.
bool Ready() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    FuzzForEachKind<cFuzzValueKinds>([]<class T>(size_t) {
        if (!T::Type()) std::abort();
    });
    Dispatcher();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Ready();
    static cStaticMemPool s_pool("FuzzValues", 0x100000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzValueKinds>(data[0], [&]<class T>() {
        FuzzReadAndCopy<T>(s_pool, ScratchPath(), [](T& value) {
            Exercise(value);
            Dispatcher().Dispatch([](void* user) { Exercise(*static_cast<T*>(user)); }, &value);
        });
    });
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
