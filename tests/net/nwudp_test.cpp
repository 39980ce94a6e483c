// The network module over real UDP sockets. Run through netns-run (a namespace of its own, so the
// game port is free) or netns-machines (one namespace per machine, joined by a bridge); run
// directly, the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "common/testmsgs.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransport.h"
#include "winsock/winsock.h"

namespace {

struct StatusCall {
    nwConnectionHandle m_connection;
    int m_nError;
};
std::vector<StatusCall> s_status;
std::vector<nwConnectionHandle> s_accepted;
void OnStatus(nwConnectionHandle connection, int error) { s_status.push_back({connection, error}); }
void OnConnected(nwConnectionHandle connection) { s_accepted.push_back(connection); }

class UdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KG_NETNS")) GTEST_SKIP() << "runs only in a test namespace (tests/net/netns-run)";
        cTestMsg::MsgType();
        cTestMsg::Log().clear();
        s_status.clear();
        s_accepted.clear();
    }
    void TearDown() override {
        nwSocket::Destroy(m_hClient);
        nwNetwork::SetGameMode(GM_NONE);
    }
    // Steps the sockets a tick at a time until the condition holds, giving the system a moment each
    // time; false after ten seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 10000; ++i) {
            nwNetwork::Update(cTime(1));
            for (int index = 0; index < 3; ++index)
                if (nwSocket* socket = nwSocket::FromIndex(index)) socket->FlushAll();
            if (done()) return true;
            usleep(1000);
        }
        return false;
    }
    static bool Received(const std::string& text, nwConnectionHandle on) {
        return std::any_of(cTestMsg::Log().begin(), cTestMsg::Log().end(), [&](const cTestMsg::Received& r) {
            return r.m_text == text && r.m_connection == on;
        });
    }
    static bool Connected(nwConnectionHandle handle) {
        nwConnection* c = nwConnection::FromHandle(handle);
        return c && c->GetStatus() == nwConnection::CS_CONNECTED;
    }
    static bool Failed(nwConnectionHandle handle, int error) {
        return std::any_of(s_status.begin(), s_status.end(), [&](const StatusCall& s) {
            return s.m_connection == handle && s.m_nError == error;
        });
    }
    // A listening default socket on the game port.
    nwSocket* Serve() {
        nwSocket* server = nwSocket::FromHandle(nwNetwork::CreateSocket(3, 0xFFFF));
        if (server) server->Listen("pw7", nullptr, &OnConnected, &OnStatus);
        return server;
    }

    nwSocketHandle m_hClient;
};

TEST_F(UdpTest, ConnectExchangeAndDisconnectFromEachSide) {
    cLogCapture log;
    nwNetwork::SetGameMode(GM_LAN);
    nwSocket* server = Serve();
    ASSERT_NE(server, nullptr);
    m_hClient = nwSocket::Create(NWTT_UDP, 0, nwNetwork::GetGameVersion(), 1, 16384);
    nwSocket* client = nwSocket::FromHandle(m_hClient);
    ASSERT_NE(client, nullptr);
    nwAddress address;
    ASSERT_TRUE(client->TextToAddress("127.0.0.1:9876", address));

    nwConnectionHandle toServer = client->Connect(address, "pw7", false, &OnStatus);
    ASSERT_TRUE(PumpUntil([&] { return Connected(toServer) && s_accepted.size() == 1; }));
    nwConnectionHandle toClient = s_accepted[0];
    for (int channel : {0, 2}) {
        cTestMsg up("up " + std::to_string(channel)), down("down " + std::to_string(channel));
        toServer->Send(channel, up, 0, nullptr);
        toClient->Send(channel, down, 0, nullptr);
        EXPECT_TRUE(PumpUntil([&] {
            return Received(up.m_text, toClient) && Received(down.m_text, toServer);
        })) << channel;
    }
    // The client leaves: the server hears it.
    toServer->Disconnect();
    EXPECT_TRUE(PumpUntil([&] { return Failed(toClient, nwConnection::NWCE_DISCONNECTED); }));
    EXPECT_TRUE(PumpUntil([&] { return server->GetConnectionAt(0) == nullptr; }));

    // Again, and now the server side goes: a new default socket disconnects the old one's peers.
    toServer = client->Connect(address, "pw7", false, &OnStatus);
    ASSERT_TRUE(PumpUntil([&] { return Connected(toServer); }));
    nwSocketHandle old = nwNetwork::GetDefaultSocket();
    ASSERT_NE(Serve(), nullptr);
    EXPECT_EQ(nwSocket::FromHandle(old), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return Failed(toServer, nwConnection::NWCE_DISCONNECTED); }));
    // The password travels to the peer, never into the log.
    EXPECT_FALSE(log.Contains("pw7"));
}

// Two machines of netns-machines: machine 0 serves, machine 1 connects across the bridge.
TEST_F(UdpTest, TwoMachinesAcrossTheBridge) {
    const char* addresses = std::getenv("KG_NET_ADDRESSES");
    const char* machine = std::getenv("KG_NET_MACHINE");
    if (!addresses || !machine) GTEST_SKIP() << "runs only under tests/net/netns-machines 2";
    std::vector<std::string> hosts;
    std::stringstream list(addresses);
    for (std::string host; std::getline(list, host, ',');) {
        hosts.push_back(host);
        winsock::in_addr in{};
        unsigned a, b, c, d;
        ASSERT_EQ(std::sscanf(host.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4);
        const uint8_t bytes[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
        std::memcpy(&in.s_addr, bytes, 4);
        PlatWinsockAllowAddress(in.s_addr);
    }
    ASSERT_EQ(hosts.size(), 2u);
    nwNetwork::SetGameMode(GM_LAN);
    if (std::string(machine) == "0") {
        nwSocket* server = Serve();
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !s_accepted.empty(); }));
        nwConnectionHandle peer = s_accepted[0];
        ASSERT_TRUE(PumpUntil([&] { return Received("hello", peer); }));
        cTestMsg reply("welcome");
        peer->Send(2, reply, 0, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return Failed(peer, nwConnection::NWCE_DISCONNECTED); }));
    } else {
        m_hClient = nwSocket::Create(NWTT_UDP, 0, nwNetwork::GetGameVersion(), 1, 16384);
        nwSocket* client = nwSocket::FromHandle(m_hClient);
        ASSERT_NE(client, nullptr);
        nwAddress address;
        ASSERT_TRUE(client->TextToAddress((hosts[0] + ":9876").c_str(), address));
        nwConnectionHandle server = client->Connect(address, "pw7", false, &OnStatus);
        // The server may still be starting: the request is repeated until it answers.
        ASSERT_TRUE(PumpUntil([&] { return Connected(server); }));
        cTestMsg hello("hello");
        server->Send(2, hello, 0, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Received("welcome", server); }));
        server->Disconnect();
    }
}

}  // namespace
