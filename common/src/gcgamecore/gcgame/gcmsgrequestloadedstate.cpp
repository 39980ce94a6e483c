/*
 * Answers a peer's question about the loaded map with a gcMsgLoadedState, but stays silent during
 * a cinematic or without a loaded map that has a nonzero instance id.
 */
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"

#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

void gcMsgRequestLoadedState::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    const gcMap* map = gcMap::Get();
    if (gcStreamedCinematic::IsPlaying() || !nwConnection::FromHandle(sender) || !map || !gcMap::IsLoaded() ||
        map->GetInstanceId() == 0)
        return;
    // Only a client's answer asks for a reply.
    gcMsgLoadedState answer(gcNetGame::IsClient());
    gcNetGame::SendTo(nwConnection::RELIABLE_CHANNEL, answer, 0, sender);
}
