// Sub-geometry controllers on entities: which slots get one, fades, their replication, the model's
// scale and flags, the curve's target, collision and events, and the particle system's emission
// and attractor.
#include <gtest/gtest.h>

#include <cmath>

#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/emodels/worldquerykit.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcdynamicmodelconfig.h"
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcgeomcurveconfig.h"
#include "gcgamecore/gcentity/gcgeomcurvecontroller.h"
#include "gcgamecore/gcentity/gcparticlesystemconfig.h"
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

namespace {

// These tests drive sub-geometry controllers through real entities and compare the pieces they
// control with worked values. The helpers build a template, add configurations to it, make an
// entity from it and take the controller from slot 0. A test then sets something on the
// controller, calls Update with a number of ticks, and reads the result from the controller or its
// geom. Carry sends the state of one controller through a bit stream into another. Configurations
// must be in the template before the entity is made, but their fields can still be changed
// afterwards.
class SubGeomTest : public ControllerTest {
protected:
    // The probe hook and the frame step are static and outlive the test, so both go back to their
    // former values here; otherwise the next test would run with them.
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        cTime::SetFrameStep(m_nFrameStep);
        ControllerTest::TearDown();
    }
    // Made on first use and then kept, so the entities and pieces of one test share a single model
    // template.
    eDynamicModelTemplate* ModelTemplate() {
        if (!m_pModelTemplate) {
            eMeshBuilder builder;
            DynamicModelTestKit::AddChain(builder, 2);
            m_pModelTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder));
        }
        return m_pModelTemplate;
    }
    // Unlike ModelTemplate, this makes and registers a new template on every call, so two pieces
    // of one entity can have templates of their own.
    template <class T>
    T* GeomTemplate() {
        T* geomTemplate = m_models.Objects().New<T>();
        DynamicModelTestKit::Register(geomTemplate);
        return geomTemplate;
    }
    // An entity template with a model of the nodes "root" and "node" (1 along y).
    gcEntityTemplate* Template() {
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(ModelTemplate());
        return entityTemplate;
    }
    // The order of the calls decides the slots: the first configuration added is GetSubGeom(0),
    // the second GetSubGeom(1), whether or not it gets a controller.
    template <class C>
    C* AddConfig(gcEntityTemplate* entityTemplate, eGeomTemplate* geomTemplate, bool controllable) {
        C* config = New<C>(entityTemplate);
        config->m_hTemplate = cHandleT<eGeomTemplate>(geomTemplate);
        config->m_bControllable = controllable;
        entityTemplate->m_GeomConfigs.Add(config);
        return config;
    }
    // An entity of a template with one controllable piece of the config class C on geomTemplate.
    template <class Controller, class C>
    Controller* Piece(eGeomTemplate* geomTemplate, const char* name = "Ent", C** config = nullptr) {
        gcEntityTemplate* entityTemplate = Template();
        C* made = AddConfig<C>(entityTemplate, geomTemplate, true);
        // The controller keeps pointing to this same configuration, so a test can switch on
        // collision or add ignored entities after the entity exists and see the effect at the next
        // Update.
        if (config) *config = made;
        gcEntity* entity = MakeEntity(entityTemplate, name);
        auto* controller = DynamicCast<Controller>(entity->GetSubGeom(0));
        // The ASSERT macros return without a value and so can't be used in a function that returns
        // one. A failure is only recorded here; callers check the pointer again before they use
        // it.
        EXPECT_NE(controller, nullptr);
        EXPECT_NE(controller ? controller->GetGeom() : nullptr, nullptr);
        return controller;
    }
    gcDynamicModelController* ModelPiece(const char* name = "Ent") {
        return Piece<gcDynamicModelController, gcDynamicModelConfig>(ModelTemplate(), name);
    }
    // An entity with the model at the position, its nodes placed.
    gcEntity* Target(const mVector3& at) {
        gcEntity* entity = MakeEntity(Template(), "Target");
        // The entity is activated but not updated, so IsFirstUpdatePending still holds when a test
        // receives it. The curve test depends on that.
        entity->Activate(true);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        entity->GetModel().SetLocalToWorld(m);
        // A step of zero places the nodes without advancing time. With the model at (3, 4, 5),
        // "node" then lies at (3, 5, 5).
        entity->GetModel().Update(0.0f);
        return entity;
    }
    ePoint* Point(const mVector3& at, const mVector3& forward) {
        auto* point = MakeObject<ePoint>("Point");
        point->m_transform = mMatrix4::Identity();
        // Row 1 of a transform is the forward direction; the curve tests below set the same row to
        // turn the curve towards its target.
        point->m_transform.m_rows[1] = forward;
        point->m_transform.m_pos = at;
        return point;
    }
    // The controller's state through a save-game pass into another.
    static void Carry(gcSubGeomController& from, gcSubGeomController& to) {
        uint8_t buffer[64] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&writer);
        EXPECT_TRUE(from.Replicate(write));
        // The result is dropped: the call is made for its effect on the writer, before the reader
        // opens the same buffer.
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&reader);
        EXPECT_TRUE(to.Replicate(read));
        // Equal offsets show that the reader took exactly the bits written. A field missing on one
        // side or of another width fails here even if the values happen to agree.
        EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
    }

    DynamicModelTestKit m_models;
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
    // Taken when the fixture is constructed, before a test body can change the step, so TearDown
    // has the original value.
    const int32_t m_nFrameStep = cTime::GetFrameStep().GetTicks();
};

