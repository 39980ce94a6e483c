/*
 * Keeps rigid body states in a tree of bounding boxes that is refined while it is walked. Each
 * node holds a circular list of objects and up to three children taken from a fixed store, and an
 * object's pTreeNode leads Remove and Update straight to its node. A node is split only when a
 * refining cursor reaches it with enough objects. Boxes are cached behind m_bBoundsValid:
 * additions grow the valid ones up to the root, while pruning removals mark them for recomputation
 * on the next read. If the store has no node for a child, the object stays one level higher.
 */
#include "eengine/ephysics/edynamicaabbtree.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cmergesortlist.h"
#include "ccore/csourcepath.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "mmath/mvector3order.h"

namespace {

float Volume(const mBox& b) {
    mVector3 size;
    size.Sub(b.m_max, b.m_min);
    return size.x * size.y * size.z;
}

// A ring of objects threaded through their links, built up outside any node.
struct ObjectRing {
    eRigidBodyState* pFirst = nullptr;

    void Append(eRigidBodyState* object) {
        if (!pFirst) {
            object->pPrevObject = object->pNextObject = pFirst = object;
            return;
        }
        eRigidBodyState* last = pFirst->pPrevObject;
        object->pPrevObject = last;
        object->pNextObject = pFirst;
        last->pNextObject = object;
        pFirst->pPrevObject = object;
    }
    // Links every object of the ring into the node, in ring order.
    void MoveTo(eDynamicAABBNode* node) {
        eRigidBodyState* object = pFirst;
        while (object) {
            // The last object still points at pFirst, even after pFirst has moved to the node, so
            // this comparison ends the walk. The next object is read first because linking
            // overwrites it.
            eRigidBodyState* next = object->pNextObject == pFirst ? nullptr : object->pNextObject;
            node->LinkObject(object);
            object = next;
        }
        pFirst = nullptr;
    }
};

// The node's objects taken out of it into a ring of their own.
ObjectRing TakeObjects(eDynamicAABBNode* node) {
    ObjectRing ring;
    ring.pFirst = node->m_pFirstObject;
    // Counting down, not watching for the first object, also covers an empty node, where the null
    // pointer is never followed. The links between the objects are kept, so the ring stays whole.
    for (eRigidBodyState* object = ring.pFirst; node->m_nObjects > 0; object = object->pNextObject) {
        object->pTreeNode = nullptr;
        --node->m_nObjects;
    }
    node->m_pFirstObject = nullptr;
    return ring;
}

struct PositionOrder {
    int operator()(const eRigidBodyState& a, const eRigidBodyState& b) const {
        if (a.GetPosition() < b.GetPosition()) return -1;
        return b.GetPosition() < a.GetPosition() ? 1 : 0;
    }
};

}  // namespace

eDynamicAABBNode::eDynamicAABBNode()
    : m_vSplitPoint(mVector3::Zero()),
      m_nSplitAxis(0),
      m_pParent(nullptr),
      m_pNextFree(nullptr),
      m_pChildren{nullptr, nullptr, nullptr},
      m_pFirstObject(nullptr),
      m_nObjects(0),
      m_bIsSplit(false),
      m_bBoundsValid(false) {}

void eDynamicAABBNode::GetBounds(mBox& out) {
    if (!m_bBoundsValid) RecomputeBounds();
    out = box;
}

void eDynamicAABBNode::RecomputeBounds() {
    box.SetEmpty();
    eDynamicAABBObjectCursor cursor(m_pFirstObject);
    for (int i = 0; i < m_nObjects; ++i, cursor.Next()) box.Merge(cursor.Get()->box);
    for (eDynamicAABBNode* child : m_pChildren) {
        if (!child) continue;
        mBox childBounds;
        child->GetBounds(childBounds);
        box.Merge(childBounds);
    }
    m_bBoundsValid = true;
}

void eDynamicAABBNode::InvalidateUpward() {
    for (eDynamicAABBNode* node = this; node; node = node->m_pParent) node->m_bBoundsValid = false;
}

