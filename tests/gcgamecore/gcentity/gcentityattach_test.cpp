// The attachment tree: attaching and detaching with their system messages, activity through the
// parent, node lookups, the model hierarchy, cycles, and control going back to the server.

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "support/testasserts.h"

namespace {

// The tests build small entity trees and check them three ways: parent pointers and the child
// ring, the log of system messages that the state machines write, and the link between the models.
// Logged makes entities whose messages show up in Runs, WithModel makes parents with named nodes,
// and Ring compares a parent's children with an expected order. Messages gather in one shared log,
// so a test clears it before the step it wants to judge. The last test also changes the global
// network hooks and role, which TearDown puts back.
class AttachTest : public ControllerTest {
protected:
    // Hooks and role are set through static calls and would outlive the fixture, so they are reset
    // for every test, before the base takes the entities down.
    void TearDown() override {
        gcNetGame::SetGameHooks(nullptr);
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    // An entity whose machines log system messages 8 and 9.
    gcEntity* Logged(const char* name) {
        // One controller with a low and a high machine. Each logs its tag and the message number,
        // so message 8 reaching both reads "L8H8".
        gcEntity* entity =
            MakeEntity(MakeTemplate(1, LoggingMachine('L', {8, 9}), LoggingMachine('H', {8, 9})), name);
        // This empties the shared log, not just this entity's part of it, so make the entities
        // first and then run the step under test.
        ClearRuns();
        return entity;
    }
    // An entity with a model of the nodes "root" and "node" (1 along y), placed at the position.
    gcEntity* WithModel(const char* name, const mVector3& at) {
        // Built on first use and then shared by later calls in the same test, so two entities from
        // here wear the same model template.
        if (!m_pModelTemplate) {
            eMeshBuilder builder;
            DynamicModelTestKit::AddChain(builder, 2);
            m_pModelTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder));
        }
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(m_pModelTemplate);
        gcEntity* entity = MakeEntity(entityTemplate, name);
        mMatrix4 m = mMatrix4::Identity();
        // Row 3 of the matrix is the translation.
        m[3] = at;
        entity->GetModel().SetLocalToWorld(m);
        entity->GetModel().Update(0.0f);
        return entity;
    }
    // The siblings form a circle: the last child's next sibling is the first child again, and a
    // lone child follows itself. For {child, later} the walk goes child, later, child. A missing
    // child fails inside the loop, an extra one fails the final comparison, and a parent without
    // children must have a null first child.
    static bool Ring(const gcEntity* parent, std::initializer_list<const gcEntity*> children) {
        const gcEntity* child = parent->GetFirstChild();
        for (const gcEntity* expected : children) {
            if (child != expected || child->GetParent() != parent) return false;
            child = child->GetNextSibling();
        }
        return children.size() == 0 ? child == nullptr : child == parent->GetFirstChild();
    }

    DynamicModelTestKit m_models;
    // Null until WithModel first needs it. Each test gets a new fixture and so starts without a
    // template.
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
};

TEST_F(AttachTest, AttachingSendsEightOnceAndReattachingSendsNineFromTheOldLinkFirst) {
    gcEntity* first = Logged("First");
    gcEntity* second = Logged("Second");
    gcEntity* child = Logged("Child");
    child->Attach(first, -1, false);
    EXPECT_EQ(Runs(), "L8H8");
    EXPECT_TRUE(Ring(first, {child}));
    ClearRuns();
    child->Attach(first, -1, false);  // the same parent and node
    EXPECT_EQ(Runs(), "");
    child->Attach(second, -1, false);
    // The old link is closed first, low machine before high (L9H9), and only then is the new one
    // announced (L8H8).
    EXPECT_EQ(Runs(), "L9H9L8H8");
    EXPECT_TRUE(Ring(first, {}));
    EXPECT_TRUE(Ring(second, {child}));
    // Children go at the end of the ring.
    gcEntity* later = Logged("Later");
    later->Attach(second, -1, false);
    EXPECT_TRUE(Ring(second, {child, later}));
}

