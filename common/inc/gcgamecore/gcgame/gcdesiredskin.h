#pragma once
// A desired object naming a eSkin: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredSkin", "Desired Skin", id 530, parent gcDesiredObject, made by id. Its record is a
// version-2 block (2 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "eengine/emodels/eskin.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredSkinHelper = gcDesiredObjectHelperT<eSkin>;

class gcDesiredSkin : public gcDesiredObjectT<gcDesiredSkin, gcDesiredSkinHelper, eSkin> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredSkin";
    static constexpr const char* DISPLAY_NAME = "Desired Skin";
    static constexpr int TYPE_ID = 530;
    static constexpr uint32_t VERSION = 2;

    using gcDesiredObjectT::gcDesiredObjectT;
};
