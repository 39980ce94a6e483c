#pragma once
// A desired object naming a gcStringTable: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredStringTable", "Desired StringTable", id 464, parent gcDesiredObject, made by id. Its record
// is a version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"
#include "gcgamecore/gcscript/gcstringtable.h"

using gcDesiredStringTableHelper = gcDesiredObjectHelperT<gcStringTable>;

class gcDesiredStringTable
    : public gcDesiredObjectT<gcDesiredStringTable, gcDesiredStringTableHelper, gcStringTable> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredStringTable";
    static constexpr const char* DISPLAY_NAME = "Desired StringTable";
    static constexpr int TYPE_ID = 464;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};
