#pragma once
// Switches a trigger volume on or off, with the timer action's authority rule.

#include <cstdint>

#include "gcgamecore/gcgame/gcdesiredtrigger.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoTriggerActivate : public gcExpressionT<gcDoTriggerActivate, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoTriggerActivate";
    static constexpr const char* DISPLAY_NAME = "Trigger Activate";
    static constexpr int TYPE_ID = 251;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoTriggerActivate(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // gcTrigger::SetActive (m_bActivate) on the selected trigger: 1.0. Without authority, or when
    // the selection finds nothing (reported), 0.0 and nothing changed.
    float Execute() override;
#if !defined(KG_FINAL)
    // The selection's text, then ".Activate( )" or ".Deactivate( )".
    int GetFlags() const override { return DF_OPEN | DF_CLOSE | DF_FUNCTION; }
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredTrigger m_trigger{this};
    bool m_bActivate = true;

    struct Record;
};

struct gcDoTriggerActivate::Record
    : cRecord<gcDoTriggerActivate, gcAction, gcDoTriggerActivate::VERSION, 1,
              cField<&gcDoTriggerActivate::m_trigger>, cField<&gcDoTriggerActivate::m_bActivate>> {};
