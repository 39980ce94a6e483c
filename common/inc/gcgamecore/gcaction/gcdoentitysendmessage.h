#pragma once
// Delivers a state-machine message to the state machines of an entity's primary controller: at
// once ("Send") or at the start of the next map update ("Post"), and in a network game also to the
// machine that controls the entity ("Post" with the net delivery).

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class cReadBlock;

class gcDoEntitySendMessage : public gcExpressionT<gcDoEntitySendMessage, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntitySendMessage";
    static constexpr const char* DISPLAY_NAME = "Entity Send Message";
    static constexpr int TYPE_ID = 192;
    static constexpr uint32_t VERSION = 7;
    static constexpr uint32_t TYPE_FLAGS = 0x80;
    static constexpr int MAX_PARAMS = 4;

    // The receivers: the low-level or high-level state machine (its handler's answer is the
    // action's), or both in the order named (0.0).
    enum eLevel : int32_t { LEVEL_LOW = 0, LEVEL_HIGH = 1, LEVEL_LOW_HIGH = 2, LEVEL_HIGH_LOW = 3 };
    // Another delivery sends at once.
    enum eDelivery : int32_t { DELIVERY_SEND = 0, DELIVERY_POST = 1, DELIVERY_POST_NET = 2 };

    explicit gcDoEntitySendMessage(cBase* owner = nullptr) : gcExpressionT(owner) {
        m_params.SetSize(MAX_PARAMS);
    }

    // Resolves the entity (reporting; one that another machine controls too), builds the frame
    // from the four values and a copy of the running event parameters whose participant 1 is the
    // running initiator, applies the block; then forwards (net delivery in a network game, levels
    // 0..3 only) and delivers here: a post answers 0.0, a send the handler's answer. An entity
    // that another machine controls takes nothing here (0.0). 0.0 outside a script.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_CLOSE | DF_FUNCTION; }
    // The entity's text, ".<Send|Post><level><Net>Message( " and the message's text, the block's
    // text led by ", ", then ", " when the first value is present, else " ".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    gcDesiredEnumerationEntry m_message{this};
    cBaseArray<gcValue> m_params{this};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};
    int32_t m_nLevel = LEVEL_LOW;
    int32_t m_nDelivery = DELIVERY_SEND;

    using Params = gcParams<&gcDoEntitySendMessage::m_params>;
    struct Record;

private:
    // Version 6 holds a net flag in place of the delivery: set, a net post; clear, a send.
    void ReadNetFlag(cReadBlock& block);
    // Whether a copy goes to the machine that controls the entity.
    bool IsForwarded(const gcEntity& entity) const;
};

struct gcDoEntitySendMessage::Record
    : cRecord<gcDoEntitySendMessage, gcAction, gcDoEntitySendMessage::VERSION, 6,
              cField<&gcDoEntitySendMessage::m_entity>, cField<&gcDoEntitySendMessage::m_message>,
              cField<&gcDoEntitySendMessage::m_params>,
              cFixedSlots<&gcDoEntitySendMessage::m_params, gcDoEntitySendMessage::MAX_PARAMS>,
              cField<&gcDoEntitySendMessage::m_pEventParams>, cField<&gcDoEntitySendMessage::m_nLevel>,
              cOnRead<&gcDoEntitySendMessage::ReadNetFlag, 6, 6>,
              cField<&gcDoEntitySendMessage::m_nDelivery, 7>> {};
