#pragma once
// The broadphase's spatial index: a dynamic ternary tree of boxes over rigid bodies. Every body sits
// in the object ring of one node; nodes split lazily when a refining walk passes a node with at
// least SPLIT_OBJECTS objects (child 0 straddles the split point, 1 lies below it, 2 above), bodies
// move between nodes as their tree boxes change and emptied nodes fold back. Nodes come from a fixed
// store; when it runs out the tree keeps objects higher up and stays correct, only less balanced.
// Main thread only.

#include <cstdint>

#include "mmath/mbox.h"

class cMemPool;
class eDynamicAABBNodeStore;
class eRigidBodyState;

class eDynamicAABBNode {
public:
    static constexpr int NUM_CHILDREN = 3;
    static constexpr int SPLIT_OBJECTS = 4;

    // Empty bounds, zero split point and axis, no links, both flags clear.
    eDynamicAABBNode();

    eDynamicAABBNode* GetParent() const { return m_pParent; }
    // Recomputes the bounds when invalid, then copies them.
    void GetBounds(mBox& out);
    // Bounds = the union of the objects' tree boxes and the children's bounds; marks them valid.
    void RecomputeBounds();
    // This node's and its ancestors' bounds become invalid.
    void InvalidateUpward();
    // Each valid bounds from here to the root takes the union with the box.
    void GrowUpward(const mBox& b);
    // -1 (stay) when unsplit or the box is over 1/8 of the node's volume; else 0 straddling the
    // split point on the axis, 1 below, 2 above.
    int ChildIndex(const mBox& b);

    // Appends the object to the ring (pTreeNode set, count + 1); bounds untouched.
    void LinkObject(eRigidBodyState* object);
    // Takes the object out of the ring (pTreeNode null, count - 1).
    void UnlinkObject(eRigidBodyState* object);
    // Descends from here by child index (allocating missing children; stopping where none can be
    // had), links the object there and grows the bounds upward; the node it joined.
    eDynamicAABBNode* InsertObject(eRigidBodyState* object, eDynamicAABBNodeStore& store);
    // Unlinks the object; with prune, invalidates the bounds upward and collapses this node.
    void RemoveObject(eRigidBodyState* object, bool prune, eDynamicAABBNodeStore& store);
    // Re-places an object held here after its tree box changed.
    void UpdateObject(eRigidBodyState* object, eDynamicAABBNodeStore& store);
    // Splits an unsplit node holding at least SPLIT_OBJECTS objects.
    void SplitIfNeeded(eDynamicAABBNodeStore& store);
    // Splits at the mean object centre on the bounds' longest axis (z on ties).
    void Split(eDynamicAABBNodeStore& store);
    // Folds an empty leaf into its parent (recursively) or a one-child node into its parent.
    void Collapse(eDynamicAABBNodeStore& store);
    // Clears the child's slot and frees it; a node left with no children becomes unsplit.
    void RemoveChild(eDynamicAABBNode* child, eDynamicAABBNodeStore& store);
    // Sorts the object ring by position (z, then y, then x).
    void SortObjects();
    int GetChildCount() const;
    // The child's slot, -1 when it is not a child of this node.
    int SlotOf(const eDynamicAABBNode* child) const;

    mBox box;
    mVector3 m_vSplitPoint;
    int32_t m_nSplitAxis;
    eDynamicAABBNode* m_pParent;
    eDynamicAABBNode* m_pNextFree;
    eDynamicAABBNode* m_pChildren[NUM_CHILDREN];
    eRigidBodyState* m_pFirstObject;
    uint16_t m_nObjects;
    bool m_bIsSplit;
    bool m_bBoundsValid;

private:
    eDynamicAABBNode* GetOrAllocChild(int index, eDynamicAABBNodeStore& store);
    // The node a box reaches from here by child index, allocating missing children on the way.
    eDynamicAABBNode* Descend(const mBox& b, eDynamicAABBNodeStore& store);
    // Sorts the objects by child index: kept here, or to the children (all kept when only one
    // child would get any).
    void DistributeObjects(eDynamicAABBNodeStore& store);
};

// The tree's nodes: a fixed array, a free list and the free count. Construction frees the nodes in
// array order, so the first allocation gives the last node.
class eDynamicAABBNodeStore {
public:
    // The array comes from the pool (the global pool when none is given).
    explicit eDynamicAABBNodeStore(int nodeCount, cMemPool* pool = nullptr);
    ~eDynamicAABBNodeStore();
    eDynamicAABBNodeStore(const eDynamicAABBNodeStore&) = delete;
    eDynamicAABBNodeStore& operator=(const eDynamicAABBNodeStore&) = delete;

