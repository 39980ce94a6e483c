/*
 * Keeps the set of collision pairs in step with the rigid bodies. Bodies sit in a bounding box
 * tree; when one is updated, its pairs are marked stale, the tree and the static geometry are
 * queried with its fat box, and pairs that neither query found again are removed. A stored pair is
 * linked into the set that owns it, the ring of each body it joins, and either the active or the
 * inactive list, so pairs enter through FindOrInsert and leave through RemovePair, which keep
 * these in agreement. Canonicalize rebuilds the tree and pairs and sorts both lists by position.
 */
#include "eengine/ephysics/ebroadphase.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cmergesortlist.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/csourcepath.h"
#include "eengine/ephysics/ecollisionbins.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "mmath/mvector3order.h"

namespace {

// A null pool means the global one, and a request for zero bytes gives null without touching the
// allocator. Alignment is raised to at least 4: 1 becomes 4, while 8 stays 8.
void* AllocFrom(cMemPool* pool, size_t bytes, uint32_t align) {
    if (bytes == 0) return nullptr;
    if (!pool) pool = cMemPool::GetGlobal();
    return pool->GetAllocator()->Alloc(bytes, align < 4 ? 4 : align, cSOURCE_FILE, __LINE__);
}

// Pair order of the save games: A's position, B's (the origin for a static pair), the sub-index.
struct PairPositionOrder {
    static int Compare(const mVector3& a, const mVector3& b) {
        if (a < b) return -1;
        return b < a ? 1 : 0;
    }
    int operator()(const eCollisionPair& a, const eCollisionPair& b) const {
        if (int c = Compare(a.pA->GetPosition(), b.pA->GetPosition())) return c;
        const mVector3 pa = a.pB ? a.pB->GetPosition() : mVector3::Zero();
        const mVector3 pb = b.pB ? b.pB->GetPosition() : mVector3::Zero();
        if (int c = Compare(pa, pb)) return c;
        return a.nSubIndex < b.nSubIndex ? -1 : (a.nSubIndex > b.nSubIndex ? 1 : 0);
    }
};

// The number of pairs in the body's ring.
int CountPairs(const eRigidBodyState* body) {
    // Stops on a null link as well as on the return to the first pair, so an empty ring gives 0
    // and a lone pair linked to itself gives 1.
    int n = 0;
    for (const eCollisionPair* p = body->pFirstPair; p;) {
        ++n;
        p = body->GetNextPair(p);
        if (p == body->pFirstPair) break;
    }
    return n;
}

int MeshGroupCount(const eShape* shape) {
    return shape ? static_cast<const eMeshShape*>(shape)->GetNumGroups() : 0;
}

}  // namespace

eBroadphase::eBroadphase(int nodeCount, int pairCount, cMemPool* pool)
    : m_pFirstActive(nullptr),
      m_pFirstInactive(nullptr),
      m_nodes(nodeCount, pool),
      m_pPairStorage(nullptr),
      m_pQueryStack(nullptr),
      m_nQueryStack(0),
      m_pStaticBins(nullptr) {
    // The tree takes its nodes from m_nodes, so this must come before the first insert.
    m_tree.SetAllocator(&m_nodes);
    if (pairCount > 0) {
        m_pPairStorage = static_cast<cPairNode*>(
            AllocFrom(pool, sizeof(cPairNode) * size_t(pairCount), alignof(cPairNode)));
        if (m_pPairStorage) m_pairs.GetNodeStore().Init(pairCount, m_pPairStorage);
    }
    // A query pushes each node at most once.
    const int entries = m_nodes.GetNodeCount();
    m_pQueryStack =
        static_cast<QueryEntry*>(AllocFrom(pool, sizeof(QueryEntry) * size_t(entries), alignof(QueryEntry)));
    if (m_pQueryStack) m_nQueryStack = entries;
    // Carved once: a body's pass runs often and the bins are large.
    if (void* bins = AllocFrom(pool, sizeof(eCollisionBins), alignof(eCollisionBins)))
        m_pStaticBins = new (bins) eCollisionBins;
}

eBroadphase::~eBroadphase() {
    // Unlinked one by one, so that no body keeps a ring into the freed storage.
    while (m_pFirstActive) RemovePair(m_pFirstActive);
    while (m_pFirstInactive) RemovePair(m_pFirstInactive);
    if (m_pPairStorage) cMemFree(m_pPairStorage);
    if (m_pQueryStack) cMemFree(m_pQueryStack);
    if (m_pStaticBins) {
        m_pStaticBins->~eCollisionBins();
        cMemFree(m_pStaticBins);
    }
}

