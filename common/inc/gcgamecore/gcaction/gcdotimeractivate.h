#pragma once
// Starts, restarts or stops a timer. Changes shared game state: only the server (or a machine
// outside a network game) acts, and any machine while a streamed cinematic plays full screen.

#include <cstdint>

#include "gcgamecore/gcgame/gcdesiredtimer.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoTimerActivate : public gcExpressionT<gcDoTimerActivate, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoTimerActivate";
    static constexpr const char* DISPLAY_NAME = "Timer Activate";
    static constexpr int TYPE_ID = 223;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoTimerActivate(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // gcTimer::Activate (m_bActivate, m_bReset) on the selected timer: 1.0. Without authority, or
    // when the selection finds nothing (reported), 0.0 and nothing changed.
    float Execute() override;
#if !defined(KG_FINAL)
    // The selection's text, then ".ActivateReset( )", ".Activate( )" or ".Deactivate( )".
    int GetFlags() const override { return DF_OPEN | DF_CLOSE | DF_FUNCTION; }
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredTimer m_timer{this};
    bool m_bActivate = true;
    bool m_bReset = false;

    struct Record;
};

struct gcDoTimerActivate::Record
    : cRecord<gcDoTimerActivate, gcAction, gcDoTimerActivate::VERSION, 1, cField<&gcDoTimerActivate::m_timer>,
              cField<&gcDoTimerActivate::m_bActivate>, cField<&gcDoTimerActivate::m_bReset>> {};
