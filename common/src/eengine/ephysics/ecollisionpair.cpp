/*
 * Turns the contact between a body and another body, or a body and a static shape, into solver
 * rows. Collide wakes a sleeping partner, runs the narrow phase, reports the hit where asked and
 * adds the rows; shapes that are apart but close get rows from CollideAhead instead. Between steps
 * the pair keeps a chain of contact records with their impulses, friction impulses and the last
 * separating axis, so the next step can start from them. A null pB means that the other side is
 * static, and much of the code branches on that.
 */
#include "eengine/ephysics/ecollisionpair.h"

#include <algorithm>

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cobject.h"
#include "eengine/ephysics/ecollisionconstraint.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esolvertable.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfacepairrecord.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mmatrix4.h"

namespace {

bool Masked(const eRigidBodyState* body) { return body->HasFlags(RBSF_SIMULATED | RBSF_BIPED); }

bool SharesCategory(const eSurface* surface, const eRigidBodyState* body) {
    return surface->GetCollisionMask().Overlaps(body->collisionMask);
}

// The geom's surface of the mesh group, null past the groups.
eSurface* MeshGroupSurface(eGeom* geom, const eShape* shape, uint16_t sub) {
    // The cast is unchecked, so callers first make sure of a mesh through RBSF_MESHSHAPE or
    // IsMeshShape.
    const eMeshShape::Group* group = static_cast<const eMeshShape*>(shape)->GetGroup(sub);
    return geom && group ? geom->GetSurface(group->nSurface) : nullptr;
}

bool IsMeshShape(const eShape* shape) { return shape && shape->GetType() == eMeshShape::Type(); }

eSimulatedController* SimulatedControllerOf(const eRigidBodyState* body) {
    return DynamicCast<eSimulatedController>(body->pController);
}

cHandle HandleOf(const eSurface* surface) {
    cHandle handle;
    handle.Set(surface);
    return handle;
}

// The body's point velocity through its controller (zero without a body or controller).
mVector3 PointVelocity(const eRigidBodyState* body, const mVector3& point) {
    mVector3 v = mVector3::Zero();
    if (body && body->pController) body->pController->GetPointVelocity(body->nSubObject, point, v);
    return v;
}

// The body's angular velocity in world coordinates (zero without a body).
mVector3 WorldSpin(const eRigidBodyState* body) {
    mVector3 w = mVector3::Zero();
    if (body) w.Rotate(body->vAngularVelocity, body->transform);
    return w;
}

// An external contact's key: no feature key that the narrow phase makes looks like it.
eCollisionFeatureKey ExternalKey() {
    eCollisionFeatureKey key;
    key.SetFeatures(0xFFFFFFFFu);
    key.SetSubShapes(0xFFFF);
    return key;
}

}  // namespace

const eSurfacePairRecord* GetSurfaceProperty(const eSurface* a, const eSurface* b) {
    const eSurfacePropertyTable* ta = a ? a->GetPropertyTable() : nullptr;
    const eSurfacePropertyTable* tb = b ? b->GetPropertyTable() : nullptr;
    // Property indices only have meaning within one table, so both surfaces must share it. Callers
    // take the null result as no collision.
    if (ta && ta == tb) return ta->GetPair(a->GetPropertyIndex(), b->GetPropertyIndex());
    cLogWarning(
        "Surfaces [%s] and [%s] do not use the same physical properties table! No collisions will occur.",
        a ? a->GetName() : "<none>", b ? b->GetName() : "<none>");
    return nullptr;
}

eCollisionPair::eCollisionPair(eRigidBodyState* a, eRigidBodyState* b, eGeom* geom, eShape* shape,
                               uint16_t sub)
    : pA(a), pB(b), pStaticGeom(geom), pStaticShape(shape), nSubIndex(sub) {}

bool eCollisionPair::IsInactive() const {
    // A static side counts as asleep, so a sleeping body resting on static geometry is inactive by
    // itself.
    return pA->HasFlags(RBSF_SLEEPING) && (!pB || pB->HasFlags(RBSF_SLEEPING));
}

bool eCollisionPair::HasMeshSide() const {
    if (!pB) return false;
    return (pA->HasFlags(RBSF_SIMULATED) || pB->HasFlags(RBSF_SIMULATED)) &&
           (pA->HasFlags(RBSF_MESHSHAPE) || pB->HasFlags(RBSF_MESHSHAPE));
}

