#pragma once
// One candidate contact between two bodies, or between a body and one static collision sub-object
// (pB null). The broadphase keeps pairs in its ordered pair set and in one of its two list rings;
// each pair is also in the pair ring of each of its bodies, through the links of the side the body
// occupies. Pairs are ordered by their bodies' serials, never by addresses, so that the pair order
// and the choice of A and B repeat from run to run.

#include <cstdint>

#include "mmath/mvector3.h"

struct eCollisionConstraint;
struct eCollisionContact;
class eCollisionResult;
class eGeom;
class eRigidBodyState;
class eShape;
struct eSimulatedState;
struct eSolverRow;
class eSolverTable;
class eSurface;
struct eSurfacePairRecord;
class mMatrix4;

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
    // A's surface, and B's (for a static pair the static geom's surface of the shape); a mesh-shaped
    // side gives its geom's surface of the triangle group named by the sub-index.
    eSurface* GetSurfaceA() const;
    eSurface* GetSurfaceB() const;

    // The substep's narrow phase: events for reporting sides, then the contact, penetration,
    // rolling and friction rows into the table; true when rows were made. Once per stamp.
    bool Collide(uint16_t stamp, eSolverTable* table);
    // Collide in its parts, for a wake walk that wakes the partner on its own stack in between:
    // TakeStamp is false when the pair was collided at the stamp already (the stamp is now taken)
    // or is inactive; CollideShapes is the narrow phase, events and rows.
    bool TakeStamp(uint16_t stamp);
    bool CollideShapes(eSolverTable* table);
    // The rows of one contact a biped reported; true when rows were made.
    bool AddExternalContact(const mVector3& point, const mVector3& normal, eSolverTable* table);
    // Pairs closer than this get contact rows before they touch, so that a body closing the gap
    // stops where it meets the other instead of landing inside it a substep later.
    static constexpr float CONTACT_MARGIN = 0.02f;
    // How far on A a contact whose key changed may lie from last substep's to take its impulse.
    static constexpr float WARM_START_RADIUS = 0.05f;

    // Inactive, or apart along the cached separating axis by more than CONTACT_MARGIN.
    bool IsSeparated() const;
    // With cached contacts, wakes each sleeping side that a simulated controller owns.
    void WakePartners();
    // The first sleeping side that WakePartners wakes; null when none.
    eSimulatedState* GetSleepingPartner() const;
    // Returns every cached constraint to the pool.
    void FreeConstraints();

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
    // The events of a touching result for the reporting sides.
    void ReportCollision(const eCollisionResult& result, eSurface* sa, eSurface* sb);
    // The rows of a touching result; the new constraints replace the cached ones.
    void AddContactRows(const eCollisionResult& result, const eSurfacePairRecord* entry, eSolverTable* table);
    // The tangential friction impulses of touching contacts start from 0 each substep: carried over, a
    // resting pile's friction, found at one sweep's point of convergence, pushes it aside the next substep.
    // The twist's is kept.
    void ForgetSliding();
    // The rolling-resistance row when a side is round and a spin axis is known.
    void AddRollingRow(const eCollisionResult& result, const eSurfacePairRecord* entry, eSolverTable* table,
                       const mVector3& pa, const mVector3& pb, eSolverRow* bounds, uint16_t count);
    // The narrow phase of the two shapes at their transforms (A's given).
    bool Narrow(eCollisionResult& result);
    bool Narrow(const mMatrix4& transformA, eCollisionResult& result);
    // A pair apart along the axis by at most CONTACT_MARGIN: the contacts of A moved that far towards
    // B, taken back to where A is, become rows that let the gap close and no more. True when rows
    // were made.
    bool CollideAhead(const mVector3& axis, eSolverTable* table);
    // Those rows: a contact row per contact with its gap, then friction.
    void AddAheadRows(const eCollisionResult& result, const mVector3& shift, const eSurfacePairRecord* entry,
                      eSolverTable* table);
    // A new cached constraint for the contact at A's point, appended to the list at tail, with the
    // impulse of last substep's constraint of the same key, or else of the nearest one within
    // WARM_START_RADIUS on A. Null when the pool is empty.
    eCollisionConstraint* TakeConstraint(const eCollisionContact& contact, const mVector3& pointA,
                                         eCollisionConstraint**& tail);

    // The key as four unsigned words, most significant first.
    void GetKey(uint32_t key[4]) const;
};

// The physical properties of two surfaces: the entry of their shared property table, or null (with
// a warning when the tables differ or a surface is missing).
const eSurfacePairRecord* GetSurfaceProperty(const eSurface* a, const eSurface* b);
