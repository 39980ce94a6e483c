// Dynamic fluids: the box of the template's size that the geom's fluid volume holds, in the geom's
// frame, its records, copies, rooms and the fluid surface query reading it, and the buoyancy it
// gives a simulated body.
#include "eengine/emodels/edynamicfluid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/emodels/edynamicfluidtemplate.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/esimulatedstate.h"
#include "eengine/ephysics/eworldshapequery.h"
#include "eengine/ephysics/simulatedtestkit.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mplane.h"
#include "roombuilder.h"

namespace {

// A pure translation. The axes stay those of the identity, so tests that also need a turn set it
// on the result.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

class DynamicFluids : public cRecordFileTest {
protected:
    // The body runs before m_objects is destroyed, so this last pass over the geoms happens while
    // the test's pooled objects still exist.
    ~DynamicFluids() override { eGeom::UpdateAll(); }
    // The static counter lives as long as the process, so each template gets a GUID of its own
    // even across tests. The GUID is set before the template goes to the manager.
    eDynamicFluidTemplate* Template() {
        static uint32_t s_nNext = 0;
        eDynamicFluidTemplate* t = m_objects.New<eDynamicFluidTemplate>();
        t->SetGUID(cGUID(0xF1D0000, ++s_nNext));
        cManager::Add(t);
        return t;
    }
    // A null template gives an empty handle. The tests read the fluid's volume straight after this
    // call, so SetTemplate with true has to leave a fluid with a template fully built; only copies
    // and changed templates call Initialize themselves.
    eDynamicFluid* Fluid(eDynamicFluidTemplate* t) {
        eDynamicFluid* fluid = m_objects.New<eDynamicFluid>();
        fluid->SetTemplate(t ? t->GetHandle() : cHandle(), true);
        return fluid;
    }

