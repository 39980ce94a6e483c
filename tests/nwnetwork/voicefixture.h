/*
 * Runs an nwNetwork server against raw peers, so a test can send voice messages in and check both
 * what is played and what goes back out. MakeServer opens the server and connects the peers,
 * FromPeer puts a block on the in-memory network, Update makes the server handle it and flush its
 * replies, and SentTo takes those replies apart again from the log. The hooks given to nwNetwork
 * and nwTransport are plain functions, so what they work on sits in statics.
 */
#pragma once
// Test helper: a listening default socket at 127.0.0.1 with three connections from peers at
// 127.0.0.11 to 13 (slots 0 to 2, players 1 to 3), on an in-memory network. The peers are raw:
// they send data sub-packets the test writes, and what the server sends them is read back from
// the network's log.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ccore/clog.h"
#include "common/memtransport.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransportudp.h"
#include "nwnetwork/nwvoice.h"
#include "wirebuilder.h"

class cVoiceFixture : public ::testing::Test {
protected:
    struct Played {
        int m_nPlayer;
        std::vector<uint8_t> m_data;
    };
    // One message the server sent to a peer.
    struct Sent {
        int m_nChannel;
        int m_nType;
        std::vector<uint8_t> m_body;
    };

    void SetUp() override {
        m_pPreviousOutput = cLogSetOutput(&Quiet, 0);
        // MakeTransport reads this pointer, so it is set before a socket can be created through
        // the hook.
        s_pNetwork = &m_network;
        Plays().clear();
        nwTransport::SetCreateFuncForTest(&MakeTransport);
        nwNetwork::SetVoicePlatformForTest(true, &OnPlay);
        ResetVoice();
        nwNetwork::SetGameMode(GM_LAN);
    }
    void TearDown() override {
        nwNetwork::SetGameMode(GM_NONE);
        // The peer socket's transport was made on m_network, so the socket goes here, while that
        // member still exists.
        nwSocket::Destroy(m_hPeer);
        ResetVoice();
        nwNetwork::SetVoicePlatformForTest(false, nullptr);
        nwTransport::SetCreateFuncForTest(nullptr);
        cLogSetOutput(m_pPreviousOutput, 0);
    }
    static void ResetVoice() {
        nwNetwork::ResetTalkers();
        for (int p = 0; p < nwNetwork::MAX_VOICE_PLAYERS; ++p) {
            nwNetwork::SetPlayerChannel(p, 0);
            nwNetwork::SetPlayerHeadset(p, false);
        }
        nwNetwork::SetVoiceFlag(true);
        nwNetwork::SetLocalChannel(0);
    }

    static nwAddress ServerAddress() { return nwTransportUDP::MakeAddress(0x7F000001u, 9876); }
    static nwAddress PeerAddress(int slot) { return nwTransportUDP::MakeAddress(0x7F00000Bu + slot, 9876); }

    // The listening server with the peers of slots 0 .. peers - 1 connected.
    void MakeServer(int peers = 3) {
        // Host numbers start again at 1, so the server's transport, the next one made through
        // MakeTransport, gets the host that ServerAddress names.
        s_nNextHost = 1;
        m_hServer = nwNetwork::CreateSocket(3, 9876);
        ASSERT_NE(Server(), nullptr);
        Server()->Listen("", nullptr, nullptr, nullptr);
        // One transport plays all the peers. It is made directly, past the hook, and takes the
        // next peer's address before each connect request, so the server sees a separate host for
        // each slot.
        auto* transport = cMemTransport::Make(m_network, 50);
        m_pPeerTransport = transport;
        m_hPeer = nwSocket::Create(transport, nwNetwork::GetGameVersion(), 0, 4096);
        for (int slot = 0; slot < peers; ++slot) {
            transport->SetAddress(PeerAddress(slot));
            nwSocket::FromHandle(m_hPeer)->SendConnectRequest(ServerAddress(), "");
            // Each request is handled before the address changes, so the peers take the slots in
            // order.
            Update();
            ASSERT_NE(Server()->GetConnectionAt(slot), nullptr);
        }
        // Drops the handshake, so SentTo finds only what the server sends from here on.
        m_network.Log().clear();
    }
    nwSocket* Server() const { return nwSocket::FromHandle(m_hServer); }
    nwConnectionHandle Slot(int slot) const { return Server()->GetConnection(slot); }

