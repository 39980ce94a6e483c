/*
 * Answers whether a point lies inside a solid described by a tree of planes, how far it can move
 * and stay there, and where a segment leaves the inside. Nodes and planes arrive through Read,
 * SetData or CopyFrom; Validate checks indices and cycles for the first two, and the queries rely
 * on that to index freely and to end at a leaf. BuildCells then derives a second form, the plane
 * sides that make up each inside cell, which IsPointInside prefers when it exists. Code that
 * changes nodes or planes has to rebuild or clear those cells.
 */
#include "eengine/eworld/ebsptree.h"

#include <cmath>

#include "mmath/mmathbase.h"
#if mMATH_HAS_SSE
#include <immintrin.h>
#endif

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eplatformblock.h"
#include "mmath/mlimits.h"
#include "mmath/mvector3.h"

cCLASS_TYPE(eBspTree, "BspTree", 602, cBase);

namespace {

// A child byte below this value is an index into m_nodes; from it upwards the byte marks a leaf.
constexpr uint8_t LEAF_FIRST = eBspNode::NODE_INSIDE;

bool IsLeaf(uint8_t child) { return child >= LEAF_FIRST; }

#if mMATH_HAS_SSE
// True where the cells' test can run: eight lanes a register.
bool HasWideLanes() {
    // The comma runs __builtin_cpu_init before the query, and the static keeps the answer, so the
    // CPU is asked once.
    static const bool s_bAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return s_bAvx2;
}

// The walk's normal . p >= d for eight planes a register: (x * px + y * py) + z * pz in that
// order, compared with d, so each bit is the walk's; then four cells a register.
template <class TQuad>
__attribute__((target("avx2"))) bool InsideByCells(const float* lanes, int groups, const TQuad* cells,
                                                   int quads, const mVector3& point) {
    const __m256 px = _mm256_set1_ps(point.x), py = _mm256_set1_ps(point.y), pz = _mm256_set1_ps(point.z);
    uint64_t front = 0;
    // A group is 32 floats: eight x, eight y, eight z, then eight d. Plane 10 sits in group 1,
    // lane 2, so its result lands in bit 8 + 2 = 10 of front.
    for (int g = 0; g < groups; ++g, lanes += 32) {
        const __m256 xy = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(lanes), px),
                                        _mm256_mul_ps(_mm256_loadu_ps(lanes + 8), py));
        const __m256 dot = _mm256_add_ps(xy, _mm256_mul_ps(_mm256_loadu_ps(lanes + 16), pz));
        // The ordered compare is false for NaN, as the scalar >= in IsPointInside is.
        const __m256 ge = _mm256_cmp_ps(dot, _mm256_loadu_ps(lanes + 24), _CMP_GE_OQ);
        front |= uint64_t(_mm256_movemask_ps(ge)) << (8 * g);
    }
    const __m256i sides = _mm256_set1_epi64x(static_cast<long long>(front));
    __m256i held = _mm256_setzero_si256();
    for (int i = 0; i < quads; ++i) {
        const __m256i care = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells[i].nCare));
        const __m256i want = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells[i].nWant));
        // A cell holds the point when the sides of the planes it cares about equal the wanted
        // ones. With nCare 0b101 and nWant 0b001 the point has to be in front of plane 0 and
        // behind plane 2, while plane 1 does not matter.
        held = _mm256_or_si256(held, _mm256_cmpeq_epi64(_mm256_and_si256(sides, care), want));
    }
    // testz gives 1 when no bit is set, so the negation is true as soon as one cell matched.
    return !_mm256_testz_si256(held, held);
}
#else
bool HasWideLanes() { return false; }
#endif

}  // namespace

