/*
 * Stores coloured light samples under a k-d tree and answers a world point with the colour of its
 * nearest sample. Read or SetData fills the node and sample arrays, and both leave them empty on
 * failure, which GetLight takes as having no light. A query moves the point into the grid's own
 * space and lets cSearch walk the nodes from index 0. Node links and sample ranges are not checked
 * on loading, so the search bounds them itself.
 */
#include "eengine/eworld/elightgrid.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"
#include "mmath/mbox.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

cCLASS_TYPE(eLightGrid, "LightGrid", 442, cBase);

#if !defined(KG_FINAL)
void eLightGrid::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    block.WriteU32(static_cast<uint32_t>(m_nodes.GetSize()));
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        const eLightGridNode& node = m_nodes[i];
        // A node takes three 32-bit words whichever kind it is. Read relies on those 12 bytes when
        // it tests the count.
        block.WriteU32(node.GetKind());
        if (node.IsLeaf()) {
            block.WriteU32(node.GetSampleCount());
            block.WriteU32(node.GetFirstSample());
        } else {
            block.WriteU32(node.GetChild());
            // The split is widened with its sign: -5 goes out as 0xFFFFFFFB, and the cast to
            // int16_t in Read brings back -5.
            block.WriteU32(static_cast<uint32_t>(static_cast<int32_t>(node.GetSplit())));
        }
    }
    block.WriteU32(static_cast<uint32_t>(m_samples.GetSize()));
    for (int i = 0; i < m_samples.GetSize(); ++i) {
        const eLightGridSample& s = m_samples[i];
        block.WriteU16(static_cast<uint16_t>(s.m_nX));
        block.WriteU16(static_cast<uint16_t>(s.m_nY));
        block.WriteU16(static_cast<uint16_t>(s.m_nZ));
        block.WriteU16(static_cast<uint16_t>(s.GetRed()));
        block.WriteU16(static_cast<uint16_t>(s.GetGreen()));
        block.WriteU16(static_cast<uint16_t>(s.GetBlue()));
    }
    block.End();
}
#endif

bool eLightGrid::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cBase::Read(file, pool);
    Clear();
    // Counts are checked against the bytes the block holds before anything is allocated.
    uint32_t count = ok ? block.ReadU32() : 0;
    // The product is taken in 64 bits: a count of 0x40000000 times 12 would wrap to 0 in 32 bits
    // and pass.
    ok = ok && uint64_t(count) * 12 <= block.GetBytesLeft();
    if (ok && count > 0) {
        m_nodes.SetSize(static_cast<int>(count), eLightGridNode());
        // A size that did not take means the array could not grow, so the loop must not index it.
        ok = m_nodes.GetSize() == static_cast<int>(count);
        for (uint32_t i = 0; ok && i < count; ++i) {
            // The masks hold a leaf to 63 samples and a 24-bit first index, and a child index to
            // 16,383, whatever the file contains.
            const uint32_t kind = block.ReadU32() & 3u;
            const uint32_t a = block.ReadU32();
            const uint32_t b = block.ReadU32();
            m_nodes[static_cast<int>(i)] =
                kind == eLightGridNode::LEAF
                    ? eLightGridNode::Leaf(a & 0x3Fu, b & 0xFFFFFFu)
                    : eLightGridNode::Internal(kind, a & 0x3FFFu, static_cast<int16_t>(b));
        }
    }
    // After a failure above, the count becomes 0 and the sample part is passed over.
    count = ok ? block.ReadU32() : 0;
    // Six 16-bit values make up a sample, again 12 bytes.
    ok = ok && uint64_t(count) * 12 <= block.GetBytesLeft();
    if (ok && count > 0) {
        m_samples.SetSize(static_cast<int>(count), eLightGridSample());
        ok = m_samples.GetSize() == static_cast<int>(count);
        for (uint32_t i = 0; ok && i < count; ++i) {
            eLightGridSample& s = m_samples[static_cast<int>(i)];
            s.m_nX = block.ReadS16();
            s.m_nY = block.ReadS16();
            s.m_nZ = block.ReadS16();
            const uint32_t red = block.ReadU16(), green = block.ReadU16(), blue = block.ReadU16();
            s.m_nColor = eLightGridSample::PackColor(red, green, blue);
        }
    }
    ok = ok && !block.HasFailed();
    if (!ok) {
        // A half-read tree is dropped whole, so GetLight answers false instead of searching
        // partial data.
        Clear();
        cRecordReadFailed(block, Type(), VERSION);
    }
    block.End();
    return ok;
}

void eLightGrid::Clear() {
    m_nodes.SetSize(0, eLightGridNode());
    m_samples.SetSize(0, eLightGridSample());
}

bool eLightGrid::SetData(const eLightGridNode* nodes, int nodeCount, const eLightGridSample* samples,
                         int sampleCount) {
    Clear();
    if (nodeCount > 0) m_nodes.SetSize(nodeCount, eLightGridNode());
    if (sampleCount > 0) m_samples.SetSize(sampleCount, eLightGridSample());
    // A negative count is taken as 0. Any other difference means an allocation fell short.
    if (m_nodes.GetSize() != (nodeCount > 0 ? nodeCount : 0) ||
        m_samples.GetSize() != (sampleCount > 0 ? sampleCount : 0)) {
        Clear();
        return false;
    }
    for (int i = 0; i < nodeCount; ++i) m_nodes[i] = nodes[i];
    for (int i = 0; i < sampleCount; ++i) m_samples[i] = samples[i];
    return true;
}

