#pragma once
// Leaves the innermost enclosing loop or switch of the running script; outside any it ends the
// run with the frame's return value unchanged.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoBreak : public gcExpressionT<gcDoBreak, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoBreak";
    static constexpr const char* DISPLAY_NAME = "Break";
    static constexpr int TYPE_ID = 245;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoBreak(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Sets the frame's break flag: 1.0. 0.0 outside a script.
    float Execute() override;
#if !defined(KG_FINAL)
    // "break".
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

struct gcDoBreak::Record : cRecord<gcDoBreak, gcAction, gcDoBreak::VERSION, 1> {};
