/*
 * Holds a place for sub-geometry, either a node of an entity or a point, and turns it into a world
 * matrix. m_nKind says which handle counts: setting or reading one kind clears the other's handle.
 * Handles are looked up at each Resolve, so a target that has gone makes it fail. Write and Read
 * share the order kind, node, handle.
 */
#include "gcgamecore/gcentity/gcsubgeomtarget.h"

#include "ccore/cbitstream.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/gcentity.h"

void gcSubGeomTarget::SetNode(const cHandleT<gcEntity>& entity, const char* nodeName) {
    m_nKind = KIND_NODE;
    m_hEntity = entity;
    gcEntity* resolved = entity.Get();
    // The name is looked up once, here; an entity that does not resolve yet leaves the node at -1.
    const int node = resolved && nodeName ? resolved->GetModel().FindSubIndex(nodeName, 0) : -1;
    // Indexes outside 16 bits become -1, where a plain cast would wrap: 40000 would turn into
    // -25536.
    m_nNode = static_cast<int16_t>(node < INT16_MIN || node > INT16_MAX ? -1 : node);
    m_hPoint.Clear();
}

void gcSubGeomTarget::SetPoint(const cHandleT<ePoint>& point) {
    m_nKind = KIND_POINT;
    m_hPoint = point;
    m_hEntity.Clear();
}

bool gcSubGeomTarget::Resolve(mMatrix4& out, bool waitForFirstUpdate) const {
    if (m_nKind == KIND_POINT) {
        const ePoint* point = m_hPoint.Get();
        if (!point) return false;
        out = point->m_transform;
        return true;
    }
    if (m_nKind != KIND_NODE) return false;
    gcEntity* entity = m_hEntity.Get();
    // On failure the output matrix is left untouched, so callers must test the result.
    if (!entity || (waitForFirstUpdate && entity->IsFirstUpdatePending())) return false;
    entity->GetModel().GetSubToWorld(m_nNode, out);
    return true;
}

bool gcSubGeomTarget::Write(cBitStreamWriter& writer) const {
    bool ok = writer.TransferU(m_nKind, KIND_BITS, true);
    if (m_nKind == KIND_NODE) {
        int node = m_nNode;
        // The node is sent as a signed byte, so only -128 to 127 can go out.
        if (node > INT8_MAX || node < INT8_MIN) {
            // Remembering the reported node keeps repeated writes from filling the log; a
            // different bad node is reported again.
            if (m_nReportedNode != m_nNode) {
                m_nReportedNode = m_nNode;
                const gcEntity* entity = m_hEntity.Get();
                gcEntity::Report(
                    "Sub-geometry target node [%i] of entity [%s] cannot be sent; sent as no node.", node,
                    entity ? entity->GetName() : "<none>");
            }
            node = -1;
        }
        // The transfer comes before the && so that it runs even after an earlier failure.
        ok = writer.TransferS(node, NODE_BITS, true) && ok;
        return m_hEntity.Transfer(writer) && ok;
    }
    if (m_nKind == KIND_POINT) return m_hPoint.Transfer(writer) && ok;
    return ok;
}

void gcSubGeomTarget::Read(cBitStreamReader& reader) {
    // Another kind reads nothing more and leaves the target as it was, matching Write, which then
    // sends the kind alone.
    const uint32_t kind = reader.ReadU(KIND_BITS, true);
    if (kind == KIND_NODE) {
        const int16_t node = reader.ReadS8(NODE_BITS, true);
        cHandleT<gcEntity> entity;
        entity.ReadBits(reader);
        m_nKind = KIND_NODE;
        m_nNode = node;
        m_hEntity = entity;
        m_hPoint.Clear();
    } else if (kind == KIND_POINT) {
        cHandleT<ePoint> point;
        point.ReadBits(reader);
        m_nKind = KIND_POINT;
        m_hPoint = point;
        m_hEntity.Clear();
    }
}
