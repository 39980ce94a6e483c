// Fuzz target: a record-kit class read from hostile bytes (fuzzrecordkit.h). The input, behind a
// valid header, is read into a fresh record or into one that already holds children (the first
// byte chooses), then copied and visited. Invariants: no read outside the file, names stay
// terminated, and every object made is freed.
// Runs in CI: 4000

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/testtypeids.h"
#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "fuzzinput.h"
#include "fuzzrecordkit.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

bool CountVisit(cBase*, cBase* object, uintptr_t userValue) {
    if (!object) std::abort();
    ++*reinterpret_cast<int*>(userValue);
    return true;
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("record");
    return s_path;
}

bool WriteInput(const uint8_t* data, size_t size) { return WriteFuzzObjectFile(ScratchPath(), data, size); }

cFuzzRecord* NewRecord(cMemPool* pool, bool withChildren) {
    auto* record = static_cast<cFuzzRecord*>(cFuzzRecord::Type()->New(pool, nullptr));
    if (record && withChildren) {
        record->m_pOwned = static_cast<cFuzzPart*>(cFuzzPart::Type()->New(pool, record));
        record->m_pChild.Set(static_cast<cFuzzPart*>(cFuzzPart::Type()->New(pool, record)));
        record->m_items.Add(static_cast<cFuzzPart*>(cFuzzPart::Type()->New(pool, nullptr)));
        record->m_items.Add(nullptr);
        record->m_weights.SetSize(3, 1.0f);
    }
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), cFuzzRecord::Type(), true);
    static cStaticMemPool s_pool("FuzzRecord", 0x40000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    if (!WriteInput(data + 1, size - 1)) return 0;
    uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    cFuzzRecord* record = NewRecord(&s_pool, data[0] & 1);
    cFuzzRecord* copy = NewRecord(&s_pool, data[0] & 2);
    if (!record || !copy) std::abort();
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        record->Read(file, &s_pool);
        file.Close(false);
    }
    if (!std::memchr(record->GetName(), 0, cName::MAX_LENGTH)) std::abort();
    copy->CopyFrom(record);
    int visits = 0;
    copy->ForEach(0, nullptr, &CountVisit, reinterpret_cast<uintptr_t>(&visits), 0);
    if (visits < 2) std::abort();  // the record and its part at least
    delete copy;
    delete record;
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
