// The broadphase's static query through the world: one static pair per triangle group of a static
// model's mesh shape that a body's box meets, as a brute-force check over the groups finds them, and
// none left once the model leaves the world; a simulated box resting on such a floor through the
// physics step as on a box ground.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ebroadphase.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/physicstestworld.h"
#include "eengine/ephysics/simulatedtestkit.h"
#include "eengine/ephysics/steptestworld.h"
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

// A geom with a sphere, so that the world places it in its room.
class PlacedGeom : public PhysicsTestGeom {
public:
    explicit PlacedGeom(float radius) { SetRadius(radius); }
};

// A box body of its own geom in the kit's world, simulated by a controller of its own (made in the
// pool, where its state array lives) or static.
struct WorldBox {
    WorldBox(WorldQueryKit& kit, cMemPool& pool, const mVector3& at, const mVector3& half,
             eSimulatedControllerConfig* config)
        : geom(half.Length()) {
        mMatrix4 placed = mMatrix4::Identity();
        placed.m_pos = at;
        geom.SetLocalToWorld(placed);
        geom.SetWorld(&kit.World());
        // Placed in its room, as visible geoms are: simulated bodies outside every room are held still.
        geom.SetGeomFlags(eGeom::GF_VISIBLE, 0);
        eGeom::UpdateAll();
        box.SetHalfExtents(half);
        body.pGeom = &geom;
        body.SetShape(&box);
        body.hSurface = kit.Surface(0);
        body.collisionMask = WorldQueryKit::ALL;
        body.transform.m_pos = at;
        if (config) {
            body.SetFlags(RBSF_SIMULATED | RBSF_INWORLD, RBSF_SLEEPING);
            controller =
                static_cast<TestSimulatedController*>(cNewObject<TestSimulatedController>(&pool, nullptr));
            body.pController = controller;
            controller->AddState(&body, config);
        } else {
            body.SetFlags(RBSF_INWORLD, 0);
        }
        ePhysics::Get()->GetBroadphase().AddBody(&body);
        if (controller) controller->AddToPhysics(nullptr);
    }
    ~WorldBox() {
        if (controller) controller->RemoveFromPhysics(nullptr);
        ePhysics::Get()->GetBroadphase().RemoveBody(&body);
        geom.SetGeomFlags(0, eGeom::GF_VISIBLE);
        geom.ClearWorld();
        delete controller;
    }
    PlacedGeom geom;
    eBoxShape box;
    eRigidBodyState body;
    TestSimulatedController* controller = nullptr;
};

// Dropped from 0.02 above, a box comes to rest on the mesh floor where one on a box ground of the
// same height rests, level and in place, and both sleep; one that never sleeps rests awake.
TEST(BroadphaseStaticQuery, ABoxSettlesAndSleepsOnAMeshFloorAsOnABoxGround) {
    WorldQueryKit kit;
    PhysicsTestWorld physics;
    StepTestTable table(0x485);
    kit.Surface(0)->SetProperty(table.AddProperty());
    eMeshShapeBuilder builder;
    builder.SetGroupSize(2);
    WorldQueryKit::AddGrid(builder, -2, -2, 2, 2, 0.0f, 4, 0);
    eStaticModel* floor = kit.StaticModel(builder.Build(kit.Kit().Pool()), mVector3(15, 0, 1), 3.0f);
    TestSimulatedConfig config;
    cStaticMemPool pool("MeshFloorBoxes", 0x10000, 0);
    WorldBox ground(kit, pool, mVector3(6, 0, 0.5f), mVector3(2, 2, 0.5f), nullptr);
    WorldBox onBox(kit, pool, mVector3(6.3f, 0.2f, 1.52f), mVector3(0.5f, 0.5f, 0.5f), &config);
    WorldBox onMesh(kit, pool, mVector3(15.3f, 0.2f, 1.52f), mVector3(0.5f, 0.5f, 0.5f), &config);
    // A body that never sleeps stays awake on the same ground.
    WorldBox restless(kit, pool, mVector3(4.8f, -1.2f, 1.52f), mVector3(0.5f, 0.5f, 0.5f), &config);
    restless.body.SetFlags(RBSF_NEVERSLEEP, 0);

    int asleep = -1;
    for (int frame = 0; frame < 300 && asleep < 0; ++frame) {
        ePhysics::Get()->Update(cTime(20));
        if (onMesh.body.HasFlags(RBSF_SLEEPING) && onBox.body.HasFlags(RBSF_SLEEPING)) asleep = frame;
    }
    ASSERT_GE(asleep, 0);
    ePhysics::Get()->Update(cTime(20));
    EXPECT_FALSE(restless.body.HasFlags(RBSF_SLEEPING));
    EXPECT_NEAR(restless.body.GetPosition().z, 1.5f, 0.002f);
    EXPECT_EQ(onMesh.geom.GetRoom(), kit.RoomB());
    const mVector3 mesh = onMesh.body.GetPosition();
    EXPECT_NEAR(mesh.z, onBox.body.GetPosition().z, 1e-3f);
    EXPECT_NEAR(mesh.z, 1.5f, 0.002f);
    EXPECT_NEAR(mesh.x, 15.3f, 1e-3f);
    EXPECT_NEAR(mesh.y, 0.2f, 1e-3f);
    EXPECT_GT(onMesh.body.transform.m_rows[2].z, 1.0f - 1e-5f);
    StaticPairs expected;
    AddGroupsMeeting(floor, onMesh.body.box, expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(StaticPairsOf(onMesh.body), expected);
}

}  // namespace
