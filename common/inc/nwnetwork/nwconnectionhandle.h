#pragma once
// A connection's handle: bits 0-7 its slot, bits 8-15 its socket's index, bits 16-31 a salt with
// bit 0 set. 0 is the empty handle; a stale handle resolves to nothing.

#include <cstdint>

class nwConnection;

class nwConnectionHandle {
public:
    constexpr nwConnectionHandle() = default;
    constexpr explicit nwConnectionHandle(uint32_t value) : m_nHandle(value) {}
    // The handle of a slot of a socket with the salt's low 16 bits (bit 0 forced on).
    static nwConnectionHandle Make(uint32_t salt, int socketIndex, int slot) {
        return nwConnectionHandle(((salt | 1u) & 0xFFFFu) << 16 |
                                  (static_cast<uint32_t>(socketIndex) & 0xFF) << 8 |
                                  (static_cast<uint32_t>(slot) & 0xFF));
    }

    int GetConnectionIndex() const { return static_cast<int>(m_nHandle & 0xFF); }
    int GetSocketIndex() const { return static_cast<int>((m_nHandle >> 8) & 0xFF); }
    bool IsEmpty() const { return m_nHandle == 0; }
    uint32_t GetValue() const { return m_nHandle; }
    bool operator==(const nwConnectionHandle& other) const { return m_nHandle == other.m_nHandle; }
    // The connection, or null for an empty or stale handle.
    nwConnection* operator->() const;

private:
    uint32_t m_nHandle = 0;
};
