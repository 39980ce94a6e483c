#pragma once
// A desired object naming a gcEntityCustomAnimation: fixed, a slot of the running script or through a
// relationship.
//
// Type "gcDesiredCustomAnimation", "Desired EntityCustomAnimation", id 511, parent gcDesiredObject, made by
// id. Its record is a version-2 block (2 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredCustomAnimationHelper = gcDesiredObjectHelperT<gcEntityCustomAnimation>;

class gcDesiredCustomAnimation
    : public gcDesiredObjectT<gcDesiredCustomAnimation, gcDesiredCustomAnimationHelper,
                              gcEntityCustomAnimation> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredCustomAnimation";
    static constexpr const char* DISPLAY_NAME = "Desired EntityCustomAnimation";
    static constexpr int TYPE_ID = 511;
    static constexpr uint32_t VERSION = 2;

    using gcDesiredObjectT::gcDesiredObjectT;
};
