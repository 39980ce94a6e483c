#pragma once
// An abstract datagram carrier with its own address format. It writes and checks the datagram's
// tag byte and simulates packet loss for every datagram sent through Send.

#include <cstdint>

#include "nwnetwork/nwaddress.h"

class cBitStreamWriter;
class cBitStreamReader;

class nwTransport {
public:
    // The first byte of every datagram of the protocol.
    static constexpr uint32_t NW_PACKET_TAG = 0xE8;

    nwTransport() = default;
    virtual ~nwTransport() = default;
    nwTransport(const nwTransport&) = delete;
    nwTransport& operator=(const nwTransport&) = delete;

    // The text form of an address within length characters; empty text and false for an address
    // of another transport.
    virtual bool AddressToText(const nwAddress& address, char* text, int length) = 0;
    // Parses the text form; false (and an empty address) when the text is not one.
    virtual bool TextToAddress(const char* text, nwAddress& address) = 0;
    // The address that reaches every machine of the local network on the port.
    virtual void GetBroadcastAddress(uint16_t port, nwAddress& address) = 0;
    // One datagram of the writer's bytes; true only when all of them went out.
    virtual bool SendTo(const nwAddress& address, cBitStreamWriter& writer) = 0;
    // The next datagram of the protocol into the reader's buffer, the reader placed after the tag.
    virtual bool ReceiveFrom(cBitStreamReader& reader, nwAddress& address, int& size) = 0;
    // Moves the writer to its start and writes the tag.
    virtual void BeginPacket(cBitStreamWriter& writer) = 0;
    // Offered each datagram before its last channel's data; nothing by default.
    virtual void OnPacket(cBitStreamWriter&) {}

    // Sends the writer's bytes, unless the simulated loss drops them (which still answers true).
    bool Send(const nwAddress& address, cBitStreamWriter& writer);
    // Empties the address and size, rewinds the reader, then ReceiveFrom.
    bool Receive(cBitStreamReader& reader, nwAddress& address, int& size);
    // The percentage (0..100) of datagrams Send drops.
    void SetDropRate(int percent) { m_nDropRate = percent; }
    int GetDropRate() const { return m_nDropRate; }
    // The draw behind the drop decision; the clock-seeded generator unless a test replaces it
    // (null restores it).
    void SetRandomSource(uint32_t (*draw)());

    // The platform factory: a transport of the type opened on the port, or null (logged).
    static nwTransport* Create(int transportType, uint16_t port);
    // Test runs only: a factory that Create asks first (null restores the platform's).
    using CreateFunc = nwTransport* (*)(int transportType, uint16_t port);
    static void SetCreateFuncForTest(CreateFunc create);
    static int GetDefaultTransportType() { return NWTT_UDP; }

protected:
    static CreateFunc s_pCreateForTest;
    int m_nDropRate = 0;
    uint32_t (*m_pRandom)() = nullptr;
};
