#pragma once
// What the network fuzz targets share: a listening server socket and a client connected to it over
// an in-memory network, made for one input and destroyed with it, so that nothing an earlier input
// left behind (connection state, queued datagrams, allocations) changes what the next one does: a
// finding replays on its own, and the leak check sees each input's allocations go. Log output is
// dropped.

#include <cstdint>

#include "ccore/clog.h"
#include "common/memtransport.h"
#include "common/testmsgs.h"
#include "nwnetwork/nwmsgconnectionaccepted.h"
#include "nwnetwork/nwsocket.h"

class cFuzzNet {
public:
    // Both sockets, the client connected to the server.
    cFuzzNet() {
        cLogSetOutput(&Quiet, 0);
        cTestMsg::MsgType();
        cTestOobMsg::MsgType();
        nwMsgConnectionAccepted::MsgType();
        Build();
    }
    ~cFuzzNet() {
        nwSocket::Destroy(m_hServer);
        nwSocket::Destroy(m_hClient);
    }
    cFuzzNet(const cFuzzNet&) = delete;
    cFuzzNet& operator=(const cFuzzNet&) = delete;

    // The server's connection to the client; null when it did not connect.
    nwConnection* Connected() {
        nwConnection* c = m_hServer.IsEmpty() ? nullptr : nwSocket::FromHandle(m_hServer)->GetConnectionAt(0);
        return c && c->GetStatus() == nwConnection::CS_CONNECTED ? c : nullptr;
    }
    nwSocket* Server() { return nwSocket::FromHandle(m_hServer); }
    cMemNetwork& Network() { return m_network; }
    const nwAddress& ServerAddress() const { return m_server; }
    const nwAddress& ClientAddress() const { return m_client; }
    // One step of both sockets.
    void Step() {
        m_network.Advance(1);
        for (nwSocketHandle h : {m_hServer, m_hClient})
            if (nwSocket* s = nwSocket::FromHandle(h)) {
                s->Update(cTime(1));
                s->FlushAll();
            }
    }

private:
    static void Quiet(uint32_t, int, const char*) {}

    void Build() {
        auto* server = cMemTransport::Make(m_network, 1);
        auto* client = cMemTransport::Make(m_network, 2);
        nwAddress serverAddress = m_server = server->GetAddress();
        m_client = client->GetAddress();
        m_hServer = nwSocket::Create(server, 101, 3, 4096);
        m_hClient = nwSocket::Create(client, 101, 1, 4096);
        nwSocket::FromHandle(m_hServer)->Listen("", nullptr, nullptr, nullptr);
        nwSocket::FromHandle(m_hClient)->Connect(serverAddress, "", false, nullptr);
        for (int i = 0; i < 3; ++i) Step();
    }

    cMemNetwork m_network;
    nwSocketHandle m_hServer, m_hClient;
    nwAddress m_client;
    nwAddress m_server;
};