#if !defined(KG_FINAL)
// Each count goes before its array and a node is three bytes in the order plane, left, right;
// ReadArrays depends on both.
void eBspTree::WriteArrays(cWriteBlock& block) const {
    block.WriteU32(static_cast<uint32_t>(m_nodes.GetSize()));
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        block.WriteU8(m_nodes[i].nPlane);
        block.WriteU8(m_nodes[i].nLeft);
        block.WriteU8(m_nodes[i].nRight);
    }
    block.WriteU32(static_cast<uint32_t>(m_planes.GetSize()));
    for (int i = 0; i < m_planes.GetSize(); ++i) m_planes[i].Write(block);
}

void eBspTree::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    WriteArrays(block);
    // An empty block stands in the platform data's place. Read steps over it while the outer block
    // is still open, so it has to be written before block.End.
    cWriteBlock platform(file, PLATFORM_VERSION);
    platform.End();
    block.End();
}
#endif

// Refuses a stored count above the limit or one that needs more bytes than the block has left,
// before memory is sized by it. With itemBytes 3 and 20 bytes left, 6 items pass (18 bytes) and 7
// do not (21). A refusal fails the block and leaves count at 0.
bool eBspTree::ReadCount(cReadBlock& block, int limit, uint32_t itemBytes, int& count) {
    const uint32_t stored = block.ReadU32();
    count = 0;
    if (block.HasFailed()) return false;
    if (stored > static_cast<uint32_t>(limit) || uint64_t(stored) * itemBytes > block.GetBytesLeft()) {
        cLogError("BspTree rejected: [%u] items where at most [%i] fit", stored, limit);
        block.FailBlock();
        return false;
    }
    count = static_cast<int>(stored);
    return true;
}

// Ends with a tree that is read in full and validated, or with an empty one. Each step runs only
// while ok holds, so the first failure skips the rest and falls through to Clear.
bool eBspTree::ReadArrays(cReadBlock& block) {
    Clear();
    int count = 0;
    bool ok = ReadCount(block, MAX_NODES, 3, count);
    if (ok && count > 0) {
        m_nodes.SetSize(count, eBspNode());
        // The loop below indexes up to count, so the array must really have reached that size.
        ok = m_nodes.GetSize() == count;
        for (int i = 0; ok && i < count; ++i) {
            eBspNode& node = m_nodes[i];
            node.nPlane = block.ReadU8();
            node.nLeft = block.ReadU8();
            node.nRight = block.ReadU8();
        }
    }
    ok = ok && ReadCount(block, MAX_PLANES, mPlane::STREAM_MIN_BYTES, count);
    if (ok && count > 0) {
        m_planes.SetSize(count, mPlane());
        ok = m_planes.GetSize() == count;
        for (int i = 0; ok && i < count; ++i) m_planes[i].Read(block);
    }
    ok = ok && !block.HasFailed() && Validate();
    if (!ok) Clear();
    return ok;
}

// Takes no data from the platform block; it is opened to move the file past it.
void eBspTree::ReadPlatformBlock(cFile& file) {
    if (!ePlatformBlockFits(file, "eBspTree")) return;
    cReadBlock platform(file, PLATFORM_VERSION, true);
    if (ePlatformBlockReadable(platform, "eBspTree")) platform.Skip();
    platform.End();
}

bool eBspTree::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cBase::Read(file, pool);
    if (ok) {
        // A tree that does not stand is reported by ReadArrays; the block is read to its end.
        ok = ReadArrays(block);
        // A tree that was rejected inside a healthy block still has its platform block consumed;
        // after a block failure nothing more is read.
        if (!block.HasFailed()) ReadPlatformBlock(file);
        // Asked again after the platform block, so a tree that ReadArrays had accepted is emptied
        // too if the block has failed since.
        if (block.HasFailed()) {
            Clear();
            cRecordReadFailed(block, Type(), VERSION);
            ok = false;
        }
    } else {
        Clear();
        cRecordReadFailed(block, Type(), VERSION);
    }
    block.End();
    return ok;
}

