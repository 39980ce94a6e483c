/*
 * Reduces an object's GUID to one value by XOR of its halves, 0 for no object, sent as 32 bits.
 */
#include "ccore/cobjectid.h"

#include "ccore/cbitstream.h"
#include "ccore/cobject.h"

cObjectId::cObjectId(const cObject* object)
    : m_nValue(object ? object->GetGUID().GetFirst() ^ object->GetGUID().GetSecond() : 0) {}

bool cObjectId::Transfer(cBitStreamWriter& stream) const { return stream.TransferU(m_nValue, 32); }

void cObjectId::ReadBits(cBitStreamReader& stream) { m_nValue = stream.ReadU(32); }
