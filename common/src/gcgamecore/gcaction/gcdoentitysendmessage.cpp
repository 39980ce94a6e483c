/*
 * Sends a script message to an entity, at once or posted, and in a net game may also forward it.
 * Execute first prepares the parameters and the frame in a gcEntityMessageCall, then asks
 * IsForwarded whether a copy must go to the entity's controller, and last delivers the message
 * locally. FillForwarded flattens the same prepared call into the net message, so both deliveries
 * carry the same values. Only a direct send returns the handler's result.
 */
#include "gcgamecore/gcaction/gcdoentitysendmessage.h"

#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "gcgamecore/gcaction/gcactioncall.h"
#include "gcgamecore/gcaction/gcentitymessagecall.h"
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"
#include "gcgamecore/gcnet/gcnetgame.h"

cCLASS_STARTUP(gcDoEntitySendMessage);

namespace {

// The wire form: objects by their ids, the location by value.
void FillForwarded(gcMsgEntitySendMessage& out, const gcEntity& entity, int32_t level,
                   const gcEnumerationEntryRef& message, const gcEventParams& params,
                   const gcScriptFrame& frame) {
    // An entry travels as its owner's handle and the value of its item pair.
    auto reference = [](const gcEnumerationEntryRef& entry) {
        return gcMsgEntitySendMessage::Reference{entry.GetOwnerHandle(), entry.GetItemPair().GetValue()};
    };
    out.m_hEntity.Set(&entity);
    out.m_nLevel = level;
    out.m_message = reference(message);
    // The counts come from the net message, so the frame must have at least that many parameters
    // and entries.
    for (int i = 0; i < gcMsgEntitySendMessage::NUM_PARAMS; ++i) out.m_afParams[i] = frame.fParams[i];
    for (int i = 0; i < gcMsgEntitySendMessage::NUM_ENTRIES; ++i)
        out.m_aEntries[i] = reference(frame.EnumEntries[i]);
    // A participant that is not a cObject has no handle to send; the cast turns it into null.
    for (int i = 0; i < gcMsgEntitySendMessage::NUM_PARTICIPANTS; ++i)
        out.m_ahParticipants[i].Set(DynamicCast<cObject>(params.pParticipants[i]));
    // The flag tells a call without a location from one whose location happens to be at the
    // origin.
    out.m_bHasLocation = params.pTransform != nullptr;
    if (params.pTransform) out.m_location = *params.pTransform;
    int n = 0;
    // Copies at most TEXT_SIZE - 1 characters, which leaves room for the terminator; longer text
    // is cut. A null string copies nothing and arrives as an empty one.
    for (; params.pString && n < gcMsgEntitySendMessage::TEXT_SIZE - 1 && params.pString[n]; ++n)
        out.m_szText[n] = params.pString[n];
    out.m_szText[n] = 0;
}

#if !defined(KG_FINAL)
const char* LevelName(int32_t level) {
    // The names are indexed by level and must keep the order of the level values 0 to 3.
    static const char* const NAMES[] = {"LowLevel", "HighLevel", "LowHighLevel", "HighLowLevel"};
    return level >= 0 && level < 4 ? NAMES[level] : "?\?\?";
}
#endif

}  // namespace

// A stored flag chooses between only two of the deliveries: true becomes a net post and false a
// direct send.
void gcDoEntitySendMessage::ReadNetFlag(cReadBlock& block) {
    bool net = false;
    block >> net;
    m_nDelivery = net ? DELIVERY_POST_NET : DELIVERY_SEND;
}

// Only the net-post delivery in a net game is ever forwarded. In lock step that means every entity
// that is not local only; otherwise it means one that is net simulated or that this machine does
// not control.
bool gcDoEntitySendMessage::IsForwarded(const gcEntity& entity) const {
    if (!gcNetGame::IsNetGame() || m_nDelivery != DELIVERY_POST_NET) return false;
    // The wire holds the level in two bits: another would arrive as one of 0..3.
    if (m_nLevel < LEVEL_LOW || m_nLevel > LEVEL_HIGH_LOW) return false;
    if (gcNetGame::IsLockStep()) return !entity.IsNetLocalOnly();
    return entity.IsNetSimulated() || !entity.IsLocallyControlled();
}

float gcDoEntitySendMessage::Execute() {
    // The call is built from the running script's frame and event, so the action does nothing
    // outside of one.
    if (!Frame() || !EventParams()) return 0.0f;
    gcEntity* entity = m_entity.ResolveAs(true);
    if (!entity) return 0.0f;
    gcEntityMessageCall call;
    call.Prepare(m_params, m_pEventParams.Get(), gcEntityMessageCall::INITIATOR_AS_PARTICIPANT1);
    gcEnumerationEntryRef message;
    m_message.Resolve(message);
    // Forwarding adds to the local delivery and does not replace it: control goes on to the post
    // below.
    if (IsForwarded(*entity)) {
        gcMsgEntitySendMessage forwarded;
        FillForwarded(forwarded, *entity, m_nLevel, message, call.GetEventParams(), call.GetFrame());
        entity->SendToController(forwarded, nwConnectionHandle());
    }
    // A net post that was not forwarded, for example outside a net game, still posts locally.
    if (m_nDelivery == DELIVERY_POST || m_nDelivery == DELIVERY_POST_NET) {
        entity->PostMessage(true, m_nLevel, message, &call.GetEventParams(), &call.GetFrame());
        return 0.0f;
    }
    return entity->HandleMessage(true, m_nLevel, message, &call.GetEventParams(), &call.GetFrame());
}

#if !defined(KG_FINAL)
void gcDoEntitySendMessage::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    // Both post deliveries share the verb; the net one differs only in the NetMessage suffix.
    const bool post = m_nDelivery == DELIVERY_POST || m_nDelivery == DELIVERY_POST_NET;
    text.Append(post ? ".Post" : ".Send").Append(LevelName(m_nLevel));
    text.Append(m_nDelivery == DELIVERY_POST_NET ? "NetMessage( " : "Message( ");
    m_message.Describe(text);
    gcActionCall::DescribeOverride(text, m_pEventParams.Get(), true, m_params, true);
}
#endif
