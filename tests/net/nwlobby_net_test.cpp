// The lobby over real UDP: discovery by broadcast inside a test namespace (netns-run), and three
// machines of netns-machines that host, list, join and talk. Run directly, the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ccore/clistsubscriber.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwlobbylan.h"
#include "nwnetwork/nwmsgdiscovergame.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwvoice.h"
#include "winsock/winsock.h"

namespace {

using Clock = std::chrono::steady_clock;

// Datagrams sendto handed to the system, by destination.
struct SentDatagram {
    uint32_t m_nAddress;
    uint16_t m_nPort;
};
std::vector<SentDatagram> s_sent;
void OnSend(const winsock::sockaddr_in& to, const void*, int) {
    s_sent.push_back({to.sin_addr.s_addr, winsock::ntohs(to.sin_port)});
}

std::vector<nwConnectionHandle> s_joined;
void OnJoined(nwConnectionHandle connection) { s_joined.push_back(connection); }

struct Heard {
    int m_nPlayer;
    std::string m_text;
};
std::vector<Heard> s_heard;
void OnPlay(int player, const uint8_t* data, int size) {
    s_heard.push_back({player, std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size))});
}

// Counts what the games ring reports.
class cGameWatch : public cListSubscriber {
public:
    int GetListIndex(float) const override { return -1; }
    float GetItem(int) const override { return 0.0f; }
    void CopyFrom(const cBase*) override {}
    void OnItemRemoved(float) override { ++m_nRemoved; }
    int m_nRemoved = 0;
};

uint32_t Ipv4(const std::string& text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    const uint8_t bytes[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    uint32_t address;
    std::memcpy(&address, bytes, 4);
    return address;
}

class LanLobbyNet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KG_NETNS")) GTEST_SKIP() << "runs only in a test namespace (tests/net/netns-run)";
        s_sent.clear();
        s_joined.clear();
        s_heard.clear();
        ASSERT_TRUE(nwNetwork::Init());
        nwNetwork::SetGameMode(GM_LAN);
        PlatWinsockSetSendHook(&OnSend);
        nwNetwork::SetVoicePlatformForTest(true, &OnPlay);
    }
    void TearDown() override {
        nwSocket::Destroy(m_hOther);
        nwNetwork::SetVoicePlatformForTest(false, nullptr);
        PlatWinsockSetSendHook(nullptr);
        nwNetwork::SetGameMode(GM_NONE);
        nwNetwork::Shutdown();
        PlatWinsockClearAllowed();
    }
    nwLobby& Lobby() { return *nwLobbyLan::GetInstance(); }
    // Network updates of one tick with a millisecond's pause, every socket flushed, until done
    // holds; false after the seconds.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            nwNetwork::Update(cTime(1));
            for (int index = 0; index < 3; ++index)
                if (nwSocket* socket = nwSocket::FromIndex(index)) socket->FlushAll();
            if (done()) return true;
            usleep(1000);
        }
        return false;
    }
    // Hosts the game on the game port with n connections.
    nwSocket* Host(int connections) {
        Lobby().SetPlayerName("Kelgrin LAN test game");
        nwSocket* server = nwSocket::FromHandle(nwNetwork::CreateSocket(connections, 0xFFFF));
        if (!server) return nullptr;
        server->Listen("", nullptr, &OnJoined, nullptr);
        Lobby().StartGame(connections);
        return server;
    }

    nwSocketHandle m_hOther;
};

// One namespace, loopback only: the host has the game port, so the lister asks from a port of its
// own, with the very request the lobby broadcasts.
TEST_F(LanLobbyNet, DiscoveryByBroadcastReachesAHostOnLoopback) {
    PlatWinsockAllowAddress(Ipv4("127.0.0.1"));  // the namespace is the test's: broadcast stays in it
    ASSERT_NE(Host(3), nullptr);
    m_hOther = nwSocket::Create(NWTT_UDP, 0, nwNetwork::GetGameVersion(), 0, 4096);
    nwSocket* lister = nwSocket::FromHandle(m_hOther);
    ASSERT_NE(lister, nullptr);
    nwAddress broadcast;
    lister->GetBroadcastAddress(nwNetwork::GetGamePort(), broadcast);
    nwMsgDiscoverGame request;
    ASSERT_TRUE(lister->SendMessageTo(request, broadcast));
    ASSERT_FALSE(s_sent.empty());
    EXPECT_EQ(s_sent[0].m_nAddress, Ipv4("255.255.255.255"));
    EXPECT_EQ(s_sent[0].m_nPort, 9876);
    // The host answers to the lister's own address on loopback.
    EXPECT_TRUE(PumpUntil([&] { return s_sent.size() >= 2; }, 5.0));
    ASSERT_GE(s_sent.size(), 2u);
    EXPECT_EQ(s_sent[1].m_nAddress, Ipv4("127.0.0.1"));
    EXPECT_NE(s_sent[1].m_nPort, 9876);
}

