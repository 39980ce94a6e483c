/*
 * Null-tolerant helpers for records: one reports a failed block read by type name, the other
 * clones into the owner's pool.
 */
#include "ccore/crecord.h"

#include "ccore/cassert.h"
#include "ccore/cmempool.h"
#include "ccore/ctype.h"

void cRecordReadFailed(cReadBlock& block, const cType* type, uint32_t oldest) {
    block.ReadFailed(type ? type->GetTypeName() : nullptr, oldest);
}

cBase* cRecordClone(const cBase* source, cBase* owner) {
    return source ? source->Clone(cMemPool::GetPool(owner), owner) : nullptr;
}