TEST_F(SubGeomTest, OnlyControllableMembersGetAControllerWhichStaysWithItsConfiguration) {
    gcEntityTemplate* entityTemplate = Template();
    AddConfig<gcDynamicModelConfig>(entityTemplate, ModelTemplate(), false);
    // Controllable, but of a configuration class that gets no controller, so slot 1 stays empty
    // just like slot 0.
    AddConfig<gcEntityGeomConfig>(entityTemplate, ModelTemplate(), true);
    gcDynamicModelConfig* served = AddConfig<gcDynamicModelConfig>(entityTemplate, ModelTemplate(), true);
    gcEntity* entity = MakeEntity(entityTemplate);
    EXPECT_EQ(entity->GetSubGeom(0), nullptr);
    EXPECT_EQ(entity->GetSubGeom(1), nullptr);
    gcSubGeomController* controller = entity->GetSubGeom(2);
    ASSERT_NE(DynamicCast<gcDynamicModelController>(controller), nullptr);
    EXPECT_EQ(controller->GetConfig(), served);
    EXPECT_EQ(controller->GetOwner(), entity);
    // The fade serves as a mark: a new controller starts at 1, so finding 0.25 after the second
    // Initialize proves that the state was kept.
    controller->SetFade(0.25f, cTime());

    // Initialised again from the same template: the same controller with its fade.
    entity->Initialize(&m_gamePool, false);
    EXPECT_EQ(entity->GetSubGeom(2), controller);
    EXPECT_EQ(controller->GetFade(), 0.25f);

    // A slot of its own: made for the configuration, replaced for another one, emptied for none.
    gcSubGeomController* slot = nullptr;
    gcSubGeomController::SyncSlot(&m_gamePool, entity, served, controller->GetGeom(), slot);
    ASSERT_NE(slot, nullptr);
    slot->SetFade(0.5f, cTime());
    // This configuration is not added to the template's list, so no slot of the entity refers to
    // it; only the local slot does.
    auto* other = New<gcDynamicModelConfig>(entityTemplate);
    other->m_bControllable = true;
    gcSubGeomController::SyncSlot(&m_gamePool, entity, other, controller->GetGeom(), slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetConfig(), other);
    // Back at 1 rather than 0.5: the slot holds a new controller, not the old one pointed at
    // another configuration.
    EXPECT_EQ(slot->GetFade(), 1.0f);
    gcSubGeomController::SyncSlot(&m_gamePool, entity, nullptr, nullptr, slot);
    EXPECT_EQ(slot, nullptr);
    // Freed by hand as it is in no list, and only now that the slot's controller, which pointed to
    // it, is gone.
    delete other;
}

