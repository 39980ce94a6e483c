/*
 * Registers the attack's class and record, fixes the order in which its parts are visited, and
 * limits how many hit spheres are used. Extra spheres stay in the list and are reported by the
 * record's read hook, not removed.
 */
#include "gcgamecore/gcentity/gcentityattack.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcEntityAttack, "Entity Attack", 324,
       cRecord<gcEntityAttack, cBase, gcEntityAttack::VERSION, gcEntityAttack::OLDEST,
               cField<&gcEntityAttack::m_Animation>,
               cField<&gcEntityAttack::m_tHitStart>,
               cField<&gcEntityAttack::m_tHitEnd>,
               cField<&gcEntityAttack::m_HitSpheres>,
               cField<&gcEntityAttack::m_OnHit>,
               cField<&gcEntityAttack::m_CollisionMask>,
               cField<&gcEntityAttack::m_bQueryOptionOff, 6>,
               cField<&gcEntityAttack::m_bTouchSurfaces, 6>,
               cField<&gcEntityAttack::m_SurfaceEntry, 6>,
               cOnRead<&gcEntityAttack::ReportExtraSpheres>>);
// clang-format on

bool gcEntityAttack::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                             uint32_t options) {
    using Order = cVisitOrder<Record, cField<&gcEntityAttack::m_Animation>, cField<&gcEntityAttack::m_OnHit>,
                              cField<&gcEntityAttack::m_HitSpheres>, cField<&gcEntityAttack::m_SurfaceEntry>>;
    // The hit event is visited before the spheres, although the record lists the spheres first.
    return Order::ForEach(*this, mark, parent, visitor, userValue, options);
}

// Loops that fill or read fixed position arrays take their bound from here, so the limit must not
// exceed the size of those arrays.
int gcEntityAttack::GetNumUsedSpheres() const {
    const int count = m_HitSpheres.GetSize();
    return count < MAX_HIT_SPHERES ? count : MAX_HIT_SPHERES;
}

void gcEntityAttack::ReportExtraSpheres() const {
    if (m_HitSpheres.GetSize() <= MAX_HIT_SPHERES) return;
    char name[64] = "";
#if !defined(KG_FINAL)
    // The config's GetName is compiled only without KG_FINAL, so the call needs the same guard.
    m_Animation.GetName(name, sizeof(name));
#endif
    cLogWarning("Entity attack [%s] has [%i] hit spheres; only the first [%i] are used.", name,
                m_HitSpheres.GetSize(), MAX_HIT_SPHERES);
}
