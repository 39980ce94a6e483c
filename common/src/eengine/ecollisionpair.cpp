/*
 * Describes one candidate contact, either between two bodies or between body A and a shape of a
 * static geom. ShouldCollide filters the pair by simulation flags, surfaces, collision masks and
 * trigger settings, and can mark it as a contact without response. GetKey turns the pair into four
 * numbers, which operator< compares to give pairs a stable order.
 */
#include "eengine/ecollisionpair.h"

#include "eengine/egeom.h"
#include "eengine/erigidbodystate.h"
#include "eengine/eshape.h"
#include "eengine/esurface.h"

namespace {

bool Masked(const eRigidBodyState* body) { return body->HasFlags(RBSF_SIMULATED | RBSF_BIPED); }

bool SharesCategory(const eSurface* surface, const eRigidBodyState* body) {
    return surface->GetCollisionMask().Overlaps(body->collisionMask);
}

}  // namespace

eCollisionPair::eCollisionPair(eRigidBodyState* a, eRigidBodyState* b, eGeom* geom, eShape* shape,
                               uint16_t sub)
    : pA(a), pB(b), pStaticGeom(geom), pStaticShape(shape), nSubIndex(sub) {}

// A static partner counts as asleep, so a pair without pB is inactive as soon as pA sleeps. pA
// must not be null here, although GetKey accepts that.
bool eCollisionPair::IsInactive() const {
    return pA->HasFlags(RBSF_SLEEPING) && (!pB || pB->HasFlags(RBSF_SLEEPING));
}

// The simulated body and the mesh body may be the same one; a pair against static geometry answers
// false.
bool eCollisionPair::HasMeshSide() const {
    if (!pB) return false;
    return (pA->HasFlags(RBSF_SIMULATED) || pB->HasFlags(RBSF_SIMULATED)) &&
           (pA->HasFlags(RBSF_MESHSHAPE) || pB->HasFlags(RBSF_MESHSHAPE));
}

eSurface* eCollisionPair::GetSurfaceA() const { return pA->hSurface; }

eSurface* eCollisionPair::GetSurfaceB() const {
    if (pB) return pB->hSurface;
    if (!pStaticGeom || !pStaticShape) return nullptr;
    return pStaticGeom->GetSurface(pStaticShape->GetSurfaceIndex());
}

// Not a pure query: it may set CPF_NORESPONSE in nFlags and does not clear it, so the flag
// survives later calls.
bool eCollisionPair::ShouldCollide() {
    const eSurface* sa = GetSurfaceA();
    const eSurface* sb = GetSurfaceB();
    if (!pB) {
        if (!pA->HasFlags(RBSF_SIMULATED) || !sa || !sb || !SharesCategory(sb, pA)) return false;
        const bool aTriggers = pA->HasFlags(RBSF_TRIGGERCONTACTS);
        if (!aTriggers && sb->IsTrigger()) return false;
        if (aTriggers && sb->IsTrigger()) nFlags |= CPF_NORESPONSE;
        return true;
    }
    if (!pA->HasFlags(RBSF_SIMULATED) && !pB->HasFlags(RBSF_SIMULATED)) return false;
    if (!sa || !sb) return false;
    if (Masked(pA) && !SharesCategory(sb, pA)) return false;
    if (Masked(pB)) {
        if (!SharesCategory(sa, pB)) return false;
        if (!pB->HasFlags(RBSF_TRIGGERCONTACTS) && sa->IsTrigger()) return false;
    }
    const bool aTriggers = pA->HasFlags(RBSF_TRIGGERCONTACTS);
    if (!aTriggers && sb->IsTrigger()) return false;
    if ((aTriggers && sb->IsTrigger()) || (pB->HasFlags(RBSF_TRIGGERCONTACTS) && sa->IsTrigger()))
        nFlags |= CPF_NORESPONSE;
    // Bodies of one geom collide only if each accepts the other's sub-object. Indices wrap at 32,
    // so sub-object 33 is looked up as bit 1.
    if (pA->pGeom != pB->pGeom) return true;
    return (pA->nSubObjectMask & (1u << (pB->nSubObject % 32))) != 0 &&
           (pB->nSubObjectMask & (1u << (pA->nSubObject % 32))) != 0;
}

// A null side becomes 0, while eGeom numbers its serials from 1. The shape is left out, so
// nSubIndex has to tell apart pairs on the same geom.
void eCollisionPair::GetKey(uint32_t key[4]) const {
    key[0] = pA ? pA->GetSerial() : 0;
    key[1] = pB ? pB->GetSerial() : 0;
    key[2] = pStaticGeom ? pStaticGeom->GetSerial() : 0;
    key[3] = nSubIndex;
}

bool eCollisionPair::operator<(const eCollisionPair& other) const {
    uint32_t a[4], b[4];
    GetKey(a);
    other.GetKey(b);
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    // Equal keys must give false both ways, as ordered containers require. Serials (3,0,7,1) sort
    // before (3,0,7,2), independent of memory addresses.
    return false;
}
