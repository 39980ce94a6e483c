#pragma once
// Type 20 "gcMsgAssignEntityControl": an old form of handing an entity's control to a machine,
// which nothing sends any more. Body: the entity (id), then the control owner (S(8)c: 0 the server,
// n the client on connection slot n - 1; 0..3). Only the server's is taken.

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

class gcMsgAssignEntityControl : public gcMsgT<gcMsgAssignEntityControl> {
public:
    static constexpr int TYPE_ID = 20;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgAssignEntityControl";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;
    static constexpr int MAX_OWNER = 3;

    gcMsgAssignEntityControl() = default;
    gcMsgAssignEntityControl(gcEntity* entity, int owner);

    template <class V>
    void Fields(V& v) {
        v.Id("entity", m_hEntity, EntityType());
        v.S("owner", m_nOwner, 8, true, {0, MAX_OWNER});
    }
    // Reports that it is deprecated, then gives the entity to the owner.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Entity=%s/Template=%s/NetId=%i" with the entity's control owner (-1 without an entity).
    void Describe(char* text, int size) const override;

    cHandle m_hEntity;
    int32_t m_nOwner = 0;

private:
    static const cType* EntityType();
};
