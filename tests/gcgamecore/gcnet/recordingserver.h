#pragma once
// Test kit: a server connection that records. The process's server connection becomes a client's
// connection to a bare server socket on an in-memory network; the messages that reach that server
// are kept by type (not handled), so a test counts what the game sent its server. The roles stay
// those of no network game, so nothing else of the game changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/memtransport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/msgrecorder.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwsocket.h"

class cRecordingServer {
public:
    cRecordingServer() {
        cMemTransport* serverTransport = cMemTransport::Make(m_network, 1);
        const nwAddress serverAddress = serverTransport->GetAddress();
        m_hServer = nwSocket::Create(serverTransport, 101, 1, 4096);
        m_hClient = nwSocket::Create(cMemTransport::Make(m_network, 2), 101, 1, 4096);
        nwSocket* server = nwSocket::FromHandle(m_hServer);
        nwSocket* client = nwSocket::FromHandle(m_hClient);
        if (!server || !client) return;
        server->Listen("", nullptr, nullptr, nullptr);
        m_hConnection = client->Connect(serverAddress, "", false, nullptr);
        for (int i = 0; i < 200 && !IsConnected(); ++i) Step();
        EXPECT_TRUE(IsConnected());
        gcNetGame::SetRole(0, 0, m_hConnection);
    }
    ~cRecordingServer() {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        nwSocket::Destroy(m_hClient);
        nwSocket::Destroy(m_hServer);
    }
    cRecordingServer(const cRecordingServer&) = delete;
    cRecordingServer& operator=(const cRecordingServer&) = delete;

    // Messages of the type the server has received so far.
    int Count(int typeId) {
        Deliver();
        return static_cast<int>(std::count(m_types.begin(), m_types.end(), typeId));
    }

private:
    bool IsConnected() const {
        const nwConnection* c = nwConnection::FromHandle(m_hConnection);
        return c && c->GetStatus() == nwConnection::CS_CONNECTED;
    }
    void Step() {
        m_network.Advance(1);
        nwSocket::FromHandle(m_hServer)->Update(cTime(1));
        nwSocket::FromHandle(m_hClient)->Update(cTime(1));
        nwSocket::FromHandle(m_hServer)->FlushAll();
        nwSocket::FromHandle(m_hClient)->FlushAll();
    }
    void Deliver() {
        nwSocket* client = nwSocket::FromHandle(m_hClient);
        nwSocket* server = nwSocket::FromHandle(m_hServer);
        if (!client || !server) return;
        client->FlushAll();
        m_network.Advance(1);
        cMsgRecorder recorder;
        server->Update(cTime(1));
        const std::vector<int> types = recorder.Types();
        m_types.insert(m_types.end(), types.begin(), types.end());
    }

    cMemNetwork m_network;
    nwSocketHandle m_hServer, m_hClient;
    nwConnectionHandle m_hConnection;
    std::vector<int> m_types;
};
