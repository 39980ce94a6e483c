// Small messages from a server socket to a connected client over real UDP on 127.0.0.1, beside a
// raw sendto/recvfrom loop that sends the same payloads as datagrams of their own.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "benchwatch.h"
#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsg.h"
#include "nwnetwork/nwsocket.h"

namespace {

// Sender and receiver take turns in one loop here, so the receiving side is polled between batches
// instead of running beside the sender. In the library benchmark a message travels from the
// server's connection through a flush to the client's Update, which ends in cSmallMsg::Read; that
// bumps s_nReceived, the benchmark's only evidence of arrival. The raw loop counts datagrams of
// the right length instead. Both wait a bounded number of extra polls for stragglers and report
// the shortfall as "lost", so a dropped datagram cannot hang a run.
constexpr int MESSAGES = 10000;
// Messages sent between two receives: a frame's worth, as the game flushes once a frame.
constexpr int BATCH = 100;
// Must equal the two 32-bit fields cSmallMsg writes, so both benchmarks carry the same bytes; the
// raw receive loop also takes this exact length as its sign of success.
constexpr int PAYLOAD = 8;

int s_nReceived = 0;

// An 8-byte payload: a counter and a fixed word.
class cSmallMsg : public nwMsg {
public:
    // Type ids take 6 bits on the wire, so 63 is the largest that fits.
    static constexpr int TYPE_ID = 63;
    static const nwMsgType* MsgType() {
        // The function-local static registers the type once, on the first call, however often
        // GetType asks for it.
        static const nwMsgType* s_pType =
            nwMsg::RegisterType(TYPE_ID, nwMsgType::MTF_QUIET, "cSmallMsg", &New<cSmallMsg>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
    void Write(cBitStreamWriter& s, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        s.TransferU(m_nCount, 32);
        s.TransferU(0x5EEDF00Du, 32);
    }
    void Read(cBitStreamReader& s, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        // The counter is read only to move the stream on to the fixed word, so Read must keep the
        // order and widths of Write.
        s.ReadU(32);
        if (s.ReadU(32) == 0x5EEDF00Du) ++s_nReceived;
    }
    uint32_t m_nCount = 0;
};

// The socket was bound to port 0, so the port the kernel picked has to be asked for. The result is
// in host order.
uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

void BM_Sockets_SmallMessages(benchmark::State& state) {
    cLogSetOutput(&BenchQuietLog, 0);
    // Registers the type before a message of it can arrive.
    cSmallMsg::MsgType();
    // A free port for the server (the system's socket headers and the stand-in's do not mix here).
    nwSocketHandle hServer;
    uint16_t port = 0;
    for (int i = 0; i < 100 && hServer.IsEmpty(); ++i) {
        // Ports fall in 40000 to 59999. Process id 1000 tries 47000 first, then 47131, so parallel
        // runs tend to start apart and a taken port is stepped over.
        port = static_cast<uint16_t>(40000 + (getpid() * 7 + i * 131) % 20000);
        hServer = nwSocket::Create(NWTT_UDP, port, 101, 1, 16384);
    }
    nwSocketHandle hClient = nwSocket::Create(NWTT_UDP, 0, 101, 1, 16384);
    nwSocket* server = nwSocket::FromHandle(hServer);
    nwSocket* client = nwSocket::FromHandle(hClient);
    if (!server || !client) {
        state.SkipWithError("no sockets");
        return;
    }
    server->Listen("", nullptr, nullptr, nullptr);
    char text[32];
    std::snprintf(text, sizeof(text), "127.0.0.1:%u", port);
    nwAddress address;
    client->TextToAddress(text, address);
    nwConnectionHandle toServer = client->Connect(address, "", false, nullptr);
    auto step = [&] {
        server->Update(cTime(1));
        client->Update(cTime(1));
        server->FlushAll();
        client->FlushAll();
    };
    // Connecting takes several exchanges, so both ends are stepped up to 2,000 times. The handle
    // is tested before it is used, and the server must also hold its end, since that is the end
    // that sends.
    for (int i = 0;
         i < 2000 && !(toServer.operator->() && toServer->GetStatus() == nwConnection::CS_CONNECTED &&
                       server->GetConnectionAt(0));
         ++i) {
        step();
        usleep(100);
    }
    nwConnection* toClient = server->GetConnectionAt(0);
    if (!toClient) {
        state.SkipWithError("no connection");
        return;
    }
    cSmallMsg msg;
    int64_t lost = 0;
    for (auto _ : state) {
        s_nReceived = 0;
        for (int i = 0; i < MESSAGES; ++i) {
            msg.m_nCount = static_cast<uint32_t>(i);
            toClient->Send(0, msg, 0, nullptr);
            if (i % BATCH == BATCH - 1) {
                server->FlushAll();
                client->Update(cTime(0));
            }
        }
        // With 10,000 messages in batches of 100 the last batch has already gone out at i = 9999;
        // this flush matters once the constants no longer divide evenly.
        server->FlushAll();
        // The messages are sent unreliably and a lost one is not sent again, hence the limit on
        // polls.
        for (int idle = 0; s_nReceived < MESSAGES && idle < 1000; ++idle) client->Update(cTime(0));
        lost += MESSAGES - s_nReceived;
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.SetItemsProcessed(state.iterations() * MESSAGES);
    nwSocket::Destroy(hClient);
    nwSocket::Destroy(hServer);
}

// Port 0 in the zeroed address lets the kernel choose. The socket is non-blocking so that drain
// ends when the queue is empty instead of waiting.
int OpenBound() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return fd;
}

// The same payloads, each its own datagram, received in the same batches.
void BM_Sockets_RawUdp(benchmark::State& state) {
    int sender = OpenBound(), receiver = OpenBound();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(PortOf(receiver));
    uint8_t payload[PAYLOAD], in[1400];
    int64_t lost = 0;
    auto drain = [&](int& received) {
        sockaddr_in from{};
        socklen_t n = sizeof(from);
        bool any = false;
        // An empty queue makes recvfrom return -1, which ends the loop as any length other than 8
        // does.
        while (recvfrom(receiver, in, sizeof(in), 0, reinterpret_cast<sockaddr*>(&from), &n) == PAYLOAD) {
            ++received;
            any = true;
        }
        return any;
    };
    for (auto _ : state) {
        int received = 0;
        for (uint32_t i = 0; i < MESSAGES; ++i) {
            std::memcpy(payload, &i, 4);
            const uint32_t word = 0x5EEDF00Du;
            std::memcpy(payload + 4, &word, 4);
            sendto(sender, payload, PAYLOAD, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            if (i % BATCH == BATCH - 1) drain(received);
        }
        for (int idle = 0; received < MESSAGES && idle < 1000; ++idle) drain(received);
        lost += MESSAGES - received;
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.SetItemsProcessed(state.iterations() * MESSAGES);
    close(sender);
    close(receiver);
}

// Wall-clock time is used so that time spent outside the benchmark thread's own CPU time counts
// too.
BENCHMARK(BM_Sockets_SmallMessages)->UseRealTime();
BENCHMARK(BM_Sockets_RawUdp)->UseRealTime();

}  // namespace
