#pragma once
// A desired object naming a gcEntityCustomAttack: fixed, a slot of the running script or through a
// relationship.
//
// Type "gcDesiredCustomAttack", "Desired EntityCustomAttack", id 463, parent gcDesiredObject, made by id. Its
// record is a version-2 block (2 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycustomattack.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredCustomAttackHelper = gcDesiredObjectHelperT<gcEntityCustomAttack>;

class gcDesiredCustomAttack
    : public gcDesiredObjectT<gcDesiredCustomAttack, gcDesiredCustomAttackHelper, gcEntityCustomAttack> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredCustomAttack";
    static constexpr const char* DISPLAY_NAME = "Desired EntityCustomAttack";
    static constexpr int TYPE_ID = 463;
    static constexpr uint32_t VERSION = 2;

    using gcDesiredObjectT::gcDesiredObjectT;
};