// The four arrays go together: cells left behind would make IsPointInside answer for the old tree.
void eBspTree::Clear() {
    m_nodes.SetSize(0, eBspNode());
    m_planes.SetSize(0, mPlane());
    m_planeLanes.SetSize(0, mVector3());
    m_cells.SetSize(0, cCellQuad());
}

// Flattens the tree into a list of inside cells, each a pair of bit masks over the planes, for
// InsideByCells. Where that is not possible both arrays stay empty, and IsPointInside falls back
// to the tree walk. Needs valid node indices, so Validate calls it last.
void eBspTree::BuildCells() {
    m_planeLanes.SetSize(0, mVector3());
    m_cells.SetSize(0, cCellQuad());
    const int planeCount = m_planes.GetSize();
    if (!HasWideLanes() || m_nodes.GetSize() == 0 || planeCount > FAST_PLANES) return;
    // The walk answers by the side from which it reached a leaf, the cells by the leaf's kind. The
    // two agree when inside leaves hang on the right and outside ones on the left, so a tree built
    // otherwise keeps the walk.
    for (int i = 0; i < m_nodes.GetSize(); ++i)
        if (m_nodes[i].nRight == eBspNode::NODE_OUTSIDE || m_nodes[i].nLeft == eBspNode::NODE_INSIDE) return;
    cCell cells[FAST_CELLS];
    int count = 0, steps = 0;
    if (!AddCells(0, 0, 0, 0, cells, count, steps) || count == 0) return;
    // Rounds up to whole registers: 10 planes give 2 groups, and 5 cells give 2 quads. A group of
    // eight four-float vectors is the 32 floats InsideByCells reads at a time; no care mask names
    // the unused lanes, so their outcome does not matter.
    const int groups = (planeCount + 7) / 8;
    m_planeLanes.SetSize(groups * 8, mVector3(0.0f, 0.0f, 0.0f));
    const int quads = (count + 3) / 4;
    // The filler cares about no plane yet wants bit 0, and since sides & 0 is 0 and not 1 it
    // cannot match. Unfilled slots of the last quad therefore report nothing.
    m_cells.SetSize(quads, cCellQuad{{0, 0, 0, 0}, {1, 1, 1, 1}});
    if (m_planeLanes.GetSize() != groups * 8 || m_cells.GetSize() != quads) {
        m_planeLanes.SetSize(0, mVector3());
        m_cells.SetSize(0, cCellQuad());
        return;
    }
    for (int i = 0; i < count; ++i) {
        m_cells[i / 4].nCare[i % 4] = cells[i].nCare;
        m_cells[i / 4].nWant[i % 4] = cells[i].nWant;
    }
    float* lanes = &m_planeLanes.GetData()->x;
    for (int i = 0; i < planeCount; ++i) {
        const mVector3& v = m_planes[i].GetVector();
        // Plane 10 starts at float 32 + 2 = 34, and its y, z and w follow at 42, 50 and 58.
        float* plane = lanes + (i / 8) * 32 + i % 8;
        plane[0] = v.x;
        plane[8] = v.y;
        plane[16] = v.z;
        plane[24] = v.w;
    }
}

// Follows the paths below node and adds a cell for each inside leaf reached. care holds the planes
// tested on the way and want the sides taken. False means the list is incomplete and must not be
// used, since a missing cell would turn inside points into outside ones.
bool eBspTree::AddCells(int node, int depth, uint64_t care, uint64_t want, cCell* cells, int& count,
                        int& steps) const {
    // A tree whose nodes are shared by many paths would list too many cells, and a deep one would
    // recurse deep: give up early.
    if (++steps > 4 * MAX_NODES || depth > FAST_PLANES) return false;
    const eBspNode& n = m_nodes[node];
    // The shift is defined for plane indices below 64; the FAST_PLANES test in BuildCells is what
    // keeps larger indices out.
    const uint64_t bit = uint64_t(1) << n.nPlane;
    for (int side = 0; side < 2; ++side) {
        const uint64_t sideBit = side ? bit : 0;
        // A plane tested again on the way takes the side it took before.
        if ((care & bit) && (want & bit) != sideBit) continue;
        const uint8_t child = side ? n.nRight : n.nLeft;
        if (child == eBspNode::NODE_OUTSIDE) continue;
        if (child == eBspNode::NODE_INSIDE) {
            if (count >= FAST_CELLS) return false;
            // Reaching the inside through the left of plane 0 and then the right of plane 2 gives
            // care 0b101 and want 0b100.
            cells[count++] = cCell{care | bit, want | sideBit};
        } else if (!AddCells(child, depth + 1, care | bit, want | sideBit, cells, count, steps)) {
            return false;
        }
    }
    return true;
}

