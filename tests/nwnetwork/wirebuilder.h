#pragma once
// Test helper: datagrams written field by field as a peer would (or should not) write them, and a
// reader that splits a connection's datagrams back into their sub-packets.

#include <cstdint>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "nwnetwork/nwconnection.h"

class cWireBuilder {
public:
    cWireBuilder() : m_writer(m_buffer, sizeof(m_buffer)) {}
    // The datagram's tag.
    cWireBuilder& Tag() { return U(0xE8, 8); }
    cWireBuilder& U(uint32_t v, int bits) {
        m_writer.TransferU(v, bits);
        return *this;
    }
    // A message header and its body bytes, from a byte boundary.
    cWireBuilder& Msg(int typeId, const std::vector<uint8_t>& body, int claimedSize = -1) {
        Align();
        U(static_cast<uint32_t>(typeId), 6)
            .U(static_cast<uint32_t>(claimedSize < 0 ? body.size() : claimedSize), 10);
        m_writer.WriteBytes(static_cast<int>(body.size()), body.data());
        return *this;
    }
    // A data sub-packet of a channel carrying the block (its size as claimed, or its own).
    cWireBuilder& Data(int channel, int sequence, const std::vector<uint8_t>& block, int claimedSize = -1) {
        U(static_cast<uint32_t>(nwConnection::PK_DATA + channel), 4).U(static_cast<uint32_t>(sequence), 10);
        U(static_cast<uint32_t>(claimedSize < 0 ? block.size() : claimedSize), 10);
        m_writer.WriteBytes(static_cast<int>(block.size()), block.data());
        return *this;
    }
    cWireBuilder& Align() {
        m_writer.WriteBytes(0, nullptr);
        return *this;
    }
    std::vector<uint8_t> Bytes() const {
        return std::vector<uint8_t>(m_writer.GetBuffer(), m_writer.GetBuffer() + m_writer.GetNumBytes());
    }

private:
    uint8_t m_buffer[2048] = {};
    cBitStreamWriter m_writer;
};

// The body cTestMsg writes for a text.
inline std::vector<uint8_t> TestBody(const std::string& text) {
    std::vector<uint8_t> body{static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)};
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

// One block holding one cTestMsg.
inline std::vector<uint8_t> TestBlock(const std::string& text, int typeId = 60) {
    cWireBuilder b;
    return b.Msg(typeId, TestBody(text)).Bytes();
}

struct cSubPacket {
    int m_nKind;
    uint32_t m_nValue;  // ack, ping or pong value; data: the sequence
    int m_nSize;        // data: the block's size
};

// The sub-packets of a datagram a connection sent (kinds 3 to 9 only); stops at anything else.
inline std::vector<cSubPacket> ParseConnectionDatagram(const std::vector<uint8_t>& bytes) {
    std::vector<cSubPacket> out;
    cBitStreamReader r(bytes.data(), static_cast<int>(bytes.size()));
    if (r.ReadU(8) != 0xE8) return out;
    while (r.NumBytesRead() < static_cast<int>(bytes.size())) {
        int kind = static_cast<int>(r.ReadU(4));
        if (kind == nwConnection::PK_PING || kind == nwConnection::PK_PONG) {
            out.push_back({kind, r.ReadU(12), 0});
        } else if (kind == nwConnection::PK_ACK) {
            out.push_back({kind, r.ReadU(10), 0});
        } else if (kind == nwConnection::PK_DISCONNECT) {
            out.push_back({kind, 0, 0});
        } else if (kind >= nwConnection::PK_DATA && kind <= nwConnection::PK_DATA + 2) {
            uint32_t seq = r.ReadU(10);
            int size = static_cast<int>(r.ReadU(10));
            out.push_back({kind, seq, size});
            r.SetOffset(std::min((r.GetOffset() + 7) / 8 * 8 + size * 8, r.GetBufferSize() * 8));
        } else {
            break;
        }
        if (r.IsUnderrun()) break;
    }
    return out;
}
