// The broadphase's static query through the world: one static pair per triangle group of a static
// model's mesh shape that a body's box meets, as a brute-force check over the groups finds them, and
// none left once the model leaves the world.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "eengine/eboxshape.h"
#include "eengine/ebroadphase.h"
#include "eengine/erigidbodystate.h"
#include "physicstestworld.h"
#include "worldquerykit.h"

namespace {

using StaticPairs = std::set<std::pair<const eGeom*, int>>;

StaticPairs StaticPairsOf(const eRigidBodyState& body) {
    StaticPairs pairs;
    const eCollisionPair* first = body.pFirstPair;
    for (const eCollisionPair* pair = first; pair;) {
        if (pair->pA == &body && !pair->pB) pairs.insert({pair->pStaticGeom, pair->nSubIndex});
        pair = pair->pA == &body ? pair->pNextA : pair->pNextB;
        if (pair == first) break;
    }
    return pairs;
}

// The groups of the model's mesh whose boxes (moved by its position) meet the box.
void AddGroupsMeeting(const eStaticModel* model, const mBox& box, StaticPairs& out) {
    const eMeshShape* shape =
        static_cast<const eStaticModelTemplate*>(model->GetTemplate())->GetMesh()->GetCollision();
    const mVector3 at = const_cast<eStaticModel*>(model)->GetLocalToWorld().m_pos;
    for (int g = 0; g < shape->GetNumGroups(); ++g) {
        mBox group = shape->GetBox(shape->GetGroup(uint32_t(g))->nBox);
        group.m_min.Add(group.m_min, at);
        group.m_max.Add(group.m_max, at);
        if (box.Classify(group) != mVolume::NONE) out.insert({model, g});
    }
}

TEST(BroadphaseStaticQuery, OneStaticPairPerGroupTheBodysBoxMeets) {
    WorldQueryKit kit;
    PhysicsTestWorld physics;
    eMeshShapeBuilder builder;
    builder.SetGroupSize(2);
    WorldQueryKit::AddGrid(builder, -2, -2, 2, 2, 0.0f, 4, 0);
    eStaticModel* floor = kit.StaticModel(builder.Build(kit.Kit().Pool()), mVector3(15, 0, 1), 3.0f);
    eGeom::UpdateAll();

    PhysicsTestGeom geom;
    geom.SetWorld(&kit.World());
    eBoxShape box;
    box.SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    eRigidBodyState body;
    body.pGeom = &geom;
    body.SetShape(&box);
    body.hSurface = kit.Surface(0);
    body.collisionMask = WorldQueryKit::ALL;
    body.SetFlags(RBSF_SIMULATED | RBSF_INWORLD, RBSF_SLEEPING);
    body.transform.m_pos = mVector3(15.3f, 0.2f, 1.45f);
    physics.Broadphase().AddBody(&body);

    StaticPairs expected;
    AddGroupsMeeting(floor, body.box, expected);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(StaticPairsOf(body), expected);

    // Leaving the world takes the model's pairs with it.
    floor->SetGeomFlags(0, eGeom::GF_VISIBLE);
    floor->ClearWorld();
    EXPECT_EQ(StaticPairsOf(body), StaticPairs{});
    physics.Broadphase().RemoveBody(&body);
    geom.ClearWorld();
}

}  // namespace
