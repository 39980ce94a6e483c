#pragma once
// One candidate contact between two bodies, or between a body and one static collision sub-object
// (pB null). The broadphase keeps pairs in its ordered pair set and in one of its two list rings;
// each pair is also in the pair ring of each of its bodies, through the links of the side the body
// occupies. Pairs are ordered by their bodies' serials, never by addresses, so that the pair order
// and the choice of A and B repeat from run to run.

#include <cstdint>

#include "mmath/mvector3.h"

class eCollisionConstraint;
class eGeom;
class eRigidBodyState;
class eShape;
class eSurface;

class eCollisionPair {
public:
    enum Flags : uint16_t {
        CPF_STALE = 0x1,       // not found again by the running broadphase pass
        CPF_SEPARATED = 0x2,   // the separating axis is valid
        CPF_NORESPONSE = 0x4,  // a trigger pair: events only
        CPF_INACTIVE = 0x8,    // in the inactive ring
    };

    // A blank pair.
    eCollisionPair() = default;
    // A candidate with its key; no links, no flags.
    eCollisionPair(eRigidBodyState* a, eRigidBodyState* b, eGeom* geom, eShape* shape, uint16_t sub);

    // pA sleeps and pB is absent or sleeps.
    bool IsInactive() const;
    // pB exists, a side is simulated and a side is mesh-shaped.
    bool HasMeshSide() const;
    // The collision filter of the bodies' flags, masks and surfaces; may set CPF_NORESPONSE.
    bool ShouldCollide();
    // A's surface, and B's (for a static pair the static geom's surface of the shape).
    eSurface* GetSurfaceA() const;
    eSurface* GetSurfaceB() const;

    // Key order: A's serial, B's serial (0 when absent), the static geom's serial (0 when none),
    // then the sub-index.
    bool operator<(const eCollisionPair& other) const;

    mVector3 vSeparatingAxis = mVector3::Zero();
    eRigidBodyState* pA = nullptr;
    eRigidBodyState* pB = nullptr;
    eGeom* pStaticGeom = nullptr;
    eShape* pStaticShape = nullptr;
    eCollisionPair* pNext = nullptr;  // list ring
    eCollisionPair* pPrev = nullptr;
    eCollisionPair* pNextA = nullptr;
    eCollisionPair* pPrevA = nullptr;
    eCollisionPair* pNextB = nullptr;
    eCollisionPair* pPrevB = nullptr;
    uint16_t nSubIndex = 0;
    uint16_t nFlags = 0;
    uint16_t nConstraints = 0;
    uint16_t nLastStamp = 0;
    eCollisionConstraint* pFirstConstraint = nullptr;
    float fFrictionImpulse[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    // The key as four unsigned words, most significant first.
    void GetKey(uint32_t key[4]) const;
};
