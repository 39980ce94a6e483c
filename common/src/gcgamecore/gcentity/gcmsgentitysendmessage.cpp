#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"

#include <cstdio>

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcnet/gcnetgame.h"

namespace {

// The message reference as the texts print it.
void ReferenceText(const gcMsgEntitySendMessage::Reference& reference, char* text, int size) {
    std::snprintf(text, static_cast<size_t>(size), "%s[%u]", gcEntityMsgText::Name(reference.m_hOwner),
                  static_cast<unsigned>(reference.m_nItem));
}

}  // namespace

void gcMsgEntitySendMessage::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    auto* entity = DynamicCast<gcEntity>(m_hEntity.Get());
    if (!entity) {
        char message[96];
        ReferenceText(m_message, message, sizeof(message));
        cLogWarning("Net EntitySendMessage failed for message [%s]. Entity not found.", message);
        return;
    }
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer()) entity->SendToController(*this, sender);
}

void gcMsgEntitySendMessage::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    char message[96];
    ReferenceText(m_message, message, sizeof(message));
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s/Message=%s/LoHi=%i",
                  gcEntityMsgText::Name(m_hEntity), gcEntityMsgText::TemplateName(m_hEntity, cHandle(), "?"),
                  message, m_nLevel);
}
