#pragma once
// A desired object naming a trigger: fixed, a slot of the running script or through a
// relationship.
//
// Type "gcDesiredTrigger", "Desired Trigger", id 302, parent gcDesiredObject, made by id. Its
// record is a version-2 block (2 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredTriggerHelper = gcDesiredObjectHelperT<gcTrigger>;

class gcDesiredTrigger : public gcDesiredObjectT<gcDesiredTrigger, gcDesiredTriggerHelper, gcTrigger> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredTrigger";
    static constexpr const char* DISPLAY_NAME = "Desired Trigger";
    static constexpr int TYPE_ID = 302;
    static constexpr uint32_t VERSION = 2;

    using gcDesiredObjectT::gcDesiredObjectT;
};
