#pragma once
// One peer of a socket: messages over two unreliable channels (0, 1) and one reliable, ordered
// channel (2), kept alive with acknowledgements, pings and pongs; it estimates the round trip,
// the link quality and the send rate, times out a silent peer and reports errors 1 to 10.
//
// A peer is known only by its source address, and the version check word is no authentication:
// a game on a local network trusts the machines on that network.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwaddress.h"
#include "nwnetwork/nwchannel.h"
#include "nwnetwork/nwconnectionhandle.h"
#include "nwnetwork/nwsockethandle.h"

class cBitStreamReader;
class cBitStreamWriter;
class nwMsg;
class nwSocket;

class nwConnection {
public:
    enum Status { CS_DISCONNECTED = 0, CS_CONNECTING = 1, CS_CONNECTED = 2, CS_NEGOTIATING = 3 };
    enum Error {
        NWCE_VERSION = 1,       // rejected: the version check failed
        NWCE_PASSWORD = 2,      // rejected: wrong password
        NWCE_START = 3,         // the reliable buffers could not be had (here or at the peer)
        NWCE_NO_SLOT = 4,       // rejected: no free connection slot
        NWCE_FILTERED = 5,      // rejected by the accept filter
        NWCE_DISCONNECTED = 6,  // the peer disconnected, or a datagram could not be sent
        NWCE_TIMEOUT = 7,       // nothing heard for longer than the time-out
        NWCE_TOO_LARGE = 8,     // a message too large for a channel
        NWCE_BUFFER_FULL = 9,   // the reliable send buffer is full
        NWCE_NEGOTIATION = 10,  // the lobby could not open a path to the peer
    };
    // Sub-packet kinds (4 bits) after the datagram's tag.
    enum Kind {
        PK_CONNECT = 0,
        PK_REJECT = 1,
        PK_OUT_OF_BAND = 2,
        PK_PING = 3,
        PK_PONG = 4,
        PK_DISCONNECT = 5,
        PK_ACK = 6,
        PK_DATA = 7,  // 7, 8, 9: data of channel 0, 1, 2
    };
    static constexpr int NUM_CHANNELS = 3;
    static constexpr int RELIABLE_CHANNEL = 2;
    static constexpr int32_t ACK_INTERVAL = 40;
    static constexpr int32_t RESEND_INTERVAL = 240;
    static constexpr int32_t PING_INTERVAL = 300;
    static constexpr int32_t TIMEOUT = 600000;
    static constexpr int32_t RTT_SAMPLE_CAP = 600;
    static constexpr int MAX_MESSAGE_BODY = nwChannel::CHANNEL_BUFFER_SIZE - 3;

    using StatusFunc = void (*)(nwConnectionHandle connection, int error);

    nwConnection(nwSocket* socket, nwConnectionHandle handle, int reliableBufferSize,
                 const nwAddress& address, StatusFunc statusCallback);
    // Requires CS_DISCONNECTED; frees the reliable buffers.
    ~nwConnection();
    nwConnection(const nwConnection&) = delete;
    nwConnection& operator=(const nwConnection&) = delete;

    // The connection of a handle; null when the handle is empty or stale.
    static nwConnection* FromHandle(nwConnectionHandle handle);

    // Client side: allocates the buffers and sends the connect request (or asks the lobby);
    // false (error 3) when the buffers cannot be had.
    bool Connect(const char* password, bool viaNegotiation);
    // Server side: allocates the buffers, connects and sends the acceptance; false when the
    // buffers cannot be had.
    bool Accept();
    // The acceptance arrived: connected.
    void OnAccepted();
    // The lobby's answer: connect to the address, or fail with error 10.
    void OnNegotiated(bool success, const nwAddress& address);
    // Tells a connected peer and disconnects.
    void Disconnect();

    // Queues a message on channel 0, 1 or 2 while connected and, with a filter, only when the
    // filter meets the send mask; written holds the message's body already, or is null.
    void Send(int channel, nwMsg& message, uint32_t filter, cBitStreamWriter* written);
    // Sends everything pending, then every resend that is due.
    void Flush();
    // Advances the connection's clock and runs its timers.
    void Update(cTime dt);
    // One sub-packet of a datagram from the peer; true when the kind was the connection's.
    bool HandlePacket(int kind, cBitStreamReader& reader);
    // Records the first error, flushes what is pending and disconnects (logged).
    void SetError(int code);

