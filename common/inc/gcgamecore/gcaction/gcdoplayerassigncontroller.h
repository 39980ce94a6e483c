#pragma once
// Binds input controllers to players and join slots: the default controller, the controller that
// presses a join input, the join data a slot hands to the player that joins there, and releases.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoPlayerAssignController : public gcExpressionT<gcDoPlayerAssignController, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayerAssignController";
    static constexpr const char* DISPLAY_NAME = "Player Assign Controller";
    static constexpr int TYPE_ID = 331;
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    enum eOperation : int32_t {
        OP_BIND_DEFAULT = 0,    // the pressing controller becomes the default: it, or -1
        OP_JOIN_PRESSING = 1,   // the pressing controller joins: its new slot, or -1
        OP_RELEASE_ALL = 2,     // every player and slot freed, the default unbound: 1.0
        OP_SET_JOIN_DATA = 3,   // slot A's join data becomes B: 1.0
        OP_RELEASE_OTHERS = 4,  // players 1..7 freed: 1.0
        OP_ASSIGN = 5,          // player A responds to controller B: 1.0
        OP_FIND_PRESSING = 6,   // the pressing controller, or -1, bound to nothing
        NUM_OPERATIONS = 7,     // any other: nothing, 1.0
    };

    explicit gcDoPlayerAssignController(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The operation's answer (above). Operations 3 and 5 evaluate B before A; a slot outside 0..7
    // stores nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "???(", for operations 3 and 5 " " and A's text, ", " and B's text; then " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_BIND_DEFAULT;
    gcValueRef m_valueA{this};
    gcValueRef m_valueB{this};

    struct Record;
};

struct gcDoPlayerAssignController::Record
    : cRecord<gcDoPlayerAssignController, gcAction, gcDoPlayerAssignController::VERSION, 5,
              cField<&gcDoPlayerAssignController::m_nOperation>,
              cField<&gcDoPlayerAssignController::m_valueA>, cField<&gcDoPlayerAssignController::m_valueB>> {
};
