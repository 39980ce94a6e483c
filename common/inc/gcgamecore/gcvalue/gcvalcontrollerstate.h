#pragma once
// The script value that reads one controller input (gcControllerInput::Sample).

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValControllerState : public gcExpressionT<gcValControllerState, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValControllerState";
    static constexpr const char* DISPLAY_NAME = "Controller State";
    static constexpr int TYPE_ID = 137;
    static constexpr uint32_t VERSION = 1;

    explicit gcValControllerState(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // TODO(script values): the kind, item and controller fields; until then 0.0.
    float Execute() override { return 0.0f; }

    struct Record;
};

struct gcValControllerState::Record : cRecord<gcValControllerState, gcValue, VERSION, VERSION> {};
