// Fuzz target: out-of-band datagrams of types 32 (discovery) and 33 (a host's reply) with any body
// and length, from any source port, into the lobby's listing socket or into a hosting socket.
// Input: the first byte's low bit chooses hosting; then records of [length][source port][type bit]
// and length body bytes, each sent as one out-of-band message. The game list never passes 100
// entries and no listed name 19 characters.
// Runs in CI: 8000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "common/memtransport.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwlobbylan.h"
#include "nwnetwork/nwmsgdiscovergame.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

cMemNetwork* s_pNetwork = nullptr;

nwTransport* MakeTransport(int, uint16_t port) { return cMemTransport::Make(*s_pNetwork, 2, port); }
void Quiet(uint32_t, int, const char*) {}

// A message of type 32 or 33 whose body is the fuzzer's bytes.
class cRawMsg : public nwMsg {
public:
    cRawMsg(bool reply, const uint8_t* body, int size) : m_bReply(reply), m_pBody(body), m_nSize(size) {}
    const nwMsgType* GetType() const override {
        return m_bReply ? nwMsgDiscoverGameReply::MsgType() : nwMsgDiscoverGame::MsgType();
    }
    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        stream.WriteBits(m_pBody, m_nSize * 8);
    }

private:
    bool m_bReply;
    const uint8_t* m_pBody;
    int m_nSize;
};

void Check(nwLobby& lobby) {
    if (lobby.GetNumGames() > nwLobby::MAX_GAMES) std::abort();
    for (int i = 0; i < lobby.GetNumGames(); ++i) {
        nwGameInfo game;
        lobby.GetGame(i, game);
        if (strnlen(game.m_szName, sizeof(game.m_szName)) > 19) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 16384) return 0;
    static bool s_bStarted = [] {
        cLogSetOutput(&Quiet, 0);
        return nwNetwork::Init();
    }();
    if (!s_bStarted) return 0;
    cMemNetwork network;
    s_pNetwork = &network;
    nwTransport::SetCreateFuncForTest(&MakeTransport);
    nwNetwork::SetGameMode(GM_LAN);
    nwLobby& lobby = *nwLobbyLan::GetInstance();
    const bool hosting = data[0] & 1;
    if (hosting) {
        if (nwSocket* server = nwSocket::FromHandle(nwNetwork::CreateSocket(3, 0xFFFF)))
            server->Listen("", nullptr, nullptr, nullptr);
        lobby.StartGame(3);
    } else {
        lobby.BeginGameListing(false);
    }
    auto* transport = cMemTransport::Make(network, 3);
    nwSocketHandle sender = nwSocket::Create(transport, nwNetwork::GetGameVersion(), 0, 4096);
    nwAddress target = nwTransportUDP::MakeAddress(0x7F000002u, 9876);
    for (size_t at = 1; at + 3 <= size && nwSocket::FromHandle(sender);) {
        int length = data[at];
        uint16_t port = static_cast<uint16_t>(1000 + data[at + 1] * 7);
        bool reply = data[at + 2] & 1;
        at += 3;
        int body = static_cast<int>(size - at) < length ? static_cast<int>(size - at) : length;
        transport->SetAddress(nwTransportUDP::MakeAddress(0x0A620000u | data[at - 2], port));
        cRawMsg message(reply, data + at, body);
        nwSocket::FromHandle(sender)->SendMessageTo(message, target);
        at += static_cast<size_t>(body);
        network.Advance(1);
        nwNetwork::Update(cTime(1));
        Check(lobby);
    }
    nwSocket::Destroy(sender);
    nwNetwork::SetGameMode(GM_NONE);  // the lobby disconnects: listing and the game end
    nwTransport::SetCreateFuncForTest(nullptr);
    s_pNetwork = nullptr;
    return 0;
}
