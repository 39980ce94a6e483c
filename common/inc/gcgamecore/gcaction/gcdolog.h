#pragma once
// The script action that only logs; a list that holds nothing else is inert.

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoLog : public gcExpressionT<gcDoLog, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLog";
    static constexpr const char* DISPLAY_NAME = "Log";
    static constexpr int TYPE_ID = 113;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoLog(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // TODO(script actions): the log action writes its text at its level; here it logs nothing.
    float Execute() override { return 1.0f; }
    // True: a list of log actions alone does nothing to the game.
    bool OnlyReports() const override { return true; }

    struct Record;
};

// TODO(script actions): the text and the level join the record with the log action.
struct gcDoLog::Record : cRecord<gcDoLog, gcAction, VERSION, VERSION> {};
