/*
 * Starts or stops a timer, but only on the server or in a cinematic; elsewhere, or when no timer
 * resolves, the result is 0.
 */
#include "gcgamecore/gcaction/gcdotimeractivate.h"

#include "gcgamecore/gcnet/gcnetgame.h"

cCLASS_STARTUP(gcDoTimerActivate);

float gcDoTimerActivate::Execute() {
    if (!gcNetGame::IsServerOrCinematic()) return 0.0f;
    gcTimer* timer = m_timer.ResolveAs(true);
    if (!timer) return 0.0f;
    timer->Activate(m_bActivate, m_bReset);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoTimerActivate::Describe(cTextWriter& text) const {
    m_timer.Describe(text);
    // The reset flag shows in the text only for an activation.
    text.Append(!m_bActivate ? ".Deactivate( )" : (m_bReset ? ".ActivateReset( )" : ".Activate( )"));
}
#endif
