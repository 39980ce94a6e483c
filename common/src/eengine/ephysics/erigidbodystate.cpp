/*
 * Holds the motion state of one body and keeps its place in the broadphase up to date. Moving the
 * body leads to UpdateTreeNode, which refits the tree only once the tight box has left the stored,
 * enlarged one. Each body also heads a circular list of its collision pairs. A pair sits in two
 * such lists at once, so every link access first asks which side of the pair this body is.
 */
#include "eengine/ephysics/erigidbodystate.h"

#include "ccore/cassert.h"
#include "ccore/ctype.h"
#include "eengine/ephysics/ebroadphase.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/edynamicaabbtree.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/eworld/egeom.h"

namespace {
// The mesh shape's type id: its pairs with simulated bodies are made per triangle group.
constexpr int MESH_SHAPE_TYPE_ID = 556;

// Starts at 1 and goes up with each body constructed, so bodies get serials in order of creation.
uint32_t s_nNextSerial = 1;
}  // namespace

eRigidBodyState::eRigidBodyState()
    : transform(mMatrix4::Identity()),
      vLinearVelocity(mVector3::Zero()),
      vAngularVelocity(mVector3::Zero()),
      vPseudoVelocity(mVector3::Zero()),
      vPseudoAngularVelocity(mVector3::Zero()),
      m_nSerial(s_nNextSerial++) {}

void eRigidBodyState::SetPosition(const mVector3& position) {
    transform.m_pos = position;
    UpdateTreeNode();
}

// Without refit the tree keeps the old box until a later call reaches UpdateTreeNode.
void eRigidBodyState::SetTransform(const mMatrix4& matrix, bool refit) {
    transform.Copy(matrix);
    if (refit) UpdateTreeNode();
}

void eRigidBodyState::SetShape(eShape* shape) {
    pShape = shape;
    if (shape && shape->GetType() && shape->GetType()->GetTypeId() == MESH_SHAPE_TYPE_ID)
        SetFlags(RBSF_MESHSHAPE, 0);
}

// A body without a shape is treated as a point: both corners are its position.
void eRigidBodyState::ComputeTightBox(mBox& out) const {
    if (!pShape) {
        out = mBox(transform.m_pos, transform.m_pos);
        return;
    }
    pShape->ComputeAABB(out, transform);
}

void eRigidBodyState::GetFatBox(mBox& out) {
    if (box.IsEmpty()) ComputeFatBox();
    out = box;
}

// A sleeping body gets its tight box, as it is not expected to move. An awake one gets the tight
// box plus a margin, stretched along its velocity, so that small moves stay inside and cost no
// tree update.
void eRigidBodyState::ComputeFatBox() {
    if (HasFlags(RBSF_SLEEPING)) {
        SetFlags(RBSF_REDUCEDVOLUME, 0);
        ComputeTightBox(box);
        return;
    }
    SetFlags(0, RBSF_REDUCEDVOLUME);
    mBox fat;
    ComputeTightBox(fat);
    const mVector3 margin(FAT_MARGIN, FAT_MARGIN, FAT_MARGIN);
    fat.m_min -= margin;
    fat.m_max += margin;
    mVector3 d = vLinearVelocity;
    const float speed = d.Length();
    if (speed > 0.0f) d.Scale(1.0f / speed);
    // The stretch grows with speed up to FAT_MAX_TRAVEL. At rest the direction and the travel are
    // both zero, so the moved box equals the padded one and the merge changes nothing.
    const float travel = speed * FAT_TRAVEL_TIME < FAT_MAX_TRAVEL ? speed * FAT_TRAVEL_TIME : FAT_MAX_TRAVEL;
    d.Scale(travel);
    box = fat;
    mBox moved(fat);
    moved.m_min += d;
    moved.m_max += d;
    box.Merge(moved);
}

