#pragma once
// A desired object naming a eSprite: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredSprite", "Desired Sprite", id 366, parent gcDesiredObject, made by id. Its record is a
// version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredSpriteHelper = gcDesiredObjectHelperT<eSprite>;

class gcDesiredSprite : public gcDesiredObjectT<gcDesiredSprite, gcDesiredSpriteHelper, eSprite> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredSprite";
    static constexpr const char* DISPLAY_NAME = "Desired Sprite";
    static constexpr int TYPE_ID = 366;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};
