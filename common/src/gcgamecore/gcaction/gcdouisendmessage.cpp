/*
 * Returns 0 when executed, without resolving the widget. Describe writes the widget, the message
 * and, if set, the event parameters.
 */
#include "gcgamecore/gcaction/gcdouisendmessage.h"

cCLASS_STARTUP(gcDoUISendMessage);

float gcDoUISendMessage::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUISendMessage::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".SendMessage( ");
    m_message.Describe(text);
    if (const gcDesiredEventParams* params = m_pEventParams.Get()) params->Describe(text, true);
    text.Append(m_params.GetSize() > 0 && m_params[0] ? ", " : " ");
}
#endif
