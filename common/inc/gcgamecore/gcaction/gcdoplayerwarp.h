/*
 * Declares a script action that takes no operands and keeps no state of its own, so Execute has no
 * value to evaluate.
 */
#pragma once
// A placeholder statement: player warps are not implemented.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoPlayerWarp : public gcExpressionT<gcDoPlayerWarp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayerWarp";
    static constexpr const char* DISPLAY_NAME = "Player Warp";
    static constexpr int TYPE_ID = 476;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoPlayerWarp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Reports "Not implemented.." and changes nothing: 1.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "PlayerWarp( )".
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

// No cField follows the version numbers because the class adds no data members; a member added
// later needs its entry here to be part of the record.
struct gcDoPlayerWarp::Record : cRecord<gcDoPlayerWarp, gcAction, gcDoPlayerWarp::VERSION, 1> {};
