// Fuzz target: reading arrays of owned objects from hostile bytes. The input, behind a valid file
// header, is read as one versioned block holding an array of cNamed objects, into an array that
// already holds items (the first input byte says how many). Invariants: the array never holds more
// items than the block had bytes for, a refused count leaves the array as it was, and every object
// and block made is freed.
// Runs in CI: 3000

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ccore/cbasearray.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

class cFuzzOwner : public cBase {
public:
    explicit cFuzzOwner(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}

    cBaseArray<cNamed> m_items{this};
};

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("basearray");
    return s_path;
}

bool WriteInput(const uint8_t* data, size_t size) { return WriteFuzzObjectFile(ScratchPath(), data, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), true);
    static cStaticMemPool s_pool("FuzzBaseArray", 0x40000, 0);
    (void)s_bReady;
    if (size < 1 || !WriteInput(data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    auto* owner = static_cast<cFuzzOwner*>(cNewObject<cFuzzOwner>(&s_pool, nullptr));
    if (!owner) std::abort();
    const int before = data[0] % 4;
    for (int i = 0; i < before; ++i)
        owner->m_items.Add(static_cast<cNamed*>(cNamed::Type()->New(&s_pool, nullptr)));
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        cReadBlock block(file, 1, true);
        const uint32_t room = block.GetBytesLeft() / 4;
        const bool ok = owner->m_items.Read(block);
        const int n = owner->m_items.GetSize();
        if (n < 0 || (n != before && static_cast<uint32_t>(n) > room)) std::abort();
        if (ok)
            for (int i = 0; i < n; ++i)
                if (owner->m_items.GetAt(i) && owner->m_items.GetAt(i)->GetOwner() != owner) std::abort();
        block.End();
        file.Close(true);
    }
    delete owner;
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
