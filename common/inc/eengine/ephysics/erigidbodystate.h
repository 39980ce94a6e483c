#pragma once
// One rigid body: its transform, velocities, tree box, flags, shape and the links that put it into
// the broadphase tree (an object ring per node) and into its pairs (a ring through the pairs' per-side
// links). The broadphase, the pairs and the solver act on bodies only through this type and the
// controller each body names. Main thread only.

#include <cstdint>

#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"

class eCollisionPair;
class eDynamicAABBNode;
class eGeom;
class ePhysicsController;
class eShape;
class eSurface;

enum eRigidBodyStateFlags : uint16_t {
    RBSF_INWORLD = 0x1,             // refitted inside a world; takes part in broadphase passes
    RBSF_SIMULATED = 0x2,           // integrated by a simulated controller
    RBSF_BIPED = 0x4,               // owned by a biped controller
    RBSF_INFLUID = 0x10,            // in a fluid this substep
    RBSF_FOLLOWSMODEL = 0x20,       // still waits to be placed by its model
    RBSF_SLEEPING = 0x40,           // not integrated; its pairs are in the inactive ring
    RBSF_VISITED = 0x80,            // set while the island search runs
    RBSF_TRIGGERCONTACTS = 0x100,   // may touch trigger surfaces
    RBSF_REPORTCOLLISIONS = 0x200,  // collision events go to the controller
    RBSF_MESHSHAPE = 0x400,         // the shape is a mesh shape: pairs per triangle group
    RBSF_REDUCEDVOLUME = 0x800,     // the tree box is the tight box of a sleeping body
    RBSF_NEVERSLEEP = 0x1000,       // the sleep counter never grows
};

class eRigidBodyState {
public:
    // The tree box grows by this on every side, and by up to FAT_MAX_TRAVEL along the velocity.
    static constexpr float FAT_MARGIN = 0.1f;
    static constexpr float FAT_TRAVEL_TIME = 0.1f;
    static constexpr float FAT_MAX_TRAVEL = 0.5f;

    // Identity, zero velocities, empty box, RBSF_SLEEPING, nothing attached; the next serial.
    eRigidBodyState();
    eRigidBodyState(const eRigidBodyState&) = delete;
    eRigidBodyState& operator=(const eRigidBodyState&) = delete;

    uint16_t GetFlags() const { return nFlags; }
    // flags = (flags & ~off) | on.
    void SetFlags(uint16_t on, uint16_t off) { nFlags = uint16_t((nFlags & ~off) | on); }
    bool HasFlags(uint16_t flags) const { return (nFlags & flags) != 0; }

    const mMatrix4& GetTransform() const { return transform; }
    const mVector3& GetPosition() const { return transform.m_pos; }
    // Writes the position, then refits the tree node.
    void SetPosition(const mVector3& position);
    // Copies the whole transform; refits the tree node when refit is set.
    void SetTransform(const mMatrix4& matrix, bool refit);
    // Stores the shape; a mesh shape sets RBSF_MESHSHAPE (never cleared here).
    void SetShape(eShape* shape);
    // Stable id: bodies made in the same order get the same serials, wherever they live in memory.
    uint32_t GetSerial() const { return m_nSerial; }

    // The shape's box at the body's transform.
    void ComputeTightBox(mBox& out) const;
    // The tree box, computed first when empty.
    void GetFatBox(mBox& out);
    // Empties the tree box so that the next GetFatBox recomputes it.
    void ClearBounds() { box.SetEmpty(); }
    // Sleeping: the tight box (RBSF_REDUCEDVOLUME). Awake: the tight box grown by FAT_MARGIN and
    // swept along the velocity by min(speed x FAT_TRAVEL_TIME, FAT_MAX_TRAVEL).
    void ComputeFatBox();
    // Inside a world: sets RBSF_INWORLD and, unless an awake body still lies inside its tree box,
    // recomputes the box and has the broadphase move the body and run its pass.
    void UpdateTreeNode();
    // A sleeping body not yet reduced refits to its tight box.
    void ReduceVolume();

    // The broadphase moves each pair of the ring to the list ring its bodies' sleep matches.
    void RelistPairs();
    // The pair after pair in this body's ring.
    eCollisionPair* GetNextPair(const eCollisionPair* pair) const;
    // Inserts the pair before the first pair (or as the only one).
    void AddPair(eCollisionPair* pair);
    // Unlinks the pair; its links on this body's side become null.
    void RemovePair(eCollisionPair* pair);

    mMatrix4 transform;
    mVector3 vLinearVelocity;
    mVector3 vAngularVelocity;  // in the body's own frame
    mVector3 vPseudoVelocity;
    // Position-only spin in the body's own frame, turning the body in the next position step only:
    // the penetration rows correct where each contact is, so a body resting on its low corners
    // turns back flat without gaining speed.
    mVector3 vPseudoAngularVelocity;
    mBox box;  // tree box
    eGeom* pGeom = nullptr;
    ePhysicsController* pController = nullptr;
    uint16_t nFlags = RBSF_SLEEPING;
    uint8_t nSubObject = 0;
    eCollisionPair* pFirstPair = nullptr;
    eSurface* hSurface = nullptr;
    eShape* pShape = nullptr;
    uint32_t collisionMask = 0;
    uint32_t nSubObjectMask = 0;
    eRigidBodyState* pPrevObject = nullptr;
    eRigidBodyState* pNextObject = nullptr;
    eDynamicAABBNode* pTreeNode = nullptr;

private:
    // Which side of the pair this body is: true for A.
    bool IsSideA(const eCollisionPair* pair) const;
    static eCollisionPair*& NextLink(eCollisionPair* pair, bool sideA);
    static eCollisionPair*& PrevLink(eCollisionPair* pair, bool sideA);

    uint32_t m_nSerial;
};
