// The wire layer: packing mixed messages into datagrams and parsing them back, beside a
// byte-aligned memcpy serialisation of the same fields; and messages through connections over the
// in-memory transport.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "benchwatch.h"
#include "ccore/cbits.h"
#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "common/memtransport.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsg.h"
#include "nwnetwork/nwsocket.h"

namespace {

// The fields of one game-state message: an entity id, a kind, three quantized coordinates, a
// heading, a flag set and a counter.
struct cFields {
    uint32_t m_nId;
    uint8_t m_nKind;
    float m_pos[3];
    float m_fHeading;
    uint8_t m_nFlags;
    uint16_t m_nCount;
};

std::vector<cFields> s_fields;
// Both parsers add decoded values here so that the compiler cannot drop the decoding. It is
// unsigned, so wrapping round is harmless.
uint32_t s_nSink = 0;

class cBenchMsg : public nwMsg {
public:
    static constexpr int TYPE_ID = 62;
    static const nwMsgType* MsgType() {
        static const nwMsgType* s_pType =
            nwMsg::RegisterType(TYPE_ID, nwMsgType::MTF_QUIET, "cBenchMsg", &New<cBenchMsg>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
    // Read must take the fields in this order with the same widths and flags, as nothing in the
    // stream marks where a field starts. The kind has 4 bits and the flags 6, which hold the 0 to
    // 15 and 0 to 63 that Fields produces; wider values would need wider fields here and in Read.
    void Write(cBitStreamWriter& s, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        s.TransferU(f.m_nId, 32, true);
        s.TransferU(f.m_nKind, 4);
        for (float p : f.m_pos) s.TransferQuantized(p, 12, 4);
        s.TransferQuantized(f.m_fHeading, 4, 8);
        s.TransferU(f.m_nFlags, 6);
        s.TransferU(f.m_nCount, 16, true);
    }
    void Read(cBitStreamReader& s, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        cFields g;
        g.m_nId = s.ReadU(32, true);
        g.m_nKind = static_cast<uint8_t>(s.ReadU(4));
        for (float& p : g.m_pos) p = s.ReadQuantized(12, 4);
        g.m_fHeading = s.ReadQuantized(4, 8);
        g.m_nFlags = static_cast<uint8_t>(s.ReadU(6));
        g.m_nCount = static_cast<uint16_t>(s.ReadU(16, true));
        s_nSink += g.m_nId + g.m_nCount + static_cast<uint32_t>(g.m_pos[0]);
    }
    // The sender overwrites this before each Write; Read decodes into a local instead and leaves
    // it alone.
    cFields f{};
};

// Builds the 1,000 records on the first call and returns the same vector afterwards. The fixed
// seed gives the benchmarks identical data from run to run, so their times can be compared.
const std::vector<cFields>& Fields() {
    if (s_fields.empty()) {
        std::mt19937 rng(3);
        for (int i = 0; i < 1000; ++i) {
            cFields f;
            // About a quarter of the ids are 1 and the rest lie below 5000, so small values
            // dominate.
            f.m_nId = rng() % 4 == 0 ? 1 : rng() % 5000;
            f.m_nKind = static_cast<uint8_t>(rng() % 16);
            // The cast to int comes before the subtraction because rng() is unsigned and would
            // wrap. A draw of 2040 gives 40 / 16 = 2.5; the range is -125 to 124.9375 in steps of
            // 1/16.
            for (float& p : f.m_pos) p = static_cast<float>(static_cast<int>(rng() % 4000) - 2000) / 16.0f;
            f.m_fHeading = static_cast<float>(rng() % 1000) / 200.0f;
            f.m_nFlags = static_cast<uint8_t>(rng() % 64);
            f.m_nCount = static_cast<uint16_t>(rng() % 3 == 0 ? 0 : rng() % 60000);
            s_fields.push_back(f);
        }
    }
    return s_fields;
}

// Room to spare: the byte-aligned form fits 53 messages of 26 bytes in a datagram and so needs 19
// for the 1,000 records. Neither packing loop checks d against this, so more records or larger
// bodies need a new look at it.
constexpr int DATAGRAMS = 64;

// Ours: each message framed as on the wire (6-bit id, 10-bit size, body) into 1,400-byte
// datagrams, then every datagram parsed back through the registry.
void BM_PackParse_BitStream(benchmark::State& state) {
    const std::vector<cFields>& fields = Fields();
    cBenchMsg::MsgType();
    std::vector<uint8_t> datagrams(DATAGRAMS * 1400);
    std::vector<int> sizes(DATAGRAMS);
    uint8_t body[64];
    cBenchMsg msg;
    for (auto _ : state) {
        int d = 0;
        // Each pass fills one datagram. The inner loop leaves next alone when a message does not
        // fit, so that message is encoded again as the first of the following datagram.
        for (size_t next = 0; next < fields.size(); ++d) {
            cBitStreamWriter out(&datagrams[d * 1400], 1400);
            for (; next < fields.size(); ++next) {
                msg.f = fields[next];
                // The body goes to a scratch buffer first because its size has to be written ahead
                // of it.
                cBitStreamWriter b(body, sizeof(body));
                nwConnection::WriteMessage(b, msg, nwSocketHandle(), nwAddress(), nwConnectionHandle());
                int n = b.GetNumBytes();
                // The 2 is the header: 6 + 10 bits make 16.
                if (out.GetNumBytes() + n + 2 > 1400) break;
                out.TransferU(cBenchMsg::TYPE_ID, 6);
                out.TransferU(static_cast<uint32_t>(n), 10);
                out.WriteBytes(n, b.GetBuffer());
            }
            sizes[d] = out.GetNumBytes();
        }
        for (int i = 0; i < d; ++i) {
            cBitStreamReader in(&datagrams[i * 1400], sizes[i]);
            // ReceiveMessage takes one framed message per call, so the loop runs until the bytes
            // recorded for this datagram are used up.
            while (in.NumBytesRead() < sizes[i])
                nwConnection::ReceiveMessage(in, nwSocketHandle(), nwAddress(), nwConnectionHandle(), false);
        }
        benchmark::DoNotOptimize(s_nSink);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fields.size()));
}

// Baseline: the same fields copied byte-aligned (full widths) behind a 2-byte header, and copied
// back out.
void BM_PackParse_Memcpy(benchmark::State& state) {
    const std::vector<cFields>& fields = Fields();
    std::vector<uint8_t> datagrams(DATAGRAMS * 1400);
    std::vector<int> sizes(DATAGRAMS);
    // 24 bytes: id, kind, three coordinates, heading, flags, count.
    constexpr int BODY = 4 + 1 + 12 + 4 + 1 + 2;
    for (auto _ : state) {
        int d = 0, at = 0;
        for (const cFields& f : fields) {
            // After 53 messages at is 1378, and 1378 + 26 passes 1400, so the datagram is closed
            // there.
            if (at + BODY + 2 > 1400) {
                sizes[d++] = at;
                at = 0;
            }
            uint8_t* p = &datagrams[d * 1400 + at];
            // The shift binds before the or: 24 << 6 is 1536, and with 62 in the low six bits the
            // header is 1598.
            uint16_t header = static_cast<uint16_t>(62 | BODY << 6);
            std::memcpy(p, &header, 2);
            std::memcpy(p + 2, &f.m_nId, 4);
            p[6] = f.m_nKind;
            // The one-byte kind leaves the floats at odd offsets, which is why they are copied and
            // not stored through a float pointer.
            std::memcpy(p + 7, f.m_pos, 12);
            std::memcpy(p + 19, &f.m_fHeading, 4);
            p[23] = f.m_nFlags;
            std::memcpy(p + 24, &f.m_nCount, 2);
            at += BODY + 2;
        }
        sizes[d] = at;
        // Here d is the index of the last datagram, not a count, hence the <=.
        for (int i = 0; i <= d; ++i) {
            for (int q = 0; q < sizes[i]; q += BODY + 2) {
                const uint8_t* p = &datagrams[i * 1400 + q];
                cFields g;
                std::memcpy(&g.m_nId, p + 2, 4);
                g.m_nKind = p[6];
                std::memcpy(g.m_pos, p + 7, 12);
                std::memcpy(&g.m_fHeading, p + 19, 4);
                g.m_nFlags = p[23];
                std::memcpy(&g.m_nCount, p + 24, 2);
                s_nSink += g.m_nId + g.m_nCount + static_cast<uint32_t>(g.m_pos[0]);
            }
        }
        benchmark::DoNotOptimize(s_nSink);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fields.size()));
}

// 10,000 messages sent on a connection (half unreliable, half reliable), flushed, received and
// acknowledged over the in-memory transport.
void BM_Transport_InMemory(benchmark::State& state) {
    cLogSetOutput(&BenchQuietLog, 0);
    cBenchMsg::MsgType();
    cMemNetwork network;
    network.SetLogging(false);
    auto* serverTransport = cMemTransport::Make(network, 1);
    auto* clientTransport = cMemTransport::Make(network, 2);
    nwAddress serverAddress = serverTransport->GetAddress();
    nwSocketHandle hServer = nwSocket::Create(serverTransport, 101, 1, 16384);
    nwSocketHandle hClient = nwSocket::Create(clientTransport, 101, 1, 16384);
    nwSocket* server = nwSocket::FromHandle(hServer);
    nwSocket* client = nwSocket::FromHandle(hClient);
    server->Listen("", nullptr, nullptr, nullptr);
    nwConnectionHandle h = client->Connect(serverAddress, "", false, nullptr);
    // One frame: 20 ticks.
    auto step = [&] {
        // The network's clock moves first and by the same 20 ticks as the sockets, so both ends
        // see one time step per frame.
        network.Advance(20);
        server->Update(cTime(20));
        client->Update(cTime(20));
        server->FlushAll();
        client->FlushAll();
    };
    // Gives the connection four frames to form before timing starts.
    for (int i = 0; i < 4; ++i) step();
    const std::vector<cFields>& fields = Fields();
    cBenchMsg msg;
    for (auto _ : state) {
        // Checked again for each iteration, since a connection that is gone leaves nothing to send
        // on. SkipWithError does not leave the loop by itself, so the break is needed.
        if (!h.operator->()) {
            state.SkipWithError("the connection failed");
            break;
        }
        uint32_t before = s_nSink;
        for (int i = 0; i < 10000; ++i) {
            msg.f = fields[static_cast<size_t>(i) % fields.size()];
            // Odd messages go reliably (2), even ones unreliably (0).
            h->Send(i & 1 ? 2 : 0, msg, 0, nullptr);
            // A frame's worth of messages goes out per step, as the game flushes once a frame.
            if (i % 200 == 199) step();
        }
        // The last batch was flushed at the end of the step at i = 9999. A step updates before it
        // flushes, so the server can read that batch in the next step at the earliest, and the
        // client its acknowledgement in the one after.
        step();
        step();
        benchmark::DoNotOptimize(s_nSink - before);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    nwSocket::Destroy(hClient);
    nwSocket::Destroy(hServer);
}

BENCHMARK(BM_PackParse_BitStream);
BENCHMARK(BM_PackParse_Memcpy);
BENCHMARK(BM_Transport_InMemory);

}  // namespace
