#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"

#include <cstdio>

#include "gcgamecore/gcentity/gcentitymsgtext.h"

void gcMsgEntitySendMessage::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    char message[96];
    std::snprintf(message, sizeof(message), "%s[%u]", gcEntityMsgText::Name(m_message.m_hOwner),
                  static_cast<unsigned>(m_message.m_nItem));
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s/Message=%s/LoHi=%i",
                  gcEntityMsgText::Name(m_hEntity), gcEntityMsgText::TemplateName(m_hEntity, cHandle(), "?"),
                  message, m_nLevel);
}
