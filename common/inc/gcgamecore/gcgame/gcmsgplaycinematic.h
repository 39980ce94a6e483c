#pragma once
// Type 29 "gcMsgPlayCinematic", server to every client on channel 2: kind 0 prepares the clients
// for a cinematic, kind 1 plays one, a streamed cinematic by its GUID or a cinematic object for an
// initiator. On the wire: the kind (1 bit); for kind 1 the GUID (two u32, short form), the
// cinematic's and the initiator's network ids, the clears-send-mask flag, the streamed flag and
// the parameter. What a client does with it belongs to the network game.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgPlayCinematic : public gcMsgT<gcMsgPlayCinematic> {
public:
    static constexpr int TYPE_ID = 29;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgPlayCinematic";
    enum eKind : int32_t { KIND_PREPARE = 0, KIND_PLAY = 1 };

    // Kind 1, every other field empty.
    gcMsgPlayCinematic() = default;

    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // Reads the fields; ids resolve to networked objects only and a cinematic id only to a
    // cinematic. TODO(network game): the client acts on it.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    int32_t m_nKind = KIND_PLAY;
    cGUID m_cinematic;
    cHandle m_hInitiator;
    bool m_bFullscreen = false;
    bool m_bStreamed = false;
    cHandle m_hCinematic;
    float m_fParameter = 0.0f;
};
