#pragma once
// A navigation mesh: a small 2.5-dimensional triangle mesh on which walkers move. Moves are tested
// in the x-y plane, heights come from the triangles. Vertices are 16-bit fixed point (1/128 unit)
// relative to the mesh's origin; triangle indices are 8-bit with 255 for none, so a mesh holds at
// most 255 triangles and 256 vertices. Edge e (1-3) of a triangle runs from vertex e - 1 to vertex
// e mod 3; 0 is no edge. Portals link triangles to triangles of other meshes. At most 64 meshes are
// active at a time; queries over all meshes use only the active ones.
//
// Type "eNavMesh", "NavMesh", id 196, folder "NavMeshes", extension "nav", flags 4, made by id.
// Its record is a version-3 block (read 3 only): the cObject part; u32 triangle count and 8 bytes
// per triangle; u32 vertex count and three i16 per vertex; u32 routing-table size and its bytes;
// the bounds (six floats); the origin (three floats); u32 portal count and per portal the target
// mesh's reference, then the edge, source and destination bytes.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "mmath/mbox.h"
#include "mmath/mvector3.h"

class eNavMesh;
class eNavPosition;
class cFixedString;

// 8 bytes: three vertex indices, the neighbours across edges 1-3 (255 for a boundary edge), the
// flags and a spare byte kept as read.
struct eNavTri {
    static constexpr uint8_t NONE = 255;
    // Bits 0-2: vertices V0-V2 are corners that steering turns around.
    static constexpr uint8_t FLAG_CORNER0 = 0x01;
    // Bits 4-6: edges 1-3 are portal edges; bit 7: a portal covers the whole triangle.
    static constexpr uint8_t FLAG_PORTAL_EDGE1 = 0x10;
    static constexpr uint8_t FLAG_PORTAL_TRI = 0x80;

    uint8_t m_nVerts[3] = {NONE, NONE, NONE};
    uint8_t m_nNeighbours[3] = {NONE, NONE, NONE};
    uint8_t m_nFlags = 0;
    uint8_t m_nSpare = NONE;
};
static_assert(sizeof(eNavTri) == 8, "stored as 8 bytes");

// 6 bytes: x, y, z in units of 1/128 relative to the mesh's origin.
struct eNavVert {
    static constexpr float SCALE = 1.0f / 128.0f;

    int16_t x = 0, y = 0, z = 0;

    mVector3 Decode() const { return mVector3(x * SCALE, y * SCALE, z * SCALE); }
    // Each coordinate times 128, truncated.
    static eNavVert Encode(const mVector3& p) {
        return {static_cast<int16_t>(p.x * 128.0f), static_cast<int16_t>(p.y * 128.0f),
                static_cast<int16_t>(p.z * 128.0f)};
    }
};
static_assert(sizeof(eNavVert) == 6, "stored as 6 bytes");

// A link from a triangle (or one of its edges) of this mesh to a triangle of another.
struct eNavPortal {
    cHandleT<eNavMesh> m_hTarget;
    uint8_t m_nEdge = 0;  // 1-3, or 0 for the whole triangle
    uint8_t m_nSourceTri = eNavTri::NONE;
    uint8_t m_nDestTri = eNavTri::NONE;
};

class eNavMesh : public cObject {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr const char* TYPE_DIRECTORY = "NavMeshes";
    static constexpr const char* TYPE_EXTENSION = "nav";
    static constexpr uint32_t TYPE_FLAGS = 4;
    static constexpr int MAX_ACTIVE = 64;
    static constexpr int MAX_TRIS = 255;
    static constexpr int MAX_VERTS = 256;
    static constexpr int NAV_EDGE_INVALID = 0;
    static constexpr int CLAMP_STEPS = 50;
    // Portal crossings one move may make before it stops.
    static constexpr int MAX_CROSSINGS = 64;
    static constexpr float EPSILON = 0.00001f;
    static constexpr float HEIGHT_OFFSET = 0.01f;

    static cType* Type();

    explicit eNavMesh(cBase* owner = nullptr);
    // An active mesh leaves the active list.
    ~eNavMesh() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 3 only. Counts, indices and the routing table's size are checked: a bad mesh logs
    // "NavMesh [%s] rejected: ..." and is left empty, and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The mesh, then the target mesh of every portal whose reference is set.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, every stored field and the active flag.
    void CopyFrom(const cBase* source) override;