eSurface* eCollisionPair::GetSurfaceA() const {
    // nSubIndex can name a mesh group of A only when B is a body. Against static geometry it
    // belongs to the static shape, and A answers with its own surface.
    if (pB && pA->HasFlags(RBSF_MESHSHAPE)) return MeshGroupSurface(pA->pGeom, pA->pShape, nSubIndex);
    return pA->hSurface;
}

eSurface* eCollisionPair::GetSurfaceB() const {
    if (pB) {
        if (pB->HasFlags(RBSF_MESHSHAPE)) return MeshGroupSurface(pB->pGeom, pB->pShape, nSubIndex);
        return pB->hSurface;
    }
    if (!pStaticGeom || !pStaticShape) return nullptr;
    // For static shapes the meaning of nSubIndex depends on the type: a group of a mesh, a tile of
    // a heightmap, and unused for the rest, which name their surface themselves.
    if (IsMeshShape(pStaticShape)) return MeshGroupSurface(pStaticGeom, pStaticShape, nSubIndex);
    if (const eHeightmapShape* heightmap = DynamicCast<eHeightmapShape>(pStaticShape))
        return heightmap->GetTileSurface(nSubIndex);
    return pStaticGeom->GetSurface(pStaticShape->GetSurfaceIndex());
}

bool eCollisionPair::IsSeparated() const {
    if (IsInactive()) return true;
    // The cheap test needs an axis left by an earlier narrow phase and two bodies with shapes.
    // Without them the answer is false, which leaves the decision to the narrow phase.
    if (!(nFlags & CPF_SEPARATED) || !pB || !pA->pShape || !pB->pShape) return false;
    float a0, a1, b0, b1;
    pA->pShape->GetProjectionInterval(vSeparatingAxis, pA->transform, a0, a1);
    pB->pShape->GetProjectionInterval(vSeparatingAxis, pB->transform, b0, b1);
    // The intervals can lie either way round. With A at 0 to 1 and B at 3 to 4, the first
    // difference is 2 and the second is -4.
    return b0 - a1 > CONTACT_MARGIN || a0 - b1 > CONTACT_MARGIN;
}

void eCollisionPair::FreeConstraints() {
    while (pFirstConstraint) {
        // Free reuses pNext to link the record into the pool, so the next one has to be read
        // first.
        eCollisionConstraint* next = pFirstConstraint->pNext;
        eCollisionConstraint::Free(pFirstConstraint);
        pFirstConstraint = next;
    }
    nConstraints = 0;
}

eSimulatedState* eCollisionPair::GetSleepingPartner() const {
    // Only a pair with cached contact records wakes anyone. Two bodies that are merely near each
    // other leave a sleeper alone.
    if (nConstraints == 0) return nullptr;
    for (eRigidBodyState* body : {pA, pB}) {
        if (!body || !body->HasFlags(RBSF_SLEEPING)) continue;
        eSimulatedState* state = ePhysics::GetSimulatedState(body);
        if (state && state->IsValid()) return state;
    }
    return nullptr;
}

void eCollisionPair::WakePartners() {
    // A woken side is awake, so the second look finds the other one.
    for (int side = 0; side < 2; ++side)
        if (eSimulatedState* state = GetSleepingPartner()) state->Wake();
}

bool eCollisionPair::Narrow(eCollisionResult& result) { return Narrow(pA->transform, result); }

// Tests with A at transformA instead of its own place while B stays where it is, which lets
// CollideAhead try a shifted A without moving the body.
bool eCollisionPair::Narrow(const mMatrix4& transformA, eCollisionResult& result) {
    if (!pA->pShape) return false;
    if (!pB) {
        if (!pStaticGeom || !pStaticShape) return false;
        return pA->pShape->Collide(*pStaticShape, 0, nSubIndex, transformA, pStaticGeom->GetLocalToWorld(),
                                   result);
    }
    if (!pB->pShape) return false;
    const uint32_t subA = pA->HasFlags(RBSF_MESHSHAPE) ? nSubIndex : 0;
    // The pair has one nSubIndex, so one body at most receives it: A if it is a mesh, otherwise B
    // if that is one. The other side gets 0.
    const uint32_t subB = !pA->HasFlags(RBSF_MESHSHAPE) && pB->HasFlags(RBSF_MESHSHAPE) ? nSubIndex : 0;
    return pA->pShape->Collide(*pB->pShape, subA, subB, transformA, pB->transform, result);
}

