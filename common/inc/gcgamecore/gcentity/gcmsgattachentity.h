#pragma once
// Type 26 "gcMsgAttachEntity", from any peer to the entity's controller on channel 2 with
// SM_HAS_LOADED_MAP: attach an entity under another. Body: the entity (id), the parent (id), the
// parent's node (S(9)c, -1 the parent itself) and activate (bool).

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

class gcMsgAttachEntity : public gcMsgT<gcMsgAttachEntity> {
public:
    static constexpr int TYPE_ID = 26;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgAttachEntity";
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;

    gcMsgAttachEntity() = default;
    gcMsgAttachEntity(gcEntity* entity, gcEntity* parent, int node, bool activate);

    template <class V>
    void Fields(V& v) {
        v.Id("entity", m_hEntity, EntityType());
        v.Id("parent", m_hParent, EntityType());
        v.S("node", m_nNode, 9, true, {-1, INT32_MAX});
        v.Bool("activate", m_bActivate);
    }
    // The server passes it on to the entity's controller. TODO(entities): the attachment itself
    // waits for the attachment tree (gcEntity::AttachTo).
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Entity=%s/Template=%s/Parent=%s/Node=%i/Activate=%i".
    void Describe(char* text, int size) const override;

    cHandle m_hEntity;
    cHandle m_hParent;
    int32_t m_nNode = -1;
    bool m_bActivate = false;

private:
    static const cType* EntityType();
};
