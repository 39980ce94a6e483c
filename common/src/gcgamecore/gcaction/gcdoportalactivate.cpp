/*
 * Switches a portal on or off by the action's flag; the result is 1 even when no portal resolves
 * and nothing changes.
 */
#include "gcgamecore/gcaction/gcdoportalactivate.h"

cCLASS_STARTUP(gcDoPortalActivate);

float gcDoPortalActivate::Execute() {
    if (ePortal* portal = m_portal.ResolveAs(true)) portal->SetActive(m_bActivate);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoPortalActivate::Describe(cTextWriter& text) const {
    text.Append(m_bActivate ? "ActivatePortal( " : "DeactivatePortal( ");
    m_portal.Describe(text);
    text.Append(" )");
}
#endif
