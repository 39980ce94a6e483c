#include "gcgamecore/gcnet/gcnetgame.h"

#include "nwnetwork/nwmsgbuffer.h"

// TODO(network game): the roles and sends of a running network game replace these single-player
// answers.
bool gcNetGame::IsNetGame() { return false; }
bool gcNetGame::IsServer() { return true; }
bool gcNetGame::IsClient() { return false; }
bool gcNetGame::IsServerOrCinematic() { return true; }
bool gcNetGame::IsLockStep() { return false; }
// TODO(network game): a client answers its own connection's number.
int gcNetGame::GetLocalMachine() { return 0; }
int gcNetGame::GetNumConnections() { return 0; }
int gcNetGame::GetMaxConnections() { return 0; }
bool gcNetGame::HasServerLoadedMap() { return false; }
void gcNetGame::ParseOptions() {
    if (s_pSession && s_pSession->ParseOptions) s_pSession->ParseOptions();
}
void gcNetGame::Update(cTime dt) {
    if (s_pSession && s_pSession->Update) s_pSession->Update(dt);
}
void gcNetGame::Stop() {
    if (s_pSession && s_pSession->Stop) s_pSession->Stop();
}
void gcNetGame::SetSendMask(uint32_t, uint32_t) {}
void gcNetGame::ClearAllConnectionStates() {}
void gcNetGame::SendToServer(int, nwMsg&) {}
// TODO(network game): the message goes to the server on channel 2; here it is only counted.
void gcNetGame::SendLoadedState(uint32_t, const cGUID*) { ++s_nLoadedStates; }
void gcNetGame::BroadcastLoadedState(int) { ++s_nLoadedStates; }
bool gcNetGame::AreClientsReady() { return true; }
void gcNetGame::SendToList(int, nwMsg&, uint32_t, int, const nwConnectionHandle*) {}
void gcNetGame::Broadcast(int, nwMsg&, uint32_t) {}
void gcNetGame::Flush() {}
void gcNetGame::FlushList(int, const nwConnectionHandle*) {}

void* gcNetGame::AllocMessage(int size, nwMsgBuffer& buffer) { return buffer.Alloc(size); }