bool eCollisionPair::TakeStamp(uint16_t stamp) {
    if (nLastStamp == stamp) return false;
    // Stored before Collide wakes anybody. A chain of wake-ups that comes back to this pair within
    // the same step then finds the stamp taken and stops.
    nLastStamp = stamp;
    return !IsInactive();
}

bool eCollisionPair::Collide(uint16_t stamp, eSolverTable* table) {
    if (!TakeStamp(stamp)) return false;
    // A wake-up collides the woken body's pairs at once and spreads through touching bodies: the
    // narrow phase's result stays out of the frames of that chain.
    WakePartners();
    return CollideShapes(table);
}

// Returns true only when rows went into the table. If this were inlined, its large result could
// become part of Collide's frame and stay on the stack through every level of the wake-up chain.
__attribute__((noinline)) bool eCollisionPair::CollideShapes(eSolverTable* table) {
    eCollisionResult result;
    if (!Narrow(result)) {
        mVector3 axis;
        if (result.GetSeparatingAxis(axis)) {
            vSeparatingAxis = axis;
            nFlags |= CPF_SEPARATED;
            // A pair without response may still remember its axis, but must not get rows that
            // would hold the bodies apart.
            if (!(nFlags & CPF_NORESPONSE) && CollideAhead(axis, table)) return true;
        }
        // The touch is over, so its impulses are dropped and a later contact does not start from
        // old forces.
        FreeConstraints();
        for (float& impulse : fFrictionImpulse) impulse = 0.0f;
        return false;
    }
    if (result.GetNumContacts() == 0) return false;
    eSurface* sa = GetSurfaceA();
    eSurface* sb = GetSurfaceB();
    const eSurfacePairRecord* entry = GetSurfaceProperty(sa, sb);
    if (!entry) return false;
    // Reports go out before the CPF_NORESPONSE exit, so trigger contacts are still announced
    // although they add no rows.
    if (pA->HasFlags(RBSF_REPORTCOLLISIONS) || (pB && pB->HasFlags(RBSF_REPORTCOLLISIONS)))
        ReportCollision(result, sa, sb);
    if (nFlags & CPF_NORESPONSE) return false;
    AddContactRows(result, entry, table);
    return true;
}

void eCollisionPair::ReportCollision(const eCollisionResult& result, eSurface* sa, eSurface* sb) {
    const int n = result.GetNumContacts();
    mVector3 point = mVector3::Zero();
    mVector3 normal = mVector3::Zero();
    for (int i = 0; i < n; ++i) {
        point += result.GetContact(i).vPointA;
        normal += result.GetContact(i).vNormal;
    }
    // Needs at least one contact, which CollideShapes has checked before the call.
    point.Scale(1.0f / float(n));
    normal.Normalize();
    mVector3 v;
    v.Sub(PointVelocity(pA, point), PointVelocity(pB, point));
    const float speed = v.Length();
    // The share of the relative speed that runs along the normal, 0 for a pure graze and 1 for a
    // head-on hit. A velocity of (3,4,0) against normal (0,1,0) has speed 5 and directness 0.8.
    // Bodies at relative rest give 0 instead of dividing by zero.
    const float directness = speed > 0.0f ? mAbs(v.Dot(normal)) / speed : 0.0f;
    if (pA->HasFlags(RBSF_REPORTCOLLISIONS))
        if (eSimulatedController* controller = SimulatedControllerOf(pA))
            controller->AddCollisionReport(point, normal, pB ? cBase::GetOwnerObject(pB->pGeom) : nullptr,
                                           HandleOf(sb), pB ? pB->nSubObject : 0, speed, directness);
    // B gets the same event seen from its side, with the normal turned round and A as the other
    // party.
    if (pB && pB->HasFlags(RBSF_REPORTCOLLISIONS))
        if (eSimulatedController* controller = SimulatedControllerOf(pB))
            controller->AddCollisionReport(point, -normal, cBase::GetOwnerObject(pA->pGeom), HandleOf(sa),
                                           pA->nSubObject, speed, directness);
}

