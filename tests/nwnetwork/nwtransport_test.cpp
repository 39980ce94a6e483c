/*
 * Exercises the transports that carry socket datagrams: simulated loss over the in-memory network,
 * conversion between address text and its binary form, and real UDP sockets on the loopback
 * interface. The UDP tests open transports with OpenOnFreePort, send from one to another and poll
 * Receive until something arrives or the tries run out. Datagrams with a foreign first byte arrive
 * through OnForeign in s_foreign, which outlives a test and is therefore cleared before use.
 * Transports come from nwNetwork::New and go back through nwNetwork::Delete.
 */
#include "nwnetwork/nwtransport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "common/memtransport.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwtransportudp.h"
#include "support/testasserts.h"
#include "winsock/winsock.h"

namespace {

// Draws 0, 1, ..., 99, 0, ... so that the drop decision of every datagram is known.
uint32_t s_nDraw = 0;
// The counter itself runs on past 99; the transport brings each draw into the range 0 to 99.
uint32_t CountingDraw() { return s_nDraw++; }

// 200 sends make two full rounds of draws. At rate 30 the draws 0 to 29 are lost in each round,
// which leaves 2 * 70 = 140 datagrams; rate 0 leaves 200 and rate 100 none.
TEST(Transport, DropRateDropsExactlyTheDrawsBelowIt) {
    for (int rate : {0, 30, 100}) {
        cMemNetwork network;
        cMemTransport transport(network, 1);
        transport.SetDropRate(rate);
        transport.SetRandomSource(&CountingDraw);
        // Each rate starts at draw 0 again, so that the sends cover whole rounds.
        s_nDraw = 0;
        nwAddress to = nwTransportUDP::MakeAddress(0x7F000002u, 9876);
        uint8_t byte[1] = {0xE8};
        for (int i = 0; i < 200; ++i) {
            cBitStreamWriter w(byte, 1);
            w.TransferU(0xE8, 8);
            // Send reports success for a dropped datagram too; only the network log shows the
            // loss.
            ASSERT_TRUE(transport.Send(to, w));
        }
        EXPECT_EQ(network.Log().size(), static_cast<size_t>(2 * (100 - rate))) << rate;
    }
}

TEST(Transport, AddressTextRoundTripsAndRejectsAnythingElse) {
    nwTransportUDP udp;
    nwAddress a;
    ASSERT_TRUE(udp.TextToAddress("10.0.0.7:9876", a));
    EXPECT_EQ(a.transportType, NWTT_UDP);
    // A sockaddr_in image: family 2, the port in network byte order (0x26 * 256 + 0x94 = 9876),
    // the four address bytes, and zeros up to 16 bytes.
    const uint8_t image[16] = {2, 0, 0x26, 0x94, 10, 0, 0, 7};
    EXPECT_EQ(std::memcmp(a.address, image, 16), 0);
    char text[64];
    ASSERT_TRUE(udp.AddressToText(a, text, sizeof(text)));
    EXPECT_STREQ(text, "10.0.0.7:9876");
    // The list covers missing parts, an octet and a port one above their maximum, a sign, letters,
    // characters before and after the address, an empty octet and null.
    for (const char* bad :
         std::vector<const char*>{"", "10.0.0.7", "10.0.0:9876", "256.0.0.1:1", "1.2.3.4:65536", "1.2.3.4:-1",
                                  "a.b.c.d:1", "1.2.3.4:80x", " 1.2.3.4:80", "1..3.4:80", nullptr}) {
        EXPECT_FALSE(udp.TextToAddress(bad, a)) << (bad ? bad : "null");
        EXPECT_TRUE(a.IsEmpty());
    }
    // The highest octets and port 0 are valid. This also refills the address, so that the copy
    // below is wrong in its type alone.
    ASSERT_TRUE(udp.TextToAddress("255.255.255.255:0", a));
    nwAddress other = a;
    other.transportType = 7;
    // The buffer starts with text in it so that the empty string at the end proves that the
    // failing call wrote to it.
    std::strcpy(text, "junk");
    EXPECT_ASSERTS(EXPECT_FALSE(udp.AddressToText(other, text, sizeof(text))), "NWTT_UDP");
    EXPECT_STREQ(text, "");
}

// A UDP transport on a free loopback port of this process's own range.
struct Bound {
    // Stays null when no port could be opened, which the tests assert against before use. Whoever
    // receives it must hand it to nwNetwork::Delete.
    nwTransportUDP* transport = nullptr;
    uint16_t port = 0;
};

// The process id picks the first port and each retry moves on by 101, within 20000 to 49999. With
// id 1000 that is 37000 % 30000 = 7000, so 27000, then 27101. A second call in the same process
// starts at the same port, finds it taken by the first and moves on. A transport that failed to
// open is deleted before the next try.
Bound OpenOnFreePort() {
    for (int i = 0; i < 64; ++i) {
        uint16_t port = static_cast<uint16_t>(20000 + (getpid() * 37 + i * 101) % 30000);
        auto* t = nwNetwork::New<nwTransportUDP>(__FILE__, __LINE__);
        if (t->Open(port)) return {t, port};
        nwNetwork::Delete(t);
    }
    return {};
}

std::vector<std::vector<uint8_t>> s_foreign;
// Copies the bytes, so the record does not depend on the receive buffer after the call returns.
void OnForeign(const uint8_t* data, int length, const winsock::sockaddr*) {
    s_foreign.emplace_back(data, data + length);
}

TEST(TransportUDP, ForeignDatagramsGoToTheCallbackNotTheSocket) {
    Bound server = OpenOnFreePort(), client = OpenOnFreePort();
    ASSERT_TRUE(server.transport && client.transport);
    server.transport->SetForeignPacketCallback(&OnForeign);
    s_foreign.clear();
    nwAddress to = nwTransportUDP::MakeAddress(0x7F000001u, server.port);
    uint8_t foreign[3] = {0x17, 1, 2}, ours[3] = {0xE8, 5, 6};
    // The foreign datagram goes first, so it has already been passed to the callback by the time
    // Receive returns the other one.
    for (uint8_t* bytes : {foreign, ours}) {
        cBitStreamWriter w(bytes, 3);
        // The bytes are already in place; advancing by 24 bits just tells the writer that three
        // bytes are to be sent.
        w.Advance(24);
        ASSERT_TRUE(client.transport->Send(to, w));
    }
    uint8_t buffer[1400];
    cBitStreamReader reader(buffer, sizeof(buffer));
    nwAddress from;
    int size = 0;
    bool got = false;
    // Receive does not wait, and delivery may take a moment even on loopback. 2000 tries with 1 ms
    // between them bound the wait to a few seconds.
    for (int i = 0; i < 2000 && !got; ++i) {
        got = server.transport->Receive(reader, from, size);
        if (!got) usleep(1000);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(buffer[1], 5);
    // Receive has consumed the 8-bit tag, so the caller starts reading at the payload. The size
    // still counts the tag byte.
    EXPECT_EQ(reader.GetOffset(), 8);
    char text[64];
    server.transport->AddressToText(from, text, sizeof(text));
    EXPECT_EQ(std::string(text), "127.0.0.1:" + std::to_string(client.port));
    ASSERT_EQ(s_foreign.size(), 1u);
    EXPECT_EQ(s_foreign[0], (std::vector<uint8_t>{0x17, 1, 2}));
    nwNetwork::Delete(server.transport);
    nwNetwork::Delete(client.transport);
}

// A datagram longer than 1,400 bytes is dropped and counted, not delivered cut to 1,400; the
// longest allowed one arrives whole.
TEST(TransportUDP, DatagramsLongerThan1400BytesAreDroppedAndCounted) {
    Bound server = OpenOnFreePort(), client = OpenOnFreePort();
    ASSERT_TRUE(server.transport && client.transport);
    server.transport->SetForeignPacketCallback(&OnForeign);
    s_foreign.clear();
    nwAddress to = nwTransportUDP::MakeAddress(0x7F000001u, server.port);
    // The sizes lie on both sides of the limit. Different fill bytes show which datagram arrived,
    // and both start with 0xE8 so that the long one is not set aside as foreign.
    std::vector<uint8_t> tooLong(1401, 0xAA), longest(1400, 0x55);
    tooLong[0] = longest[0] = 0xE8;
    for (std::vector<uint8_t>* bytes : {&tooLong, &longest}) {
        cBitStreamWriter w(bytes->data(), static_cast<int>(bytes->size()));
        w.Advance(static_cast<int>(bytes->size()) * 8);
        ASSERT_TRUE(client.transport->Send(to, w));
    }
    uint8_t buffer[1400] = {};
    cBitStreamReader reader(buffer, sizeof(buffer));
    nwAddress from;
    int size = 0;
    bool got = false;
    for (int i = 0; i < 2000 && !got; ++i) {
        got = server.transport->Receive(reader, from, size);
        if (!got) usleep(1000);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(size, 1400);
    EXPECT_EQ(buffer[1], 0x55);
    EXPECT_EQ(buffer[1399], 0x55);
    // The long datagram appears once in the malformed count, not among the foreign ones, and
    // nothing is left to receive afterwards.
    EXPECT_EQ(server.transport->GetMalformedCount(), 1);
    EXPECT_TRUE(s_foreign.empty());
    EXPECT_FALSE(server.transport->Receive(reader, from, size));
    nwNetwork::Delete(server.transport);
    nwNetwork::Delete(client.transport);
}

TEST(TransportUDP, BroadcastOptionOnlyOutsideTheInternetMode) {
    for (int mode : {GM_LAN, GM_INTERNET}) {
        // The mode has to be set before the port is opened, because opening decides whether the
        // socket gets the broadcast option.
        nwNetwork::SetGameMode(mode);
        Bound b = OpenOnFreePort();
        ASSERT_TRUE(b.transport);
        EXPECT_EQ(PlatWinsockHasBroadcast(b.transport->GetSocket()), mode != GM_INTERNET) << mode;
        nwNetwork::Delete(b.transport);
    }
    // The game mode is shared by the whole process, so it is put back for the tests that follow.
    nwNetwork::SetGameMode(GM_NONE);
}

TEST(TransportUDP, FactoryMakesOnlyUdp) {
    // A type without a transport gives null and not some default one.
    EXPECT_EQ(nwTransport::Create(2, 0), nullptr);
    nwTransport* t = nwTransport::Create(NWTT_UDP, 0);
    ASSERT_NE(t, nullptr);
    nwNetwork::Delete(t);
}

}  // namespace