    // One block of messages from a peer, on an unreliable channel.
    void FromPeer(int slot, const std::vector<uint8_t>& block, int channel = 1) {
        cWireBuilder datagram;
        // The sequence is counted per slot and not per channel: a slot's first block on channel 1
        // carries 1, and one on channel 2 after it carries 2.
        datagram.Tag().Data(channel, ++m_anSequence[slot], block);
        m_network.Inject(PeerAddress(slot), ServerAddress(), datagram.Bytes());
    }
    // A message as a block of its own.
    template <class M>
    static std::vector<uint8_t> Block(M& message) {
        // Msg writes the length in 10 bits, so a body has to stay below 1024 bytes although this
        // buffer is larger.
        uint8_t body[1400] = {};
        cBitStreamWriter writer(body, sizeof(body));
        writer.SetUserFlag(true);
        message.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        cWireBuilder block;
        return block.Msg(M::TYPE_ID, std::vector<uint8_t>(body, body + writer.GetNumBytes())).Bytes();
    }
    // The server receives, acts and sends.
    void Update(int ticks = 1) {
        m_network.Advance(ticks);
        nwNetwork::Update(cTime(ticks));
        // The flush comes last, so replies to what was just received are in the log when Update
        // returns.
        if (Server()) Server()->FlushAll();
    }
    // The messages the server sent to the peer of a slot (a reliable one counted once).
    std::vector<Sent> SentTo(int slot);
    // The first message of the type sent to a slot, read into m; false when none.
    template <class M>
    bool Received(int slot, M& message) {
        for (const Sent& s : SentTo(slot)) {
            if (s.m_nType != M::TYPE_ID) continue;
            cBitStreamReader reader(s.m_body.data(), static_cast<int>(s.m_body.size()));
            nwMsgFieldReader fields(reader);
            message.Fields(fields);
            // The first match decides: if its fields do not read whole the result is false, and
            // later messages of the type are not tried.
            return fields.IsWhole();
        }
        return false;
    }
    int CountOf(int slot, int type) {
        int n = 0;
        for (const Sent& s : SentTo(slot)) n += s.m_nType == type;
        return n;
    }

    static std::vector<Played>& Plays() {
        // OnPlay gets no fixture pointer, so the list is static; it outlives a test, which is why
        // SetUp clears it.
        static std::vector<Played> s_plays;
        return s_plays;
    }
    static void OnPlay(int player, const uint8_t* data, int size) {
        Plays().push_back({player, std::vector<uint8_t>(data, data + size)});
    }
    static nwTransport* MakeTransport(int, uint16_t port) {
        return cMemTransport::Make(*s_pNetwork, s_nNextHost++, port);
    }
    static void Quiet(uint32_t, int, const char*) {}

    cMemNetwork m_network;
    cLogOutputFunc m_pPreviousOutput = nullptr;
    nwSocketHandle m_hServer, m_hPeer;
    cMemTransport* m_pPeerTransport = nullptr;
    int m_anSequence[3] = {};
    static inline cMemNetwork* s_pNetwork = nullptr;
    static inline int s_nNextHost = 1;
};

inline std::vector<cVoiceFixture::Sent> cVoiceFixture::SentTo(int slot) {
    std::vector<Sent> out;
    // Channel and sequence of the blocks already taken; a block sent again carries the same pair.
    std::vector<std::pair<int, uint32_t>> seen;
    for (const cMemNetwork::Datagram& d : m_network.Log()) {
        if (!(d.m_from == ServerAddress()) || !(d.m_to == PeerAddress(slot))) continue;
        cBitStreamReader r(d.m_bytes.data(), static_cast<int>(d.m_bytes.size()));
        r.SetOffset(8);
        while (r.NumBytesRead() < static_cast<int>(d.m_bytes.size()) && !r.IsUnderrun()) {
            int kind = static_cast<int>(r.ReadU(4));
            if (kind == nwConnection::PK_PING || kind == nwConnection::PK_PONG) {
                r.ReadU(12);
            } else if (kind == nwConnection::PK_ACK) {
                r.ReadU(10);
            } else if (kind >= nwConnection::PK_DATA && kind <= nwConnection::PK_DATA + 2) {
                uint32_t seq = r.ReadU(10);
                int size = static_cast<int>(r.ReadU(10));
                // The block starts at the next byte boundary after its 24-bit header. Right behind
                // the tag that is bit 32, so byte 4; behind a 14-bit ack the header ends at bit
                // 46, so byte 6.
                int start = (r.GetOffset() + 7) / 8;
                if (start + size > static_cast<int>(d.m_bytes.size())) break;
                // Moves past the block before the duplicate test, so a repeated block is skipped
                // and the sub-packet behind it is still read.
                r.SetOffset((start + size) * 8);
                int channel = kind - nwConnection::PK_DATA;
                std::pair<int, uint32_t> key{channel, seq};
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                cBitStreamReader block(d.m_bytes.data() + start, size);
                // A message header takes 6 + 10 = 16 bits; fewer left over cannot hold another
                // message.
                while (block.GetBitsLeft() >= 16) {
                    int type = static_cast<int>(block.ReadU(6));
                    int length = static_cast<int>(block.ReadU(10));
                    int at = (block.GetOffset() + 7) / 8;
                    if (at + length > size) break;
                    // The message offset counts from the block and the block's from the datagram,
                    // so both are added.
                    const uint8_t* body = d.m_bytes.data() + start + at;
                    out.push_back({channel, type, std::vector<uint8_t>(body, body + length)});
                    block.SetOffset((at + length) * 8);
                }
            } else {
                // The length of another kind is not known here, so the rest of the datagram cannot
                // be split.
                break;
            }
        }
    }
    return out;
}