// Adds a contact row and a penetration row for each contact, but only one set of friction rows for
// the whole patch, placed at the mean points with the mean normal. The new records are gathered in
// a separate chain while the old one is still there to be searched, and the two are swapped at the
// end.
void eCollisionPair::AddContactRows(const eCollisionResult& result, const eSurfacePairRecord* entry,
                                    eSolverTable* table) {
    const int n = result.GetNumContacts();
    const float w = 1.0f / float(n);
    mVector3 pa = mVector3::Zero(), pb = mVector3::Zero(), ns = mVector3::Zero();
    eCollisionConstraint* first = nullptr;
    eCollisionConstraint** tail = &first;
    uint16_t cached = 0;
    eSolverRow* firstRow = nullptr;
    uint16_t rows = 0;
    for (int i = 0; i < n; ++i) {
        const eCollisionContact& contact = result.GetContact(i);
        pa.AddScaled(contact.vPointA, w);
        pb.AddScaled(contact.vPointB, w);
        ns.AddScaled(contact.vNormal, w);
        // With the pool empty this is null. The contact still gets its row, only without a cached
        // impulse.
        eCollisionConstraint* constraint = TakeConstraint(contact, contact.vPointA, tail);
        if (constraint) ++cached;
        float* impulse = constraint ? &constraint->fImpulse : nullptr;
        eSolverRow* row = table->AddContactRow(pA, pB, entry->m_fRestitution, -contact.vNormal,
                                               contact.vPointA, contact.vPointB, impulse);
        // No other rows are added during this loop, so firstRow and rows describe an unbroken run
        // of contact rows. The friction and rolling rows are given that run.
        if (row && !firstRow) firstRow = row;
        if (row) ++rows;
    }
    // Each contact's own depth where it is: one row at the mean point with the mean depth leaves a
    // box resting tilted on its low corners.
    for (int i = 0; i < n; ++i) {
        const eCollisionContact& contact = result.GetContact(i);
        table->AddPenetrationRow(pA, pB, -contact.vNormal, contact.vPointA, contact.vPointB, contact.fDepth);
    }
    ns.Normalize();
    float lever = 0.0f;
    // Mean distance of the contacts from their centre: two contacts 2 apart give 1. A single
    // contact gives 0, so the surface's minimum takes over.
    for (int i = 0; i < n; ++i) lever += w * mVector3::Distance(result.GetContact(i).vPointA, pa);
    lever = std::max(lever, entry->m_fMinLeverArm);
    AddRollingRow(result, entry, table, pa, pb, firstRow, rows);
    ForgetSliding();
    table->AddFrictionRows(pA, pB, entry->m_fFriction, -ns, pa, pb, fFrictionImpulse, lever, firstRow, rows);
    // The old chain can go only now, after TakeConstraint has read its impulses for every new
    // contact. Until here the pair holds both chains, so four contacts before and four now need
    // eight pool records.
    FreeConstraints();
    pFirstConstraint = first;
    nConstraints = cached;
    // The shapes touch, so the stored axis no longer separates them and IsSeparated must not use
    // it.
    nFlags &= uint16_t(~CPF_SEPARATED);
}

// Handles shapes that are apart by no more than CONTACT_MARGIN. A is moved towards B by that
// margin and tested again, and the contacts found there become rows that carry the remaining gap.
// False means no rows were added, and the caller then drops the cached impulses.
bool eCollisionPair::CollideAhead(const mVector3& axis, eSolverTable* table) {
    const eShape* other = pB ? pB->pShape : pStaticShape;
    if (!pA->pShape || !other || (!pB && !pStaticGeom)) return false;
    const mMatrix4& transformB = pB ? pB->transform : pStaticGeom->GetLocalToWorld();
    float a0, a1, b0, b1;
    pA->pShape->GetProjectionInterval(axis, pA->transform, a0, a1);
    other->GetProjectionInterval(axis, transformB, b0, b1);
    const float gap = std::max(b0 - a1, a0 - b1);
    if (gap > CONTACT_MARGIN) return false;
    // From A towards B.
    mVector3 shift;
    // The larger difference tells on which side B lies. With A at 0 to 1 and B at 1.01 to 2 they
    // are 0.01 and -2, so A moves forward along the axis.
    shift.SetScaled(axis, (b0 - a1 >= a0 - b1 ? 1.0f : -1.0f) * CONTACT_MARGIN);
    mMatrix4 ahead = pA->transform;
    ahead.m_pos += shift;
    eCollisionResult result;
    if (!Narrow(ahead, result) || result.GetNumContacts() == 0) return false;
    const eSurfacePairRecord* entry = GetSurfaceProperty(GetSurfaceA(), GetSurfaceB());
    if (!entry) return false;
    AddAheadRows(result, shift, entry, table);
    return true;
}