    // ---- active list ----
    // Adds the mesh to the active list or removes it; activating an active mesh changes nothing.
    void SetActive(bool activate);
    bool IsActive() const { return m_bActive; }
    static int GetNumActive() { return s_nActiveNavMeshes; }
    // The active mesh whose triangle lies nearest below the point (the first on ties), or null.
    static eNavMesh* FindActiveNavMeshAt(const mVector3& point, uint8_t* tri);
    // Moves a valid position towards the target across meshes; true when the move was cut short.
    static bool MoveNavPosition(eNavPosition& pos, const mVector3& target, bool snapToGround);
    // The position's height above its triangle; 0 for an invalid position.
    static float GetHeightAboveNavMesh(const eNavPosition& pos);
    // Places the position on the best active mesh; false when none takes it.
    static bool FindNavPosition(eNavPosition& pos);

    // ---- data ----
    int GetNumNavTris() const { return m_navTris.GetSize(); }
    int GetNumNavVerts() const { return m_navVerts.GetSize(); }
    int GetNumPortals() const { return m_portals.GetSize(); }
    const eNavTri& GetNavTri(int tri) const { return m_navTris[tri]; }
    const eNavPortal& GetPortal(int index) const { return m_portals[index]; }
    const mBox& GetBounds() const { return m_bounds; }
    const mVector3& GetOrigin() const { return m_origin; }

    // ---- triangle and edge helpers (mesh-local coordinates) ----
    void GetTriangleVerts(int nTri, mVector3 out[3]) const;
    void GetTriangleVertsAndIndices(int nSourceTri, mVector3 out[3], int indices[3]) const;
    // The edge's two vertex indices, and its points when points is not null.
    void GetEdgeVerts(int nSourceTri, int edge, mVector3* points, int indices[2]) const;
    bool GetEdgeMidpoint(int nSourceTri, int edge, mVector3& out) const;
    // Unit vector in the triangle's plane, across the edge and out of the triangle.
    void GetEdgeOutwardNormal(int nSourceTri, int edge, mVector3& out) const;
    // Per end of the edge its vertex index when that vertex is a corner, else -1; true when either is.
    bool GetEdgeCornerVerts(int tri, int edge, int out[2]) const;
    // The neighbour across the edge; 255 for edge 0.
    int GetNeighbour(int nSourceTri, int edge) const;
    // The mean of the three vertices; false for a triangle out of range.
    bool GetTriangleCentre(int tri, mVector3& out) const;

    // ---- point queries ----
    // True when the world point lies over the triangle (its edges included) and not below it.
    bool ContainsPoint(const mVector3& point, int tri) const;
    // Puts the local point's z on the triangle (the mean vertex height when the ray misses).
    void ProjectToTriangle(mVector3& local, int tri) const;
    // The triangle nearest below the world point and the height above it; bounds only tests the
    // box. False (height -1, triangle 255) when there is none.
    bool FindTriangleBelow(const mVector3& point, float* height, uint8_t* tri, bool boundsOnly) const;
    // The first edge the local segment start -> end crosses (an edge whose neighbour is exclude
    // passed over): start becomes the crossing; 0 when none is crossed.
    int FindExitEdge(int tri, mVector3& start, const mVector3& end, uint8_t* neighbour, bool* portal,
                     int exclude) const;
    // Puts the position on this mesh (its point moved onto the mesh when outside is allowed); false
    // when no triangle can take it.
    bool LocatePosition(eNavPosition& pos, bool allowOutside, bool* inside) const;
    // Moves the valid position towards the world target without leaving the mesh; the portal
    // crossed (the position then on its target), or null.
    const eNavPortal* ClampLocalMovement(eNavPosition& pos, const mVector3& target, bool snapToGround) const;
    // Projects the local point onto the edge, kept 0.02 inside its ends.
    bool ClosestPointOnEdge(mVector3& local, int tri, int edge) const;

    // ---- portals ----
    // The first portal of the triangle when it has a portal bit (and edge's bit, unless edge is 0).
    const eNavPortal* FindPortal(int tri, int edge) const;
    void AddPortal(int tri, int edge, const eNavMesh* target, int destTri);
    // Removes the triangle's first portal; its flag bits stay.
    void RemovePortal(int tri);
    // "[Tri %d]: %s" with the source triangle and the target's name, or "<none>".
    void DescribePortal(int index, cFixedString& out) const;

    // ---- building ----
    // One triangle (-10, 0, 0), (0, 10, 0), (0, 0, 0); more are not built (a warning says so).
    void CreateBasicNavMesh(int nTris);
    // Bounds from the vertices, a cleared routing table of the right size; marks the mesh changed.
    void RebuildBounds();

