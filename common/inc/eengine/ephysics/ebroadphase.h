#pragma once
// Finds the pairs of bodies that may touch. Every body in a world sits in the dynamic AABB tree;
// every candidate pair is in the ordered pair set and in one of two list rings (active pairs, which
// the step collides, and inactive ones whose bodies all sleep). A body's pass runs whenever its
// tree box changes: it queries the tree (and the static world) with the box, makes missing pairs
// and removes the ones no longer found. Nodes and pairs come from fixed stores made once; queries
// use a stack carved with them. Main thread only.

#include <cstdint>

#include "ccore/cfixedsizeallocator.h"
#include "ccore/csortedset.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/edynamicaabbtree.h"
#include "mmath/mvolume.h"

class cMemPool;
class eCollisionBins;
class eGeom;
class eRigidBodyState;
class eShape;

class eBroadphase {
public:
    using cPairNode = cSortedSetNode<eCollisionPair>;
    using cPairSet = cSortedSet<eCollisionPair, cFixedSizeAllocator<cPairNode>>;

    // The static query: the static collision infos near the body whose boxes meet the query box, into
    // the bins (in the order found). The models install it; without it bodies meet no static world.
    using StaticQueryHook = void (*)(eRigidBodyState* body, const mBox& query, eCollisionBins& bins);
    static void SetStaticQueryHook(StaticQueryHook hook) { s_pStaticQuery = hook; }

    // Stores for the node and pair capacities, from the pool (the global pool when none is given).
    eBroadphase(int nodeCount, int pairCount, cMemPool* pool = nullptr);
    // Every pair goes, unlinked from its bodies; bodies still in the tree are left as they are.
    ~eBroadphase();
    eBroadphase(const eBroadphase&) = delete;
    eBroadphase& operator=(const eBroadphase&) = delete;

    // Inserts the body into the tree (descending); its pass runs unless it is RBSF_FOLLOWSMODEL.
    void AddBody(eRigidBodyState* body);
    // Clears RBSF_INWORLD, takes the body out of the tree, removes its pairs, empties its box.
    void RemoveBody(eRigidBodyState* body);
    // Moves the body in the tree after its box changed, then runs its pass.
    void UpdateBody(eRigidBodyState* body);
    // One body's pass (RBSF_INWORLD bodies only): marks its pairs stale, finds or makes the pairs of
    // every overlap, then removes the pairs still stale.
    void BroadphaseBody(eRigidBodyState* body);

    // The pair of the two bodies (A first in serial order), found or made when the filter passes;
    // null otherwise, and for a simulated-against-mesh pair, whose per-group pairs are made instead.
    eCollisionPair* FindOrAddPair(eRigidBodyState* x, eRigidBodyState* y);
    // One pair per triangle group of the mesh-shaped side (always B).
    void AddMeshPartPairs(eRigidBodyState* x, eRigidBodyState* y);
    // The pair of a body and a static sub-object, linked into the body's ring only.
    eCollisionPair* FindOrAddStaticPair(eRigidBodyState* body, eGeom* geom, eShape* shape, uint16_t sub);
    // Removes the body's pairs that still carry the stale flag.
    void RemoveStalePairs(eRigidBodyState* body);
    // Removes every pair of the body.
    void RemoveAllPairs(eRigidBodyState* body);
    // Removes every pair whose static side is the geom.
    void RemoveStaticPairsOf(const eGeom* geom);
    // Moves the pair to the list ring its bodies' sleep calls for.
    void Relist(eCollisionPair* pair);

    // The reproducible order for save games: the tree collapsed and sorted, every body refitted in
    // position order, both rings sorted by pair position, and no cached impulse or constraint kept.
    void Canonicalize();
    // Empties every body's box, then refits them in the root ring's order.
    void ReinsertAll();

    eDynamicAABBTree& GetAABBTree() { return m_tree; }
    eCollisionPair* GetFirstActivePair() const { return m_pFirstActive; }
    eCollisionPair* GetFirstInactivePair() const { return m_pFirstInactive; }
    int GetNumPairs() const { return m_pairs.GetSize(); }
    // Bytes the stores of the capacities take (the static query's bins included).
    static uint32_t GetMemorySize(int nodeCount, int pairCount);

private:
    struct QueryEntry {
        eDynamicAABBCursor cursor;
        mVolume containment;
    };

    void QueryTree(eRigidBodyState* body, const mBox& query);
    // The static query's infos, in order, as static pairs.
    void QueryStatic(eRigidBodyState* body, const mBox& query);
    eCollisionPair* FindOrInsert(const eCollisionPair& candidate);
    void RemovePair(eCollisionPair* pair);
    void AddToList(eCollisionPair* pair);
    void RemoveFromList(eCollisionPair* pair);
    eCollisionPair*& ListHead(const eCollisionPair* pair);
    void SortList(eCollisionPair*& head);

    eCollisionPair* m_pFirstActive;
    eCollisionPair* m_pFirstInactive;
    eDynamicAABBNodeStore m_nodes;
    eDynamicAABBTree m_tree;
    cPairSet m_pairs;
    cPairNode* m_pPairStorage;
    QueryEntry* m_pQueryStack;
    int32_t m_nQueryStack;
    eCollisionBins* m_pStaticBins;

    static inline StaticQueryHook s_pStaticQuery = nullptr;
};