// Copies the arrays in and validates them; zero nodes make a valid empty tree. The old tree is
// cleared before the input is looked at, so a refusal leaves it empty, and the pointers must not
// lead into this tree's own arrays.
bool eBspTree::SetData(const eBspNode* nodes, int nodeCount, const mPlane* planes, int planeCount) {
    Clear();
    if (nodeCount < 0 || planeCount < 0 || nodeCount > MAX_NODES || planeCount > MAX_PLANES) {
        cLogError("BspTree rejected: [%i] nodes and [%i] planes", nodeCount, planeCount);
        return false;
    }
    if (nodeCount > 0) m_nodes.SetSize(nodeCount, eBspNode());
    if (planeCount > 0) m_planes.SetSize(planeCount, mPlane());
    if (m_nodes.GetSize() != nodeCount || m_planes.GetSize() != planeCount) {
        Clear();
        return false;
    }
    for (int i = 0; i < nodeCount; ++i) m_nodes[i] = nodes[i];
    for (int i = 0; i < planeCount; ++i) m_planes[i] = planes[i];
    return Validate();
}

// Accepts a tree whose indices stand and whose paths all end, then builds its cells; a rejected
// tree is emptied. The index check covers the whole array first, because the cycle search follows
// children without checking them.
bool eBspTree::Validate() {
    const int nodeCount = m_nodes.GetSize(), planeCount = m_planes.GetSize();
    for (int i = 0; i < nodeCount; ++i) {
        const eBspNode& node = m_nodes[i];
        if (node.nPlane >= planeCount) {
            cLogError("BspTree rejected: node [%i] names plane [%i] of [%i]", i, node.nPlane, planeCount);
            Clear();
            return false;
        }
        const uint8_t children[2] = {node.nLeft, node.nRight};
        for (const uint8_t child : children) {
            if (!IsLeaf(child) && child >= nodeCount) {
                cLogError("BspTree rejected: node [%i] names child [%i] of [%i]", i, child, nodeCount);
                Clear();
                return false;
            }
        }
    }
    if (nodeCount == 0) return true;
    // Depth-first from node 0 with its own stack: a node met again while it is still on the path is
    // a cycle, which would keep every query walking for ever.
    enum : uint8_t { UNSEEN, ON_PATH, DONE };
    uint8_t state[MAX_NODES] = {};
    // The path holds a node at most once at a time, so it cannot grow beyond MAX_NODES entries.
    uint8_t path[MAX_NODES];
    uint8_t nextChild[MAX_NODES];
    int depth = 0;
    path[0] = 0;
    nextChild[0] = 0;
    state[0] = ON_PATH;
    while (depth >= 0) {
        const int current = path[depth];
        if (nextChild[depth] == 2) {
            state[current] = DONE;
            --depth;
            continue;
        }
        const eBspNode& node = m_nodes[current];
        const uint8_t child = nextChild[depth]++ == 0 ? node.nLeft : node.nRight;
        // No cycle lies below a node that is DONE, so a subtree shared by several parents is
        // searched once.
        if (IsLeaf(child) || state[child] == DONE) continue;
        if (state[child] == ON_PATH) {
            cLogError("BspTree rejected: node [%i] leads back to node [%i]", current, child);
            Clear();
            return false;
        }
        state[child] = ON_PATH;
        ++depth;
        path[depth] = child;
        nextChild[depth] = 0;
    }
    BuildCells();
    return true;
}