// Makes the record for a new contact and lets it inherit an impulse from the previous step. An old
// record with the same feature key wins at once; failing that, the nearest one within
// WARM_START_RADIUS is used. With neither, the impulse stays zero.
eCollisionConstraint* eCollisionPair::TakeConstraint(const eCollisionContact& contact, const mVector3& pointA,
                                                     eCollisionConstraint**& tail) {
    eCollisionConstraint* constraint = eCollisionConstraint::Alloc(contact.key);
    if (!constraint) return nullptr;
    // Positions are compared in A's own frame, so a contact that travels along with A is still
    // recognised after the body has moved.
    mVector3 local;
    local.InverseTransform(pointA, pA->transform);
    constraint->fLocalA[0] = local.x;
    constraint->fLocalA[1] = local.y;
    constraint->fLocalA[2] = local.z;
    const eCollisionConstraint* near = nullptr;
    // Distances are compared squared, which saves a root for each old record.
    float nearest = WARM_START_RADIUS * WARM_START_RADIUS;
    for (const eCollisionConstraint* old = pFirstConstraint; old; old = old->pNext) {
        if (old->key == contact.key) {
            near = old;
            break;
        }
        const float dx = old->fLocalA[0] - local.x, dy = old->fLocalA[1] - local.y,
                    dz = old->fLocalA[2] - local.z;
        const float distance = dx * dx + dy * dy + dz * dz;
        if (distance < nearest) {
            nearest = distance;
            near = old;
        }
    }
    if (near) constraint->fImpulse = near->fImpulse;
    *tail = constraint;
    // tail is a reference to the caller's pointer, so each record lands behind the last and the
    // chain keeps the order of the contacts. Alloc has cleared pNext, which ends it.
    tail = &constraint->pNext;
    return constraint;
}

void eCollisionPair::AddAheadRows(const eCollisionResult& result, const mVector3& shift,
                                  const eSurfacePairRecord* entry, eSolverTable* table) {
    const int n = result.GetNumContacts();
    const float w = 1.0f / float(n);
    mVector3 pa = mVector3::Zero(), pb = mVector3::Zero(), ns = mVector3::Zero();
    eCollisionConstraint* first = nullptr;
    eCollisionConstraint** tail = &first;
    uint16_t cached = 0;
    eSolverRow* firstRow = nullptr;
    uint16_t rows = 0;
    for (int i = 0; i < n; ++i) {
        const eCollisionContact& contact = result.GetContact(i);
        // Back where A is: its point moves back, and the gap is the shift along the normal less the
        // depth found ahead.
        mVector3 pointA;
        pointA.Sub(contact.vPointA, shift);
        // With a shift of 0.04 straight along the normal and a depth of 0.03 found ahead, the
        // shapes are still 0.01 apart.
        const float gap = shift.Dot(contact.vNormal) - contact.fDepth;
        eCollisionConstraint* constraint = TakeConstraint(contact, pointA, tail);
        if (constraint) ++cached;
        eSolverRow* row = table->AddAheadRow(pA, pB, -contact.vNormal, pointA, contact.vPointB, gap,
                                             constraint ? &constraint->fImpulse : nullptr);
        if (row && !firstRow) firstRow = row;
        if (row) ++rows;
        pa.AddScaled(pointA, w);
        pb.AddScaled(contact.vPointB, w);
        ns.AddScaled(contact.vNormal, w);
    }
    ns.Normalize();
    // Nothing touches yet, so there are no penetration or rolling rows, and friction uses the
    // minimum lever arm instead of a measured one.
    table->AddFrictionRows(pA, pB, entry->m_fFriction, -ns, pa, pb, fFrictionImpulse, entry->m_fMinLeverArm,
                           firstRow, rows);
    FreeConstraints();
    pFirstConstraint = first;
    nConstraints = cached;
}

