// Fuzz target: data datagrams carrying voice messages (types 3 and 4) into a listening server
// socket with three connections, or into a client socket from its server. Input: the first byte
// chooses the receiver (bit 0: the client) and the sending slot (bits 1-2); then records of
// [type bit][length] and length body bytes, one block of messages in one datagram. No talker or
// channel leaves 0..3, and no PlayVoice gets more than 512 bytes or a player outside 0..3.
// Runs in CI: 8000

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "common/memtransport.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwvoice.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

void OnPlay(int player, const uint8_t*, int size) {
    if (player < 0 || player > 3 || size < 0 || size > nwMsgVoice::MAX_DATASIZE) std::abort();
}

nwAddress Host(int host) {
    return nwTransportUDP::MakeAddress(0x7F000000u | static_cast<uint32_t>(host), 9876);
}

// The datagram: tag, one data sub-packet of channel 1 with the block.
std::vector<uint8_t> Datagram(const std::vector<uint8_t>& block, int sequence) {
    std::vector<uint8_t> bytes(block.size() + 8);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    writer.TransferU(0xE8, 8);
    writer.TransferU(nwConnection::PK_DATA + 1, 4);
    writer.TransferU(static_cast<uint32_t>(sequence), 10);
    writer.TransferU(static_cast<uint32_t>(block.size()), 10);
    writer.WriteBytes(static_cast<int>(block.size()), block.data());
    bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
    return bytes;
}

// The block: each record a message header (type 3 or 4, the length) and its body.
std::vector<uint8_t> Block(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(1400);
    cBitStreamWriter writer(block.data(), static_cast<int>(block.size()));
    for (size_t at = 0; at + 2 <= size;) {
        int type = data[at] & 1 ? 4 : 3;
        int length = data[at + 1];
        at += 2;
        int body = static_cast<int>(size - at) < length ? static_cast<int>(size - at) : length;
        writer.WriteBytes(0, nullptr);
        writer.TransferU(static_cast<uint32_t>(type), 6);
        writer.TransferU(static_cast<uint32_t>(body), 10);
        writer.WriteBytes(body, data + at);
        at += static_cast<size_t>(body);
        if (writer.GetNumBytes() > 1200) break;
    }
    block.resize(static_cast<size_t>(writer.GetNumBytes()));
    return block;
}

void Check() {
    for (int p = 0; p < nwNetwork::MAX_VOICE_PLAYERS; ++p) {
        int channel = nwNetwork::GetPlayerChannel(p);
        if (channel < 0 || channel >= nwNetwork::MAX_CHANNELS) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1400) return 0;
    static bool s_bStarted = [] {
        cLogSetOutput(&Quiet, 0);
        nwMsgVoice::MsgType();
        nwMsgVoiceUpdateStatus::MsgType();
        return true;
    }();
    (void)s_bStarted;
    nwNetwork::SetVoicePlatformForTest(true, &OnPlay);
    nwNetwork::ResetTalkers();
    cMemNetwork network;
    auto* serverTransport = cMemTransport::Make(network, 1);
    auto* peers = cMemTransport::Make(network, 11);
    nwSocketHandle server = nwSocket::Create(serverTransport, 101, 3, 4096);
    nwSocketHandle peer = nwSocket::Create(peers, 101, 1, 4096);
    const bool toClient = data[0] & 1;
    const int slot = (data[0] >> 1) % 3;
    if (nwSocket* s = nwSocket::FromHandle(server)) s->Listen("", nullptr, nullptr, nullptr);
    if (toClient) {
        nwSocket::FromHandle(peer)->Connect(Host(1), "", false, nullptr);
    } else {
        for (int i = 0; i < 3; ++i) {
            peers->SetAddress(Host(11 + i));
            nwSocket::FromHandle(peer)->SendConnectRequest(Host(1), "");
        }
    }
    for (int i = 0; i < 3; ++i) {
        network.Advance(1);
        for (nwSocketHandle h : {server, peer})
            if (nwSocket* s = nwSocket::FromHandle(h)) {
                s->Update(cTime(1));
                s->FlushAll();
            }
    }
    std::vector<uint8_t> datagram = Datagram(Block(data + 1, size - 1), 1 + data[0]);
    if (toClient) {
        peers->SetAddress(Host(11));
        network.Inject(Host(1), Host(11), datagram);
        nwSocket::FromHandle(peer)->Update(cTime(1));
    } else {
        network.Inject(Host(11 + slot), Host(1), datagram);
        nwSocket::FromHandle(server)->Update(cTime(1));
        nwNetwork::ReleaseTalkers();
    }
    Check();
    nwSocket::Destroy(server);
    nwSocket::Destroy(peer);
    nwNetwork::SetVoicePlatformForTest(false, nullptr);
    return 0;
}
