/*
 * Sets a control's sprite for one state; a state without a sprite entry is reported under the
 * caller's name and gives false.
 */
#include "gcgamecore/gcaction/gcuiwidgetaction.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcui/gcuicontrol.h"

bool gcSetControlSprite(gcUIControl& control, int32_t state, eSprite* sprite, const char* who) {
    // The state comes from a record: the control's own check is an assertion.
    if (state < 0 || state >= control.GetStateSprites().GetSize()) {
        char message[96];
        std::snprintf(message, sizeof(message), "%s: Invalid sprite state [%i]", who,
                      static_cast<int>(state));
        cREPORT(message);
        return false;
    }
    // The layout is invalidated just for a real change; setting the same sprite again still
    // returns true.
    if (control.GetStateSprites().Get(state) != sprite) {
        control.SetStateSprite(state, sprite);
        control.InvalidateLayout();
    }
    return true;
}
