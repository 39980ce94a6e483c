#pragma once
// Test helper: transports that carry datagrams in memory on a virtual clock, through a network
// that can lose, duplicate, reorder and corrupt them (from a seeded generator, so every run is the
// same). Addresses have the UDP form, so text and equality behave as on a real socket.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "ccore/cbitstream.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwtransport.h"
#include "nwnetwork/nwtransportudp.h"

class cMemNetwork {
public:
    struct Faults {
        int m_nLoss = 0;       // percent of datagrams lost
        int m_nDuplicate = 0;  // percent delivered twice
        int m_nReorder = 0;    // percent held back by up to m_nJitter more ticks
        int m_nCorrupt = 0;    // percent with one bit flipped after the tag
        int m_nLatency = 0;    // ticks every datagram takes
        int m_nJitter = 0;
    };
    struct Datagram {
        int64_t m_nDeliverAt;
        uint64_t m_nOrder;
        nwAddress m_from;
        nwAddress m_to;
        std::vector<uint8_t> m_bytes;
    };

    explicit cMemNetwork(uint32_t seed = 1) : m_random(seed) {}

    void SetFaults(const Faults& faults) { m_faults = faults; }
    // Moves the virtual clock on.
    void Advance(int ticks) { m_nNow += ticks; }
    int64_t Now() const { return m_nNow; }
    // Every datagram handed to the network, in order, as sent (before any fault).
    std::vector<Datagram>& Log() { return m_log; }
    void SetLogging(bool on) { m_bLog = on; }

    void Post(const nwAddress& from, const nwAddress& to, const uint8_t* data, int size) {
        if (IsBroadcast(to)) {
            for (const nwAddress* member : m_members)
                if (Port(*member) == Port(to)) Post(from, *member, data, size);
            return;
        }
        if (!m_blocked.IsEmpty() && to == m_blocked) return;
        Datagram d{m_nNow + m_faults.m_nLatency, m_nOrder++, from, to,
                   std::vector<uint8_t>(data, data + size)};
        if (m_bLog) m_log.push_back(d);
        if (Chance(m_faults.m_nLoss)) return;
        if (Chance(m_faults.m_nReorder))
            d.m_nDeliverAt += 1 + static_cast<int>(m_random() % (m_faults.m_nJitter + 1));
        if (size > 1 && Chance(m_faults.m_nCorrupt))
            d.m_bytes[1 + m_random() % (size - 1)] ^= 1u << (m_random() % 8);
        if (Chance(m_faults.m_nDuplicate)) m_queue.push_back(d);
        m_queue.push_back(std::move(d));
    }

    // The earliest datagram due for the address.
    bool Take(const nwAddress& to, uint8_t* out, int capacity, nwAddress& from, int& size) {
        auto best = m_queue.end();
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (!(it->m_to == to) || it->m_nDeliverAt > m_nNow) continue;
            if (best == m_queue.end() ||
                std::tie(it->m_nDeliverAt, it->m_nOrder) < std::tie(best->m_nDeliverAt, best->m_nOrder))
                best = it;
        }
        if (best == m_queue.end()) return false;
        size = std::min(capacity, static_cast<int>(best->m_bytes.size()));
        std::memcpy(out, best->m_bytes.data(), static_cast<size_t>(size));
        from = best->m_from;
        m_queue.erase(best);
        return true;
    }
    // Puts raw bytes in flight, as a hostile peer would.
    void Inject(const nwAddress& from, const nwAddress& to, const std::vector<uint8_t>& bytes) {
        m_queue.push_back({m_nNow, m_nOrder++, from, to, bytes});
    }
    size_t InFlight() const { return m_queue.size(); }
    // Loses everything sent to the address from now on (the empty address lifts it).
    void Block(const nwAddress& to) { m_blocked = to; }
    // Transports join while they exist, so that a broadcast reaches them.
    void Join(const nwAddress* address) { m_members.push_back(address); }
    void Leave(const nwAddress* address) { std::erase(m_members, address); }
    // The address that reaches every member on its port.
    static nwAddress BroadcastAddress(uint16_t port) {
        return nwTransportUDP::MakeAddress(0xFFFFFFFFu, port);
    }
    static bool IsBroadcast(const nwAddress& address) {
        return address.transportType == NWTT_UDP && address.address[4] == 0xFF &&
               address.address[5] == 0xFF && address.address[6] == 0xFF && address.address[7] == 0xFF;
    }
    static uint16_t Port(const nwAddress& address) {
        return static_cast<uint16_t>(address.address[2] << 8 | address.address[3]);
    }

private:
    bool Chance(int percent) { return percent > 0 && static_cast<int>(m_random() % 100) < percent; }

    std::mt19937 m_random;
    Faults m_faults;
    int64_t m_nNow = 0;
    uint64_t m_nOrder = 0;
    bool m_bLog = true;
    std::vector<Datagram> m_queue;
    std::vector<Datagram> m_log;
    nwAddress m_blocked;
    std::vector<const nwAddress*> m_members;
};

class cMemTransport : public nwTransport {
public:
    // A transport at 127.0.0.<host>:<port> of the network.
    cMemTransport(cMemNetwork& network, int host, uint16_t port = 9876)
        : m_network(network),
          m_address(nwTransportUDP::MakeAddress(0x7F000000u | static_cast<uint32_t>(host), port)) {
        m_network.Join(&m_address);
    }
    ~cMemTransport() override { m_network.Leave(&m_address); }
    // Made in the network pool, as a socket expects of the transport it owns.
    static cMemTransport* Make(cMemNetwork& network, int host, uint16_t port = 9876) {
        return nwNetwork::New<cMemTransport>(__FILE__, __LINE__, network, host, port);
    }

    const nwAddress& GetAddress() const { return m_address; }
    // Sends from another machine's address from now on (and receives what is sent to it).
    void SetAddress(const nwAddress& address) { m_address = address; }
    bool AddressToText(const nwAddress& address, char* text, int length) override {
        return m_format.AddressToText(address, text, length);
    }
    bool TextToAddress(const char* text, nwAddress& address) override {
        return m_format.TextToAddress(text, address);
    }
    void GetBroadcastAddress(uint16_t port, nwAddress& address) override {
        address = cMemNetwork::BroadcastAddress(port);
    }
    bool SendTo(const nwAddress& address, cBitStreamWriter& writer) override {
        m_network.Post(m_address, address, writer.GetBuffer(), writer.GetNumBytes());
        return !m_bFailSends;
    }
    bool ReceiveFrom(cBitStreamReader& reader, nwAddress& address, int& size) override {
        auto* buffer = const_cast<uint8_t*>(reader.GetBuffer());
        while (m_network.Take(m_address, buffer, reader.GetBufferSize(), address, size)) {
            if (size >= 1 && buffer[0] == NW_PACKET_TAG) {
                reader.SetOffset(8);
                return true;
            }
        }
        return false;
    }
    void BeginPacket(cBitStreamWriter& writer) override { m_format.BeginPacket(writer); }
    // Makes every following send report failure (the datagram still travels).
    void SetFailSends(bool fail) { m_bFailSends = fail; }

private:
    cMemNetwork& m_network;
    nwAddress m_address;
    nwTransportUDP m_format;
    bool m_bFailSends = false;
};