// Growing may leave a valid box larger than needed but not too small, which suits additions.
// Invalid boxes are skipped because they get rebuilt from their contents, so the object must be
// linked before they are next read.
void eDynamicAABBNode::GrowUpward(const mBox& b) {
    for (eDynamicAABBNode* node = this; node; node = node->m_pParent)
        if (node->m_bBoundsValid) node->box.Merge(b);
}

// Gives -1 for an object that stays in this node, 1 for one wholly below the split, 2 for one
// wholly above it and 0 for one that straddles or touches it. With the split at 5, a span of 1 to
// 3 gives 1, 6 to 8 gives 2 and 4 to 6 gives 0.
int eDynamicAABBNode::ChildIndex(const mBox& b) {
    if (!m_bIsSplit) return -1;
    mBox bounds;
    GetBounds(bounds);
    // Large objects stay high, so that no object needs to be held twice.
    if (Volume(b) > Volume(bounds) * 0.125f) return -1;
    const float centre = (b.m_min[m_nSplitAxis] + b.m_max[m_nSplitAxis]) * 0.5f;
    const float half = (b.m_max[m_nSplitAxis] - b.m_min[m_nSplitAxis]) * 0.5f;
    const float split = m_vSplitPoint[m_nSplitAxis];
    if (split > centre + half) return 1;
    if (split < centre - half) return 2;
    return 0;
}

int eDynamicAABBNode::SlotOf(const eDynamicAABBNode* child) const {
    for (int i = 0; i < NUM_CHILDREN; ++i)
        if (m_pChildren[i] == child) return i;
    return -1;
}

int eDynamicAABBNode::GetChildCount() const {
    return int(m_pChildren[0] != nullptr) + int(m_pChildren[1] != nullptr) + int(m_pChildren[2] != nullptr);
}

// Leaves the bounds alone; the caller must grow or invalidate them where the contents of the node
// really change.
void eDynamicAABBNode::LinkObject(eRigidBodyState* object) {
    ObjectRing ring{m_pFirstObject};
    ring.Append(object);
    m_pFirstObject = ring.pFirst;
    object->pTreeNode = this;
    ++m_nObjects;
}

void eDynamicAABBNode::UnlinkObject(eRigidBodyState* object) {
    // clang-format off
    cASSERT(object->pTreeNode == this);
    // clang-format on
    if (object->pNextObject == object) {
        m_pFirstObject = nullptr;
    } else {
        object->pPrevObject->pNextObject = object->pNextObject;
        object->pNextObject->pPrevObject = object->pPrevObject;
        if (m_pFirstObject == object) m_pFirstObject = object->pNextObject;
    }
    object->pPrevObject = object->pNextObject = nullptr;
    object->pTreeNode = nullptr;
    --m_nObjects;
}

eDynamicAABBNode* eDynamicAABBNode::GetOrAllocChild(int index, eDynamicAABBNodeStore& store) {
    if (!m_pChildren[index]) m_pChildren[index] = store.AllocNode(this);
    return m_pChildren[index];
}

eDynamicAABBNode* eDynamicAABBNode::InsertObject(eRigidBodyState* object, eDynamicAABBNodeStore& store) {
    eDynamicAABBNode* node = Descend(object->box, store);
    node->LinkObject(object);
    node->GrowUpward(object->box);
    return node;
}

// Walks down while the current node wants the box in a child. A newly allocated child is not
// split, so ChildIndex gives -1 there and the walk ends; a failed allocation ends it at the
// parent.
eDynamicAABBNode* eDynamicAABBNode::Descend(const mBox& b, eDynamicAABBNodeStore& store) {
    eDynamicAABBNode* node = this;
    for (int index = node->ChildIndex(b); index >= 0; index = node->ChildIndex(b)) {
        eDynamicAABBNode* child = node->GetOrAllocChild(index, store);
        if (!child) break;
        node = child;
    }
    return node;
}

void eDynamicAABBNode::RemoveObject(eRigidBodyState* object, bool prune, eDynamicAABBNodeStore& store) {
    UnlinkObject(object);
    // Without pruning the node stays in place even when empty, and its box may be loose but still
    // encloses what is left.
    if (!prune) return;
    InvalidateUpward();
    Collapse(store);
}

