#pragma once
// What a sub-geometry aims at: a node of an entity's model (kind 0) or a point (kind 1). The curve's
// target and the particle system's attractor are one of these; each set operation switches the
// kind and clears the other reference.
//
// Bit-stream form: the kind (2 bits, short form); for kind 0 the node index (8 bits signed, short
// form) and the entity's network id; for kind 1 the point's network id. A node the 8 bits cannot
// carry goes as -1 (reported once per target); kinds 2 and 3 read as nothing and change nothing.

#include <cstdint>

#include "ccore/chandle.h"

class cBitStreamReader;
class cBitStreamWriter;
class ePoint;
class gcEntity;
class mMatrix4;

class gcSubGeomTarget {
public:
    enum eKind : uint16_t { KIND_NODE = 0, KIND_POINT = 1 };
    static constexpr int KIND_BITS = 2;
    static constexpr int NODE_BITS = 8;

    // Kind 0 on the entity's node by name: -1 when the entity does not resolve or has no such node.
    void SetNode(const cHandleT<gcEntity>& entity, const char* nodeName);
    // Kind 1 on the point; the entity is cleared.
    void SetPoint(const cHandleT<ePoint>& point);
    // The transform to follow: the point's, or the entity's node's (its model's node-transform
    // operation). False, leaving out as it is, when nothing resolves, or, with waitForFirstUpdate,
    // while the entity waits for its first update.
    bool Resolve(mMatrix4& out, bool waitForFirstUpdate) const;

    // False when the stream overflowed.
    bool Write(cBitStreamWriter& writer) const;
    void Read(cBitStreamReader& reader);

    cHandleT<ePoint> m_hPoint;
    cHandleT<gcEntity> m_hEntity;
    uint16_t m_nKind = KIND_NODE;
    int16_t m_nNode = -1;

private:
    // The node that unsendable node was reported for; the report is given once per node.
    mutable int16_t m_nReportedNode = -1;
};
