/*
 * Ties a world position to one triangle of a navigation mesh and sends that link over a bit
 * stream. The link comes from Set or from looking up the stored position in FindNavMesh. The
 * triangle index doubles as the validity mark: eNavTri::NONE means unlinked, whatever the other
 * fields hold.
 */
#include "eengine/eworld/enavposition.h"

#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "eengine/eworld/enavmesh.h"

void eNavPosition::Set(const mVector3& position, uint8_t tri, const eNavMesh* mesh) {
    m_position = position;
    m_nTri = tri;
    m_hNavMesh = mesh;
}

bool eNavPosition::IsValid() const { return m_nTri != eNavTri::NONE && m_hNavMesh.Get() != nullptr; }

bool eNavPosition::FindNavMesh() {
    uint8_t tri = eNavTri::NONE;
    // Both results go to locals first, so a failed lookup keeps the previous mesh and triangle.
    eNavMesh* mesh = eNavMesh::FindActiveNavMeshAt(m_position, &tri);
    if (!mesh) return false;
    m_hNavMesh = mesh;
    m_nTri = tri;
    return true;
}

bool eNavPosition::WriteBits(cBitStreamWriter& stream) const {
    const bool valid = m_nTri != eNavTri::NONE;
    bool ok = stream.TransferBool(valid);
    if (!valid) return ok;
    ok = m_hNavMesh.Transfer(stream) && ok;
    for (int k = 0; k < 3; ++k)
        ok = stream.TransferQuantized(m_position[k], POSITION_INT_BITS, POSITION_FRAC_BITS, true) && ok;
    return stream.TransferU(m_nTri, 8) && ok;
}

void eNavPosition::ReadBits(cBitStreamReader& stream) {
    if (!stream.ReadBool()) {
        m_nTri = eNavTri::NONE;
        return;
    }
    m_hNavMesh.ReadBits(stream);
    float coords[3];
    for (float& c : coords) c = stream.ReadQuantized(POSITION_INT_BITS, POSITION_FRAC_BITS, true);
    m_position.Set(coords[0], coords[1], coords[2]);
    // The index is consumed even when the mesh does not resolve, so the stream stays aligned for
    // what follows.
    const uint32_t tri = stream.ReadU(8);
    // The index comes from a peer: one the mesh does not hold would be read past its triangles.
    const eNavMesh* mesh = m_hNavMesh.Get();
    m_nTri = mesh && tri < static_cast<uint32_t>(mesh->GetNumNavTris()) ? static_cast<uint8_t>(tri)
                                                                        : eNavTri::NONE;
}