// The tree is Root with A and B, A with A1, and B with B1, so each detach can be checked for how
// far it reaches.
TEST_F(AttachTest, DetachingFreesOneLevelAndKeepsTheGrandchildren) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* root = MakeEntity(entityTemplate, "Root");
    gcEntity* a = MakeEntity(entityTemplate, "A");
    gcEntity* b = MakeEntity(entityTemplate, "B");
    gcEntity* a1 = MakeEntity(entityTemplate, "A1");
    gcEntity* b1 = MakeEntity(entityTemplate, "B1");
    a->Attach(root, -1, false);
    b->Attach(root, -1, false);
    a1->Attach(a, -1, false);
    b1->Attach(b, -1, false);
    // With false, only the link from A to Root is cut, and A1 stays under A.
    a->Detach(false);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(Ring(a, {a1}));
    EXPECT_TRUE(Ring(root, {b}));
    a->Attach(root, -1, false);
    // Root has no parent of its own. With true it lets go of its direct children, while A1 and B1
    // keep their parents.
    root->Detach(true);
    EXPECT_TRUE(Ring(root, {}));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(Ring(a, {a1}));
    EXPECT_TRUE(Ring(b, {b1}));
}

TEST_F(AttachTest, AChildOfAnInactiveParentWaitsForIt) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    child->Attach(parent, -1, true);
    // Both flags are masked and compared with one, which proves that the child wants to be active
    // and also that it is not active yet.
    EXPECT_EQ(child->GetEntityFlags() & (gcEntity::EF_ACTIVE | gcEntity::EF_WANT_ACTIVE),
              gcEntity::EF_WANT_ACTIVE);
    parent->Activate(true);
    EXPECT_TRUE(child->IsActive());
    // Detached, it stays active on its own and is listed to be updated as a root.
    child->Detach(false);
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(child->IsInActiveList());
}

TEST_F(AttachTest, NullAndCyclicParentsAreRefusedAndChangeNothing) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    gcEntity* grandchild = MakeEntity(entityTemplate, "Grandchild");
    child->Attach(parent, -1, false);
    grandchild->Attach(child, -1, false);
    EXPECT_ASSERTS(child->Attach(nullptr, -1, false), "pParent != NULL");
    EXPECT_EQ(child->GetParent(), parent);
    cLogCapture log;
    // Grandchild is two levels below Parent, so this link would close the loop Parent, Child,
    // Grandchild, Parent. The next call tries the shortest loop, an entity under itself.
    parent->Attach(grandchild, -1, false);
    parent->Attach(parent, -1, false);
    EXPECT_EQ(log.Count("Unable to attach entity [Parent] to entity [Grandchild]."), 1);
    EXPECT_EQ(log.Count("Unable to attach entity [Parent] to entity [Parent]."), 1);
    EXPECT_EQ(parent->GetParent(), nullptr);
    EXPECT_TRUE(Ring(parent, {child}));
    EXPECT_TRUE(Ring(child, {grandchild}));
}

TEST_F(AttachTest, NodesAreFoundByNameOrTheOriginIsUsed) {
    gcEntity* parent = WithModel("Parent", mVector3(10.0f, 0.0f, 0.0f));
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* child = MakeEntity(entityTemplate, "Child");
    {
        // No name and no attach node of the template: the origin, silently.
        cLogCapture log;
        child->AttachToNode(parent, "", false);
        EXPECT_EQ(child->GetParentNode(), -1);
        EXPECT_EQ(log.Count("not found"), 0);
    }
    // The template is changed after the child was made, and the next attach still sees it. With an
    // empty name the template's node decides: "node" is index 1, after "root" at 0.
    entityTemplate->m_AttachNode = cName("node");
    child->AttachToNode(parent, "", false);
    EXPECT_EQ(child->GetParentNode(), 1);
    cLogCapture log;
    // A name that is given but missing does not fall back to the template's "node". The child
    // stays attached, at the origin (-1), and the miss is logged.
    child->AttachToNode(parent, "tail", false);
    EXPECT_TRUE(log.Contains("Node [tail] not found while attaching [Child] to [Parent]"));
    EXPECT_EQ(child->GetParentNode(), -1);
    EXPECT_EQ(child->GetParent(), parent);
}

