/*
 * Answers script queries about one key or about the keyboard as a whole. Codes below
 * gcINPUT_BUTTON_QUERIES go to the shared button reader with the chosen key; the rest are handled
 * in the switch, where unknown codes yield 0.
 */
#include "gcgamecore/gcvalue/gcvalkeyboardstate.h"

#include "eengine/einput/einputkeyboard.h"
#include "gcgamecore/gcvalue/gcinputbuttonquery.h"

cCLASS_STARTUP(gcValKeyboardState);

float gcValKeyboardState::Execute() {
    if (m_nQuery < gcINPUT_BUTTON_QUERIES)
        return gcReadInputButton(m_nQuery, eInputKeyboard::GetKey(static_cast<int>(m_nKey)));
    switch (m_nQuery) {
        case QUERY_IDLE_TIME:
            return eInputKeyboard::GetIdleTime().GetSeconds();
        case QUERY_AVAILABLE:
            return eInputKeyboard::IsAvailable() ? 1.0f : 0.0f;
        case QUERY_PRESENCE_CHANGED:
            return eInputKeyboard::HasPresenceChanged() ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

#if !defined(KG_FINAL)
void gcValKeyboardState::Describe(cTextWriter& text) const {
    text.Append("Keyboard.???");
    // Whole-keyboard queries take no key, and neither does button query 4, so the key suffix is
    // left off for them.
    const bool keyed = m_nQuery < gcINPUT_BUTTON_QUERIES || m_nQuery > QUERY_PRESENCE_CHANGED;
    if (keyed && m_nQuery != 4) text.Append(".???");
}
#endif
