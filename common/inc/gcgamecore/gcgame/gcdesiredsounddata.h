#pragma once
// A desired object naming a eSoundData: fixed, a slot of the running script or through a relationship.
//
// Type "gcDesiredSoundData", "Desired SoundData", id 508, parent gcDesiredObject, made by id. Its record is a
// version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "eengine/eaudio/esounddata.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcdesiredobjectt.h"

using gcDesiredSoundDataHelper = gcDesiredObjectHelperT<eSoundData>;

class gcDesiredSoundData : public gcDesiredObjectT<gcDesiredSoundData, gcDesiredSoundDataHelper, eSoundData> {
public:
    static constexpr const char* TYPE_NAME = "gcDesiredSoundData";
    static constexpr const char* DISPLAY_NAME = "Desired SoundData";
    static constexpr int TYPE_ID = 508;
    static constexpr uint32_t VERSION = 1;

    using gcDesiredObjectT::gcDesiredObjectT;
};