// The fade counts fixed frame steps: the updates' dt does not matter.
TEST_F(SubGeomTest, AFadeReachesItsTargetExactlyAfterDurationOverFrameStepUpdates) {
    gcSubGeomController* controller = ModelPiece();
    ASSERT_NE(controller, nullptr);
    // A fade of 600 ticks takes 600 / 10 = 60 updates at frame step 10 and 600 / 20 = 30 at frame
    // step 20. The third case runs upwards, so both signs of the step are covered.
    const struct {
        int32_t frameStep;
        float from;
        float to;
        int updates;
    } cases[] = {{10, 1.0f, 0.5f, 60}, {20, 1.0f, 0.5f, 30}, {10, 0.25f, 0.5f, 60}};
    // Deliberately uneven: if the fade used these values instead of the frame step, it would leave
    // the expected line within a few updates.
    const int32_t dts[] = {1, 10, 37, 600};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameStep);
        cTime::SetFrameStep(c.frameStep);
        controller->SetFade(c.from, cTime());
        controller->SetFade(c.to, cTime(600));
        // The change per update, with its sign: (0.5 - 1) / 60 = -0.00833 in the first case, (0.5
        // - 0.25) / 60 = 0.00417 in the third.
        const float step = (c.to - c.from) / float(c.updates);
        EXPECT_FLOAT_EQ(controller->GetFadeStep(), step);
        // Stops one update short of the end. Repeated float additions drift a little, hence the
        // tolerance on the way.
        for (int i = 1; i < c.updates; ++i) {
            controller->Update(cTime(dts[i % 4]));
            EXPECT_NEAR(controller->GetFade(), c.from + step * float(i), 1e-5f);
        }
        // The last update must land on the target itself, not on the accumulated sum, so the
        // comparison is exact and the step is cleared.
        controller->Update(cTime(dts[0]));
        EXPECT_EQ(controller->GetFade(), c.to);
        EXPECT_EQ(controller->GetFadeStep(), 0.0f);
        // One update more shows that a finished fade doesn't run past its target.
        controller->Update(cTime(10));
        EXPECT_EQ(controller->GetFade(), c.to);
    }
    // Under one tick the fade is set at once, replacing the running one.
    controller->SetFade(0.0f, cTime(600));
    controller->Update(cTime(10));
    controller->SetFade(0.75f, cTime());
    EXPECT_EQ(controller->GetFade(), 0.75f);
    EXPECT_EQ(controller->GetFadeStep(), 0.0f);
    // If the step of the replaced fade were still there, this update would move the value away
    // from 0.75.
    controller->Update(cTime(10));
    EXPECT_EQ(controller->GetFade(), 0.75f);
}

TEST_F(SubGeomTest, TheDrawnFadeIsTheEntitysTimesTheControllers) {
    gcSubGeomController* controller = ModelPiece();
    ASSERT_NE(controller, nullptr);
    gcEntity* entity = controller->GetEntity();
    entity->Activate(true);
    controller->SetFade(0.5f, cTime());
    entity->StartFadeOut(cTime(600), false);
    gcEntity::UpdateAll(cTime(10));
    gcEntity::UpdateAll(cTime(10));
    const float entityFade = entity->GetModel().GetFade();
    // The entity's fade must lie strictly between 0 and 1. At 1 the product would equal the
    // controller's fade alone, and at 0 it would be 0 whatever the controller had.
    EXPECT_GT(entityFade, 0.0f);
    EXPECT_LT(entityFade, 1.0f);
    EXPECT_FLOAT_EQ(controller->GetGeom()->GetFade(), entityFade * 0.5f);
}

