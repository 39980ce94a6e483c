/*
 * Adds a checked state to a text control, with its own sprites and a message when the state
 * changes. SetChecked is the entry point, and GetStateSprite picks the look from the stored bit.
 */
#include "gcgamecore/gcui/gcuicheckbox.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS(gcUICheckBox, "UI Checkbox", 127,
       cRecord<gcUICheckBox, gcUITextControl, gcUICheckBox::VERSION, gcUICheckBox::VERSION,
               cField<&gcUICheckBox::m_CheckedSprites>>);
cCLASS_FOREACH(gcUICheckBox);

void gcUICheckBox::SetChecked(bool on) {
    // Setting the present value again sends no message.
    if (IsChecked() == on) return;
    m_nCheckState = on ? (m_nCheckState | CS_CHECKED) : (m_nCheckState & ~CS_CHECKED);
    InvalidateLayout();
    gcEventParams params;
    MakeParams(params);
    gcScriptFrame frame(on ? 1.0f : 0.0f);
    // The bit is already changed here, so a handler that asks IsChecked sees the new value.
    HandleMessage(MSG_CHECKED, params, frame);
}

eSprite* gcUICheckBox::GetStateSprite(uint32_t drawFlags) const {
    if (IsChecked()) {
        // A missing sprite for the state falls back to the first checked one, then to the
        // unchecked set.
        if (eSprite* sprite = m_CheckedSprites.Get(GetStateIndex(drawFlags))) return sprite;
        if (eSprite* sprite = m_CheckedSprites.First()) return sprite;
    }
    return gcUITextControl::GetStateSprite(drawFlags);
}

eSprite* gcUICheckBox::GetFocusSprite() const {
    if (eSprite* sprite = m_CheckedSprites.Get(gcUIControl::STATE_FOCUSED)) return sprite;
    return gcUITextControl::GetFocusSprite();
}
