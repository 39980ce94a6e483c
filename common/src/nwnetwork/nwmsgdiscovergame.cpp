/*
 * Answers a LAN search for games with the local game's info when this side is a listening host,
 * and limits how often one address gets an answer. A small table remembers who was answered and
 * when, on a clock that nwNetwork::Update advances.
 */
#include "nwnetwork/nwmsgdiscovergame.h"

#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

struct Answered {
    nwAddress m_address;
    int64_t m_nAt = 0;
};

Answered s_answered[nwMsgDiscoverGame::ANSWERED_ADDRESSES];
int64_t s_nClock = 0;

// False when the address was answered less than the interval ago; otherwise it is recorded
// (over its own entry, a free one or the oldest).
bool MayAnswer(const nwAddress& address) {
    Answered* slot = &s_answered[0];
    for (Answered& entry : s_answered) {
        if (entry.m_address == address) {
            if (s_nClock - entry.m_nAt < nwMsgDiscoverGame::ANSWER_INTERVAL) return false;
            slot = &entry;
            break;
        }
        // The search goes on past a free entry, since the address may have its own entry further
        // on. Once the table is full the oldest answer is overwritten.
        if (entry.m_address.IsEmpty() || entry.m_nAt < slot->m_nAt) slot = &entry;
    }
    slot->m_address = address;
    slot->m_nAt = s_nClock;
    return true;
}

}  // namespace

void nwMsgDiscoverGame::Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle) {
    nwSocket* host = nwSocket::FromHandle(socket);
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!nwNetwork::IsLanMode() || !host || !host->IsListening() || !lobby) return;
    if (!MayAnswer(from)) return;
    nwMsgDiscoverGameReply reply;
    lobby->GetLocalGameInfo(reply.m_info);
    host->SendMessageTo(reply, from);
}

// The clock stands still while the game mode is GM_NONE, as nwNetwork::Update returns before this
// call.
void nwMsgDiscoverGame::AdvanceClock(cTime dt) { s_nClock += dt.GetTicks(); }

void nwMsgDiscoverGame::ResetAnswers() {
    for (Answered& entry : s_answered) entry = Answered();
}