void eDynamicAABBNode::UpdateObject(eRigidBodyState* object, eDynamicAABBNodeStore& store) {
    const mBox& b = object->box;
    if (box.m_min == b.m_min && box.m_max == b.m_max) return;
    // Climb to a node that holds the box and that its parent would still choose for it: the node's
    // own bounds already include the moved object, so containment alone would never let it leave.
    eDynamicAABBNode* from = this;
    for (mBox bounds; from->m_pParent; from = from->m_pParent) {
        from->GetBounds(bounds);
        if (bounds.Classify(b) == mVolume::FULL &&
            from->m_pParent->SlotOf(from) == from->m_pParent->ChildIndex(b))
            break;
    }
    eDynamicAABBNode* target = from->Descend(b, store);
    if (target != this) {
        UnlinkObject(object);
        // The old path is invalidated before the target grows, so GrowUpward skips the shared
        // ancestors and they are rebuilt later. Collapse comes last because it may free this node.
        InvalidateUpward();
        target->LinkObject(object);
        target->GrowUpward(b);
        Collapse(store);
        return;
    }
    GrowUpward(b);
    // A face the object touched may have to move in.
    for (eDynamicAABBNode* node = this; node; node = node->m_pParent) {
        for (int axis = 0; axis < 3 && node->m_bBoundsValid; ++axis)
            if (node->box.m_min[axis] >= b.m_min[axis] || node->box.m_max[axis] <= b.m_max[axis])
                node->m_bBoundsValid = false;
    }
}

void eDynamicAABBNode::SplitIfNeeded(eDynamicAABBNodeStore& store) {
    if (!m_bIsSplit && m_nObjects >= SPLIT_OBJECTS) Split(store);
}

void eDynamicAABBNode::Split(eDynamicAABBNodeStore& store) {
    // clang-format off
    cASSERT(!m_bIsSplit);
    cASSERT(m_pFirstObject);
    // clang-format on
    if (m_bIsSplit || !m_pFirstObject) return;
    mVector3 sum = mVector3::Zero();
    eDynamicAABBObjectCursor cursor(m_pFirstObject);
    for (int i = 0; i < m_nObjects; ++i, cursor.Next()) {
        mVector3 centre;
        centre.Add(cursor.Get()->box.m_min, cursor.Get()->box.m_max);
        // The variable holds min plus max, so the weight of a half makes it the true centre: a
        // span of 2 to 4 adds 3.
        sum.AddScaled(centre, 0.5f);
    }
    m_vSplitPoint.SetScaled(sum, 1.0f / float(m_nObjects));
    // Must be set before the objects are distributed, as ChildIndex answers -1 for every box while
    // the flag is clear.
    m_bIsSplit = true;
    mBox bounds;
    // Also makes the cached box valid while the objects are still linked. DistributeObjects
    // empties the node first, and a recomputation from inside ChildIndex at that point would
    // measure an empty node.
    GetBounds(bounds);
    mVector3 s;
    s.Sub(bounds.m_max, bounds.m_min);
    m_nSplitAxis = (s.x > s.y && s.x > s.z) ? 0 : (s.y > s.x && s.y > s.z) ? 1 : 2;
    DistributeObjects(store);
    for (eDynamicAABBNode* child : m_pChildren)
        if (child) child->RecomputeBounds();
}

void eDynamicAABBNode::DistributeObjects(eDynamicAABBNodeStore& store) {
    ObjectRing all = TakeObjects(this);
    ObjectRing keep;
    ObjectRing lists[NUM_CHILDREN];
    for (eRigidBodyState* object = all.pFirst; object;) {
        eRigidBodyState* next = object->pNextObject == all.pFirst ? nullptr : object->pNextObject;
        const int index = ChildIndex(object->box);
        (index < 0 ? keep : lists[index]).Append(object);
        object = next;
    }
    keep.MoveTo(this);
    const int used =
        int(lists[0].pFirst != nullptr) + int(lists[1].pFirst != nullptr) + int(lists[2].pFirst != nullptr);
    for (int i = 0; i < NUM_CHILDREN; ++i) {
        if (!lists[i].pFirst) continue;
        // If only one slot would be filled, the children would separate nothing, so those objects
        // stay here, as they do when the store runs out. The node remains marked as split, so
        // SplitIfNeeded does not try again.
        eDynamicAABBNode* child = used == 1 ? nullptr : GetOrAllocChild(i, store);
        lists[i].MoveTo(child ? child : this);
    }
}

