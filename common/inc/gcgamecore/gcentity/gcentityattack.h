#pragma once
// An attack: an animation during whose hit window spheres on nodes of the attacker's model are
// swept through the world; each entity they touch is hit once ("OnHit"), and optionally the touched
// surface raises "OnTouchedAttack". Data, read with its owner (an attack set or a custom attack).
//
// Type "gcEntityAttack", "Entity Attack", id 324, parent cBase. Record, version 6 (5 and 6 read):
// the animation configuration's block, hit start and hit end (u32 ticks), the hit spheres (u32
// count, each as an owned object), the OnHit event, the collision mask; from version 6 the query
// option switch and the touch-surfaces switch (1 byte each) and the surface entry's block.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbasearray.h"
#include "ccore/ctime.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityattackhelper.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcevent.h"

class gcEntityAttack : public cBase {
public:
    static constexpr uint32_t VERSION = 6;
    static constexpr uint32_t OLDEST = 5;
    // Hit spheres that one attack uses; further ones are ignored.
    static constexpr int MAX_HIT_SPHERES = 8;

    static cType* Type();

    explicit gcEntityAttack(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, the animation configuration, the OnHit event, each hit sphere, the surface entry.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Every field; the event's script and the hit spheres are cloned.
    void CopyFrom(const cBase* source) override;

    // The hit spheres that the attack uses: at most MAX_HIT_SPHERES.
    int GetNumUsedSpheres() const;

    gcEntityAnimationConfig m_Animation{this};
    cTime m_tHitStart;
    cTime m_tHitEnd;
    eCollisionMask m_CollisionMask{-1};
    gcEvent m_OnHit{this, "OnHit"};
    bool m_bQueryOptionOff = false;
    bool m_bTouchSurfaces = false;
    gcDesiredEnumerationEntry m_SurfaceEntry{this};
    cBaseArray<gcEntityAttackHelper> m_HitSpheres{this};

private:
    struct Record;
    // Said once, when read: spheres past MAX_HIT_SPHERES are never swept.
    void ReportExtraSpheres() const;
};
