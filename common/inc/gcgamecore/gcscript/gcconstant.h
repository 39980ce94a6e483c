#pragma once
// A named float that scripts read; kept in a file of its own.
//
// Type "gcConstant", "Constant", id 123, parent cObject, folder "Constants", extension "k", flags 5; its
// group gcConstantGroup (id 124). The record: see gcnumberobject.h.

#include "ccore/cgroupt.h"
#include "gcgamecore/gcscript/gcnumberobject.h"

class gcConstant : public gcNumberObjectT<gcConstant> {
public:
    static constexpr const char* TYPE_NAME = "gcConstant";
    static constexpr const char* DISPLAY_NAME = "Constant";
    static constexpr int TYPE_ID = 123;
    static constexpr const char* TYPE_DIRECTORY = "Constants";
    static constexpr const char* TYPE_EXTENSION = "k";
    static constexpr uint32_t TYPE_FLAGS = 5;

    explicit gcConstant(cBase* owner = nullptr) : gcNumberObjectT(owner) {}
};

cGROUP_CLASS(gcConstantGroup, gcConstant, 124);
