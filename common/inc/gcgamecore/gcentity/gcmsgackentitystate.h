#pragma once
// Type 7 "gcMsgAckEntityState", quiet, from a peer to the entity's controller on channel 0 with
// SM_HAS_LOADED_MAP: the checksums of an entity's replicated state. Body: the entity (id), the
// byte select (drawn at random: 1 the low byte of each checksum, 0 the high one), dynamic (bool),
// the template (id, only when dynamic), then the entity's groups in checksum form.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

class gcMsgAckEntityState : public gcMsgT<gcMsgAckEntityState> {
public:
    static constexpr int TYPE_ID = 7;
    static constexpr uint8_t TYPE_FLAGS = nwMsgType::MTF_QUIET;
    static constexpr const char* TYPE_NAME = "gcMsgAckEntityState";
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgAckEntityState() = default;
    explicit gcMsgAckEntityState(gcEntity* entity);

    template <class V>
    void Fields(V& v) {
        v.IdValue("entity", m_nEntity);
        v.Bool("byte select", m_bLowByte);
        v.Bool("dynamic", m_bDynamic);
        if (m_bDynamic) v.IdValue("template", m_nTemplate);
    }
    // Draws the byte select.
    bool BeginWrite(nwConnectionHandle connection);
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // The checksums checked against the entity; a sender that names no entity is told to
    // destroy its copy.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Entity=%s".
    void Describe(char* text, int size) const override;

    uint32_t m_nEntity = 0;
    bool m_bLowByte = true;
    bool m_bDynamic = false;
    uint32_t m_nTemplate = 0;
};