    // ---- routing and steering ----
    // The edge (1-3) to leave s by towards d; 0 for no route or indices out of range.
    int GetNextEdge(int nTriSource, int nTriDest) const;
    void SetNextEdge(int nTriSource, int nTriDest, int edge);
    // The walking direction (z 0) from one position to another on this mesh.
    bool GetPathDirection(mVector3& dir, const eNavPosition& from, const eNavPosition& to, int nMaxSteps,
                          float radius) const;
    // The portal leading towards the target mesh (through at most depth meshes between), nearest the
    // world point by route cost; null when none.
    const eNavPortal* FindPortalTo(const mVector3& point, const eNavMesh* target, int depth, float* cost,
                                   int nExcludeTri) const;
    // The walking direction across meshes; false unless both positions are valid and a route exists.
    static bool GetDirectionTo(mVector3& dir, const eNavPosition& from, const eNavPosition& to, int nMaxSteps,
                               float radius);
    // Squared distance between the ground points of two positions; -1 when either has no mesh.
    static float GetNavDistanceSq(const eNavPosition& a, const eNavPosition& b);
    // Moves the position about the distance (in the direction, or a random heading) to a random
    // point of the triangle it lands in, following portals when asked.
    static bool MoveToRandomPoint(eNavPosition& pos, float distance, const mVector3* direction,
                                  bool followPortals);

private:
    friend class eNavMeshBuilder;
    struct Funnel;

    bool ReadBody(cReadBlock& block, cMemPool* pool);
    bool ReadPortals(cReadBlock& block, uint32_t count);
    // Empty when the mesh is sound; else the first fault.
    bool CheckData(cFixedString& fault) const;
    void Clear();
    static int TableBytes(int nTris) { return (2 * nTris * nTris + 7) / 8; }
    mVector3 GetVert(int index) const { return m_navVerts[index].Decode(); }
    // The decoded corners of a triangle the caller has checked (the data's indices are checked when
    // it is read): the queries' inner loops skip the arrays' own checks.
    void Corners(int tri, mVector3 v[3]) const {
        const eNavTri& t = m_navTris.GetData()[tri];
        const eNavVert* verts = m_navVerts.GetData();
        for (int k = 0; k < 3; ++k) v[k] = verts[t.m_nVerts[k]].Decode();
    }
    const eNavTri& Tri(int tri) const { return m_navTris.GetData()[tri]; }
    // True when the local point lies over the triangle in x-y (its edges included).
    bool IsOverTriangle(int tri, const mVector3& local) const;
    // Rebuilds the point-location lookup from the triangles (after any change to them).
    void BuildLookup();
    // The triangles listed for the lookup cell holding the local point: first and count; false
    // when the point lies outside the lookup (no triangle is over it).
    bool GetCellTris(const mVector3& local, const uint8_t*& first, int& count) const;
    // Considers one triangle of a LocatePosition scan; true when the scan ends there.
    struct Locate;
    bool LocateIn(int tri, Locate& scan) const;
    // The portal's target when it resolves and holds the destination triangle, else null.
    static eNavMesh* CheckedTarget(const eNavPortal& portal);
    void GetPortalPosition(const eNavPortal& portal, mVector3& out) const;
    bool OpenFunnel(int tri, int edge, const mVector3& point, Funnel& funnel, float radius) const;
    bool NarrowFunnel(int tri, int edge, const mVector3& point, Funnel& funnel, float radius) const;
    // The edge's ends in x-y, pulled radius towards each other when the point is far enough.
    void GetFunnelEdge(int tri, int edge, const mVector3& point, float radius, mVector3& a,
                       mVector3& b) const;

    cArray<eNavTri> m_navTris;
    cArray<eNavVert> m_navVerts;
    cArray<uint8_t> m_nextEdgeTable;
    mBox m_bounds;
    mVector3 m_origin;
    cArray<eNavPortal> m_portals;
    bool m_bActive = false;

    // Point location's lookup, made from the triangles and never stored: a grid over the bounds in
    // x-y whose cells list the triangles that may lie over them, and the triangles with a boundary
    // edge (the only ones a point off the mesh can be placed on).
    cArray<uint32_t> m_cellStart;
    cArray<uint8_t> m_cellTris;
    cArray<uint8_t> m_boundaryTris;
    float m_fCellX = 0.0f, m_fCellY = 0.0f, m_fCellScale = 0.0f;
    int m_nCellsX = 0, m_nCellsY = 0;

    static eNavMesh* s_activeNavMeshes[MAX_ACTIVE];
    static int s_nActiveNavMeshes;
};

// The group of eNavMesh: id 197, "NavMeshGroup".
cGROUP_CLASS(eNavMeshGroup, eNavMesh, 197);
