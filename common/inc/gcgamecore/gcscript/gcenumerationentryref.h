#pragma once
// How scripts name an entry of an enumeration: the enumeration's handle and the entry's pair (item
// 0 names no entry). The enumeration answers for its entries (gcenumeration.h), so a reference to
// a replaced entry or a gone enumeration resolves to nothing. Its record is the enumeration's
// reference record followed by the item as a signed 32-bit value; on bit streams the
// enumeration's network id and the item as an unsigned short-form 32-bit value.

#include "ccore/csubhandle.h"

class gcEnumeration;
class gcEnumerationEntry;

using gcEnumerationEntryRef = cSubHandle<gcEnumeration, gcEnumerationEntry>;