void eLightGrid::CopyFrom(const cBase* source) {
    const eLightGrid* other = DynamicCast<eLightGrid>(source);
    if (!other || other == this) return;
    m_nodes = other->m_nodes;
    m_samples = other->m_samples;
}

// One query's state: the nearest sample so far and the visits left. The descent keeps its own
// stack, so a deep or cyclic tree cannot overflow the thread's.
struct eLightGrid::cSearch {
    // Far children waiting, one per level at most: a k-d tree of 16,384 nodes built over points is
    // far shallower; a deeper (degenerate) tree answers false, as a cyclic one does.
    static constexpr int MAX_DEPTH = 128;
    const eLightGridNode* nodes;
    int nodeCount;
    const eLightGridSample* samples;
    int sampleCount;
    float local[3];
    // Index of the nearest sample, or -1 while none has come within range.
    int best = -1;
    // Starting at the limit instead of infinity makes samples at or beyond MAX_DISTANCE_SQ lose
    // without a test of their own.
    float bestDistSq = MAX_DISTANCE_SQ;
    int visitsLeft;

    void Leaf(const eLightGridNode& node) {
        const uint32_t first = node.GetFirstSample();
        const uint32_t end = first + node.GetSampleCount();
        // The second condition stops a leaf whose range runs past the sample array.
        for (uint32_t i = first; i < end && i < static_cast<uint32_t>(sampleCount); ++i) {
            const eLightGridSample& s = samples[i];
            const float dx = local[0] - s.m_nX * UNITS_PER_STEP;
            const float dy = local[1] - s.m_nY * UNITS_PER_STEP;
            const float dz = local[2] - s.m_nZ * UNITS_PER_STEP;
            const float d = dx * dx + dy * dy + dz * dz;
            // The strict comparison keeps the first of two samples at equal distance.
            if (d < bestDistSq) {
                bestDistSq = d;
                best = static_cast<int>(i);
            }
        }
    }

    // False when the visits ran out.
    bool Run() {
        // A pending far child with the squared distance of its plane, tested again when popped
        // (the best distance may have shrunk meanwhile).
        struct Pending {
            uint32_t node;
            float planeDistSq;
        };
        Pending stack[MAX_DEPTH];
        int depth = 0;
        uint32_t current = 0;
        for (;;) {
            // GetLight grants one visit per node. A proper tree needs no more, so running out
            // means that links lead back to nodes already seen.
            if (--visitsLeft < 0) return false;
            const eLightGridNode& node = nodes[current];
            uint32_t next = UINT32_MAX;
            if (node.IsLeaf()) {
                Leaf(node);
            } else {
                const float diff = local[node.GetKind()] - node.GetSplit() * UNITS_PER_STEP;
                const uint32_t child = node.GetChild();
                // Children lie side by side, the low side of the plane at child and the high side
                // at child + 1. A point exactly on the plane goes to the high side.
                const uint32_t nearChild = diff < 0.0f ? child : child + 1;
                const uint32_t farChild = diff < 0.0f ? child + 1 : child;
                if (farChild < static_cast<uint32_t>(nodeCount)) {
                    if (depth == MAX_DEPTH) return false;
                    // For a diff of -2 the far child waits with 4. If the best squared distance
                    // has dropped to 3 when it is popped, nothing behind the plane can be nearer
                    // and it is skipped.
                    stack[depth++] = {farChild, diff * diff};
                }
                if (nearChild < static_cast<uint32_t>(nodeCount)) next = nearChild;
            }
            while (next == UINT32_MAX && depth > 0) {
                const Pending p = stack[--depth];
                if (p.planeDistSq < bestDistSq) next = p.node;
            }
            if (next == UINT32_MAX) return true;
            current = next;
        }
    }
};

bool eLightGrid::GetLight(const mMatrix4& localToWorld, const mBox& worldBox, const mVector3& point,
                          mColor& color) const {
    const int nodeCount = m_nodes.GetSize(), sampleCount = m_samples.GetSize();
    if (nodeCount == 0 || sampleCount == 0) return false;
    // Written as a negated range test so that a NaN coordinate is rejected too.
    for (int axis = 0; axis < 3; ++axis)
        if (!(point[axis] >= worldBox.m_min[axis] && point[axis] <= worldBox.m_max[axis])) return false;
    mVector3 local;
    // Samples and splits are in grid space, so the search distances are measured there, not in
    // world units.
    local.InverseTransform(point, localToWorld);
    cSearch search{m_nodes.GetData(),           nodeCount, m_samples.GetData(), sampleCount,
                   {local.x, local.y, local.z}, -1,        MAX_DISTANCE_SQ,     nodeCount};
    if (!search.Run() || search.best < 0) return false;
    const eLightGridSample& s = m_samples[search.best];
    // The shifts widen the stored channels to bytes: 31, 63, 31 gives 248, 252, 248, as the low
    // bits stay zero.
    color = mColor(255, static_cast<uint8_t>(s.GetRed() << 3), static_cast<uint8_t>(s.GetGreen() << 2),
                   static_cast<uint8_t>(s.GetBlue() << 3));
    return true;
}
