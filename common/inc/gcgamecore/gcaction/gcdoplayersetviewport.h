#pragma once
// Chooses the viewport a player looks through.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoPlayerSetViewport : public gcExpressionT<gcDoPlayerSetViewport, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayerSetViewport";
    static constexpr const char* DISPLAY_NAME = "Player Set Viewport";
    static constexpr int TYPE_ID = 168;
    static constexpr uint32_t VERSION = 4;

    explicit gcDoPlayerSetViewport(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The viewport on the player, with the warning "Setting Player[%i] to inactive viewport [%i]"
    // for one that is not active (or while the viewport table is not made). A player outside 0..7
    // or a viewport outside 0..4 is reported ("PlayerSetViewport: Invalid player [%i]. Must be
    // within. (0 - 7)", "... Invalid viewport [%i]. ... (0 - 4)") and changes nothing. 0.0 always.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Player[%s].SetViewport( %s )": the player's and the viewport's texts.
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_player{this};
    gcValueRef m_viewport{this};

    struct Record;
};

struct gcDoPlayerSetViewport::Record
    : cRecord<gcDoPlayerSetViewport, gcAction, gcDoPlayerSetViewport::VERSION, 4,
              cField<&gcDoPlayerSetViewport::m_player>, cField<&gcDoPlayerSetViewport::m_viewport>> {};
