#pragma once
// Type 22 "gcMsgEntityDestroy", from the entity's controller to its peers on channel 2 with
// SM_HAS_LOADED_MAP (the server relays it): an entity was destroyed. Body: the entity's id, kept as
// a number since the entity may be gone.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgEntityDestroy : public gcMsgT<gcMsgEntityDestroy> {
public:
    static constexpr int TYPE_ID = 22;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgEntityDestroy";
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;

    gcMsgEntityDestroy() = default;
    explicit gcMsgEntityDestroy(uint32_t entity) : m_nEntity(entity) {}

    template <class V>
    void Fields(V& v) {
        v.IdValue("entity", m_nEntity);
    }
    // The receiver's copy destroyed; the server passes it on to the other clients. Taken only from
    // the entity's controller, and never for a player's avatar on the server.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    uint32_t m_nEntity = 0;
};
