#pragma once
// The transport over IPv4 UDP sockets. Its address bytes are the 16-byte socket address image.

#include "nwnetwork/nwtransport.h"
#include "winsock/winsock.h"

class nwTransportUDP : public nwTransport {
public:
    // Sees every datagram that is not the protocol's: its bytes, length and sender.
    using ForeignPacketFunc = void (*)(const uint8_t* data, int length, const winsock::sockaddr* from);

    nwTransportUDP() = default;
    // Closes the socket.
    ~nwTransportUDP() override;

    // Opens a non-blocking socket bound to the port on every interface (0 lets the system
    // choose), with the broadcast option unless the game mode is the internet one; false (the
    // socket closed) when a step fails.
    bool Open(uint16_t port);
    bool IsOpen() const { return m_socket != winsock::INVALID_SOCKET; }
    winsock::SOCKET GetSocket() const { return m_socket; }
    void SetForeignPacketCallback(ForeignPacketFunc callback) { m_pForeignPacketCallback = callback; }
    // Datagrams dropped for being longer than a datagram may be (or than the reader's buffer).
    int GetMalformedCount() const { return m_nMalformed; }

    // "a.b.c.d:port".
    bool AddressToText(const nwAddress& address, char* text, int length) override;
    // Only four numbers of 0 to 255 and a port of 0 to 65535 parse.
    bool TextToAddress(const char* text, nwAddress& address) override;
    void GetBroadcastAddress(uint16_t port, nwAddress& address) override;
    bool SendTo(const nwAddress& address, cBitStreamWriter& writer) override;
    bool ReceiveFrom(cBitStreamReader& reader, nwAddress& address, int& size) override;
    void BeginPacket(cBitStreamWriter& writer) override;

    // The UDP address of an IPv4 address and port, both in host order.
    static nwAddress MakeAddress(uint32_t hostAddress, uint16_t port);

private:
    void Close();

    winsock::SOCKET m_socket = winsock::INVALID_SOCKET;
    ForeignPacketFunc m_pForeignPacketCallback = nullptr;
    int m_nMalformed = 0;
};
