// The dynamic AABB tree: root creation, lazy splits, large objects, moves, collapsing, the node
// store's exhaustion and the object cursor.
#include "eengine/ephysics/edynamicaabbtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "common/logcapture.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "mmath/mvector3order.h"

namespace {

const char* OUT_OF_NODES = "eDynamicAABBTree: Out of free nodes, balancing will not occur properly.";

struct Tree {
    explicit Tree(int nodes) : store(nodes) { tree.SetAllocator(&store); }
    // An object whose tree box is the cube of half size h about c.
    eRigidBodyState* Add(const mVector3& c, float h = 0.5f, bool descend = true) {
        objects.push_back(std::make_unique<eRigidBodyState>());
        eRigidBodyState* o = objects.back().get();
        Place(o, c, h);
        tree.Insert(o, descend);
        return o;
    }
    static void Place(eRigidBodyState* o, const mVector3& c, float h) {
        o->transform.m_pos = c;
        o->box = mBox(mVector3(c.x - h, c.y - h, c.z - h), mVector3(c.x + h, c.y + h, c.z + h));
    }
    // Walks the tree with a refining cursor (splitting as it goes); the objects it meets.
    std::vector<eRigidBodyState*> Walk(bool refine) {
        std::vector<eRigidBodyState*> seen;
        std::vector<eDynamicAABBCursor> stack{refine ? tree.GetCursor() : tree.Root()};
        while (!stack.empty()) {
            eDynamicAABBCursor c = stack.back();
            stack.pop_back();
            mBox bounds;
            c.GetBounds(bounds);
            eDynamicAABBObjectCursor o = c.GetObjects();
            for (int i = 0; i < c.GetNode()->m_nObjects; ++i, o.Next()) seen.push_back(o.Get());
            for (int i = 0; i < c.GetChildCount(); ++i)
                if (c.GetChild(i).IsValid()) stack.push_back(c.GetChild(i));
        }
        return seen;
    }

    eDynamicAABBNodeStore store;
    eDynamicAABBTree tree;
    std::vector<std::unique_ptr<eRigidBodyState>> objects;
};

TEST(eDynamicAABBTree, PositionOrderDecidesByZThenYThenX) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        mVector3 a, b;
        bool less;
    } cases[] = {
        {{5, 5, 0}, {0, 0, 1}, true},                                  // z decides before x and y
        {{0, 0, 1}, {5, 5, 0}, false},  {{9, 1, 2}, {0, 2, 2}, true},  // then y
        {{1, 2, 3}, {2, 2, 3}, true},                                  // then x
        {{1, 2, 3}, {1, 2, 3}, false},                                 // equal
        {{0, nan, 3}, {1, 0, 3}, true},                                // a NaN lane ties
    };
    for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.x << " " << c.a.y << " " << c.a.z;
}

TEST(eDynamicAABBTree, FirstInsertMakesTheRootAndStoreHandsOutFromTheArrayEnd) {
    Tree t(8);
    EXPECT_EQ(t.store.GetFreeCount(), 8);
    eRigidBodyState* o = t.Add(mVector3(0, 0, 0), 0.5f, false);
    EXPECT_EQ(t.store.GetFreeCount(), 7);
    EXPECT_EQ(o->pTreeNode, t.tree.GetRoot());
    // Nodes were freed in array order: the first allocation gave the last one, the next its neighbour.
    eDynamicAABBNode* second = t.store.AllocNode(nullptr);
    EXPECT_EQ(t.tree.GetRoot() - second, 1);
    t.store.FreeNode(second);
}

