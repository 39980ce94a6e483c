#pragma once
// A socket's handle: its index in the socket table in the low byte and a salt with bit 0 set in
// bits 16-31, so a valid handle is never 0 and an earlier occupant's handle no longer resolves.

#include <cstdint>

class nwSocket;

class nwSocketHandle {
public:
    constexpr nwSocketHandle() = default;
    constexpr explicit nwSocketHandle(uint32_t value) : m_nHandle(value) {}

    // The index into the socket table.
    int GetSocketIndex() const { return static_cast<int>(m_nHandle & 0xFF); }
    bool IsEmpty() const { return m_nHandle == 0; }
    uint32_t GetValue() const { return m_nHandle; }
    bool operator==(const nwSocketHandle& other) const { return m_nHandle == other.m_nHandle; }
    // The socket, or null for an empty or stale handle.
    nwSocket* operator->() const;

private:
    uint32_t m_nHandle = 0;
};
