#pragma once
// A named float that scripts read and assign, kept only inside what holds it: its group keeps every variable.
//
// Type "gcVariable", "Variable", id 121, parent cObject, folder "Variables", extension "kv", flags 4; its
// group gcVariableGroup (id 122). The record: see gcnumberobject.h.

#include "ccore/cgroupt.h"
#include "gcgamecore/gcscript/gcnumberobject.h"

class gcVariable : public gcNumberObjectT<gcVariable> {
public:
    static constexpr const char* TYPE_NAME = "gcVariable";
    static constexpr const char* DISPLAY_NAME = "Variable";
    static constexpr int TYPE_ID = 121;
    static constexpr const char* TYPE_DIRECTORY = "Variables";
    static constexpr const char* TYPE_EXTENSION = "kv";
    static constexpr uint32_t TYPE_FLAGS = 4;

    explicit gcVariable(cBase* owner = nullptr) : gcNumberObjectT(owner) {}
};

cGROUP_CLASS(gcVariableGroup, gcVariable, 122);
