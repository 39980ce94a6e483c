#pragma once
// A small space-partitioning tree of convex cells: planes, and byte-sized nodes that split space by
// them down to inside and outside leaves. Rooms use one for their extent, fluid volumes for their
// water. Type "eBspTree", "BspTree", id 602, stored inside its owner's record.
//
// Its record is a version-1 block: the cBase part, the nodes (count, then plane, left and right as
// bytes), the planes (count, then normal and d as floats) and a platform block of version 1 that
// holds nothing on this platform. Old room records hold the two arrays alone (ReadArrays).
//
// A tree is only kept when it stands: at most 254 nodes and 256 planes, plane indices below the
// plane count, children below the node count or leaves, and no cycle reachable from node 0. A tree
// that fails is rejected with a logged reason and left empty; an empty tree contains no point.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "mmath/mplane.h"
#include "mmath/mvector3.h"

class cReadBlock;

// The back side (signed distance below 0) goes to nLeft, the front side to nRight. Inside cells
// lie in front of their planes, so a well-formed tree has no NODE_OUTSIDE on a front side and no
// NODE_INSIDE on a back side.
struct eBspNode {
    static constexpr uint8_t NODE_INSIDE = 254;
    static constexpr uint8_t NODE_OUTSIDE = 255;

    uint8_t nPlane = 0;
    uint8_t nLeft = NODE_OUTSIDE;
    uint8_t nRight = NODE_INSIDE;
};
static_assert(sizeof(eBspNode) == 3, "a node is three bytes");

class eBspTree : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;
    static constexpr int MAX_NODES = 254;
    static constexpr int MAX_PLANES = 256;
    // The answers of a shape's classification against the cells (eWorldShapeQuery).
    static constexpr int SHAPE_INSIDE = 0;
    static constexpr int SHAPE_ACROSS = 1;
    static constexpr int SHAPE_OUTSIDE = 2;

    // The record of eBspTree.
    static cType* Type();

    // Empty: no point is inside.
    explicit eBspTree(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // The block with an empty platform block inside it.
    void Write(cFile& file) const override;
#endif
    // Version 1 only. A platform block of version 0, or none, is reported with the assertion
    // "Platform read failed for object of type: [%s]. FileVersion: [%i/%i]" and skipped; the tree
    // stays. A tree that does not stand fails the read and is left empty.
    bool Read(cFile& file, cMemPool* pool) override;
    // Both arrays, from another tree; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    // The two arrays without a block of their own, as old room records hold them. False with the
    // tree empty when they do not stand (a count beyond the block's bytes also fails the block).
    bool ReadArrays(cReadBlock& block);
#if !defined(KG_FINAL)
    // The two arrays as ReadArrays reads them, for the writers of old records.
    void WriteArrays(cWriteBlock& block) const;
#endif

    // True when the point lies in an inside cell; a point on a plane goes to its front side.
    bool IsPointInside(const mVector3& point) const;
    // For a point inside: a radius, short of the nearest plane on its walk by more than rounding,
    // within which IsPointInside holds for every point. 0 for a point outside or on a plane.
    float GetInsideClearance(const mVector3& point) const;
    // From the node, the crossing of the segment out of the inside nearest to the reference point:
    // when one is nearer than bestDistSq (squared), sets it, found and the crossing's plane index.
    // startPlane and endPlane name the planes the segment's ends lie on, -1 for none.
    void FindSegmentExit(int node, const mVector3& reference, const mVector3& start, const mVector3& end,
                         int startPlane, int endPlane, bool& found, float& bestDistSq, int& plane) const;

    const cArray<eBspNode>& GetNodes() const { return m_nodes; }
    const cArray<mPlane>& GetPlanes() const { return m_planes; }
    // For tools and tests: a tree built elsewhere (the tree lies in a pool, as its arrays must).
    // False with the tree empty when it does not stand or cannot be stored.
    bool SetData(const eBspNode* nodes, int nodeCount, const mPlane* planes, int planeCount);

private:
    // On a processor with eight-lane registers, a tree of at most FAST_PLANES planes, FAST_CELLS
    // inside cells and no leaf on the wrong side also keeps each inside cell as the planes its walk
    // tests and the sides it takes, a bit a plane; a point is then tested against every plane at
    // once, eight at a time, and its bits against the cells, four at a time, with no walk. The
    // answer is the walk's: the same test of the same planes.
    struct cCell {
        uint64_t nCare;  // the planes the cell's walk tests
        uint64_t nWant;  // of those, the ones whose front side it takes
    };
    // Four cells side by side, one register; the last is filled with cells that never hold.
    struct alignas(16) cCellQuad {
        uint64_t nCare[4];
        uint64_t nWant[4];
    };
    static constexpr int FAST_PLANES = 64;
    static constexpr int FAST_CELLS = 32;

    // The cells and plane lanes made from the arrays, or none when the tree is not one of those.
    void BuildCells();
    // Appends the cells under node, depth nodes down (care and want so far); false when the tree is
    // not one of those.
    bool AddCells(int node, int depth, uint64_t care, uint64_t want, cCell* cells, int& count,
                  int& steps) const;
    bool IsPointInsideCells(const mVector3& point) const;

    void Clear();
    // Empty when the arrays do not stand, with the reason logged; false then.
    bool Validate();
    // Reads a count and checks it against the limit and the bytes it needs; fails the block if not.
    static bool ReadCount(cReadBlock& block, int limit, uint32_t itemBytes, int& count);
    void ReadPlatformBlock(cFile& file);

    cArray<eBspNode> m_nodes;
    cArray<mPlane> m_planes;
    // Made from the two arrays, never stored. Per eight planes: their normals' x, then y, then z,
    // then their d (two vectors each).
    cArray<mVector3> m_planeLanes;
    cArray<cCellQuad> m_cells;
};
