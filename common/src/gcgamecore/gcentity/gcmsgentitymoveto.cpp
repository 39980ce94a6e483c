/*
 * Moves an entity in one of two ways: a snap to a given transform, or a timed lerp to a node of a
 * target entity. Handle carries out only the snap, and only where the entity is locally
 * controlled; a net game server also forwards either kind to the controlling machine. Describe
 * prints the fields that belong to the kind.
 */
#include "gcgamecore/gcentity/gcmsgentitymoveto.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcnet/gcnetgame.h"

gcMsgEntityMoveTo::gcMsgEntityMoveTo(gcEntity* entity, const mMatrix4& transform) : m_transform(transform) {
    m_hEntity.Set(entity);
}

gcMsgEntityMoveTo::gcMsgEntityMoveTo(gcEntity* entity, gcEntity* target, int node, cTime lerpTime,
                                     bool noRotate)
    : m_nKind(KIND_LERP), m_nNode(node), m_lerpTime(lerpTime), m_bNoRotate(noRotate) {
    // A lerp gets its destination from the target and node, so the transform just needs a defined
    // value.
    m_transform = mMatrix4::Identity();
    m_hEntity.Set(entity);
    m_hTarget.Set(target);
}

const cType* gcMsgEntityMoveTo::EntityType() { return gcEntity::Type(); }

void gcMsgEntityMoveTo::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    auto* entity = static_cast<gcEntity*>(m_hEntity.Get());
    if (!entity) {
        cREPORT("NetMsg: EntityMoveTo unable to move invalid entity.");
        return;
    }
    // The transform is applied only by the machine in control; elsewhere the message leaves the
    // entity where it is.
    if (m_nKind == KIND_SNAP && entity->IsLocallyControlled()) entity->SnapTo(m_transform, true);
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer()) entity->SendToController(*this, sender);
}

void gcMsgEntityMoveTo::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    const char* name = gcEntityMsgText::Name(m_hEntity);
    const char* templateName = gcEntityMsgText::TemplateName(m_hEntity, cHandle(), "?");
    const auto n = static_cast<size_t>(size);
    if (m_nKind == KIND_SNAP) {
        mVector3 hpr;
        m_transform.GetHeadingPitchRoll(hpr.x, hpr.y, hpr.z);
        // Adding zero turns a negative zero into the zero the log should show.
        hpr.Set(hpr.x + 0.0f, hpr.y + 0.0f, hpr.z + 0.0f);
        const mVector3& p = m_transform.m_pos;
        std::snprintf(text, n, "Entity=%s/Template=%s/Position=%5.2f,%5.2f,%5.2f/HPR=%5.2f,%5.2f,%5.2f", name,
                      templateName, static_cast<double>(p.x), static_cast<double>(p.y),
                      static_cast<double>(p.z), static_cast<double>(hpr.x), static_cast<double>(hpr.y),
                      static_cast<double>(hpr.z));
    } else if (m_nKind == KIND_LERP) {
        // A lerp of 1.5 seconds without rotation ends in "LerpTime=1.500000s/NoRotate".
        std::snprintf(text, n, "Entity=%s/Template=%s/Target=%s/Node=%i/LerpTime=%fs%s", name, templateName,
                      gcEntityMsgText::Name(m_hTarget), m_nNode, static_cast<double>(m_lerpTime.GetSeconds()),
                      m_bNoRotate ? "/NoRotate" : "");
    } else {
        // A kind that is neither snap nor lerp still gets a line, with the names alone.
        std::snprintf(text, n, "Entity=%s/Template=%s", name, templateName);
    }
}
