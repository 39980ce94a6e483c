#pragma once
// A server on an in-memory network with one recording client, for actions that tell clients.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/memtransport.h"
#include "gcgamecore/gcnet/msgrecorder.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransportudp.h"

// The default socket listening at 127.0.0.1 on an in-memory network, with one client connected;
// what the client receives is recorded by type, not handled.
class cRecordingClient {
public:
    cRecordingClient() {
        s_pNetwork = &m_network;
        nwTransport::SetCreateFuncForTest(&MakeTransport);
        nwSocket* server = nwSocket::FromHandle(nwNetwork::CreateSocket(2, PORT));
        m_hClient = nwSocket::Create(cMemTransport::Make(m_network, 2), nwNetwork::GetGameVersion(), 1, 4096);
        nwSocket* client = nwSocket::FromHandle(m_hClient);
        if (!server || !client) return;
        server->Listen("", nullptr, nullptr, nullptr);
        m_hToServer = client->Connect(nwTransportUDP::MakeAddress(0x7F000001u, PORT), "", false, nullptr);
        for (int i = 0; i < 200 && !ToClient(); ++i) Step();
        EXPECT_NE(ToClient(), nullptr);
    }
    ~cRecordingClient() {
        nwSocket::Destroy(m_hClient);
        nwNetwork::DestroyDefaultSocket();
        nwTransport::SetCreateFuncForTest(nullptr);
        s_pNetwork = nullptr;
    }
    cRecordingClient(const cRecordingClient&) = delete;
    cRecordingClient& operator=(const cRecordingClient&) = delete;

    // The server's connection to the client, once it is established.
    nwConnection* ToClient() const {
        nwSocket* server = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
        nwConnection* c = server ? server->GetConnectionAt(0) : nullptr;
        return c && c->GetStatus() == nwConnection::CS_CONNECTED ? c : nullptr;
    }
    // Messages of the type the client has received so far.
    int Count(int typeId) {
        nwSocket* server = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
        nwSocket* client = nwSocket::FromHandle(m_hClient);
        if (!server || !client) return -1;
        server->FlushAll();
        m_network.Advance(1);
        cMsgRecorder recorder;
        client->Update(cTime(1));
        for (int type : recorder.Types()) m_types.push_back(type);
        return static_cast<int>(std::count(m_types.begin(), m_types.end(), typeId));
    }

private:
    static constexpr uint16_t PORT = 9876;
    static nwTransport* MakeTransport(int, uint16_t port) {
        return cMemTransport::Make(*s_pNetwork, 1, port);
    }
    void Step() {
        m_network.Advance(1);
        for (nwSocketHandle h : {nwNetwork::GetDefaultSocket(), m_hClient}) {
            nwSocket::FromHandle(h)->Update(cTime(1));
            nwSocket::FromHandle(h)->FlushAll();
        }
    }

    static inline cMemNetwork* s_pNetwork = nullptr;
    cMemNetwork m_network;
    nwSocketHandle m_hClient;
    nwConnectionHandle m_hToServer;
    std::vector<int> m_types;
};
