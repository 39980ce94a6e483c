#pragma once
// Type 25 "gcMsgEntityMoveTo", from any peer to the entity's controller on channel 2 with
// SM_HAS_LOADED_MAP: snap or lerp an entity. Body: the entity (id) and the kind (U(2)); kind 0
// (snap): the target transform; kind 1 (lerp): the target entity (id), its node (S(10)c, -1 the
// target itself), the lerp time (ticks, above 0) and no rotate (bool). Other kinds carry nothing more.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcnet/gcmsgt.h"
#include "mmath/mmatrix4.h"

class gcEntity;

class gcMsgEntityMoveTo : public gcMsgT<gcMsgEntityMoveTo> {
public:
    static constexpr int TYPE_ID = 25;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgEntityMoveTo";
    static constexpr int MAP_NEED = gcMsgKit::MAP_LOADED_NO_MOVIE;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    enum eKind : int32_t { KIND_SNAP = 0, KIND_LERP = 1 };

    gcMsgEntityMoveTo() { m_transform = mMatrix4::Identity(); }
    // A snap to the transform.
    gcMsgEntityMoveTo(gcEntity* entity, const mMatrix4& transform);
    // A lerp to the target's node over the time.
    gcMsgEntityMoveTo(gcEntity* entity, gcEntity* target, int node, cTime lerpTime, bool noRotate);

    // A lerp time of 0 or less would divide by zero in the lerp: refused.
    template <class V>
    void Fields(V& v) {
        v.Id("entity", m_hEntity, EntityType());
        v.U("kind", m_nKind, 2, false);
        if (m_nKind == KIND_SNAP) v.Transform("transform", m_transform);
        if (m_nKind != KIND_LERP) return;
        v.Id("target", m_hTarget, EntityType());
        v.S("node", m_nNode, 10, true, {-1, INT32_MAX});
        v.Time("lerp time", m_lerpTime, {1, INT32_MAX});
        v.Bool("no rotate", m_bNoRotate);
    }
    // Snaps an entity this machine controls; the server passes it on to the entity's controller.
    // TODO(entities): the lerp waits for the entities' movement (gcEntity::LerpTo).
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    void Describe(char* text, int size) const override;

    cHandle m_hEntity;
    int32_t m_nKind = KIND_SNAP;
    mMatrix4 m_transform;
    cHandle m_hTarget;
    int32_t m_nNode = -1;
    cTime m_lerpTime;
    bool m_bNoRotate = false;

private:
    static const cType* EntityType();
};
