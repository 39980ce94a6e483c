// Fuzz target: the script runtime's readers over hostile bytes. The first byte chooses the reader:
// an event, an enumeration, a message handler or a desired entry record behind a valid object-file
// header, or event params and a frame on a bit stream in a buffer of exactly the input's size.
// Invariants: no read outside the file, the stream or the receiving text, the text stays
// terminated, what was read can be queried and run, and every object made is freed.
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mmatrix4.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("script");
    return s_path;
}

bool Ready() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    for (cType* type : {gcEvent::Type(), gcDoLog::Type(), gcEnumeration::Type(), gcEnumerationEntry::Type(),
                        gcMessageHandler::Type(), gcDesiredEnumerationEntry::Type()})
        if (!type) std::abort();
    return true;
}

// Reads one record of T from the file, then queries and runs what came back.
template <class T>
void ReadRecord(cMemPool* pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    T* object = static_cast<T*>(cNewObject<T>(pool, nullptr));
    if (!object) std::abort();
    object->Read(file, pool);
    gcEventParams params;
    gcScriptFrame frame;
    if constexpr (std::is_same_v<T, gcEvent>) {
        object->Raise(params, frame);
    } else if constexpr (std::is_same_v<T, gcEnumeration>) {
        char name[64];
        const int n = object->GetNumEntries();
        // Around the end, one past it included (a numeric enumeration may count up to INT_MAX).
        for (int i = -1; i <= 2; ++i)
            if (int64_t(n) - i <= INT32_MAX) object->GetEntryName(n - i, name, sizeof(name));
        gcEnumerationEntryRef first = object->GetEntry(0);
        object->OffsetEntry(first.GetItemPair(), n);
        object->IsValidEntry(first.GetItemPair(), 1);
    } else if constexpr (std::is_same_v<T, gcMessageHandler>) {
        float result = 0.0f;
        object->IsEmpty(true);
        object->Handle(params, frame, result);
    } else {
        gcEnumerationEntryRef out;
        object->Resolve(out);
    }
    delete object;
    file.Close(true);
}

void ReadBits(const uint8_t* data, size_t n, bool frameForm) {
    auto bytes = std::make_unique<uint8_t[]>(n ? n : 1);
    if (n) std::memcpy(bytes.get(), data, n);
    cBitStreamReader reader(n ? bytes.get() : nullptr, static_cast<int>(n));
    if (frameForm) {
        gcScriptFrame frame;
        frame.ReadBits(reader);
        return;
    }
    char16_t text[gcEventParams::STRING_CAPACITY + 1];
    text[gcEventParams::STRING_CAPACITY] = 0x5A5A;
    mMatrix4 transform;
    gcEventParams params;
    params.pString = text;
    params.pTransform = &transform;
    params.ReadBits(reader, gcEventParams::STRING_CAPACITY);
    if (text[gcEventParams::STRING_CAPACITY] != 0x5A5A) std::abort();
    bool terminated = false;
    for (int i = 0; i < gcEventParams::STRING_CAPACITY; ++i) terminated = terminated || text[i] == 0;
    if (!terminated) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Ready();
    static cStaticMemPool s_pool("FuzzScript", 0x80000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    const int op = data[0] % 6;
    if (op >= 4) {
        ReadBits(data + 1, size - 1, op == 5);
        return 0;
    }
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    switch (op) {
        case 0:
            ReadRecord<gcEvent>(&s_pool);
            break;
        case 1:
            ReadRecord<gcEnumeration>(&s_pool);
            break;
        case 2:
            ReadRecord<gcMessageHandler>(&s_pool);
            break;
        default:
            ReadRecord<gcDesiredEnumerationEntry>(&s_pool);
            break;
    }
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
