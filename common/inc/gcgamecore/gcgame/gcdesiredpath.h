#pragma once
// A desired object naming a ePath: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredPath", "Desired Path", id 319, parent gcDesiredObject, made by id. Its record is a
// version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "eengine/eworld/epath.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredPathHelper = gcDesiredObjectHelperT<ePath>;

class gcDesiredPath : public gcDesiredObjectT<gcDesiredPath, gcDesiredPathHelper, ePath> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredPath";
    static constexpr const char* DISPLAY_NAME = "Desired Path";
    static constexpr int TYPE_ID = 319;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};