// Mirrors what the constructor allocates: tree nodes, one query entry per node, the pair nodes and
// one set of bins. A new allocation there needs a matching term here.
uint32_t eBroadphase::GetMemorySize(int nodeCount, int pairCount) {
    const size_t nodes =
        sizeof(eDynamicAABBNode) * size_t(nodeCount) + sizeof(QueryEntry) * size_t(nodeCount);
    return uint32_t(nodes + sizeof(cPairNode) * size_t(pairCount) + sizeof(eCollisionBins));
}

void eBroadphase::AddBody(eRigidBodyState* body) {
    mBox b;
    body->GetFatBox(b);
    m_tree.Insert(body, true);
    // A body with this flag enters the tree, where other bodies' queries can find it, but gets no
    // pass of its own here.
    if (!body->HasFlags(RBSF_FOLLOWSMODEL)) BroadphaseBody(body);
}

void eBroadphase::RemoveBody(eRigidBodyState* body) {
    body->SetFlags(0, RBSF_INWORLD);
    m_tree.Remove(body, true);
    // Also takes the pairs out of the other bodies' rings, so nobody keeps a pair that names the
    // removed body.
    RemoveAllPairs(body);
    body->ClearBounds();
}

void eBroadphase::UpdateBody(eRigidBodyState* body) {
    // The tree is brought up to date before the query that walks it.
    m_tree.Update(body);
    BroadphaseBody(body);
}

void eBroadphase::BroadphaseBody(eRigidBodyState* body) {
    if (!body->HasFlags(RBSF_INWORLD)) return;
    static cProfileGroup s_profile("PhysicsUpdate_Broadphase");
    cProfileScope scope(&s_profile);
    const int count = CountPairs(body);
    eCollisionPair* pair = body->pFirstPair;
    // Mark and sweep: FindOrInsert clears the mark on each pair that the two queries find again,
    // and RemoveStalePairs deletes the rest. Surviving pairs thus keep their constraints and
    // impulses. Both queries must run between the marking and the sweep, or live pairs would be
    // lost.
    for (int i = 0; i < count; ++i, pair = body->GetNextPair(pair)) pair->nFlags |= eCollisionPair::CPF_STALE;
    mBox query;
    body->GetFatBox(query);
    QueryTree(body, query);
    QueryStatic(body, query);
    RemoveStalePairs(body);
}

void eBroadphase::QueryTree(eRigidBodyState* body, const mBox& query) {
    if (!m_tree.GetRoot() || !m_pQueryStack) return;
    int top = 0;
    // The root starts as PARTIAL so that its bounds do get classified.
    m_pQueryStack[top++] = {m_tree.GetCursor(), mVolume::PARTIAL};
    while (top > 0) {
        QueryEntry entry = m_pQueryStack[--top];
        mBox bounds;
        entry.cursor.GetBounds(bounds);
        // clang-format off
        cASSERT(entry.containment != mVolume::NONE);
        // clang-format on
        if (entry.containment != mVolume::FULL) entry.containment = query.Classify(bounds);
        if (entry.containment == mVolume::NONE) continue;
        eDynamicAABBObjectCursor objects = entry.cursor.GetObjects();
        for (int i = entry.cursor.GetNode()->m_nObjects; i > 0; --i, objects.Next()) {
            eRigidBodyState* other = objects.Get();
            if (other != body && query.Classify(other->box) != mVolume::NONE) FindOrAddPair(body, other);
        }
        for (int i = 0; i < entry.cursor.GetChildCount(); ++i) {
            eDynamicAABBCursor child = entry.cursor.GetChild(i);
            if (child.IsValid() && top < m_nQueryStack) m_pQueryStack[top++] = {child, entry.containment};
        }
    }
}

void eBroadphase::QueryStatic(eRigidBodyState* body, const mBox& query) {
    // Leaving early adds nothing and clears no marks, so during a body's pass its old static pairs
    // are then swept away as stale.
    if (!s_pStaticQuery || !m_pStaticBins || !body->pGeom) return;
    // The bins are shared by all passes, so results of the previous body must go first.
    m_pStaticBins->Clear();
    s_pStaticQuery(body, query, *m_pStaticBins);
    for (int i = 0; i < m_pStaticBins->GetNumStatic(); ++i) {
        const eCollisionInfo& info = m_pStaticBins->GetStatic(i);
        FindOrAddStaticPair(body, info.pGeom, info.pShape, info.nTriangle);
    }
}