// The source was validated when it was filled, so the copy is checked for size alone; one that
// came out short is emptied. Cells are rebuilt from the copied tree. A null source, one of another
// type or the tree itself changes nothing.
void eBspTree::CopyFrom(const cBase* source) {
    const eBspTree* other = DynamicCast<eBspTree>(source);
    if (!other || other == this) return;
    m_nodes = other->m_nodes;
    m_planes = other->m_planes;
    if (m_nodes.GetSize() != other->m_nodes.GetSize() || m_planes.GetSize() != other->m_planes.GetSize())
        Clear();
    else
        BuildCells();
}

// Gives a cautious lower bound on how far an inside point can move without crossing a plane tested
// on its path. A shorter move takes the same path to the same leaf, so it stays inside. The result
// is 0 for an empty tree, an outside point or one too close to a plane to decide.
float eBspTree::GetInsideClearance(const mVector3& point) const {
    if (m_nodes.GetSize() == 0) return 0.0f;
    const eBspNode* nodes = m_nodes.GetData();
    const mPlane* planes = m_planes.GetData();
    const eBspNode* pNode = nodes;
    float clearance = mFLOAT_MAX;
    for (;;) {
        const mPlane& plane = planes[pNode->nPlane];
        const mVector3& normal = plane.GetNormal();
        const float distance = normal.Dot(point) - plane.GetD();
        // The distance along an unnormalised plane, less a margin well past float rounding.
        const float slack = 1e-4f * (1.0f + std::fabs(plane.GetD()) + std::fabs(distance));
        // Dividing by the normal's length gives a true distance, and 1.001 shrinks it a little.
        // With a normal of length 2, d 0 and distance 4, slack is 0.0005 and away is 3.9995 /
        // 2.002, about 1.998.
        const float away = (std::fabs(distance) - slack) / (std::sqrt(normal.Dot(normal)) * 1.001f);
        // The negated form also catches NaN, which a plain away <= 0 would let through.
        if (!(away > 0.0f)) return 0.0f;
        clearance = away < clearance ? away : clearance;
        const bool front = distance > 0.0f;
        const uint8_t child = front ? pNode->nRight : pNode->nLeft;
        if (IsLeaf(child)) return front ? clearance : 0.0f;
        pNode = nodes + child;
    }
}

bool eBspTree::IsPointInsideCells(const mVector3& point) const {
#if mMATH_HAS_SSE
    return InsideByCells(&m_planeLanes.GetData()->x, m_planeLanes.GetSize() / 8, m_cells.GetData(),
                         m_cells.GetSize(), point);
#else
    (void)point;
    // Without SSE HasWideLanes is false and BuildCells makes no cells, so IsPointInside does not
    // get here.
    return false;
#endif
}

bool eBspTree::IsPointInside(const mVector3& point) const {
    if (m_cells.GetSize() > 0) return IsPointInsideCells(point);
    if (m_nodes.GetSize() == 0) return false;
    const eBspNode* nodes = m_nodes.GetData();
    const mPlane* planes = m_planes.GetData();
    // Validated at read: indices stand and the walk ends at a leaf. The side picks the child
    // without a branch, so walks of consecutive points overlap; a leaf answers by the side it was
    // reached from, which is its kind in a well-formed tree.
    const eBspNode* pNode = nodes;
    for (;;) {
        // normal . p - d >= 0 without the subtraction (the sign of a difference is exact).
        const mPlane& plane = planes[pNode->nPlane];
        const bool front = plane.GetNormal().Dot(point) >= plane.GetD();
        const uint8_t child = front ? pNode->nRight : pNode->nLeft;
        if (IsLeaf(child)) {
            if (front)
                cASSERTEXPR(pNode->nRight != eBspNode::NODE_OUTSIDE,
                            "pNode->nRight != eBspNode::NODE_OUTSIDE", nullptr);
            else
                cASSERTEXPR(pNode->nLeft != eBspNode::NODE_INSIDE, "pNode->nLeft != eBspNode::NODE_INSIDE",
                            nullptr);
            return front;
        }
        pNode = nodes + child;
    }
}

