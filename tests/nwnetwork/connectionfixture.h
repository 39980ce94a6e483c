#pragma once
// Test helper: a listening server socket and a client socket on one in-memory network, stepped
// together on virtual time.

#include <gtest/gtest.h>

#include <vector>

#include "ccore/clog.h"
#include "common/memtransport.h"
#include "common/testmsgs.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwsocket.h"

class cConnectionFixture : public ::testing::Test {
protected:
    struct StatusCall {
        nwConnectionHandle m_connection;
        int m_nError;
    };

    void SetUp() override {
        // The Debug build logs every message sent and received.
        m_pPreviousOutput = cLogSetOutput(&Quiet, 0);
        cTestMsg::MsgType();
        cTestMsg::Log().clear();
        Calls().clear();
    }
    void TearDown() override {
        nwSocket::Destroy(m_hServer);
        nwSocket::Destroy(m_hClient);
        cLogSetOutput(m_pPreviousOutput, 0);
    }

    // Both sockets, each connection with the reliable buffer size.
    void MakeSockets(int bufferSize = 4096, int maxConnections = 2) {
        m_pServerTransport = cMemTransport::Make(m_network, 1);
        m_pClientTransport = cMemTransport::Make(m_network, 2);
        m_serverAddress = m_pServerTransport->GetAddress();
        m_clientAddress = m_pClientTransport->GetAddress();
        m_hServer = nwSocket::Create(m_pServerTransport, 101, maxConnections, bufferSize);
        m_hClient = nwSocket::Create(m_pClientTransport, 101, 1, bufferSize);
        ASSERT_FALSE(m_hServer.IsEmpty());
        ASSERT_FALSE(m_hClient.IsEmpty());
        Server()->Listen("", nullptr, nullptr, &OnStatus);
    }
    // Connects the client and steps until both ends are connected.
    void Connect(int bufferSize = 4096) {
        MakeSockets(bufferSize);
        m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
        ASSERT_FALSE(m_hConnection.IsEmpty());
        for (int i = 0; i < 200 && !(ClientSide() && ClientSide()->GetStatus() == nwConnection::CS_CONNECTED);
             ++i)
            Step();
        ASSERT_TRUE(ClientSide() && ClientSide()->GetStatus() == nwConnection::CS_CONNECTED);
        ASSERT_TRUE(ServerSide() && ServerSide()->GetStatus() == nwConnection::CS_CONNECTED);
    }

    // One step of both ends: the clock moves, each socket receives and updates, then flushes.
    void Step(int ticks = 1, bool server = true) {
        m_network.Advance(ticks);
        if (server) Server()->Update(cTime(ticks));
        Client()->Update(cTime(ticks));
        if (server) Server()->FlushAll();
        Client()->FlushAll();
    }

    nwSocket* Server() const { return nwSocket::FromHandle(m_hServer); }
    nwSocket* Client() const { return nwSocket::FromHandle(m_hClient); }
    nwConnection* ClientSide() const { return nwConnection::FromHandle(m_hConnection); }
    nwConnection* ServerSide() const { return Server() ? Server()->GetConnectionAt(0) : nullptr; }

    // The datagrams sent to an address so far.
    std::vector<cMemNetwork::Datagram> SentTo(const nwAddress& to) {
        std::vector<cMemNetwork::Datagram> out;
        for (const cMemNetwork::Datagram& d : m_network.Log())
            if (d.m_to == to) out.push_back(d);
        return out;
    }

    static std::vector<StatusCall>& Calls() {
        static std::vector<StatusCall> s_calls;
        return s_calls;
    }
    static void Quiet(uint32_t, int, const char*) {}
    static void OnStatus(nwConnectionHandle connection, int error) { Calls().push_back({connection, error}); }

    cLogOutputFunc m_pPreviousOutput = nullptr;
    cMemNetwork m_network;
    cMemTransport* m_pServerTransport = nullptr;
    cMemTransport* m_pClientTransport = nullptr;
    nwAddress m_serverAddress, m_clientAddress;
    nwSocketHandle m_hServer, m_hClient;
    nwConnectionHandle m_hConnection;
};