// A step too small for its 10 fraction bits goes as 0 with the current fade, and the receiver
// stops where the sender is; a larger one goes with the target.
TEST_F(SubGeomTest, TheFadeGoesWithTheTargetOnlyWhenItsStepSurvivesQuantisation) {
    gcSubGeomController* from = ModelPiece("From");
    gcSubGeomController* to = ModelPiece("To");
    ASSERT_TRUE(from && to);
    cTime::SetFrameStep(10);
    from->SetFade(0.75f, cTime());
    // 600000 ticks at frame step 10 are 60000 updates, a step of -0.75 / 60000 = -0.0000125. The
    // smallest value with 10 fraction bits is 1 / 1024, about 0.00098, so 0 is sent.
    from->SetFade(0.0f, cTime(600 * 1000));
    to->SetFade(0.25f, cTime());
    // The receiver is in the middle of a fade of its own, which the incoming zero step has to
    // stop.
    to->SetFade(1.0f, cTime(600));
    Carry(*from, *to);
    EXPECT_EQ(to->GetFadeStep(), 0.0f);
    EXPECT_EQ(to->GetFade(), 0.75f);
    to->Update(cTime(10));
    EXPECT_EQ(to->GetFade(), 0.75f);

    // The sender was never updated and still stands at 0.75, so the step is -0.25 / 60 = -0.00417,
    // about four units of 1 / 1024, and survives.
    from->SetFade(0.5f, cTime(600));
    Carry(*from, *to);
    EXPECT_NEAR(to->GetFadeStep(), -0.25f / 60.0f, 1.0f / 1024.0f);
    EXPECT_NE(to->GetFadeStep(), 0.0f);
    EXPECT_EQ(to->GetFadeTarget(), 0.5f);
    // The target travelled in place of the current fade, so reading it must not make the receiver
    // jump to 0.5.
    EXPECT_EQ(to->GetFade(), 0.75f);
}

TEST_F(SubGeomTest, ScaleAndFlagsReachTheModelAndTheReader) {
    auto* from = ModelPiece("From");
    auto* to = ModelPiece("To");
    ASSERT_TRUE(from && to);
    from->SetScaleAndFlags(2.5f, 0x40);
    EXPECT_EQ(from->GetGeom()->GetScale(), 2.5f);
    // The mask picks bits 5 to 7. Comparing all three shows that 0x40 was set and that the two
    // beside it are clear.
    EXPECT_EQ(from->GetGeom()->GetGeomFlags() & 0xE0u, 0x40u);
    Carry(*from, *to);
    EXPECT_EQ(to->GetGeom()->GetScale(), 2.5f);
    EXPECT_EQ(to->GetGeom()->GetGeomFlags() & 0xE0u, 0x40u);
    // Without a geom nothing happens.
    gcDynamicModelController alone;
    alone.SetScaleAndFlags(3.0f, 0x20);
    alone.Update(cTime(10));
    EXPECT_EQ(alone.GetGeom(), nullptr);
}

TEST_F(SubGeomTest, ACurveFollowsANodeOnlyAfterItsEntitysFirstUpdateAndThenAPoint) {
    gcGeomCurveConfig* config = nullptr;
    auto* curve =
        Piece<gcGeomCurveController, gcGeomCurveConfig>(GeomTemplate<eGeomCurveTemplate>(), "Ent", &config);
    ASSERT_NE(curve, nullptr);
    auto* geom = static_cast<eGeomCurve*>(curve->GetGeom());
    gcEntity* target = Target(mVector3(3, 4, 5));
    ASSERT_TRUE(target->IsFirstUpdatePending());
    curve->SetTargetNode(target, "node");
    // Names are resolved to an index when the target is set: "root" is 0 and "node" is 1.
    EXPECT_EQ(curve->GetTarget().m_nNode, 1);
    // While the target entity still waits for its first update the curve stays hidden, although
    // the node has a position already.
    curve->Update(cTime(10));
    EXPECT_FALSE(geom->IsVisible());

    target->Update(cTime(10));
    ASSERT_FALSE(target->IsFirstUpdatePending());
    target->GetModel().Update(0.0f);
    curve->Update(cTime(10));
    EXPECT_TRUE(geom->IsVisible());
    // Control point 3 is the curve's far end. It sits on the node, one unit along y from the model
    // at (3, 4, 5).
    EXPECT_TRUE(geom->GetControlPoints()[3].ApproxEqual(mVector3(3, 5, 5), 1e-5f));
    // Collide is off: the curve is handed no collision and never hits.
    EXPECT_FALSE(config->m_bCollide);
    EXPECT_FALSE(geom->HasHit());
    EXPECT_EQ(geom->GetIgnoreCount(), 0);

    ePoint* point = Point(mVector3(-2, 0, 1), mVector3(0, 1, 0));
    // A new target replaces the old one entirely: the entity handle is cleared here, and the point
    // handle is cleared when a node is set again below.
    curve->SetTargetPoint(point);
    EXPECT_EQ(curve->GetTarget().m_nKind, gcSubGeomTarget::KIND_POINT);
    EXPECT_EQ(curve->GetTarget().m_hEntity.Get(), nullptr);
    curve->Update(cTime(10));
    EXPECT_TRUE(geom->GetControlPoints()[3].ApproxEqual(mVector3(-2, 0, 1), 1e-5f));

    // An unknown node name aims at node -1.
    curve->SetTargetNode(target, "nothing");
    EXPECT_EQ(curve->GetTarget().m_nNode, -1);
    EXPECT_EQ(curve->GetTarget().m_hPoint.Get(), nullptr);
}