    // A reset node under the parent; null with the warning "eDynamicAABBTree: Out of free nodes,
    // balancing will not occur properly." when none is free.
    eDynamicAABBNode* AllocNode(eDynamicAABBNode* parent);
    // Resets an empty node (asserted: no objects, no children) and pushes it on the free list.
    void FreeNode(eDynamicAABBNode* node);
    int GetNodeCount() const { return m_nNodes; }
    int GetFreeCount() const { return m_nFreeCount; }

private:
    eDynamicAABBNode* m_pNodes;
    int32_t m_nNodes;
    eDynamicAABBNode* m_pFreeHead;
    int32_t m_nFreeCount;
};

// Walks the objects of one node's ring: start at the first, stop when back at it.
class eDynamicAABBObjectCursor {
public:
    explicit eDynamicAABBObjectCursor(eRigidBodyState* object = nullptr) : m_pObject(object) {}
    eRigidBodyState* Get() const { return m_pObject; }
    void Next();

private:
    eRigidBodyState* m_pObject;
};

// A walk's position on a node. A refining cursor (one with the store) splits the node when it needs
// it before giving bounds or children; a cursor without the store never changes the tree.
class eDynamicAABBCursor {
public:
    eDynamicAABBCursor() : m_pNode(nullptr), m_pStore(nullptr), m_bRefine(false) {}
    eDynamicAABBCursor(eDynamicAABBNode* node, eDynamicAABBNodeStore* store)
        : m_pNode(node), m_pStore(store), m_bRefine(store != nullptr) {}

    bool IsValid() const { return m_pNode != nullptr; }
    eDynamicAABBNode* GetNode() const { return m_pNode; }
    // The node's bounds, refitted when invalid (after a split when refining).
    void GetBounds(mBox& out) const;
    int GetChildCount() const { return eDynamicAABBNode::NUM_CHILDREN; }
    // A cursor on child index with the same store (invalid for a missing child).
    eDynamicAABBCursor GetChild(int index) const;
    bool HasObjects() const { return m_pNode->m_pFirstObject != nullptr; }
    eDynamicAABBObjectCursor GetObjects() const { return eDynamicAABBObjectCursor(m_pNode->m_pFirstObject); }

private:
    void Refine() const;

    eDynamicAABBNode* m_pNode;
    eDynamicAABBNodeStore* m_pStore;
    bool m_bRefine;
};

class eDynamicAABBTree {
public:
    eDynamicAABBTree() : m_pRoot(nullptr), m_pAllocator(nullptr) {}
    eDynamicAABBTree(const eDynamicAABBTree&) = delete;
    eDynamicAABBTree& operator=(const eDynamicAABBTree&) = delete;

    // The node store, set once by the owner.
    void SetAllocator(eDynamicAABBNodeStore* store) { m_pAllocator = store; }
    eDynamicAABBNodeStore* GetAllocator() const { return m_pAllocator; }
    eDynamicAABBNode* GetRoot() const { return m_pRoot; }

    // Creates the root on first use; with descend the object goes down to its node, else it joins
    // the root.
    void Insert(eRigidBodyState* object, bool descend);
    // Takes the object out of its node; with collapse the emptied nodes fold back.
    void Remove(eRigidBodyState* object, bool collapse);
    // Moves the object after its tree box changed.
    void Update(eRigidBodyState* object);
    // Every object moves to the root (children before their node), every other node is freed, and
    // with sort the root's ring is put in position order.
    void CollapseAll(bool sort);
    void Rebuild() { CollapseAll(true); }

    // A refining cursor on the root (the broadphase's query).
    eDynamicAABBCursor GetCursor() const { return eDynamicAABBCursor(m_pRoot, m_pAllocator); }
    // A cursor on the root that never splits (the save-game walk).
    eDynamicAABBCursor Root() const { return eDynamicAABBCursor(m_pRoot, nullptr); }

private:
    void FlattenInto(eDynamicAABBNode* node);
    void FreeBelow(eDynamicAABBNode* node);

    eDynamicAABBNode* m_pRoot;
    eDynamicAABBNodeStore* m_pAllocator;
};
