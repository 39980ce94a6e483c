#pragma once
// A point on a navigation mesh: the mesh's handle, the world point and the triangle (255 for
// none). Valid while the handle resolves and the triangle is set, so a position on a deleted mesh
// is invalid. On bit streams: one valid bit; when set the mesh's network id, x, y and z each
// quantized with 14 integer and 10 fraction bits in the short form, and the triangle in 8 bits.

#include <cstdint>

#include "ccore/chandle.h"
#include "mmath/mvector3.h"

class eNavMesh;
class cBitStreamWriter;
class cBitStreamReader;

class eNavPosition {
public:
    static constexpr int POSITION_INT_BITS = 14;
    static constexpr int POSITION_FRAC_BITS = 10;

    eNavPosition() : m_position(0.0f, 0.0f, 0.0f) {}

    void Set(const mVector3& position, uint8_t tri, const eNavMesh* mesh);
    bool IsValid() const;
    // The mesh the handle resolves to, or null.
    eNavMesh* GetNavMesh() const { return m_hNavMesh.Get(); }
    // Takes the active mesh below the point; false (nothing changed) when none is.
    bool FindNavMesh();

    bool WriteBits(cBitStreamWriter& stream) const;
    // A triangle at or beyond the mesh's count reads as none; a clear valid bit sets only the
    // triangle (255).
    void ReadBits(cBitStreamReader& stream);

    cHandleT<eNavMesh> m_hNavMesh;
    mVector3 m_position;
    uint8_t m_nTri = 255;
};