// May free this node, so callers must not touch it afterwards. An empty node without children is
// removed and the check moves on to its parent, while an empty root stays allocated and only drops
// its split.
void eDynamicAABBNode::Collapse(eDynamicAABBNodeStore& store) {
    const int children = GetChildCount();
    if (m_nObjects == 0 && children == 0) {
        // clang-format off
        cASSERT(m_pFirstObject == NULL);
        // clang-format on
        eDynamicAABBNode* parent = m_pParent;
        if (!parent) {
            m_bIsSplit = false;
            return;
        }
        parent->RemoveChild(this, store);
        parent->Collapse(store);
        return;
    }
    if (children != 1 || !m_pParent) return;
    eDynamicAABBNode* parent = m_pParent;
    // A lone child replaces this node: with three objects and one child, the parent gains the
    // three objects and the child takes over the same slot. Nodes above the parent need no
    // marking, as their subtrees still hold the same objects.
    TakeObjects(this).MoveTo(parent);
    parent->m_bBoundsValid = false;
    eDynamicAABBNode* child = nullptr;
    for (eDynamicAABBNode*& slot : m_pChildren) {
        if (slot) child = slot;
        slot = nullptr;
    }
    for (eDynamicAABBNode*& slot : parent->m_pChildren)
        if (slot == this) slot = child;
    child->m_pParent = parent;
    store.FreeNode(this);
}

void eDynamicAABBNode::RemoveChild(eDynamicAABBNode* child, eDynamicAABBNodeStore& store) {
    for (eDynamicAABBNode*& slot : m_pChildren)
        if (slot == child) slot = nullptr;
    store.FreeNode(child);
    // With no children left the node counts as unsplit, so it can gather objects and split later
    // at a new point.
    if (GetChildCount() == 0) m_bIsSplit = false;
}

void eDynamicAABBNode::SortObjects() {
    m_pFirstObject =
        MergeSortList<eRigidBodyState, &eRigidBodyState::pNextObject, &eRigidBodyState::pPrevObject>(
            m_pFirstObject, PositionOrder());
}

eDynamicAABBNodeStore::eDynamicAABBNodeStore(int nodeCount, cMemPool* pool)
    : m_pNodes(nullptr), m_nNodes(0), m_pFreeHead(nullptr), m_nFreeCount(0) {
    if (nodeCount <= 0) return;
    if (!pool) pool = cMemPool::GetGlobal();
    void* block = pool->GetAllocator()->Alloc(sizeof(eDynamicAABBNode) * size_t(nodeCount),
                                              alignof(eDynamicAABBNode), cSOURCE_FILE, __LINE__);
    if (!block) return;
    m_pNodes = static_cast<eDynamicAABBNode*>(block);
    m_nNodes = nodeCount;
    // A node must be constructed before FreeNode touches it. Freed nodes go to the head of the
    // list, so a store of three hands out 2, 1, 0.
    for (int i = 0; i < nodeCount; ++i) FreeNode(new (&m_pNodes[i]) eDynamicAABBNode());
}

eDynamicAABBNodeStore::~eDynamicAABBNodeStore() {
    if (m_pNodes) cMemFree(m_pNodes);
}

// Does not reset the object list or count, but relies on nodes being emptied before FreeNode gets
// them. The caller must store the result in a child slot or as the root.
eDynamicAABBNode* eDynamicAABBNodeStore::AllocNode(eDynamicAABBNode* parent) {
    eDynamicAABBNode* node = m_pFreeHead;
    if (!node) {
        cLogWarning("eDynamicAABBTree: Out of free nodes, balancing will not occur properly.");
        return nullptr;
    }
    m_pFreeHead = node->m_pNextFree;
    node->m_pNextFree = nullptr;
    node->m_pParent = parent;
    node->m_pChildren[0] = node->m_pChildren[1] = node->m_pChildren[2] = nullptr;
    node->m_bIsSplit = false;
    node->m_bBoundsValid = false;
    --m_nFreeCount;
    return node;
}

