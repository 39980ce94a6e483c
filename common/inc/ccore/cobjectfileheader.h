#pragma once
// The header of an object's own file, as read back: GUID, name, type id, revision, load size (0 for
// a version-1 header) and the class's header value.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/cname.h"

struct cObjectFileHeader {
    cGUID guid;
    cName name;
    int32_t nTypeId = 0;
    uint16_t nRevision = 0;
    uint32_t nLoadSize = 0;
    int32_t nHeaderValue = 0;
};
