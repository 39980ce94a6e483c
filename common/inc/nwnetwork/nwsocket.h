#pragma once
// A socket owns one transport and a fixed table of connection slots. Its update reads every
// waiting datagram, hands each sub-packet to the connection of the sender's address and handles
// the connectionless ones itself: connect requests, rejects and out-of-band messages.
//
// The protocol knows a peer only by its source address; the version check word (a nonce, the
// game version and a mask every peer holds) tells programs apart, it does not authenticate.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwaddress.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwconnectionhandle.h"
#include "nwnetwork/nwsockethandle.h"

class cBitStreamReader;
class cBitStreamWriter;
class nwMsg;
class nwTransport;

class nwSocket {
public:
    using AcceptFunc = bool (*)();
    using ConnectedFunc = void (*)(nwConnectionHandle connection);

    // A socket over a new transport of the type on the port; empty (logged) on failure.
    static nwSocketHandle Create(int transportType, uint16_t port, int gameVersion, int maxConnections,
                                 int reliableBufferSize);
    // A socket over a transport made by the caller with nwNetwork::New, which it then owns
    // (deleted on failure); the port only names it in the failure report.
    static nwSocketHandle Create(nwTransport* transport, int gameVersion, int maxConnections,
                                 int reliableBufferSize, uint16_t port = 0);
    // Disconnects and deletes every connection, then the transport; frees the table entry.
    static void Destroy(nwSocketHandle handle);
    // The socket of a handle; null when empty or stale.
    static nwSocket* FromHandle(nwSocketHandle handle);
    // The socket in a table entry, or null.
    static nwSocket* FromIndex(int index);
    // Updates every socket in index order.
    static void UpdateAll(cTime dt);

    // Becomes a server: connect requests are considered from now on. Always true.
    bool Listen(const char* password, AcceptFunc acceptFilter, ConnectedFunc connectedCallback,
                nwConnection::StatusFunc statusCallback);
    // Starts a connection to the address; the empty handle when no slot is free or it cannot start.
    nwConnectionHandle Connect(const nwAddress& address, const char* password, bool viaNegotiation,
                               nwConnection::StatusFunc statusCallback);
    // Whether the socket hosts (Listen was called).
    bool IsListening() const { return m_bListening; }
    int GetMaxConnections() const { return m_nMaxConnections; }
    // The handle in a slot; empty when out of range or free.
    nwConnectionHandle GetConnection(int slot) const;
    // The connection in a slot, or null.
    nwConnection* GetConnectionAt(int slot) const;
    // The connection whose peer has the address, or the empty handle.
    nwConnectionHandle FindConnection(const nwAddress& address) const;
    // Writes the message once and queues it on every connection but the excepted one.
    void Broadcast(int channel, nwMsg& message, uint32_t filter, nwConnectionHandle except);
    // One out-of-band message to any address; false when the message refuses.
    bool SendMessageTo(nwMsg& message, const nwAddress& address);
    bool RejectConnection(const nwAddress& address, int reason);
    bool SendConnectRequest(const nwAddress& address, const char* password);
    bool AddressToText(const nwAddress& address, char* text, int length) const;
    bool TextToAddress(const char* text, nwAddress& address) const;
    void GetBroadcastAddress(uint16_t port, nwAddress& address) const;
    // Flushes every connection.
    void FlushAll();
    // Receives, then updates the connections and removes the disconnected ones.
    void Update(cTime dt);
    // Handles one datagram of size bytes (the tag already checked) from the address.
    void HandleDatagram(const uint8_t* data, int size, const nwAddress& from);

    nwSocketHandle GetHandle() const { return m_hSocket; }
    nwTransport* GetTransport() const { return m_pTransport; }
    int GetGameVersion() const { return m_nGameVersion; }

    nwSocket(nwTransport* transport, nwSocketHandle handle, int gameVersion, int maxConnections,
             int reliableBufferSize);
    ~nwSocket();
    nwSocket(const nwSocket&) = delete;
    nwSocket& operator=(const nwSocket&) = delete;

private:
    nwConnectionHandle CreateConnection(const nwAddress& address, nwConnection::StatusFunc statusCallback);
    void RemoveConnection(nwConnectionHandle handle);
    void ReceivePackets();
    void BeginConnectionless(cBitStreamWriter& writer, int kind);
    void WriteVersionCheck(cBitStreamWriter& writer) const;
    bool ReadVersionCheck(cBitStreamReader& reader) const;
    void HandleConnectRequest(cBitStreamReader& reader, const nwAddress& from, nwConnectionHandle sender);
    void HandleReject(cBitStreamReader& reader, nwConnectionHandle sender);
    void HandleOutOfBand(cBitStreamReader& reader, const nwAddress& from, nwConnectionHandle sender);

    nwTransport* m_pTransport;
    int m_nReliableBufferSize;
    int m_nMaxConnections;
    nwConnection** m_pConnections = nullptr;
    nwSocketHandle m_hSocket;
    int m_nGameVersion;
    char m_sPassword[8] = {};
    bool m_bListening = false;
    AcceptFunc m_pAcceptFilter = nullptr;
    ConnectedFunc m_pConnectedCallback = nullptr;
    nwConnection::StatusFunc m_pStatusCallback = nullptr;
};
