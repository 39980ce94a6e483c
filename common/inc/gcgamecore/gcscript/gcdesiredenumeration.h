#pragma once
// A desired object naming a whole enumeration: fixed, a slot of the running script or through a
// relationship.
//
// Type "gcDesiredEnumeration", "Desired Enumeration", id 705, parent gcDesiredObject, made by id.
// Its record is a version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"
#include "gcgamecore/gcscript/gcenumeration.h"

using gcDesiredEnumerationHelper = gcDesiredObjectHelperT<gcEnumeration>;

class gcDesiredEnumeration
    : public gcDesiredObjectT<gcDesiredEnumeration, gcDesiredEnumerationHelper, gcEnumeration> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredEnumeration";
    static constexpr const char* DISPLAY_NAME = "Desired Enumeration";
    static constexpr int TYPE_ID = 705;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;

    // Back to a fixed, empty selection without a relationship (an editing operation).
    void Reset();
};
