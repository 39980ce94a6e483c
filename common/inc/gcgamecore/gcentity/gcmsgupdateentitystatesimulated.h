#pragma once
// Type 23 "gcMsgUpdateEntityStateSimulated", quiet, from the controller or the server to its peers
// on channel 0 or 2 with SM_HAS_LOADED_MAP: the full state of a simulated entity, in the body of
// gcMsgUpdateEntityState with full always set. The server passes it on to its other clients.

#include <cstdint>

#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"

class gcMsgUpdateEntityStateSimulated : public gcMsgT<gcMsgUpdateEntityStateSimulated>,
                                        public gcEntityStateFields {
public:
    static constexpr int TYPE_ID = 23;
    static constexpr uint8_t TYPE_FLAGS = nwMsgType::MTF_QUIET;
    static constexpr const char* TYPE_NAME = "gcMsgUpdateEntityStateSimulated";
    static constexpr int MAP_NEED = gcMsgKit::MAP_READY;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgUpdateEntityStateSimulated() { m_bFull = true; }
    explicit gcMsgUpdateEntityStateSimulated(gcEntity* entity) { Set(entity, true); }

    using gcEntityStateFields::Fields;
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
        gcEntityStateFields::WritePayload(stream, connection);
    }
    // Read as gcMsgUpdateEntityState, then passed on by the server to the other clients.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    void Describe(char* text, int size) const override { gcEntityStateFields::Describe(text, size); }
};
