#pragma once
// A named float that scripts read and assign, kept in a file of its own.
//
// Type "gcExternalVariable", "External Variable", id 357, parent cObject, folder "External Variables",
// extension "ekv", flags 1; its group gcExternalVariableGroup (id 359). The record: see gcnumberobject.h.

#include "ccore/cgroupt.h"
#include "gcgamecore/gcscript/gcnumberobject.h"

class gcExternalVariable : public gcNumberObjectT<gcExternalVariable> {
public:
    static constexpr const char* TYPE_NAME = "gcExternalVariable";
    static constexpr const char* DISPLAY_NAME = "External Variable";
    static constexpr int TYPE_ID = 357;
    static constexpr const char* TYPE_DIRECTORY = "External Variables";
    static constexpr const char* TYPE_EXTENSION = "ekv";
    static constexpr uint32_t TYPE_FLAGS = 1;

    explicit gcExternalVariable(cBase* owner = nullptr) : gcNumberObjectT(owner) {}
};

cGROUP_CLASS(gcExternalVariableGroup, gcExternalVariable, 359);