TEST_F(SubGeomTest, TheAttractorFollowsANodeAtOnceAndEmissionStaysOffWhileNotEmitting) {
    auto* particles =
        Piece<gcParticleSystemController, gcParticleSystemConfig>(GeomTemplate<eParticleSystemTemplate>());
    ASSERT_NE(particles, nullptr);
    auto* geom = static_cast<eParticleSystem*>(particles->GetGeom());
    gcEntity* target = Target(mVector3(3, 4, 5));
    // The same pending state hides a curve, but the attractor must work in it from the first
    // update on.
    ASSERT_TRUE(target->IsFirstUpdatePending());
    particles->SetAttractorNode(target, "node");
    particles->SetEmitting(false);
    for (int i = 0; i < 3; ++i) {
        particles->Update(cTime(10));
        // Bit 0 of the flags means that emission is off. It is checked after each of three updates
        // because the controller must keep it set, not just set it once.
        EXPECT_EQ(geom->GetState().m_nFlags & 1u, 1u);
        mVector3 world;
        // The attractor position is stored in the particle system's local space, so it is taken to
        // world space before it is compared with the node.
        world.Transform(geom->GetState().m_attractorPosition, geom->GetLocalToWorld());
        EXPECT_TRUE(world.ApproxEqual(mVector3(3, 5, 5), 1e-4f));
    }
    particles->SetEmitting(true);
    particles->Update(cTime(10));
    EXPECT_EQ(geom->GetState().m_nFlags & 1u, 0u);
}

// A piece's update takes the frame's ticks, whether a controller runs it or the entity does.
TEST_F(SubGeomTest, PiecesAdvanceByTheFramesTicks) {
    gcEntityTemplate* entityTemplate = Template();
    AddConfig<gcParticleSystemConfig>(entityTemplate, GeomTemplate<eParticleSystemTemplate>(), true);
    AddConfig<gcParticleSystemConfig>(entityTemplate, GeomTemplate<eParticleSystemTemplate>(), false);
    gcEntity* entity = MakeEntity(entityTemplate);
    entity->Activate(true);
    ASSERT_NE(entity->GetSubGeom(0), nullptr);
    ASSERT_EQ(entity->GetSubGeom(1), nullptr);
    for (int i = 0; i < 3; ++i) gcEntity::UpdateAll(cTime(10));
    const auto* controlled = static_cast<const eParticleSystem*>(entity->GetSubGeom(0)->GetGeom());
    // Three updates of 10 ticks. A piece advanced by both its controller and the entity would show
    // 60.
    EXPECT_EQ(controlled->GetState().m_age.GetTicks(), 30);
    const eDynamicGeom* plain = entity->GetModel().GetFirstChild();
    // The order of the model's children isn't assumed: whichever of the two isn't the controlled
    // piece is the one the entity updates.
    if (plain == controlled) plain = plain->GetNextSibling();
    ASSERT_NE(DynamicCast<eParticleSystem>(plain), nullptr);
    EXPECT_EQ(static_cast<const eParticleSystem*>(plain)->GetState().m_age.GetTicks(), 30);
}

