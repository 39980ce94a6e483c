#include "ccore/crecord.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cmempool.h"
#include "ccore/ctype.h"

void cRecordReadFailed(cReadBlock& block, [[maybe_unused]] const cType* type,
                       [[maybe_unused]] uint32_t oldest) {
#if !defined(KG_FINAL)
    const char* name = type ? type->GetTypeName() : nullptr;
    char text[160];
    std::snprintf(text, sizeof(text), "Read failed for object of type: [%s]. FileVersion: [%i/%i]",
                  name ? name : "???", static_cast<int>(block.GetVersion()), static_cast<int>(oldest));
    cREPORT(text);
#endif
    block.Skip();
}

cBase* cRecordClone(const cBase* source, cBase* owner) {
    return source ? source->Clone(cMemPool::GetPool(owner), owner) : nullptr;
}
