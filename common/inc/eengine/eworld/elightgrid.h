#pragma once
// A room's cloud of precomputed light samples: points in the room's local space (sevenths of a
// unit) with a 5:6:5 colour, in a k-d tree of packed 32-bit nodes. Animated models take the colour
// of the nearest sample within 32 units as their ambient light. Grids arrive in the data; the
// system reads, copies and queries them. Type "eLightGrid", "LightGrid", id 442, stored inside its
// owner's record. Its record is a version-2 block: the cBase block, the nodes (count, then kind and
// two values each as 32-bit words) and the samples (count, then x, y, z, red, green and blue as
// 16-bit words), each value masked to its field's width on reading.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbase.h"

class mBox;
class mColor;
class mMatrix4;
class mVector3;

// Kind (bits 0-1: split axis 0..2, or 3 for a leaf). An internal node holds its first child's index
// in bits 2-15 (the child below the split; the one at or above it follows) and the split in bits
// 16-31 (signed, sevenths of a unit). A leaf holds its sample count in bits 2-7 and its first sample
// in bits 8-31.
struct eLightGridNode {
    static constexpr uint32_t LEAF = 3;
    uint32_t m_nBits = LEAF;

    uint32_t GetKind() const { return m_nBits & 3u; }
    bool IsLeaf() const { return GetKind() == LEAF; }
    uint32_t GetChild() const { return (m_nBits >> 2) & 0x3FFFu; }
    int16_t GetSplit() const { return static_cast<int16_t>(m_nBits >> 16); }
    uint32_t GetSampleCount() const { return (m_nBits >> 2) & 0x3Fu; }
    uint32_t GetFirstSample() const { return m_nBits >> 8; }

    static eLightGridNode Internal(uint32_t axis, uint32_t child, int32_t split) {
        return {(axis & 3u) | ((child & 0x3FFFu) << 2) | (static_cast<uint32_t>(split) << 16)};
    }
    static eLightGridNode Leaf(uint32_t count, uint32_t first) {
        return {LEAF | ((count & 0x3Fu) << 2) | (first << 8)};
    }
};
static_assert(sizeof(eLightGridNode) == 4, "a node is one 32-bit word");

struct eLightGridSample {
    int16_t m_nX = 0, m_nY = 0, m_nZ = 0;
    uint16_t m_nColor = 0;  // red bits 0-4, green 5-10, blue 11-15

    uint32_t GetRed() const { return m_nColor & 0x1Fu; }
    uint32_t GetGreen() const { return (m_nColor >> 5) & 0x3Fu; }
    uint32_t GetBlue() const { return (m_nColor >> 11) & 0x1Fu; }
    static uint16_t PackColor(uint32_t red, uint32_t green, uint32_t blue) {
        return static_cast<uint16_t>((red & 0x1Fu) | ((green & 0x3Fu) << 5) | ((blue & 0x1Fu) << 11));
    }
};
static_assert(sizeof(eLightGridSample) == 8, "a sample fits one 64-bit word");

class eLightGrid : public cBase {
public:
    static constexpr uint32_t VERSION = 2;
    // Nothing farther than 32 units is chosen.
    static constexpr float MAX_DISTANCE_SQ = 1024.0f;
    // Fixed-point positions: value / 7 units.
    static constexpr float UNITS_PER_STEP = 1.0f / 7.0f;

    // The record of eLightGrid.
    static cType* Type();

    // Empty: every query fails until it is read or copied.
    explicit eLightGrid(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 2 only; a failed read leaves the grid empty.
    bool Read(cFile& file, cMemPool* pool) override;
    // Both arrays, from another grid; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    // The colour of the nearest sample within 32 units of the world point (alpha 255, channels
    // expanded by shifting), true; false with the colour untouched when the point lies outside the
    // room's world box (inclusive) or no sample is near enough. A malformed tree is searched only
    // where its indices lie inside the arrays, and a query that visits more nodes than the tree
    // holds (a child pointing back up) answers false.
    bool GetLight(const mMatrix4& localToWorld, const mBox& worldBox, const mVector3& point,
                  mColor& color) const;

    const cArray<eLightGridNode>& GetNodes() const { return m_nodes; }
    const cArray<eLightGridSample>& GetSamples() const { return m_samples; }
    // For tools and tests: the tree and samples as built elsewhere (the grid lies in a pool, as
    // its arrays must). False when they cannot be stored; the grid is then empty.
    bool SetData(const eLightGridNode* nodes, int nodeCount, const eLightGridSample* samples,
                 int sampleCount);

private:
    struct cSearch;

    void Clear();

    cArray<eLightGridNode> m_nodes;
    cArray<eLightGridSample> m_samples;
};