// The target group: the kind, the node and the entity's id; a node past 8 signed bits goes as -1
// with one report; kinds 2 and 3 change nothing.
TEST_F(SubGeomTest, TheTargetGroupCarriesNodesThatFitAndIgnoresUnknownKinds) {
    gcEntity* target = Target(mVector3(0, 0, 0));
    // The target travels as an id, so the entity is marked as networked before the first pass.
    target->AddFlags(cObject::OF_NETWORKED);
    auto* from = Piece<gcParticleSystemController, gcParticleSystemConfig>(
        GeomTemplate<eParticleSystemTemplate>(), "From");
    auto* to = Piece<gcParticleSystemController, gcParticleSystemConfig>(
        GeomTemplate<eParticleSystemTemplate>(), "To");
    ASSERT_TRUE(from && to);
    from->SetAttractorNode(target, "node");
    from->SetEmitting(false);
    Carry(*from, *to);
    EXPECT_EQ(to->GetAttractor().m_nKind, gcSubGeomTarget::KIND_NODE);
    EXPECT_EQ(to->GetAttractor().m_nNode, 1);
    EXPECT_EQ(to->GetAttractor().m_hEntity.Get(), target);
    EXPECT_FALSE(to->IsEmitting());

    gcSubGeomTarget wide;
    wide.m_hEntity = target;
    // Eight signed bits hold at most 127, so 200 can't be sent.
    wide.m_nNode = 200;
    // Declared outside the loops on purpose: what the two passes leave in it is the state that the
    // unknown kinds must not change.
    gcSubGeomTarget read;
    for (int pass = 0; pass < 2; ++pass) {
        uint8_t buffer[16] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        // Each pass has a capture of its own, so the counts 1 and 0 show that the second write of
        // the same target is not reported again.
        cLogCapture log;
        EXPECT_TRUE(wide.Write(writer));
        EXPECT_EQ(log.Count("Sub-geometry target node [200] of entity [Target] cannot be sent"),
                  pass == 0 ? 1 : 0);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        read.Read(reader);
        EXPECT_EQ(read.m_nNode, -1);
        EXPECT_EQ(read.m_hEntity.Get(), target);
    }
    for (uint32_t kind : {2u, 3u}) {
        uint8_t buffer[16] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        // Only the kind is written, with no node or id after it. The reader must stop there and
        // keep the node kind and the entity it had.
        writer.TransferU(kind, gcSubGeomTarget::KIND_BITS, true);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        read.Read(reader);
        EXPECT_EQ(read.m_nKind, gcSubGeomTarget::KIND_NODE);
        EXPECT_EQ(read.m_hEntity.Get(), target);
    }
}

// Adds a record of event participants to the fixture for tests in which a curve hits something.
// The hook is a plain function pointer, so the function and its string are static. The string
// gains one character per probe run and is shared between tests, so each test clears it before
// use.
class CurveHitTest : public SubGeomTest {
protected:
    // The run of a probe: its tag and whether participant 1 was set.
    static void NoteRun() {
        const gcEventParams* params = gcScriptContext::GetEventParams();
        s_participants.push_back(params && params->pParticipants[1] ? '1' : '0');
    }
    static inline std::string s_participants;
};