void eDynamicAABBNodeStore::FreeNode(eDynamicAABBNode* node) {
    // clang-format off
    cASSERT(node->m_pFirstObject == NULL && node->GetChildCount() == 0);
    // clang-format on
    node->m_pParent = nullptr;
    node->m_bIsSplit = false;
    node->m_bBoundsValid = false;
    node->m_nSplitAxis = 0;
    node->m_vSplitPoint = mVector3::Zero();
    node->box.SetEmpty();
    node->m_pNextFree = m_pFreeHead;
    m_pFreeHead = node;
    ++m_nFreeCount;
}

// The ring does not end in null, so callers count steps by m_nObjects, as RecomputeBounds does. It
// must not be called for an empty node.
void eDynamicAABBObjectCursor::Next() { m_pObject = m_pObject->pNextObject; }

void eDynamicAABBCursor::Refine() const {
    if (m_bRefine && m_pNode) m_pNode->SplitIfNeeded(*m_pStore);
}

void eDynamicAABBCursor::GetBounds(mBox& out) const {
    Refine();
    m_pNode->GetBounds(out);
}

// Refines first, since the split may create the very child asked for. An empty slot gives a cursor
// with a null node, on which GetBounds must not be called.
eDynamicAABBCursor eDynamicAABBCursor::GetChild(int index) const {
    Refine();
    eDynamicAABBCursor child(m_pNode->m_pChildren[index], m_pStore);
    child.m_bRefine = m_bRefine;
    return child;
}

void eDynamicAABBTree::Insert(eRigidBodyState* object, bool descend) {
    // clang-format off
    cASSERT(m_pAllocator != NULL);
    // clang-format on
    if (!m_pAllocator) return;
    if (!m_pRoot) m_pRoot = m_pAllocator->AllocNode(nullptr);
    // clang-format off
    cASSERT(m_pRoot != NULL);
    // clang-format on
    if (!m_pRoot) return;
    if (descend) {
        m_pRoot->InsertObject(object, *m_pAllocator);
        return;
    }
    m_pRoot->LinkObject(object);
    m_pRoot->GrowUpward(object->box);
}

void eDynamicAABBTree::Remove(eRigidBodyState* object, bool collapse) {
    // clang-format off
    cASSERT(m_pAllocator != NULL);
    // clang-format on
    if (!m_pAllocator || !object->pTreeNode) return;
    object->pTreeNode->RemoveObject(object, collapse, *m_pAllocator);
}

void eDynamicAABBTree::Update(eRigidBodyState* object) {
    // clang-format off
    cASSERT(m_pAllocator != NULL);
    // clang-format on
    if (!m_pAllocator || !object->pTreeNode) return;
    object->pTreeNode->UpdateObject(object, *m_pAllocator);
}

void eDynamicAABBTree::CollapseAll(bool sort) {
    if (!m_pRoot) return;
    // Objects must leave the nodes before any node is freed, hence the two passes. The root itself
    // is kept.
    for (eDynamicAABBNode* child : m_pRoot->m_pChildren)
        if (child) FlattenInto(child);
    for (eDynamicAABBNode*& child : m_pRoot->m_pChildren) {
        if (!child) continue;
        FreeBelow(child);
        m_pAllocator->FreeNode(child);
        child = nullptr;
    }
    m_pRoot->m_bIsSplit = false;
    m_pRoot->m_bBoundsValid = false;
    if (sort) m_pRoot->SortObjects();
}

// Must not be given the root: unlinking and relinking in the same node would never empty it.
void eDynamicAABBTree::FlattenInto(eDynamicAABBNode* node) {
    for (eDynamicAABBNode* child : node->m_pChildren)
        if (child) FlattenInto(child);
    while (eRigidBodyState* object = node->m_pFirstObject) {
        node->UnlinkObject(object);
        m_pRoot->LinkObject(object);
    }
}

// Works from the leaves up, because a node may be freed only once its own child slots are null.
// The node passed in is left for the caller to free.
void eDynamicAABBTree::FreeBelow(eDynamicAABBNode* node) {
    for (eDynamicAABBNode*& child : node->m_pChildren) {
        if (!child) continue;
        FreeBelow(child);
        m_pAllocator->FreeNode(child);
        child = nullptr;
    }
}
