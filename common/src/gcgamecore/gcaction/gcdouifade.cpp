#include "gcgamecore/gcaction/gcdouifade.h"

cCLASS_STARTUP(gcDoUIFade);

float gcDoUIFade::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUIFade::Describe(cTextWriter& text) const {
    text.Append((m_nFlags & FLAG_IN) ? "FadeIn?\?\?( " : "FadeOut?\?\?( ");
    text.Append(m_hMaterial.GetName());
    if (m_time.Get()) {
        text.Append(", over ");
        m_time.Describe(text);
        text.Append(" seconds");
    }
    if (!m_completed.IsEmpty()) text.Append(", onCompleted");
    text.Append(m_params.GetSize() > 0 && m_params[0] ? ", " : " ");
}
#endif