// A wall of a gcSurface across x = 7 in room B; the curve runs from (2, 0, 5) through it.
TEST_F(CurveHitTest, AHitOnAGeomOfNoEntityRaisesTheSurfacesEventFirstThenOnCollide) {
    WorldQueryKit world;
    auto* surface = world.Kit().New<gcSurface>();
    // All bits are set, so the surface's mask excludes no kind of collision.
    surface->SetCollisionMask(eCollisionMask(-1));
    eMeshShapeBuilder builder;
    // Around its own origin the wall spans -3 to 3 in y and -5 to 5 in z; placed at (7, 0, 5) it
    // covers z from 0 to 10.
    const int a = builder.AddVertex(mVector3(0, -3, -5)), b = builder.AddVertex(mVector3(0, 3, -5)),
              c = builder.AddVertex(mVector3(0, 3, 5)), d = builder.AddVertex(mVector3(0, -3, 5));
    // By the right-hand rule the order a, d, c, b gives a normal along -x: (0, 0, 10) x (0, 6, 10)
    // = (-60, 0, 0). That is the side the curve comes from.
    builder.AddQuad(a, d, c, b, 0);
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(world.Kit().Pool(), {}, builder.Build(world.Kit().Pool()));
    // The corners are sqrt(9 + 25) = 5.83 from the origin, so a radius of 8 encloses the mesh.
    mesh->m_fRadius = 8.0f;
    world.Kit().Adopt(mesh);
    world.Kit().Register(mesh);
    eStaticModelTemplate* wallTemplate =
        eMeshBuilder::BuildStaticModel(world.Kit().Pool(), mesh, nullptr, world.Kit().SurfaceSet({surface}));
    world.Kit().Adopt(wallTemplate);
    world.Kit().Register(wallTemplate);
    auto* wall = world.Kit().New<eStaticModel>();
    wall->SetTemplate(wallTemplate->GetHandle(), true);
    world.Place(wall, mVector3(7, 0, 5));

    gcGeomCurveConfig* config = nullptr;
    auto* controller =
        Piece<gcGeomCurveController, gcGeomCurveConfig>(GeomTemplate<eGeomCurveTemplate>(), "Ent", &config);
    ASSERT_NE(controller, nullptr);
    config->m_bCollide = true;
    config->m_nCollisionSteps = 3;
    config->m_bTouchSurfaces = true;
    Probe(config->m_OnCollide, 'c');
    Probe(surface->GetEvent(gcSurface::EVENT_TOUCHED), 't');
    tDoProbe::s_pOnRun = &NoteRun;
    s_participants.clear();

    auto* geom = static_cast<eGeomCurve*>(controller->GetGeom());
    mMatrix4 at = mMatrix4::Identity();
    // Row 1 turns forward to +x. Row 0 becomes -y so that the matrix stays a rotation: (0, -1, 0)
    // x (1, 0, 0) = (0, 0, 1), the identity's row 2.
    at.m_rows[0].Set(0, -1, 0);
    at.m_rows[1].Set(1, 0, 0);
    at.m_pos.Set(2, 0, 5);
    geom->SetLocalToWorld(at);
    geom->SetWorld(&world.World());
    eGeom::UpdateAll();
    // From x = 2 to x = 12 the straight line meets the wall at its middle, x = 7.
    controller->SetTargetPoint(Point(mVector3(12, 0, 5), mVector3(-1, 0, 0)));

    ClearRuns();
    controller->Update(cTime(10));  // the curve's first test
    ASSERT_TRUE(geom->HasHit());
    EXPECT_EQ(geom->GetHitGeom(), wall);
    // The hit is found during this update, but its events are raised by the next one, so nothing
    // has run yet.
    EXPECT_TRUE(ProbeRuns().empty());
    controller->Update(cTime(10));
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"t", "c"}));
    // One character for each of the two runs: the wall belongs to no entity, so neither event has
    // a participant 1.
    EXPECT_EQ(s_participants, "00");
    // Still touching: once more per frame; without touch surfaces only OnCollide.
    config->m_bTouchSurfaces = false;
    controller->Update(cTime(10));
    // The record isn't cleared in between, so the new frame shows up as a single further "c" with
    // no "t" before it.
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"t", "c", "c"}));
    // The world is a local of this test, while the curve lives on until the fixture is torn down.
    // It has to leave the world before that is destroyed.
    geom->ClearWorld();
}

