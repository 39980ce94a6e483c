#pragma once
// Type 17 "gcMsgUpdateEntityState", quiet, from the entity's controller or the server to its peers
// on channel 0 (2 when full): an entity's replicated state. Body: full (bool), the entity (id),
// dynamic (bool: spawned at run time), its template (id, only when dynamic), then the entity's
// replication data. An entity whose groups are all unchanged for the connection is not sent.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

// The fields of the entity state messages (this one and its simulated form).
struct gcEntityStateFields {
    bool m_bFull = false;
    uint32_t m_nEntity = 0;
    bool m_bDynamic = false;
    uint32_t m_nTemplate = 0;

    // The entity's id, run-time flag and template.
    void Set(gcEntity* entity, bool full);
    template <class V>
    void Fields(V& v) {
        v.Bool("full", m_bFull);
        v.IdValue("entity", m_nEntity);
        v.Bool("dynamic", m_bDynamic);
        if (m_bDynamic) v.IdValue("template", m_nTemplate);
    }
    // The entity's groups for the connection; a gone entity, or one that no machine controls,
    // leaves the message unsent.
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // "Entity=%s/Template=%s"; an unknown template prints "?".
    void Describe(char* text, int size) const;
    // The state read into the receiver's copy, found or spawned: never into an entity this
    // machine controls, and only from the machine that controls it. The entity read, or null.
    gcEntity* ReadState(const nwMsgType* type, cBitStreamReader& stream, nwConnectionHandle sender);
};

class gcMsgUpdateEntityState : public gcMsgT<gcMsgUpdateEntityState>, public gcEntityStateFields {
public:
    static constexpr int TYPE_ID = 17;
    static constexpr uint8_t TYPE_FLAGS = nwMsgType::MTF_QUIET;
    static constexpr const char* TYPE_NAME = "gcMsgUpdateEntityState";
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgUpdateEntityState() = default;
    gcMsgUpdateEntityState(gcEntity* entity, bool full) { Set(entity, full); }

    using gcEntityStateFields::Fields;
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
        gcEntityStateFields::WritePayload(stream, connection);
    }
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender) { ReadState(MsgType(), stream, sender); }
    void Describe(char* text, int size) const override { gcEntityStateFields::Describe(text, size); }
};