namespace {

// A crossing nearer to the reference than the best so far becomes the best.
void Offer(const mVector3& candidate, const mVector3& reference, int candidatePlane, bool& found,
           float& bestDistSq, int& plane) {
    mVector3 delta;
    delta.Sub(candidate, reference);
    const float distSq = delta.Dot(delta);
    // Of two crossings at the same distance the first one offered stays. The starting value of
    // bestDistSq also limits how far away a crossing may be.
    if (distSq < bestDistSq) {
        bestDistSq = distSq;
        plane = candidatePlane;
        found = true;
    }
}

}  // namespace

// Looks for the point nearest to reference where the segment leaves the inside, by cutting it at
// the splits and following the pieces down. startPlane and endPlane name the plane that cut each
// end of a piece; a negative value marks an end that is no crossing. found, bestDistSq and plane
// are written when a nearer crossing turns up and otherwise keep their values, so the caller has
// to set them first.
void eBspTree::FindSegmentExit(int node, const mVector3& reference, const mVector3& start,
                               const mVector3& end, int startPlane, int endPlane, bool& found,
                               float& bestDistSq, int& plane) const {
    if (node < 0 || node >= m_nodes.GetSize()) return;
    const eBspNode& n = m_nodes[node];
    const mPlane& split = m_planes[n.nPlane];
    const float ds = split.GetDistance(start), de = split.GetDistance(end);
    // A segment lying in the plane passes this test and the next one, and is taken as in front. A
    // leaf on this side counts as inside, so there is no exit to offer.
    if (ds >= 0.0f && de >= 0.0f) {
        if (!IsLeaf(n.nRight))
            FindSegmentExit(n.nRight, reference, start, end, startPlane, endPlane, found, bestDistSq, plane);
        return;
    }
    if (ds <= 0.0f && de <= 0.0f) {
        if (!IsLeaf(n.nLeft)) {
            FindSegmentExit(n.nLeft, reference, start, end, startPlane, endPlane, found, bestDistSq, plane);
            return;
        }
        // The segment lies in an outside cell: its ends on planes are where it left the inside.
        if (startPlane >= 0) Offer(start, reference, startPlane, found, bestDistSq, plane);
        if (endPlane >= 0) Offer(end, reference, endPlane, found, bestDistSq, plane);
        return;
    }
    mVector3 along;
    along.Sub(end, start);
    mVector3 cross;
    // ds and de have opposite signs here, so the divisor, which is de - ds, is not zero. With ds 3
    // and de -1 the factor is -3 / -4, and the cut lies three quarters of the way along.
    cross.SetAddScaled(start, along, -ds / split.GetNormal().Dot(along));
    const int here = n.nPlane;
    if (!IsLeaf(n.nRight)) {
        // The front piece keeps whichever end is in front; its other end is the cut and carries
        // this split's plane index.
        if (ds > 0.0f)
            FindSegmentExit(n.nRight, reference, start, cross, startPlane, here, found, bestDistSq, plane);
        else
            FindSegmentExit(n.nRight, reference, cross, end, here, endPlane, found, bestDistSq, plane);
    }
    if (IsLeaf(n.nLeft)) {
        Offer(cross, reference, here, found, bestDistSq, plane);
    } else if (ds > 0.0f) {
        FindSegmentExit(n.nLeft, reference, cross, end, here, endPlane, found, bestDistSq, plane);
    } else {
        FindSegmentExit(n.nLeft, reference, start, cross, startPlane, here, found, bestDistSq, plane);
    }
}
