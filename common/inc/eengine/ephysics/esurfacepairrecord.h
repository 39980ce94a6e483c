#pragma once
// What happens where two surface properties meet: one record of a property table's pair table.
// Stored as four 32-bit floats in field order.

#include <cstdint>

class cWriteBlock;
class cReadBlock;

struct eSurfacePairRecord {
    static constexpr uint32_t STREAM_MIN_BYTES = 16;

    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);

    float m_fRestitution = 0.3f;
    float m_fFriction = 0.5f;
    float m_fRollingFriction = 0.1f;
    float m_fMinLeverArm = 0.01f;
};