eCollisionPair* eBroadphase::FindOrAddPair(eRigidBodyState* x, eRigidBodyState* y) {
    eRigidBodyState* a = x;
    eRigidBodyState* b = y;
    // The lower serial goes first, so that (x, y) and (y, x) build the same key. With serials 7
    // and 3, body 3 becomes A whichever of the two ran the query.
    if (b->GetSerial() < a->GetSerial()) {
        a = y;
        b = x;
    }
    eCollisionPair candidate(a, b, nullptr, nullptr, 0);
    if (candidate.HasMeshSide()) {
        // A mesh yields one pair per group, so there is no single pair to return; null here does
        // not mean that nothing was added.
        AddMeshPartPairs(a, b);
        return nullptr;
    }
    if (!candidate.ShouldCollide()) return nullptr;
    return FindOrInsert(candidate);
}

void eBroadphase::AddMeshPartPairs(eRigidBodyState* x, eRigidBodyState* y) {
    // If both bodies are meshes, the first argument is the one split into groups. FindOrAddPair
    // passes them in serial order, which makes that choice the same from either side.
    eRigidBodyState* mesh = x->HasFlags(RBSF_MESHSHAPE) ? x : (y->HasFlags(RBSF_MESHSHAPE) ? y : nullptr);
    if (!mesh) {
        cASSERTFALSE("Never Here");
        return;
    }
    eRigidBodyState* other = mesh == x ? y : x;
    const int groups = MeshGroupCount(mesh->pShape);
    for (int i = 0; i < groups; ++i) {
        // The mesh is B whatever the serials say, and the group number is the sub-index that tells
        // its pairs apart.
        eCollisionPair candidate(other, mesh, nullptr, nullptr, uint16_t(i));
        if (candidate.ShouldCollide()) FindOrInsert(candidate);
    }
}

eCollisionPair* eBroadphase::FindOrAddStaticPair(eRigidBodyState* body, eGeom* geom, eShape* shape,
                                                 uint16_t sub) {
    eCollisionPair candidate(body, nullptr, geom, shape, sub);
    if (!candidate.ShouldCollide()) return nullptr;
    return FindOrInsert(candidate);
}

eCollisionPair* eBroadphase::FindOrInsert(const eCollisionPair& candidate) {
    cPairSet::cIterator found = m_pairs.Find(candidate);
    if (found.IsValid()) {
        found->nFlags &= uint16_t(~eCollisionPair::CPF_STALE);
        return &found.Get();
    }
    cPairSet::cIterator added = m_pairs.Insert(candidate);
    // A failed insert leaves rings and lists untouched, and the caller gets null.
    if (!added.IsValid()) return nullptr;
    // Rings and lists hold the address of the stored element, not of the candidate, so linking has
    // to wait until the insert is done.
    eCollisionPair* pair = &added.Get();
    pair->pA->AddPair(pair);
    if (pair->pB) pair->pB->AddPair(pair);
    AddToList(pair);
    return pair;
}

void eBroadphase::RemovePair(eCollisionPair* pair) {
    pair->FreeConstraints();
    pair->pA->RemovePair(pair);
    if (pair->pB) pair->pB->RemovePair(pair);
    RemoveFromList(pair);
    // The key is a separate copy, so that Erase does not look up an element through a reference to
    // the very node it removes. Unlinking comes first because it still reads the pair.
    const eCollisionPair key(pair->pA, pair->pB, pair->pStaticGeom, pair->pStaticShape, pair->nSubIndex);
    m_pairs.Erase(key);
}

void eBroadphase::RemoveStalePairs(eRigidBodyState* body) {
    // The count is taken up front because removals can replace the first pair and so spoil a test
    // for the end of the ring. The next pair is read before the current one is erased.
    const int count = CountPairs(body);
    eCollisionPair* pair = body->pFirstPair;
    for (int i = 0; i < count; ++i) {
        eCollisionPair* next = body->GetNextPair(pair);
        if (pair->nFlags & eCollisionPair::CPF_STALE) RemovePair(pair);
        pair = next;
    }
}

void eBroadphase::RemoveAllPairs(eRigidBodyState* body) {
    while (body->pFirstPair) RemovePair(body->pFirstPair);
}

void eBroadphase::RemoveStaticPairsOf(const eGeom* geom) {
    for (eCollisionPair* head : {m_pFirstActive, m_pFirstInactive}) {
        int count = 0;
        for (eCollisionPair* p = head; p && (count == 0 || p != head); p = p->pNext) ++count;
        eCollisionPair* pair = head;
        for (int i = 0; i < count; ++i) {
            // RemoveFromList nulls the links, so the successor is read first. The count ends the
            // walk even if the head itself is removed.
            eCollisionPair* next = pair->pNext;
            if (!pair->pB && pair->pStaticGeom == geom) RemovePair(pair);
            pair = next;
        }
    }
}