void eRigidBodyState::UpdateTreeNode() {
    if (!pGeom || !pGeom->GetWorld()) return;
    // The flag is set even for a body that has no tree node yet; the controller's integration
    // steps skip bodies without it.
    SetFlags(RBSF_INWORLD, 0);
    if (!pTreeNode) return;
    // With a margin of 0.1, a tight box from 0 to 1 is stored as -0.1 to 1.1; after a move of 0.05
    // it still fits and the tree is left alone. A sleeping body skips this test, so its box is
    // refitted to the tight one.
    if (!HasFlags(RBSF_SLEEPING) && !box.IsEmpty()) {
        mBox tight;
        ComputeTightBox(tight);
        if (box.Classify(tight) == mVolume::FULL) return;
    }
    ComputeFatBox();
    ePhysics* physics = ePhysics::Get();
    if (!physics) return;
    eBroadphase& broadphase = physics->GetBroadphase();
    broadphase.UpdateBody(this);
    // clang-format off
    cASSERT(pTreeNode && (pTreeNode->GetParent() || pTreeNode == broadphase.GetAABBTree().GetRoot()));
    // clang-format on
}

void eRigidBodyState::ReduceVolume() {
    // clang-format off
    cASSERT(HasFlags(RBSF_SLEEPING) && !HasFlags(RBSF_REDUCEDVOLUME));
    // clang-format on
    UpdateTreeNode();
}

void eRigidBodyState::RelistPairs() {
    ePhysics* physics = ePhysics::Get();
    if (!physics) return;
    for (eCollisionPair* pair = pFirstPair; pair;) {
        // The next pair is read before Relist, so the walk does not depend on what the call does
        // to this pair's links.
        eCollisionPair* next = GetNextPair(pair);
        physics->GetBroadphase().Relist(pair);
        pair = next == pFirstPair ? nullptr : next;
    }
}

bool eRigidBodyState::IsSideA(const eCollisionPair* pair) const { return pair->pA == this; }

// Returns a reference to the link itself, so callers can both read and rewrite it for either side.
eCollisionPair*& eRigidBodyState::NextLink(eCollisionPair* pair, bool sideA) {
    return sideA ? pair->pNextA : pair->pNextB;
}

eCollisionPair*& eRigidBodyState::PrevLink(eCollisionPair* pair, bool sideA) {
    return sideA ? pair->pPrevA : pair->pPrevB;
}

eCollisionPair* eRigidBodyState::GetNextPair(const eCollisionPair* pair) const {
    if (IsSideA(pair)) return pair->pNextA;
    // clang-format off
    cASSERT(pair->pB == this);
    // clang-format on
    return pair->pNextB;
}

// Appends at the end of the ring, just before the first pair. With A and B listed, adding C links
// B to C and C to A, while A stays first. The pair's pA or pB must already name this body, since
// that picks the links used.
void eRigidBodyState::AddPair(eCollisionPair* pair) {
    const bool sideA = IsSideA(pair);
    if (!pFirstPair) {
        NextLink(pair, sideA) = PrevLink(pair, sideA) = pair;
        pFirstPair = pair;
        return;
    }
    eCollisionPair* first = pFirstPair;
    // The neighbours may hold this body on the other side, so the side is worked out afresh for
    // each pair touched.
    eCollisionPair* last = PrevLink(first, IsSideA(first));
    NextLink(pair, sideA) = first;
    PrevLink(pair, sideA) = last;
    NextLink(last, IsSideA(last)) = pair;
    PrevLink(first, IsSideA(first)) = pair;
}

void eRigidBodyState::RemovePair(eCollisionPair* pair) {
    const bool sideA = IsSideA(pair);
    // clang-format off
    cASSERT(pFirstPair != NULL);
    cASSERT(NextLink(pair, sideA) != NULL && PrevLink(pair, sideA) != NULL);
    // clang-format on
    eCollisionPair* next = NextLink(pair, sideA);
    eCollisionPair* prev = PrevLink(pair, sideA);
    // A pair linked to itself is the last one in the ring, so the list becomes empty.
    if (next == pair || !next || !prev) {
        if (pFirstPair == pair) pFirstPair = nullptr;
    } else {
        NextLink(prev, IsSideA(prev)) = next;
        PrevLink(next, IsSideA(next)) = prev;
        if (pFirstPair == pair) pFirstPair = next;
    }
    // Cleared links mark the pair as unlisted on this side; the other body's links are untouched.
    NextLink(pair, sideA) = PrevLink(pair, sideA) = nullptr;
}