void eCollisionPair::ForgetSliding() {
    // Only the first two friction impulses restart from zero at each contact. The others carry
    // over, among them entry 3, which AddRollingRow uses.
    fFrictionImpulse[0] = 0.0f;
    fFrictionImpulse[1] = 0.0f;
}

void eCollisionPair::AddRollingRow(const eCollisionResult& result, const eSurfacePairRecord* entry,
                                   eSolverTable* table, const mVector3& pa, const mVector3& pb,
                                   eSolverRow* bounds, uint16_t count) {
    float ra = 0.0f, rb = 0.0f;
    // Rolling resistance needs a shape with a radius. When neither side reports one, no row is
    // added.
    if (!pA->pShape->GetRadius(ra) && !(pB && pB->pShape && pB->pShape->GetRadius(rb))) return;
    const int n = result.GetNumContacts();
    mVector3 axis = mVector3::Zero();
    if (n == 1)
        axis.Sub(WorldSpin(pA), WorldSpin(pB));
    else if (nConstraints == 2)
        axis.Sub(result.GetContact(0).vPointA, result.GetContact(1).vPointA);
    // Without relative spin there is no axis to resist, and a zero vector could not be normalized.
    if (axis.LengthSq() == 0.0f) return;
    axis.Normalize();
    table->AddRollingRow(pA, pB, entry->m_fRollingFriction, axis, pa, pb, &fFrictionImpulse[3],
                         std::max(ra + rb, entry->m_fMinLeverArm), bounds, count);
}

// Adds a contact found elsewhere, with one point for both bodies and no depth. It skips the stamp
// and the narrow phase but keeps the rest of the routine: inactive pairs are refused, sleepers are
// woken and the surfaces must share a table. Friction gets no cached impulses.
bool eCollisionPair::AddExternalContact(const mVector3& point, const mVector3& normal, eSolverTable* table) {
    if (IsInactive()) return false;
    WakePartners();
    const eSurfacePairRecord* entry = GetSurfaceProperty(GetSurfaceA(), GetSurfaceB());
    if (!entry) return false;
    eCollisionConstraint* constraint = eCollisionConstraint::Alloc(ExternalKey());
    const mVector3 axis = -normal;
    eSolverRow* row = table->AddContactRow(pA, pB, entry->m_fRestitution, axis, point, point,
                                           constraint ? &constraint->fImpulse : nullptr);
    table->AddPenetrationRow(pA, pB, axis, point, point, 0.0f);
    table->AddFrictionRows(pA, pB, entry->m_fFriction, axis, point, point, nullptr, 1.0f, row, row ? 1 : 0);
    // The record joins the front of the existing chain instead of replacing it, and counting it
    // lets GetSleepingPartner see the pair as touching.
    if (constraint) {
        constraint->pNext = pFirstConstraint;
        pFirstConstraint = constraint;
        ++nConstraints;
    }
    return true;
}

// Decides whether the pair may collide at all, from simulation flags, surface categories and
// triggers. It also changes the pair: when a body that wants trigger contacts meets a trigger
// surface, CPF_NORESPONSE is set, and CollideShapes then reports without pushing.
bool eCollisionPair::ShouldCollide() {
    const eSurface* sa = GetSurfaceA();
    const eSurface* sb = GetSurfaceB();
    if (!pB) {
        if (!pA->HasFlags(RBSF_SIMULATED) || !sa || !sb || !SharesCategory(sb, pA)) return false;
        const bool aTriggers = pA->HasFlags(RBSF_TRIGGERCONTACTS);
        // A trigger surface is invisible to a body that did not ask for trigger contacts.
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
    if (pA->pGeom != pB->pGeom) return true;
    // Parts of one geom collide only if each side's mask allows the other. The masks have 32 bits,
    // so sub-object numbers wrap: 33 is checked at bit 1.
    return (pA->nSubObjectMask & (1u << (pB->nSubObject % 32))) != 0 &&
           (pB->nSubObjectMask & (1u << (pA->nSubObject % 32))) != 0;
}

// Serials stand in for the objects, with 0 for an absent one, so the order of pairs does not
// depend on where they lie in memory.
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
    // The first differing part decides, so {5, 0, 7, 1} comes before {5, 0, 7, 2}. Equal keys give
    // false both ways, as a strict ordering requires.
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    return false;
}