// The curve runs from (6, -5, 5) through the three balls of an entity's model at (10, -5, 5).
TEST_F(CurveHitTest, AHitOnAnEntitysModelNamesTheEntityAsParticipantOne) {
    WorldQueryKit world;
    gcEntityTemplate* hitTemplate = MakeTemplate(0);
    // The entity borrows the template of the kit's own model, which supplies the balls for the
    // curve to hit.
    hitTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(world.m_pModel->GetTemplate());
    gcEntity* hit = MakeEntity(hitTemplate, "Hit");
    eDynamicModel& model = hit->GetModel();
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos.Set(10, -5, 5);
    model.SetLocalToWorld(at);
    model.SetWorld(&world.World());
    model.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    eGeom::UpdateAll();
    model.ResetBodies(true);
    model.Update(0.0f);

    gcGeomCurveConfig* config = nullptr;
    auto* controller =
        Piece<gcGeomCurveController, gcGeomCurveConfig>(GeomTemplate<eGeomCurveTemplate>(), "Ent", &config);
    ASSERT_NE(controller, nullptr);
    config->m_bCollide = true;
    config->m_nCollisionSteps = 3;
    Probe(config->m_OnCollide, 'c');
    tDoProbe::s_pOnRun = &NoteRun;
    s_participants.clear();
    auto* geom = static_cast<eGeomCurve*>(controller->GetGeom());
    mMatrix4 from = mMatrix4::Identity();
    from.m_rows[0].Set(0, -1, 0);
    from.m_rows[1].Set(1, 0, 0);
    from.m_pos.Set(6, -5, 5);
    geom->SetLocalToWorld(from);
    geom->SetWorld(&world.World());
    eGeom::UpdateAll();
    controller->SetTargetPoint(Point(mVector3(14, -5, 5), mVector3(-1, 0, 0)));
    controller->Update(cTime(10));
    ASSERT_TRUE(geom->HasHit());
    EXPECT_EQ(geom->GetHitGeom(), &model);
    // The update above only found the hit. Clearing the probe runs now leaves just those of the
    // next update to be compared.
    ClearRuns();
    controller->Update(cTime(10));
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"c"}));
    // The string was last cleared before the first update, so a single "1" also proves that the
    // first update raised no event.
    EXPECT_EQ(s_participants, "1");
    geom->ClearWorld();
    // The second argument holds the flags to clear. The entity outlives the local world, so its
    // model is hidden and taken out first, like the curve.
    model.SetGeomFlags(0, eGeom::GF_VISIBLE);
    model.ClearWorld();
}

// At most four entities are ignored, and the step count a file gives is bounded.
TEST_F(SubGeomTest, TheCurvesCollisionSettingsAreBounded) {
    gcGeomCurveConfig* config = nullptr;
    auto* controller =
        Piece<gcGeomCurveController, gcGeomCurveConfig>(GeomTemplate<eGeomCurveTemplate>(), "Ent", &config);
    ASSERT_NE(controller, nullptr);
    config->m_bCollide = true;
    // Five different entities, one more than the limit.
    for (int i = 0; i < 5; ++i) {
        gcDesiredEntityHelper helper;
        helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        helper.m_hObject = Target(mVector3(float(i), 0, 0));
        config->m_IgnoreList.Add(helper);
    }
    auto* geom = static_cast<eGeomCurve*>(controller->GetGeom());
    cLogCapture log;
    controller->Update(cTime(10));
    EXPECT_EQ(geom->GetIgnoreCount(), 4);
    // The surplus entry is dropped without a message.
    EXPECT_EQ(log.Count("Too many ignored"), 0);
    // The initiator is the curve's own entity.
    config->m_IgnoreList.SetSize(1, gcDesiredEntityHelper());
    config->m_IgnoreList[0].m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    controller->Update(cTime(10));
    EXPECT_EQ(geom->GetIgnoreCount(), 1);
    // The largest int32_t, 2147483647, stands for an absurd value from a file; it is cut to
    // MAX_COLLISION_STEPS, 64.
    config->m_nCollisionSteps = 0x7FFFFFFF;
    // Two updates, because the message must appear once and not again in each frame. The capture
    // has been open since before the first update, so it would see a repeat.
    for (int i = 0; i < 2; ++i) controller->Update(cTime(10));
    EXPECT_EQ(geom->GetCollisionSamples(), int32_t(gcGeomCurveConfig::MAX_COLLISION_STEPS));
    EXPECT_EQ(log.Count("asks for [2147483647] collision steps; [64] are used."), 1);
}

}  // namespace
