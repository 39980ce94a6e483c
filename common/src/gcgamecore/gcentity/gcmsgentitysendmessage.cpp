/*
 * Delivers a script message to an entity across the network. Handle finds the entity, lets a net
 * game server forward the message to the controlling machine, then rebuilds the script frame and
 * event params from the message's fields and calls HandleMessage. Enumeration entries travel as an
 * owner handle and an item number, and EntryOf turns them back into references on arrival.
 */
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"

#include <cstdio>

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

// The message reference as the texts print it.
void ReferenceText(const gcMsgEntitySendMessage::Reference& reference, char* text, int size) {
    // Item 3 of an owner named Foo prints as "Foo[3]"; a longer text is cut to the buffer.
    std::snprintf(text, static_cast<size_t>(size), "%s[%u]", gcEntityMsgText::Name(reference.m_hOwner),
                  static_cast<unsigned>(reference.m_nItem));
}

// The entry a reference names; empty when its owner is no enumeration here.
gcEnumerationEntryRef EntryOf(const gcMsgEntitySendMessage::Reference& reference) {
    return gcEnumerationEntryRef(DynamicCast<gcEnumeration>(reference.m_hOwner.Get()),
                                 cHandlePair<gcEnumerationEntry>(reference.m_nItem));
}

}  // namespace

void gcMsgEntitySendMessage::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    // The dynamic cast makes an object that is no entity count as not found.
    auto* entity = DynamicCast<gcEntity>(m_hEntity.Get());
    if (!entity) {
        char message[96];
        ReferenceText(m_message, message, sizeof(message));
        cLogWarning("Net EntitySendMessage failed for message [%s]. Entity not found.", message);
        return;
    }
    // Forwards the message as it came, before the local handler runs.
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer()) entity->SendToController(*this, sender);

    // The handler runs on copies, so what it changes stays with this delivery.
    gcScriptFrame frame(m_afParams[0], m_afParams[1], m_afParams[2], m_afParams[3]);
    for (int i = 0; i < NUM_ENTRIES; ++i) frame.EnumEntries[i] = EntryOf(m_aEntries[i]);
    mMatrix4 location = m_location;
    char16_t text[TEXT_SIZE];
    cStrCopyNW(text, m_szText, TEXT_SIZE);
    // The location is passed only if the sender gave one; null tells the handler there is none.
    gcEventParams params(nullptr, nullptr, m_bHasLocation ? &location : nullptr);
    // Handles become pointers here, and a participant that does not resolve on this machine
    // becomes null.
    for (int i = 0; i < NUM_PARTICIPANTS; ++i) params.pParticipants[i] = m_ahParticipants[i].Get();
    params.pString = text;
    // HandleMessage takes nothing for an entity another machine controls.
    entity->HandleMessage(true, m_nLevel, EntryOf(m_message), &params, &frame);
}

void gcMsgEntitySendMessage::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    char message[96];
    ReferenceText(m_message, message, sizeof(message));
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s/Message=%s/LoHi=%i",
                  gcEntityMsgText::Name(m_hEntity), gcEntityMsgText::TemplateName(m_hEntity, cHandle(), "?"),
                  message, m_nLevel);
}