    // Draws on the base class's m_pool. The base is built before this member and destroyed after
    // it, so the pool outlives the objects.
    cPooledObjects m_objects{m_pool};
};

TEST_F(DynamicFluids, DefaultBoxIsWetInsideAndDryAboveItsTop) {
    eDynamicFluidTemplate* t = Template();
    EXPECT_EQ(t->m_fFarFadeStart, 50.0f);
    eDynamicFluid* fluid = Fluid(t);
    // The radius is the half diagonal of the default box: half sizes 2, 2 and 1.5 give 4 + 4 +
    // 2.25 = 10.25 under the root, about 3.2.
    EXPECT_NEAR(fluid->GetRadius(), std::sqrt(10.25f), 1e-5f);
    EXPECT_EQ(fluid->GetBinMask(), 1u);
    ASSERT_NE(fluid->GetFluidVolume(), nullptr);
    EXPECT_EQ(fluid->GetFluidVolume()->GetDensity(), 1.0f);
    // The box is centred on the geom, so its faces lie at x and y = +-2 and z = +-1.5. Most probes
    // sit 0.1 to one side of a face, which catches a wrong half size as well as a flipped plane.
    const struct {
        mVector3 point;
        bool wet;
    } cases[] = {{{0, 0, 0}, true},      {{0, 0, 1.6f}, false},    {{0, 0, 1.4f}, true},
                 {{0, 0, -1.6f}, false}, {{1.9f, 1.9f, 0}, true},  {{2.1f, 0, 0}, false},
                 {{0, -2.1f, 0}, false}, {{-1.9f, 0, -1.4f}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(fluid->IsPointInFluid(c.point), c.wet) << c.point.x << " " << c.point.y << " " << c.point.z;
    // The point is carried into the geom's frame.
    mMatrix4 turned = At(10, 0, 0);
    // A quarter turn about y lays the box's x axis, half size 2, along the world's z. The point at
    // z = 1.9 is wet only if the turn is applied, since the unturned box ends at 1.5.
    turned.SetAxisAngle(mVector3::UnitY(), 90.0f);
    fluid->SetLocalToWorld(turned);
    EXPECT_TRUE(fluid->IsPointInFluid(mVector3(10, 0, 1.9f)));  // along the box's x
    // The world's origin was wet before the move and now lies 10 units from the box's centre.
    EXPECT_FALSE(fluid->IsPointInFluid(mVector3(0, 0, 0)));
}

TEST_F(DynamicFluids, ReinitialisingMovesThePlanesAndKeepsTheVolume) {
    eDynamicFluidTemplate* t = Template();
    eDynamicFluid* fluid = Fluid(t);
    // Volume and tree are remembered so that their addresses can be compared afterwards: anyone
    // holding these pointers must be able to go on using them after a second Initialize.
    eFluidVolume* volume = fluid->GetFluidVolume();
    eBspTree* tree = volume->GetTree();
    t->m_fHeight = 10.0f;
    t->m_fDensity = 2.5f;
    t->m_fDrag = 0.5f;
    // The template was edited after the fluid was built; this call carries the new size, density
    // and drag into the existing volume.
    fluid->Initialize(&m_pool, false);
    EXPECT_EQ(fluid->GetFluidVolume(), volume);
    EXPECT_EQ(volume->GetTree(), tree);
    EXPECT_EQ(volume->GetDensity(), 2.5f);
    EXPECT_EQ(volume->GetDrag(), 0.5f);
    // A height of 10 puts the top at z = 5, so 4.9 is wet and 5.1 is dry.
    EXPECT_TRUE(fluid->IsPointInFluid(mVector3(0, 0, 4.9f)));
    EXPECT_FALSE(fluid->IsPointInFluid(mVector3(0, 0, 5.1f)));
    // Without a template: no volume, nothing wet.
    eDynamicFluid* bare = Fluid(nullptr);
    bare->Initialize(&m_pool, false);
    EXPECT_EQ(bare->GetFluidVolume(), nullptr);
    // A radius of -1 marks a fluid that has no box, and the point test must cope with the missing
    // volume.
    EXPECT_EQ(bare->GetRadius(), -1.0f);
    EXPECT_FALSE(bare->IsPointInFluid(mVector3(0, 0, 0)));
    EXPECT_EQ(eDynamicFluid::FromGeom(bare), bare);
    EXPECT_EQ(eDynamicFluid::FromGeom(nullptr), nullptr);
}

TEST_F(DynamicFluids, CopiesBuildTheirOwnVolume) {
    eDynamicFluidTemplate* t = Template();
    eDynamicFluid* fluid = Fluid(t);
    eDynamicFluid* copy = m_objects.New<eDynamicFluid>();
    // CopyFrom takes over the template but no volume. Until Initialize runs, the copy's volume is
    // null.
    copy->CopyFrom(fluid);
    EXPECT_EQ(copy->GetFluidTemplate(), t);
    EXPECT_EQ(copy->GetFluidVolume(), nullptr);
    copy->Initialize(&m_pool, false);
    ASSERT_NE(copy->GetFluidVolume(), nullptr);
    EXPECT_NE(copy->GetFluidVolume(), fluid->GetFluidVolume());
    // The source goes first, so the copy's answer below cannot come from the source's volume or
    // tree.
    m_objects.Delete(fluid);
    EXPECT_TRUE(copy->IsPointInFluid(mVector3(0, 0, 0)));
}

TEST_F(DynamicFluids, RecordsKeepTheSettingsAndRefuseOtherVersions) {
    eDynamicFluidTemplate* t = Template();
    // Five different values, so two fields swapped between writing and reading would show up.
    t->m_fWidth = 1;
    t->m_fLength = 2;
    t->m_fHeight = 3;
    t->m_fDensity = 4;
    t->m_fDrag = 5;
    WriteFile("template", [&](cFile& file) { t->Write(file); });
    eDynamicFluidTemplate* read = m_objects.New<eDynamicFluidTemplate>();
    ASSERT_TRUE(ReadFile("template", *read));
    EXPECT_EQ(read->m_fWidth, 1.0f);
    EXPECT_EQ(read->m_fLength, 2.0f);
    EXPECT_EQ(read->m_fHeight, 3.0f);
    EXPECT_EQ(read->m_fDensity, 4.0f);
    EXPECT_EQ(read->m_fDrag, 5.0f);
    // The far fade start is not set by this test, so it must still hold its default of 50 after
    // reading.
    EXPECT_EQ(read->m_fFarFadeStart, 50.0f);
    eDynamicFluid* fluid = Fluid(t);
    WriteFile("geom", [&](cFile& file) { fluid->Write(file); });
    eDynamicFluid* readFluid = m_objects.New<eDynamicFluid>();
    EXPECT_TRUE(ReadFile("geom", *readFluid));
    // Template and geom share the version rule: a block written as version 2 is refused where 1 is
    // expected, and the log gives both as [2/1].
    for (cBase* object : {static_cast<cBase*>(m_objects.New<eDynamicFluidTemplate>()),
                          static_cast<cBase*>(m_objects.New<eDynamicFluid>())}) {
        WriteFile("bad", [&](cFile& file) {
            cWriteBlock block(file, 2);
            block.End();
        });
        // The capture starts after the file is written, so it holds just the messages of the read.
        cLogCapture log;
        EXPECT_FALSE(ReadFile("bad", *object));
        EXPECT_TRUE(log.Contains("FileVersion: [2/1]"));
    }
}

TEST_F(DynamicFluids, RoomsAndTheFluidSurfaceQueryReadTheBox) {
    eWorld world;
    {
        // The inner scope destroys the builder before the world it added rooms to.
        cRoomBuilder rooms(m_pool);
        eRoom* room = rooms.AddBox(mBox(mVector3(-20, -20, -20), mVector3(20, 20, 20)));
        rooms.Finish();
        rooms.AddToWorld(world);
        eDynamicFluid* fluid = Fluid(Template());
        fluid->SetLocalToWorld(At(5, 0, 0));
        fluid->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        fluid->SetWorld(&world);
        // The room is asked about the fluid only after this pass, once the fluid has its place,
        // its visible flag and its world.
        eGeom::UpdateAll();
        EXPECT_TRUE(room->IsPointInFluid(mVector3(5, 0, 0)));
        // With the fluid at x = 5 the box spans x 3 to 7 and its top stays at z = 1.5, so 6.9 and
        // 1.4 are just inside, while the room's centre is dry.
        EXPECT_TRUE(room->IsPointInFluid(mVector3(6.9f, 1, 1.4f)));
        EXPECT_FALSE(room->IsPointInFluid(mVector3(0, 0, 0)));
        EXPECT_FALSE(room->IsPointInFluid(mVector3(5, 0, 1.6f)));

        // A unit box half under the top (z = 1.5) finds the top plane.
        eBoxShape box;
        // Centred at z = 1.5, the shape reaches from 1.0 to 2.0 and so straddles the top.
        box.SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
        mPlane surface;
        const int answer = eWorldShapeQuery::FindFluidSurface(
            *fluid->GetFluidVolume()->GetTree(), fluid->GetLocalToWorld(), box, At(5, 0, 1.5f), &surface);
        EXPECT_EQ(answer, eBspTree::SHAPE_ACROSS);
        // The normal may point up or down, hence the absolute value. The next check uses the plane
        // form normal x point - D = 0 for a point on the surface.
        EXPECT_NEAR(std::fabs(surface.GetNormal().z), 1.0f, 1e-5f);
        EXPECT_NEAR(surface.GetNormal().Dot(mVector3(5, 0, 1.5f)) - surface.GetD(), 0.0f, 1e-4f);
        // The fluid belongs to the fixture and outlives the local world, so it must leave that
        // world before the test ends.
        rooms.RemoveFromWorld();
        fluid->SetGeomFlags(0, eGeom::GF_VISIBLE);
        fluid->ClearWorld();
    }
}

// Makes SetRadius callable from the test, which has to give the geom a size by hand.
class BodyGeom : public PhysicsTestGeom {
public:
    using eGeom::SetRadius;
};

// A resting box in a room whose water lies below z = 0, reaching also into a dynamic fluid of
// density 2.5 outside every room (in the world's own ring): one substep gives it the buoyancy of
// both, each of its whole volume.
TEST_F(DynamicFluids, ABodyTakesARoomsFluidAndAWorldFluidInOneSubstep) {
    PhysicsTestWorld physics;
    eWorld world;
    {
        cRoomBuilder rooms(m_pool);
        eRoom* room = rooms.AddBox(mBox(mVector3(-10, -10, -10), mVector3(10, 10, 10)));
        auto* water = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&m_pool, room));
        // The water's tree reaches far beyond the room on the sides and below, so within the room
        // its only surface is z = 0.
        water->SetTree(rooms.MakeBoxTree(mBox(mVector3(-40, -40, -40), mVector3(40, 40, 0)), water));
        room->AddFluidVolume(water);
        rooms.Finish();
        rooms.AddToWorld(world);
        eDynamicFluidTemplate* t = Template();
        t->m_fDensity = 2.5f;
        eDynamicFluid* fluid = Fluid(t);
        fluid->SetLocalToWorld(At(11, 0, 0));  // its box spans x 9 to 13, z -1.5 to 1.5
        fluid->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        fluid->SetWorld(&world);
        BodyGeom geom;
        geom.SetRadius(0.5f);
        // The body's box spans x 9.25 to 9.75 and z -1 to -0.5. That is inside the room, under its
        // water and wholly inside the dynamic fluid, so neither buoyancy is a partial one.
        geom.SetLocalToWorld(At(9.5f, 0, -0.75f));
        geom.SetGeomFlags(eGeom::GF_VISIBLE, 0);
        geom.SetWorld(&world);
        eGeom::UpdateAll();
        // These are preconditions: the body must be in the room and the fluid in none, or the
        // force below would not show that both sources are gathered.
        ASSERT_EQ(geom.GetRoom(), room);
        ASSERT_EQ(fluid->GetRoom(), nullptr);
        ASSERT_TRUE(fluid->IsInWorldRing());

        eBoxShape box;
        box.SetHalfExtents(mVector3(0.25f, 0.25f, 0.25f));
        eRigidBodyState body;
        body.pGeom = &geom;
        body.SetShape(&box);
        body.transform = geom.GetLocalToWorld();
        body.SetFlags(RBSF_INWORLD | RBSF_SIMULATED, RBSF_SLEEPING);
        TestSimulatedConfig config;
        TestSimulatedController& controller = *m_objects.New<TestSimulatedController>();
        body.pController = &controller;
        controller.AddState(&body, &config);
        // Worked out, the expected force is 9.8 x (1.3 x 3.5 - 1) = 9.8 x 3.55 = 34.79 upwards.
        // Missing the fluid outside the rooms would leave 9.8 x 0.3 = 2.94.
        controller.ApplyForces(1.0f / 60.0f, 9.8f);
        EXPECT_TRUE(body.HasFlags(RBSF_INFLUID));
        // Gravity, then 1.3 times the weight of the displaced water and of the displaced fluid.
        EXPECT_NEAR(controller.GetState(0).vForce.z, 9.8f * (1.3f * (1.0f + 2.5f) - 1.0f), 1e-3f);
        // Body and fluid both leave the world before it is destroyed; the geom is a local of this
        // scope, the fluid lives on in the fixture.
        rooms.RemoveFromWorld();
        geom.SetGeomFlags(0, eGeom::GF_VISIBLE);
        geom.ClearWorld();
        fluid->SetGeomFlags(0, eGeom::GF_VISIBLE);
        fluid->ClearWorld();
    }
}

}  // namespace
