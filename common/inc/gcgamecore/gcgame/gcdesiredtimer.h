#pragma once
// A desired object naming a gcTimer: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredTimer", "Desired Timer", id 303, parent gcDesiredObject, made by id. Its record is a
// version-2 block (2 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredTimerHelper = gcDesiredObjectHelperT<gcTimer>;

class gcDesiredTimer : public gcDesiredObjectT<gcDesiredTimer, gcDesiredTimerHelper, gcTimer> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredTimer";
    static constexpr const char* DISPLAY_NAME = "Desired Timer";
    static constexpr int TYPE_ID = 303;
    static constexpr uint32_t VERSION = 2;

    using gcDesiredObjectT::gcDesiredObjectT;
};
