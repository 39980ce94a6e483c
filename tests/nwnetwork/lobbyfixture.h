#pragma once
// Test helper: the network module started over an in-memory network in the LAN mode, so that the
// lobby's listing socket and any host socket a test makes meet there. The lister is 127.0.0.2 on
// the game port; hosts are made at any address.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ccore/clog.h"
#include "common/memtransport.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwlobbylan.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransportudp.h"

class cLobbyFixture : public ::testing::Test {
protected:
    static constexpr uint16_t PORT = 9876;

    void SetUp() override {
        m_pPreviousOutput = cLogSetOutput(&Quiet, 0);
        s_pNetwork = &m_network;
        nwTransport::SetCreateFuncForTest(&MakeTransport);
        ASSERT_TRUE(nwNetwork::Init());
        nwNetwork::SetGameMode(GM_LAN);
    }
    void TearDown() override {
        for (nwSocketHandle host : m_hosts) nwSocket::Destroy(host);
        nwNetwork::SetGameMode(GM_NONE);
        nwNetwork::Shutdown();
        nwTransport::SetCreateFuncForTest(nullptr);
        s_pNetwork = nullptr;
        cLogSetOutput(m_pPreviousOutput, 0);
    }

    nwLobby& Lobby() { return *nwLobbyLan::GetInstance(); }
    static nwAddress Address(uint32_t ip, uint16_t port = PORT) {
        return nwTransportUDP::MakeAddress(ip, port);
    }
    static nwAddress Lister() { return Address(0x7F000002u); }

    // A socket at the address with the connection slots; listening when asked.
    nwSocket* MakeHost(const nwAddress& address, int slots = 0, bool listen = false) {
        auto* transport = cMemTransport::Make(m_network, 1);
        transport->SetAddress(address);
        nwSocketHandle handle = nwSocket::Create(transport, nwNetwork::GetGameVersion(), slots, 4096);
        m_hosts.push_back(handle);
        nwSocket* socket = nwSocket::FromHandle(handle);
        if (listen && socket) socket->Listen("", nullptr, nullptr, nullptr);
        return socket;
    }
    // A game as a host describes it.
    static nwGameInfo Game(const char* name, int version = 101, int settingA = -1, int mapIndex = 0) {
        nwGameInfo info;
        std::snprintf(info.m_szName, sizeof(info.m_szName), "%s", name);
        info.m_bOptionFlag = true;
        info.m_nGameVersion = version;
        info.m_nSettingA = settingA;
        info.m_nMaxPlayers = 4;
        info.m_nPlayers = 1;
        info.m_nMapIndex = mapIndex;
        return info;
    }
    // The host at the address sends its reply to the lister, which reads it at the next update.
    void Reply(const nwAddress& host, const nwGameInfo& info) {
        nwSocket* socket = FindOrMakeHost(host);
        nwMsgDiscoverGameReply reply;
        reply.m_info = info;
        ASSERT_TRUE(socket->SendMessageTo(reply, Lister()));
    }
    // One network update of ticks, the virtual clock moving with it.
    void Update(int ticks = 1) {
        m_network.Advance(ticks);
        nwNetwork::Update(cTime(ticks));
    }
    // Datagrams sent from an address, as the log saw them.
    int SentFrom(const nwAddress& from, const nwAddress& to) {
        int n = 0;
        for (const cMemNetwork::Datagram& d : m_network.Log()) n += d.m_from == from && d.m_to == to;
        return n;
    }

    static nwTransport* MakeTransport(int, uint16_t port) {
        return cMemTransport::Make(*s_pNetwork, 2, port);
    }
    static void Quiet(uint32_t, int, const char*) {}

    cMemNetwork m_network;
    cLogOutputFunc m_pPreviousOutput = nullptr;
    std::vector<nwSocketHandle> m_hosts;
    static inline cMemNetwork* s_pNetwork = nullptr;

private:
    // One socket speaks for every replying host: its transport takes each host's address in turn.
    nwSocket* FindOrMakeHost(const nwAddress& address) {
        nwSocket* socket = nwSocket::FromHandle(m_hSender);
        if (!socket) {
            socket = MakeHost(address);
            m_hSender = socket->GetHandle();
        }
        static_cast<cMemTransport*>(socket->GetTransport())->SetAddress(address);
        return socket;
    }
    nwSocketHandle m_hSender;
};