// Chooses by the stored flag, which records the list the pair is in, and not by IsInactive(),
// which can have changed since. Returned by reference so that callers can replace the head.
eCollisionPair*& eBroadphase::ListHead(const eCollisionPair* pair) {
    return (pair->nFlags & eCollisionPair::CPF_INACTIVE) ? m_pFirstInactive : m_pFirstActive;
}

void eBroadphase::AddToList(eCollisionPair* pair) {
    // The flag is set before ListHead reads it; the other way round, the pair could land in the
    // wrong list.
    if (pair->IsInactive()) {
        pair->nFlags |= eCollisionPair::CPF_INACTIVE;
    } else {
        pair->nFlags &= uint16_t(~eCollisionPair::CPF_INACTIVE);
    }
    eCollisionPair*& head = ListHead(pair);
    if (!head) {
        head = pair->pNext = pair->pPrev = pair;
        return;
    }
    // Appends at the tail, which is head->pPrev. With A and B listed, C goes between B and A, and
    // A stays the head.
    pair->pNext = head;
    pair->pPrev = head->pPrev;
    head->pPrev->pNext = pair;
    head->pPrev = pair;
}

void eBroadphase::RemoveFromList(eCollisionPair* pair) {
    eCollisionPair*& head = ListHead(pair);
    if (pair->pNext == pair) {
        head = nullptr;
    } else {
        pair->pPrev->pNext = pair->pNext;
        pair->pNext->pPrev = pair->pPrev;
        if (head == pair) head = pair->pNext;
    }
    pair->pNext = pair->pPrev = nullptr;
}

void eBroadphase::Relist(eCollisionPair* pair) {
    const bool listedInactive = (pair->nFlags & eCollisionPair::CPF_INACTIVE) != 0;
    // The flag tells where the pair is listed, IsInactive() where it belongs. Removal must run
    // while the flag still has its old value, and AddToList then renews it.
    if (listedInactive == pair->IsInactive()) return;
    RemoveFromList(pair);
    AddToList(pair);
}

void eBroadphase::Canonicalize() {
    m_tree.CollapseAll(true);
    ReinsertAll();
    // Sorting follows the reinsertion because that adds and removes pairs, which would disturb a
    // sorted list.
    SortList(m_pFirstActive);
    SortList(m_pFirstInactive);
    for (eCollisionPair* head : {m_pFirstActive, m_pFirstInactive}) {
        eCollisionPair* pair = head;
        for (bool first = true; pair && (first || pair != head); first = false, pair = pair->pNext) {
            // Drops what a pair carries over from earlier steps, so that the result does not
            // depend on how the pairs came about.
            pair->FreeConstraints();
            for (float& impulse : pair->fFrictionImpulse) impulse = 0.0f;
            pair->nFlags &= uint16_t(~eCollisionPair::CPF_SEPARATED);
        }
    }
}

void eBroadphase::SortList(eCollisionPair*& head) {
    head = MergeSortList<eCollisionPair, &eCollisionPair::pNext, &eCollisionPair::pPrev>(head,
                                                                                         PairPositionOrder());
}

void eBroadphase::ReinsertAll() {
    eDynamicAABBNode* root = m_tree.GetRoot();
    if (!root) return;
    // After the collapse every body is in the root's ring. The ring is taken out whole and each body
    // goes back in its order, so that the splits that refits cause never reorder the walk.
    eRigidBodyState* pending = root->m_pFirstObject;
    // All bodies forget their old node and bounds before the first one is inserted again. The
    // count, not a null link, ends the walk, since the ring is circular.
    for (int i = root->m_nObjects; i > 0; --i, pending = pending->pNextObject) {
        pending->ClearBounds();
        pending->pTreeNode = nullptr;
    }
    pending = root->m_pFirstObject;
    root->m_pFirstObject = nullptr;
    root->m_nObjects = 0;
    root->m_bBoundsValid = false;
    while (pending) {
        eRigidBodyState* body = pending;
        // The successor is read and the body unlinked before Insert, which puts the body into a
        // node's ring through the same links. A body that is its own successor is the last.
        pending = body->pNextObject == body ? nullptr : body->pNextObject;
        body->pPrevObject->pNextObject = body->pNextObject;
        body->pNextObject->pPrevObject = body->pPrevObject;
        body->ComputeFatBox();
        m_tree.Insert(body, false);
        // The query sees just the bodies already back in the tree. If A, B and C overlap, A's pass
        // drops A-B and A-C, B's pass adds A-B again, and C's pass adds the other two. Body pairs
        // are therefore created anew in ring order.
        UpdateBody(body);
    }
}