TEST(eDynamicAABBTree, SplitsLazilyAtFourObjectsAndOnlyUnderARefiningCursor) {
    Tree t(16);
    const mVector3 centres[] = {{-4, 0, 0}, {-3, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    for (int i = 0; i < 3; ++i) t.Add(centres[i]);
    t.Walk(true);
    EXPECT_FALSE(t.tree.GetRoot()->m_bIsSplit);  // three objects never split
    t.Add(centres[3]);
    EXPECT_FALSE(t.tree.GetRoot()->m_bIsSplit);  // inserting does not split either
    EXPECT_EQ(t.Walk(false).size(), 4u);
    EXPECT_FALSE(t.tree.GetRoot()->m_bIsSplit);  // the save-game walk never splits
    EXPECT_EQ(t.Walk(true).size(), 4u);
    eDynamicAABBNode* root = t.tree.GetRoot();
    ASSERT_TRUE(root->m_bIsSplit);
    EXPECT_EQ(root->m_nSplitAxis, 0);
    EXPECT_FLOAT_EQ(root->m_vSplitPoint.x, 0.0f);
    EXPECT_EQ(root->m_nObjects, 0);
    ASSERT_NE(root->m_pChildren[1], nullptr);
    ASSERT_NE(root->m_pChildren[2], nullptr);
    EXPECT_EQ(root->m_pChildren[1]->m_nObjects, 2);
    EXPECT_EQ(root->m_pChildren[2]->m_nObjects, 2);
    EXPECT_EQ(root->m_pChildren[0], nullptr);
}

TEST(eDynamicAABBTree, StraddlingAndLargeObjectsStayAtTheNode) {
    {
        // Four long boxes all across the mean centre on the split axis x: all would go to child 0.
        Tree t(16);
        for (float y : {-4.0f, 4.0f})
            for (float z : {-4.0f, 4.0f}) t.Add(mVector3(0, y, z), 0.5f);
        for (auto& o : t.objects) o->box.m_min.x = -5, o->box.m_max.x = 5;
        t.Walk(true);
        eDynamicAABBNode* root = t.tree.GetRoot();
        EXPECT_TRUE(root->m_bIsSplit);
        EXPECT_EQ(root->m_nSplitAxis, 0);
        EXPECT_EQ(root->GetChildCount(), 0);
        EXPECT_EQ(root->m_nObjects, 4);
    }
    {
        // Split at x = 0 over bounds 19 x 1 x 1: a box of volume 27 on one side stays, one of 1 goes down.
        Tree t(16);
        for (float x : {-9.0f, -8.0f, 8.0f, 9.0f}) t.Add(mVector3(x, 0, 0), 0.5f);
        t.Walk(true);
        ASSERT_TRUE(t.tree.GetRoot()->m_bIsSplit);
        eRigidBodyState* big = t.Add(mVector3(5, 0, 0), 1.5f);
        EXPECT_EQ(big->pTreeNode, t.tree.GetRoot());
        eRigidBodyState* small = t.Add(mVector3(5, 0, 0), 0.5f);
        EXPECT_EQ(small->pTreeNode, t.tree.GetRoot()->m_pChildren[2]);
    }
}

TEST(eDynamicAABBTree, MovesGrowInPlaceOrChangeChildAndCollapse) {
    Tree t(16);
    std::vector<eRigidBodyState*> o;
    for (float x : {-4.0f, -3.0f, 3.0f, 4.0f}) o.push_back(t.Add(mVector3(x, 0, 0)));
    t.Walk(true);
    eDynamicAABBNode* root = t.tree.GetRoot();
    eDynamicAABBNode* below = root->m_pChildren[1];
    ASSERT_EQ(o[0]->pTreeNode, below);

    // A small move inside the child's side: the same node; bounds grown or marked for refit.
    Tree::Place(o[0], mVector3(-4.2f, 0, 0), 0.5f);
    t.tree.Update(o[0]);
    EXPECT_EQ(o[0]->pTreeNode, below);
    mBox bounds;
    below->GetBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.m_min.x, -4.7f);

    // Across the split point: to the other child; moving the last one over empties and frees it.
    const int freeBefore = t.store.GetFreeCount();
    Tree::Place(o[0], mVector3(5, 0, 0), 0.5f);
    t.tree.Update(o[0]);
    EXPECT_EQ(o[0]->pTreeNode, root->m_pChildren[2]);
    Tree::Place(o[1], mVector3(6, 0, 0), 0.5f);
    t.tree.Update(o[1]);
    EXPECT_EQ(root->m_pChildren[1], nullptr);
    EXPECT_EQ(t.store.GetFreeCount(), freeBefore + 1);
    // The one remaining child keeps its objects; every object is still found.
    EXPECT_EQ(t.Walk(false).size(), 4u);
}

TEST(eDynamicAABBTree, CollapseAllLeavesOneSortedRootWhateverTheInsertOrder) {
    for (bool reverse : {false, true}) {
        Tree t(64);
        std::vector<mVector3> centres;
        for (int i = 0; i < 40; ++i)
            centres.push_back(mVector3(float((i * 7) % 11), float((i * 5) % 3), float(i % 4)));
        if (reverse) std::reverse(centres.begin(), centres.end());
        for (const mVector3& c : centres) t.Add(c, 0.3f);
        t.Walk(true);
        t.Walk(true);
        ASSERT_LT(t.store.GetFreeCount(), 63);
        t.tree.Rebuild();
        eDynamicAABBNode* root = t.tree.GetRoot();
        EXPECT_EQ(root->GetChildCount(), 0);
        EXPECT_FALSE(root->m_bIsSplit);
        EXPECT_EQ(t.store.GetFreeCount(), 63);
        ASSERT_EQ(root->m_nObjects, 40);
        eDynamicAABBObjectCursor c(root->m_pFirstObject);
        for (int i = 0; i + 1 < 40; ++i, c.Next()) {
            EXPECT_FALSE(c.Get()->pNextObject->GetPosition() < c.Get()->GetPosition());
            EXPECT_EQ(c.Get()->pTreeNode, root);
        }
        c.Next();
        EXPECT_EQ(c.Get(), root->m_pFirstObject);  // the ring closes after 40
    }
}

TEST(eDynamicAABBTree, OneNodeStoreWarnsAndStillHoldsEveryObject) {
    cLogCapture log;
    Tree t(1);
    for (int i = 0; i < 12; ++i) t.Add(mVector3(float(i), 0, 0), 0.4f);
    EXPECT_EQ(t.store.GetFreeCount(), 0);
    EXPECT_EQ(t.store.AllocNode(nullptr), nullptr);
    const std::vector<eRigidBodyState*> seen = t.Walk(true);
    EXPECT_TRUE(log.Contains(OUT_OF_NODES, LOG_WARNING));
    EXPECT_EQ(std::set<eRigidBodyState*>(seen.begin(), seen.end()).size(), 12u);
    EXPECT_EQ(t.tree.GetRoot()->m_nObjects, 12);
}

TEST(eDynamicAABBTree, TreeWithoutStoreAsserts) {
    cLogCapture log;
    eDynamicAABBTree tree;
    eRigidBodyState o;
    tree.Insert(&o, true);
    EXPECT_TRUE(log.Asserted("m_pAllocator != NULL"));
    eDynamicAABBNodeStore empty(0);
    tree.SetAllocator(&empty);
    tree.Insert(&o, true);
    EXPECT_TRUE(log.Asserted("m_pRoot != NULL"));
    EXPECT_EQ(o.pTreeNode, nullptr);
}

}  // namespace
