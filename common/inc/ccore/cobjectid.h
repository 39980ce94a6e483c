#pragma once
// The network id of an object: the first half of its GUID XOR the second; 0 for no object. Network
// messages name objects by it, and cManager finds registered objects by it.

#include <cstdint>

class cObject;
class cBitStreamWriter;
class cBitStreamReader;

class cObjectId {
public:
    constexpr cObjectId() = default;
    constexpr explicit cObjectId(uint32_t value) : m_nValue(value) {}
    // The object's id; 0 for null.
    explicit cObjectId(const cObject* object);

    void Clear() { m_nValue = 0; }
    uint32_t GetValue() const { return m_nValue; }
    bool operator==(const cObjectId& other) const { return m_nValue == other.m_nValue; }
    bool operator!=(const cObjectId& other) const { return m_nValue != other.m_nValue; }

    // A 32-bit field; false when the stream overflowed.
    bool Transfer(cBitStreamWriter& stream) const;
    void ReadBits(cBitStreamReader& stream);

private:
    uint32_t m_nValue = 0;
};
