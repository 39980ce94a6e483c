#pragma once
// A mouse button's input record, and the mouse's idle time, position, movement, drag and cursor.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValMouseState : public gcExpressionT<gcValMouseState, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValMouseState";
    static constexpr const char* DISPLAY_NAME = "Mouse State";
    static constexpr int TYPE_ID = 526;
    static constexpr uint32_t VERSION = 1;
    enum eQuery : uint32_t {
        QUERY_IDLE_TIME = 6,
        QUERY_IN_WINDOW = 7,
        QUERY_IN_WINDOW_CHANGED = 8,
        QUERY_X = 9,
        QUERY_Y = 10,
        QUERY_DRAGGING = 11,
        QUERY_WITHIN_BOUNDS = 12,
        QUERY_MOVED = 13,
        QUERY_MOVE_X = 14,
        QUERY_MOVE_Y = 15,
        QUERY_CURSOR_HIDDEN = 16,
    };

    explicit gcValMouseState(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Queries 0-5 read the button's record (a button outside the mouse asserts and reads 0); the
    // others the mouse's state, positions and moves in the window's pixels (positions from its
    // centre, within half the window); 0.0 for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Mouse.", then "???" and for queries 0-3, 5 and above 16 ".???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = 0;
    uint32_t m_nButton = 1;

    struct Record;
};

struct gcValMouseState::Record
    : cRecord<gcValMouseState, gcValue, VERSION, VERSION, cField<&gcValMouseState::m_nQuery>,
              cField<&gcValMouseState::m_nButton>> {};
