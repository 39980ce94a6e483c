#pragma once
// A desired object naming a ePoint: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredPoint", "Desired Point", id 333, parent gcDesiredObject, made by id. Its record is a
// version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredPointHelper = gcDesiredObjectHelperT<ePoint>;

class gcDesiredPoint final : public gcDesiredObjectT<gcDesiredPoint, gcDesiredPointHelper, ePoint> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredPoint";
    static constexpr const char* DISPLAY_NAME = "Desired Point";
    static constexpr int TYPE_ID = 333;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};
