/*
 * Starts a cinematic on the receiving machine, or for other kinds clears the entity layer's
 * net-confirmed marks. A fullscreen play also drops the SM_CLEAR_MASK bits from the connection's
 * send mask, in WritePayload on the sending side and in Handle on the receiving side.
 */
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

namespace {

void ClearMask(nwConnectionHandle handle) {
    if (nwConnection* c = nwConnection::FromHandle(handle))
        c->SetSendMask(c->GetSendMask() & ~gcNetGame::SM_CLEAR_MASK);
}

}  // namespace

const cType* gcMsgPlayCinematic::CinematicType() { return gcCinematic::Type(); }

void gcMsgPlayCinematic::WritePayload(cBitStreamWriter&, nwConnectionHandle connection) {
    if (m_nKind == KIND_PLAY && m_bFullscreen) ClearMask(connection);
}

void gcMsgPlayCinematic::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    if (m_nKind != KIND_PLAY) {
        gcEntityLayer::Get()->ClearNetConfirmed();
        return;
    }
    // Unconfirmed entities go before the map check, so this happens even when the cinematic cannot
    // be played.
    gcEntityLayer::Get()->DestroyUnconfirmed();
    if (m_bFullscreen) ClearMask(sender);
    gcMap* map = gcMap::Get();
    if (!map || !gcMap::IsLoaded()) {
        cLogWarning("gcMsgPlayCinematic: Unable to play requested cinematic [%i, %i]",
                    static_cast<int>(m_cinematic.GetFirst()), static_cast<int>(m_cinematic.GetSecond()));
        return;
    }
    // A streamed cinematic is started by its GUID; another one is spawned from the object its
    // handle resolves to, with the initiator and parameter.
    if (m_bStreamed)
        gcStreamedCinematic::Play(m_cinematic);
    else
        gcStreamedCinematic::Spawn(static_cast<gcCinematic*>(m_hCinematic.Get()), m_hInitiator.Get(),
                                   m_fParameter, false);
}
