#pragma once
// Type 29 "gcMsgPlayCinematic", server to every client on channel 2 with SM_HAS_LOADED_MAP: kind 0
// prepares the clients for a cinematic, kind 1 plays one, a streamed cinematic by its GUID or a
// cinematic object for an initiator. Body: the kind (U(1)); for kind 1 the GUID, the cinematic's
// and the initiator's ids, the clears-send-mask flag, the streamed flag and the parameter (float).

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgPlayCinematic : public gcMsgT<gcMsgPlayCinematic> {
public:
    static constexpr int TYPE_ID = 29;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgPlayCinematic";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;
    enum eKind : int32_t { KIND_PREPARE = 0, KIND_PLAY = 1 };

    // Kind 1, every other field empty.
    gcMsgPlayCinematic() = default;

    // The cinematic id names only a cinematic.
    template <class V>
    void Fields(V& v) {
        v.U("kind", m_nKind, 1, false);
        if (m_nKind != KIND_PLAY) return;
        v.Guid("cinematic", m_cinematic);
        v.Id("cinematic object", m_hCinematic, CinematicType());
        v.Id("initiator", m_hInitiator);
        v.Bool("clears send mask", m_bFullscreen);
        v.Bool("streamed", m_bStreamed);
        v.Float("parameter", m_fParameter);
    }
    // A full-screen play clears the destination connection's send mask: the client reports its
    // loaded state again when the cinematic ends.
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // Kind 0 forgets which dynamic entities were confirmed; kind 1 drops the unconfirmed ones and
    // plays the cinematic on a loaded map.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    int32_t m_nKind = KIND_PLAY;
    cGUID m_cinematic;
    cHandle m_hInitiator;
    bool m_bFullscreen = false;
    bool m_bStreamed = false;
    cHandle m_hCinematic;
    float m_fParameter = 0.0f;

private:
    static const cType* CinematicType();
};
