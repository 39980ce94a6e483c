/*
 * Switches a trigger on or off, but only on the server or in a cinematic; elsewhere, or when no
 * trigger resolves, the result is 0.
 */
#include "gcgamecore/gcaction/gcdotriggeractivate.h"

#include "gcgamecore/gcnet/gcnetgame.h"

cCLASS_STARTUP(gcDoTriggerActivate);

float gcDoTriggerActivate::Execute() {
    if (!gcNetGame::IsServerOrCinematic()) return 0.0f;
    gcTrigger* trigger = m_trigger.ResolveAs(true);
    if (!trigger) return 0.0f;
    trigger->SetActive(m_bActivate);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoTriggerActivate::Describe(cTextWriter& text) const {
    m_trigger.Describe(text);
    text.Append(m_bActivate ? ".Activate( )" : ".Deactivate( )");
}
#endif
