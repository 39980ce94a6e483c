#pragma once
// A desired object naming a portal of the world: fixed, a slot of the running script or through a
// relationship.
//
// Type "gcDesiredPortal", "Desired Portal", id 549, parent gcDesiredObject, made by id. Its record
// is a version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "eengine/eworld/eportal.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredPortalHelper = gcDesiredObjectHelperT<ePortal>;

class gcDesiredPortal : public gcDesiredObjectT<gcDesiredPortal, gcDesiredPortalHelper, ePortal> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredPortal";
    static constexpr const char* DISPLAY_NAME = "Desired Portal";
    static constexpr int TYPE_ID = 549;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};