    // Writes a message's body for a peer into a fresh stream; false when the message refuses.
    static bool WriteMessage(cBitStreamWriter& stream, nwMsg& message, nwSocketHandle socket,
                             const nwAddress& address, nwConnectionHandle connection);
    // Reads one message (header and body) and lets it act; false when the rest of the stream
    // must be discarded (a header that is cut, an unknown type or a size past the end).
    static bool ReceiveMessage(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
                               nwConnectionHandle connection, bool reliable);
    // 1 up to a round trip of 0.25 s, falling linearly to 0 at 0.6 s.
    static float QualityOf(float rtt);
    // The send rate above which a link of the quality counts as saturated, in bytes per second.
    static float SaturationOf(float quality) { return quality * 4000.0f + 1000.0f; }

    int GetStatus() const { return m_status; }
    int GetError() const { return m_nError; }
    nwConnectionHandle GetHandle() const { return m_hConnection; }
    const nwAddress& GetAddress() const { return m_address; }
    // The peer's address as text (at most 255 characters).
    void GetAddressText(char* text, int size) const;
    nwSocketHandle GetSocketHandle() const;
    float GetQuality() const { return QualityOf(m_fRtt); }
    bool IsSaturated() const { return m_fBandwidth > SaturationOf(GetQuality()); }
    uint32_t GetSendMask() const { return m_nSendMask; }
    void SetSendMask(uint32_t mask) { m_nSendMask = mask; }
    cTime GetTime() const { return m_time; }
    float GetRtt() const { return m_fRtt; }
    float GetBandwidth() const { return m_fBandwidth; }
    // Sequence numbers skipped on an unreliable channel.
    int GetLostCount(int channel) const { return m_channels[channel].m_nLost; }
    // Reliable blocks sent and not yet acknowledged.
    int GetUnackedCount() const;

private:
    struct OutBlock;
    struct InBlock;

    bool AllocBuffers();
    void FreeBuffers();
    void SendConnectRequest();
    void SendPacket(int channel);
    void WriteControl(cBitStreamWriter& writer);
    void WriteResends(cBitStreamWriter& writer, int budget);
    void WriteChannel(cBitStreamWriter& writer, int channel);
    bool TryWriteChannel(cBitStreamWriter& writer, int channel, int forced);
    void SendDatagram(cBitStreamWriter& writer);
    bool StoreReliableBlock(uint32_t sequence, const uint8_t* bytes, int size);
    void HandleAck(uint32_t acked);
    void HandleData(int channel, cBitStreamReader& reader);
    void ReceiveUnreliable(nwChannel& channel, int sequence, const uint8_t* bytes, int size);
    void ReceiveReliable(int sequence, const uint8_t* bytes, int size);
    void InsertReliable(int sequence, const uint8_t* bytes, int size);
    bool DeliverNextBuffered();
    void DeliverBlock(const uint8_t* bytes, int size, bool reliable);
    void UpdateRtt();
    void UpdateBandwidth(cTime dt);
    int Reserve(int channel) const;

    nwSocket* m_pSocket;
    nwConnectionHandle m_hConnection;
    nwAddress m_address;
    int m_nError = 0;
    int m_status = CS_DISCONNECTED;
    int m_nNegotiationId = 0;
    uint32_t m_nSendMask = 0;
    cTime m_time;
    cTime m_lastConnectRequest;
    cTime m_lastReceive;
    cTime m_lastAck;
    cTime m_lastPing;
    cTime m_lastPong;
    cTime m_pongDue{-1};
    cTime m_rttSample;
    float m_fRtt = 0.0f;
    char m_sPassword[8] = {};
    StatusFunc m_pStatusCallback;
    nwChannel m_channels[NUM_CHANNELS];
    int m_nReliableBufferSize;
    uint8_t* m_pReliableInBuffer = nullptr;
    int m_nReliableInBufferSize = 0;
    uint8_t* m_pReliableOutBuffer = nullptr;
    int m_nReliableOutBufferSize = 0;
    uint32_t m_nBytesSent = 0;
    float m_fBandwidth = 0.0f;
    bool m_bErrorReported = false;
};
