#pragma once
// Type 6 "gcMsgEntitySpawn", quiet, from a controller or the server to its peers on channel 0 or 2
// with SM_HAS_LOADED_MAP: a dynamic entity exists. Body: its template (id), then the entity (id).

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

class gcMsgEntitySpawn : public gcMsgT<gcMsgEntitySpawn> {
public:
    static constexpr int TYPE_ID = 6;
    static constexpr uint8_t TYPE_FLAGS = nwMsgType::MTF_QUIET;
    static constexpr const char* TYPE_NAME = "gcMsgEntitySpawn";
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;

    gcMsgEntitySpawn() = default;
    // The entity and its template.
    explicit gcMsgEntitySpawn(gcEntity* entity);

    template <class V>
    void Fields(V& v) {
        v.IdValue("template", m_nTemplate);
        v.IdValue("entity", m_nEntity);
    }
    // Finds or spawns the entity; one that is known keeps its state.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Entity=%s/Template=%s"; an unknown template prints empty.
    void Describe(char* text, int size) const override;

    // The ids as sent: the objects may not exist on the receiver yet.
    uint32_t m_nTemplate = 0;
    uint32_t m_nEntity = 0;
};
