#include "ccore/chandle.h"

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "ccore/cobjectid.h"

void cHandle::Set(const cObject* object) { m_nValue = object ? object->GetHandle().GetValue() : 0; }

bool cHandle::Transfer(cBitStreamWriter& stream) const { return cObjectId(Get()).Transfer(stream); }

void cHandle::ReadBits(cBitStreamReader& stream) {
    cObjectId id;
    id.ReadBits(stream);
    cObject* object = cManager::Find(id.GetValue());
    Set(object && object->IsNetworked() ? object : nullptr);
}