TEST_F(AttachTest, TheChildsModelFollowsTheParentsNode) {
    gcEntity* parent = WithModel("Parent", mVector3(10.0f, 0.0f, 0.0f));
    gcEntity* child = MakeEntity(MakeTemplate(1), "Child");
    parent->Activate(true);
    child->Activate(true);
    child->AttachToNode(parent, "node", false);
    ASSERT_EQ(child->GetModel().GetParent(), &parent->GetModel());
    // The parent's hierarchy is updated before the child's place is read. The parent stands at x
    // 10 and its node lies 1 along y, which gives (10, 1, 0).
    parent->GetModel().UpdateHierarchy();
    mMatrix4 m;
    child->GetLocalToWorld(m);
    EXPECT_TRUE(m[3].ApproxEqual(mVector3(10.0f, 1.0f, 0.0f), 1e-4f));
    // Detached, the model leaves the parent's where it stands.
    child->Detach(false);
    EXPECT_EQ(child->GetModel().GetParent(), nullptr);
}

TEST_F(AttachTest, NodeTransformsSearchTheActiveChildrenInRingOrder) {
    gcEntity* parent = MakeEntity(MakeTemplate(1), "Parent");
    // Both children have a node called "tip", at y 1 in the first and y 2 in the second, so the
    // height found tells which child answered.
    gcEntity* children[2] = {};
    for (int i = 0; i < 2; ++i) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "base");
        mMatrix4 tip = mMatrix4::Identity();
        tip.m_pos = mVector3(0.0f, float(i + 1), 0.0f);
        builder.AddNode(0, tip, "tip");
        builder.SetMaterials(0, 1.0f);
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate =
            cHandleT<eGeomTemplate>(m_models.MakeTemplate(m_models.BuildMesh(builder, i ? "Long" : "Short")));
        children[i] = MakeEntity(entityTemplate, i ? "Long" : "Short");
        children[i]->GetModel().Update(0.0f);
        children[i]->Attach(parent, -1, true);
    }
    parent->Activate(true);
    mMatrix4 m;
    EXPECT_TRUE(parent->GetNodeTransform("", false, m));  // the entity's own
    // The parent has no model nodes, so without the search through its children "tip" is not
    // found.
    EXPECT_FALSE(parent->GetNodeTransform("tip", false, m));
    ASSERT_TRUE(parent->GetNodeTransform("tip", true, m));
    EXPECT_TRUE(m[3].ApproxEqual(mVector3(0.0f, 1.0f, 0.0f), 1e-4f));
    // An inactive child is passed over, and the search goes on to the second child, at y 2.
    children[0]->Activate(false);
    ASSERT_TRUE(parent->GetNodeTransform("tip", true, m));
    EXPECT_TRUE(m[3].ApproxEqual(mVector3(0.0f, 2.0f, 0.0f), 1e-4f));
    EXPECT_FALSE(parent->GetNodeTransform("none", true, m));
    // A node index outside the model names its origin.
    mMatrix4 own;
    children[1]->GetLocalToWorld(own);
    children[1]->GetNodeTransform(99, m);
    EXPECT_EQ(m[3], own[3]);
}

// On a client, a child it controls only for its attachment goes back to the server when it
// leaves, unless it is an avatar or the detach asks no network.
TEST_F(AttachTest, DetachingOnAClientHandsControlBackToTheServer) {
    // Static, because the hooks are handed over by address and must still exist when the game asks
    // for its state.
    static const gcNetGame::GameHooks s_started = {[]() -> uint32_t { return gcNetGame::MS_STARTED; },
                                                   nullptr, nullptr};
    gcNetGame::SetGameHooks(&s_started);
    // This machine becomes client 1, so an entity assigned to 1 counts as locally controlled and
    // owner 0 is the server.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    gcEntity* parent = MakeEntity(entityTemplate, "Parent");
    struct Case {
        const char* what;
        bool avatar;
        bool noNetwork;
        int owner;  // after the detach
    };
    // Each child starts with owner 1. Only the first row goes back to 0; the avatar and the detach
    // without network both keep 1.
    const Case cases[] = {
        {"a plain child goes back", false, false, 0},
        {"an avatar stays", true, false, 1},
        {"no network keeps it", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcEntity* child = MakeEntity(entityTemplate, "Child");
        child->AssignControl(1);
        parent->AssignControl(1);
        child->Attach(parent, -1, false);
        // A player index is what makes the child an avatar here. It is taken off again at the end
        // of each round.
        if (c.avatar) child->SetPlayerIndex(0);
        ASSERT_TRUE(child->IsLocallyControlled());
        child->Detach(false, c.noNetwork);
        EXPECT_EQ(child->GetControlOwner(), c.owner);
        child->SetPlayerIndex(-1);
    }
}

}  // namespace
