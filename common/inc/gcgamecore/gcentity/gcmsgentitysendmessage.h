#pragma once
// Type 24 "gcMsgEntitySendMessage", from any peer to the entity's controller on channel 2 with
// SM_HAS_LOADED_MAP: a script message for an entity. Body: the entity (id), the level (U(2): 0 the
// low-level state machine, 1 the high-level one, 2 low then high, 3 high then low), the message
// reference (its enumeration's id, then the item, U(32)c), the frame values (four floats, then two
// references) and the event parameters (four ids, a location flag and its transform, a wide text of
// which 254 characters are kept).

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"
#include "mmath/mmatrix4.h"

class gcMsgEntitySendMessage : public gcMsgT<gcMsgEntitySendMessage> {
public:
    static constexpr int TYPE_ID = 24;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgEntitySendMessage";
    static constexpr int MAP_NEED = gcMsgKit::MAP_LOADED_NO_MOVIE;
    static constexpr int NUM_PARTICIPANTS = 4;
    static constexpr int NUM_PARAMS = 4;
    static constexpr int NUM_ENTRIES = 2;
    static constexpr int TEXT_SIZE = 255;

    // A reference to an item of an object: the object's id and the item's value.
    struct Reference {
        cHandle m_hOwner;
        uint32_t m_nItem = 0;
        template <class V>
        void Fields(V& v) {
            v.Id("reference", m_hOwner);
            v.U("item", m_nItem, 32, true);
        }
    };

    gcMsgEntitySendMessage() { m_location = mMatrix4::Identity(); }

    template <class V>
    void Fields(V& v) {
        v.Id("entity", m_hEntity);
        v.U("level", m_nLevel, 2, false);
        m_message.Fields(v);
        for (float& param : m_afParams) v.Float("param", param);
        for (Reference& entry : m_aEntries) entry.Fields(v);
        for (cHandle& participant : m_ahParticipants) v.Id("participant", participant);
        v.Bool("has location", m_bHasLocation);
        if (m_bHasLocation) v.Transform("location", m_location);
        v.WideText("text", m_szText, TEXT_SIZE);
    }
    // The server passes it on to the entity's controller; then the entity takes it here, with its
    // own handlers first, when this machine controls it. An unknown entity is reported.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Entity=%s/Template=%s/Message=%s/LoHi=%i".
    void Describe(char* text, int size) const override;

    cHandle m_hEntity;
    int32_t m_nLevel = 0;
    Reference m_message;
    float m_afParams[NUM_PARAMS] = {};
    Reference m_aEntries[NUM_ENTRIES];
    cHandle m_ahParticipants[NUM_PARTICIPANTS];
    bool m_bHasLocation = false;
    mMatrix4 m_location;
    char16_t m_szText[TEXT_SIZE] = {};
};