// netns-machines 3: machine 0 hosts, 1 and 2 list, join and connect; 1 talks, 2 hears it through
// the host.
class LanLobbyMachines : public LanLobbyNet {
protected:
    void SetUp() override {
        LanLobbyNet::SetUp();
        if (IsSkipped()) return;
        const char* addresses = std::getenv("KG_NET_ADDRESSES");
        const char* machine = std::getenv("KG_NET_MACHINE");
        const char* machines = std::getenv("KG_NET_MACHINES");
        if (!addresses || !machine || !machines || std::string(machines) != "3")
            GTEST_SKIP() << "runs only under tests/net/netns-machines 3";
        std::stringstream list(addresses);
        for (std::string host; std::getline(list, host, ',');) {
            m_hosts.push_back(host);
            PlatWinsockAllowAddress(Ipv4(host));
        }
        m_nMachine = std::atoi(machine);
    }
    void RunHost();
    void RunClient();

    std::vector<std::string> m_hosts;
    int m_nMachine = 0;
};

void LanLobbyMachines::RunHost() {
    nwSocket* server = Host(3);
    ASSERT_NE(server, nullptr);
    // The players count is kept as connections + 1, as the network game keeps it.
    auto keepPlayers = [&] {
        nwGameInfo info;
        Lobby().GetLocalGameInfo(info);
        int players = 1;
        for (int slot = 0; slot < 3; ++slot) players += server->GetConnectionAt(slot) != nullptr;
        info.m_nPlayers = players;
        Lobby().SetLocalGameInfo(info);
        return players;
    };
    ASSERT_TRUE(PumpUntil([&] { return keepPlayers() == 3; }, 30.0));
    nwGameInfo info;
    Lobby().GetLocalGameInfo(info);
    EXPECT_EQ(info.m_nPlayers, 3);
    // Serves until both clients have left, or long enough for them to finish: a client's disconnect
    // travels once and may be lost.
    PumpUntil([&] { return keepPlayers() == 1; }, 20.0);
}

void LanLobbyMachines::RunClient() {
    cGameWatch watch;
    Lobby().Subscribe(nwILobby::LK_GAMES, &watch);
    Lobby().BeginGameListing(false);
    ASSERT_TRUE(PumpUntil([&] { return Lobby().GetNumGames() > 0; }, 5.0));
    nwGameInfo game;
    Lobby().GetGame(0, game);
    EXPECT_EQ(Lobby().GetNumGames(), 1);
    EXPECT_EQ(game.m_nId, 0x7f9d67d8u);
    EXPECT_STREQ(game.m_szName, "Kelgrin LAN test ga");
    EXPECT_EQ(game.m_nMaxPlayers, 4);
    EXPECT_EQ(game.m_nPlayers, 1);
    nwAddress expected;
    nwSocket::FromHandle(nwNetwork::GetDefaultSocket())->TextToAddress("10.98.0.1:9876", expected);
    EXPECT_TRUE(game.m_hostAddress == expected);
    // Listing goes on a while: the game stays listed while its host runs.
    PumpUntil([] { return false; }, 5.0);
    EXPECT_EQ(watch.m_nRemoved, 0);
    EXPECT_EQ(Lobby().GetNumGames(), 1);

    Lobby().JoinGame(0);
    nwGameInfo joined;
    Lobby().GetLocalGameInfo(joined);
    nwSocket* client = nwSocket::FromHandle(nwNetwork::CreateSocket(1, 0));
    ASSERT_NE(client, nullptr);
    Lobby().EndGameListing();
    EXPECT_EQ(nwSocket::FromHandle(nwNetwork::GetDefaultSocket()), client);
    nwConnectionHandle server =
        client->Connect(joined.m_hostAddress, "", joined.m_nViaNegotiation != 0, nullptr);
    ASSERT_FALSE(server.IsEmpty());
    ASSERT_TRUE(PumpUntil(
        [&] {
            nwConnection* c = nwConnection::FromHandle(server);
            return c && c->GetStatus() == nwConnection::CS_CONNECTED;
        },
        20.0));
    nwMsgVoiceUpdateStatus headset = nwMsgVoiceUpdateStatus::Headset(-1, true, false);
    server->Send(nwConnection::RELIABLE_CHANNEL, headset, 0, nullptr);
    if (m_nMachine == 1) {
        // Talks for a while; never hears itself.
        const char text[] = "from machine 1";
        for (int i = 0; i < 200; ++i) {
            nwMsgVoice voice(0, reinterpret_cast<const uint8_t*>(text), static_cast<int>(sizeof(text) - 1));
            nwNetwork::RouteVoice(voice, client->GetHandle(), nwConnectionHandle());
            PumpUntil([] { return false; }, 0.05);
        }
        EXPECT_TRUE(s_heard.empty());
    } else {
        EXPECT_TRUE(PumpUntil(
            [] {
                for (const Heard& h : s_heard)
                    if (h.m_text == "from machine 1" && h.m_nPlayer >= 1 && h.m_nPlayer <= 3) return true;
                return false;
            },
            15.0));
    }
    Lobby().EndGame();
    server->Disconnect();
    PumpUntil([] { return false; }, 0.5);
    Lobby().Unsubscribe(nwILobby::LK_GAMES, &watch);
}

TEST_F(LanLobbyMachines, HostListJoinAndTalk) {
    if (m_nMachine == 0)
        RunHost();
    else
        RunClient();
}

}  // namespace
