#pragma once
// A key's input record and the keyboard's idle time and presence.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValKeyboardState : public gcExpressionT<gcValKeyboardState, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValKeyboardState";
    static constexpr const char* DISPLAY_NAME = "Keyboard State";
    static constexpr int TYPE_ID = 525;
    static constexpr uint32_t VERSION = 1;
    enum eQuery : uint32_t { QUERY_IDLE_TIME = 6, QUERY_AVAILABLE = 7, QUERY_PRESENCE_CHANGED = 8 };

    explicit gcValKeyboardState(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Queries 0-5 read the key's record (a key outside the keyboard asserts and reads 0); 6 the
    // idle seconds, 7 and 8 the keyboard's presence and its change; 0.0 for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Keyboard.", then "???" and for queries 0-3, 5 and above 8 ".???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = 0;
    uint32_t m_nKey = 72;

    struct Record;
};

struct gcValKeyboardState::Record
    : cRecord<gcValKeyboardState, gcValue, VERSION, VERSION, cField<&gcValKeyboardState::m_nQuery>,
              cField<&gcValKeyboardState::m_nKey>> {};
