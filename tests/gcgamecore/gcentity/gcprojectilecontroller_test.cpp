// The projectile controller: its template's record across versions, the cast along each step with
// its hits, bounces and pass-throughs, the originator it looks through, homing, and its network
// state.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ccore/cbitstream.h"
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/emodels/worldquerykit.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcprojectilecontroller.h"
#include "gcgamecore/gcentity/gcprojectilecontrollertemplate.h"
#include "gcgamecore/gcentity/gcrigidbodycontroller.h"
#include "gcgamecore/gcentity/gcrigidbodycontrollertemplate.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/scripttestnodes.h"

namespace {

using tPT = gcProjectileControllerTemplate;
// Written right after each object in the record tests and read back by Load, so a read that
// consumed too much or too little of the file shows up as a wrong trailer.
constexpr uint32_t PROJECTILE_TRAILER = 0x7A11;

// -- Records ----------------------------------------------------------------------------------------

class ProjectileRecordTest : public ControllerTest {
protected:
    // A block of the version holding the base template block and the fields that version has,
    // then a trailer.
    std::string SaveTemplate(uint32_t version, int32_t mask) {
        const std::string path = m_scratch / ("projectile" + std::to_string(version));
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        cWriteBlock block(file, version);
        tPT base;
        // The qualified call writes the base part alone; a plain base.Write would store a whole
        // projectile template in its own version.
        base.gcEntityControllerTemplate::Write(file);
        // The mask goes into files of every version, also below 12, where the reader is expected
        // to set it aside for the entity template's.
        block.WriteU32(static_cast<uint32_t>(mask));
        block.WriteU32(tPT::PF_SPHERE | tPT::PF_FACE_TRAVEL);
        for (float f : {0.5f, 0.25f, 2.0f, 3.0f, 0.75f}) block.WriteFloat(f);
        if (version >= 11) block.WriteBool(true);
        if (version >= 13) block.WriteBool(true);
        block.End();
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(PROJECTILE_TRAILER);
        trailer.End();
        file.Close();
        return path;
    }
    // Reads the object from the path and checks that the trailer follows; the read's answer.
    bool Load(cBase& object, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        // The trailer is checked even when the read is refused: a failed read must still leave the
        // file at the end of the object's block.
        const bool ok = object.Read(file, &m_gamePool);
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), PROJECTILE_TRAILER);
        trailer.End();
        return ok;
    }
    std::string Save(const cBase& object, const char* name) {
        const std::string path = m_scratch / name;
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        object.Write(file);
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(PROJECTILE_TRAILER);
        trailer.End();
        file.Close();
        return path;
    }
};

TEST_F(ProjectileRecordTest, EveryClassRoundTripsItsVersion) {
    auto* projectile = New<tPT>();
    m_objects.push_back(projectile);
    projectile->m_nProjectileFlags = tPT::PF_IGNORE_HITS | tPT::PF_HIT_ORIGINATOR;
    // The five floats all differ, so two fields swapped between write and read, or in the copy,
    // would show.
    projectile->m_fGravityScale = 0.5f;
    projectile->m_fBounceFactor = 0.25f;
    projectile->m_fHomingRate = 2.0f;
    projectile->m_fHomingPull = 3.0f;
    projectile->m_fRadius = 0.75f;
    projectile->m_CollisionMask = eCollisionMask(0x42);
    projectile->m_bQueryFlagOff = true;
    projectile->m_bIgnoreOriginatorRoot = true;
    auto* read = New<tPT>();
    m_objects.push_back(read);
    ASSERT_TRUE(Load(*read, Save(*projectile, "projectile")));
    auto* copy = New<tPT>();
    m_objects.push_back(copy);
    copy->CopyFrom(projectile);
    for (const tPT* t : {read, copy}) {
        EXPECT_EQ(t->m_nProjectileFlags, projectile->m_nProjectileFlags);
        EXPECT_EQ(t->m_fGravityScale, 0.5f);
        EXPECT_EQ(t->m_fBounceFactor, 0.25f);
        EXPECT_EQ(t->m_fHomingRate, 2.0f);
        EXPECT_EQ(t->m_fHomingPull, 3.0f);
        EXPECT_EQ(t->m_fRadius, 0.75f);
        EXPECT_EQ(t->m_CollisionMask.Get(), 0x42u);
        EXPECT_TRUE(t->m_bQueryFlagOff);
        EXPECT_TRUE(t->m_bIgnoreOriginatorRoot);
        EXPECT_FALSE(t->GetTemplateFlags() & gcEntityControllerTemplate::CTF_VOLUME_EVENTS);
        EXPECT_EQ(t->GetControllerType(), gcProjectileController::Type());
    }

    // The rigid body pair: base blocks only; its moves test volumes.
    auto* rigid = New<gcRigidBodyControllerTemplate>();
    m_objects.push_back(rigid);
    EXPECT_TRUE(rigid->GetTemplateFlags() & gcEntityControllerTemplate::CTF_VOLUME_EVENTS);
    EXPECT_EQ(rigid->GetControllerType(), gcRigidBodyController::Type());
    rigid->m_fSpeedSmoothing = 0.5f;
    auto* rigidRead = New<gcRigidBodyControllerTemplate>();
    m_objects.push_back(rigidRead);
    ASSERT_TRUE(Load(*rigidRead, Save(*rigid, "rigid")));
    EXPECT_EQ(rigidRead->m_fSpeedSmoothing, 0.5f);
    const std::pair<gcEntityController*, gcEntityController*> controllers[] = {
        {New<gcProjectileController>(), New<gcProjectileController>()},
        {New<gcRigidBodyController>(), New<gcRigidBodyController>()},
    };
    for (const auto& [controller, back] : controllers) {
        m_objects.push_back(controller);
        m_objects.push_back(back);
        controller->SetName("C");
        ASSERT_TRUE(Load(*back, Save(*controller, "controller")));
        EXPECT_STREQ(back->GetName(), "C");
    }
}

// Versions 10 to 15 read; below 12 the mask is the entity template's, query flag off arrives from
// 11 and ignore originator root from 13.
TEST_F(ProjectileRecordTest, OlderVersionsReadWhatTheyHold) {
    struct Case {
        uint32_t version;
        uint32_t mask;
        bool queryFlagOff;
        bool ignoreRoot;
    };
    // The file's mask is 0x5 and the owner's 0x30, so the expected mask tells which source won:
    // version 11 gives 0x30 although its file holds 0x5, and version 12 gives 0x5.
    const Case cases[] = {
        {10, 0x30, false, false}, {11, 0x30, true, false}, {12, 0x5, true, false},
        {13, 0x5, true, true},    {15, 0x5, true, true},
    };
    gcEntityTemplate* owner = MakeTemplate(0);
    owner->m_CollisionMask = eCollisionMask(0x30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto* read = New<tPT>(owner);
        m_objects.push_back(read);
        ASSERT_TRUE(Load(*read, SaveTemplate(c.version, 0x5)));
        read->Initialize(&m_gamePool, false);
        EXPECT_EQ(read->m_CollisionMask.Get(), c.mask);
        EXPECT_EQ(read->m_bQueryFlagOff, c.queryFlagOff);
        EXPECT_EQ(read->m_bIgnoreOriginatorRoot, c.ignoreRoot);
        EXPECT_EQ(read->m_fRadius, 0.75f);
        EXPECT_EQ(read->m_nProjectileFlags, tPT::PF_SPHERE | tPT::PF_FACE_TRAVEL);
    }
    // One below and one above the accepted range. The number after the slash in the report is 10
    // both times, the lowest version accepted and not the highest.
    for (uint32_t version : {9u, 16u}) {
        auto* read = New<tPT>(owner);
        m_objects.push_back(read);
        cLogCapture log;
        EXPECT_FALSE(Load(*read, SaveTemplate(version, 0x5)));
        EXPECT_TRUE(
            log.Contains("Read failed for object of type: [gcProjectileControllerTemplate]. FileVersion: [" +
                         std::to_string(version) + "/10]"));
    }
}

TEST_F(ProjectileRecordTest, TheRigidBodyRecordsReadOnlyVersionOne) {
    const std::pair<const char*, cBase*> objects[] = {
        {"gcRigidBodyControllerTemplate", New<gcRigidBodyControllerTemplate>()},
        {"gcRigidBodyController", New<gcRigidBodyController>()},
        {"gcProjectileController", New<gcProjectileController>()},
    };
    for (const auto& [name, object] : objects) {
        SCOPED_TRACE(name);
        const std::string path = m_scratch / "bad";
        {
            // The inner scope destroys the file object before Load opens the same path. The path
            // is reused for each class, so each pass writes it afresh.
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            cWriteBlock block(file, 2);
            // The block holds a single zero and not a real record: the refusal has to come from
            // the version, not from the fields.
            block.WriteU32(0);
            block.End();
            cWriteBlock trailer(file, 1);
            trailer.WriteU32(PROJECTILE_TRAILER);
            trailer.End();
        }
        m_objects.push_back(object);
        cLogCapture log;
        EXPECT_FALSE(Load(*object, path));
        EXPECT_TRUE(
            log.Contains(std::string("Read failed for object of type: [") + name + "]. FileVersion: [2/1]"));
    }
}

// -- Moves ------------------------------------------------------------------------------------------

// What the last probe run saw: the frame's first parameter and the params' participant 1.
float s_fParam = 0.0f;
cBase* s_pTouched = nullptr;
// Set by a test to have the probe destroy that entity on the next hit message; the probe clears
// it, so it acts once.
gcEntity* s_pDestroyOnHit = nullptr;

class ProjectileTest : public ControllerTest {
protected:
    static constexpr float SPEED = 10.0f;
    static constexpr float RADIUS = 0.5f;
    // A plate at z = 0 around (50, 20), outside the kit's rooms, of one game surface.
    void SetUp() override {
        ControllerTest::SetUp();
        m_pSurface = m_world.Kit().New<gcSurface>();
        m_pSurface->SetCollisionMask(eCollisionMask(-1));
        eMeshShapeBuilder plate;
        WorldQueryKit::AddGrid(plate, -2, -2, 2, 2, 0.0f, 1, 0);
        m_pPlate = m_world.StaticModel(plate.Build(m_world.Kit().Pool()), mVector3(50, 20, 0), 8.0f,
                                       m_world.Kit().SurfaceSet({m_pSurface}));
        Probe(m_pSurface->GetEvent(gcSurface::EVENT_TOUCHEDPROJECTILE), 'S');
        // The surface's event and the hit message are logged into the same run string, so S ahead
        // of L in it proves the order in which they ran.
        m_pLow = LoggingMachine('L', {gcProjectileController::SM_PROJECTILE_HIT});
        tDoProbe::s_pOnRun = [] {
            const gcScriptFrame* frame = gcScriptContext::GetFrame();
            const gcEventParams* params = gcScriptContext::GetEventParams();
            // Taken before the frame check below, so each probe run overwrites it. The hit message
            // runs after the surface's event, so its participant is the one that stays.
            s_pTouched = params ? params->pParticipants[1] : nullptr;
            // The surface's event has an empty frame; the hit message's carries the angle.
            if (!frame || frame->fParams[0] == 0.0f) return;
            s_fParam = frame->fParams[0];
            if (gcEntity* doomed = s_pDestroyOnHit) {
                // Cleared before the call, so a probe run during Destroy finds nothing left to
                // destroy.
                s_pDestroyOnHit = nullptr;
                doomed->Destroy(cTime());
            }
        };
        eGeom::UpdateAll();
    }
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        for (gcEntity* entity : m_entities)
            entity->GetModel().SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
        s_pDestroyOnHit = nullptr;
        // The models leave the world before the base tear-down. m_world is a member of this class,
        // so it is destroyed ahead of the base class's members, and an entity still in it would
        // refer to a world that is gone.
        for (gcEntity* entity : m_entities)
            if (entity->GetModel().GetWorld()) entity->GetModel().ClearWorld();
        ControllerTest::TearDown();
    }
    // An entity of a projectile template at the point, in the kit's world, flying at the velocity.
    gcEntity* Fire(tPT* projectile, const mVector3& at, const mVector3& velocity) {
        auto* entityTemplate = MakeObject<gcEntityTemplate>("Shot");
        // The owner, state machine and controller list are all set before MakeEntity, so the
        // entity is made from a finished template. Each call adds the projectile to a new entity
        // template, so the tests build a new projectile template for each shot.
        projectile->SetOwner(entityTemplate);
        projectile->m_hStateMachineLow = m_pLow;
        entityTemplate->m_ControllerTemplates.Add(projectile);
        gcEntity* entity = MakeEntity(entityTemplate, "Shot");
        entity->GetModel().SetWorld(&m_world.World());
        mMatrix4 m = mMatrix4::Identity();
        m[3] = at;
        // Not SnapTo: a snapped entity keeps its place until the next pass.
        entity->GetModel().SetLocalToWorld(m);
        entity->GetMotion()->m_velocity = velocity;
        return entity;
    }
    tPT* Template(int32_t flags, bool sphere, float bounce = 1.0f) {
        auto* t = New<tPT>();
        t->m_nProjectileFlags = flags | (sphere ? tPT::PF_SPHERE : 0);
        t->m_fRadius = RADIUS;
        t->m_fBounceFactor = bounce;
        return t;
    }
    // One frame of a second.
    static void Step(gcEntity* entity) {
        // Calls the controller directly with a whole second, so the distance of a free flight
        // equals the velocity and the expected heights can be worked out by hand.
        entity->GetPrimaryController()->Move(cTime(cTime::TICKS_PER_SECOND));
        eGeom::UpdateAll();
    }
    static mVector3 Position(const gcEntity* entity) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        return m[3];
    }

    WorldQueryKit m_world;
    gcSurface* m_pSurface = nullptr;
    eStaticModel* m_pPlate = nullptr;
    gcStateMachine* m_pLow = nullptr;
};

// Fired down from 5 above the plate at 10 a second: the plate lies halfway along the step.
TEST_F(ProjectileTest, HitsBounceStopOrPassAsTheTemplateAndTheSurfaceSay) {
    struct Case {
        const char* name;
        int32_t flags;
        float bounce;
        bool trigger;      // the surface's flag bit 0, with a cast that takes triggers
        bool destroy;      // the hit message's handler destroys the projectile
        const char* runs;  // surface event, then the hit message
        float z;           // where the ray variant ends (the sphere's sits its radius higher)
        float vz;          // the velocity after the frame
    };
    // With the bounce factor 0.5 the velocity turns from -10 to 5 upwards, yet the shot ends on
    // the plate: flying on for the remaining half second would have taken it to 2.5. The
    // pass-through ends at 5 - 10 = -5 with its velocity untouched, though both events still run.
    const Case cases[] = {
        {"ignore hits", tPT::PF_IGNORE_HITS, 1.0f, false, false, "", -5.0f, -SPEED},
        {"no bounce", 0, 0.0f, false, false, "SL13", 0.0005f, 0.0f},
        {"one bounce a frame", 0, 0.5f, false, false, "SL13", 0.0005f, SPEED * 0.5f},
        {"pass through", 0, 1.0f, true, false, "SL13", -5.0f, -SPEED},
        {"destroyed on the hit", 0, 1.0f, false, true, "SL13", 0.0005f, 0.0f},
    };
    for (bool sphere : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sphere ? " (sphere)" : " (ray)"));
            // The surface is shared by all cases, so the flags are written each time, also back to
            // 0 after the trigger case.
            m_pSurface->SetFlags(c.trigger ? eSurface::SF_TRIGGER : 0);
            tPT* t = Template(c.flags, sphere, c.bounce);
            t->m_bQueryFlagOff = c.trigger;
            gcEntity* shot = Fire(t, mVector3(50, 20, 5), mVector3(0, 0, -SPEED));
            // The bounce factor is 1 in this case, so without the destruction the shot would leave
            // at +10; the expected 0 shows that the handler's destroy ends the response.
            if (c.destroy) s_pDestroyOnHit = shot;
            s_fParam = 0.0f;
            ClearRuns();
            cLogCapture quiet;
            Step(shot);
            EXPECT_EQ(Runs(), c.runs);
            const bool stopped = c.z > -5.0f;
            // A sphere rests with its centre one radius up, at 0.5, while a shot that passes ends
            // at -5 in both variants. The ray's gap of 0.0005 is within the tolerance of 0.001, so
            // the sphere's value can leave it out.
            const float z = stopped && sphere ? RADIUS : c.z;
            EXPECT_NEAR(Position(shot).z, z, 1e-3f);
            EXPECT_NEAR(shot->GetMotion()->m_velocity.z, c.vz, 1e-3f);
            // A flight direction of (0, 0, -1) against a plate normal of (0, 0, 1) gives a dot
            // product of -1, a head-on hit. Without a hit the parameter keeps its reset 0, so
            // there is nothing to compare.
            if (*c.runs) {
                EXPECT_NEAR(s_fParam, -1.0f, 1e-4f);
            }
        }
    }
}

// The gun's model (one ball of radius 0.5) sits 2.5 above the plate. Shot by the gun, the cast looks
// through it, whichever of its geometries the template names, unless the template hits the
// originator.
TEST_F(ProjectileTest, TheOriginatorIsLookedThroughUnlessTheTemplateHitsIt) {
    gcEntity* gun = MakeEntity(MakeTemplate(0), "Gun");
    eDynamicModel& model = gun->GetModel();
    model.SetTemplate(m_world.m_pChild->GetTemplate()->GetHandle(), true);
    model.SetSkinIndex(0, 0, 0, cTime());
    mMatrix4 at = mMatrix4::Identity();
    at[3] = mVector3(50, 20, 2.5f);
    model.SetLocalToWorld(at);
    model.SetWorld(&m_world.World());
    model.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    eGeom::UpdateAll();
    model.ResetBodies(true);
    model.Update(0.0f);
    struct Case {
        bool sphere;
        bool ignoreRoot;
        bool hitOriginator;
        bool hitsGun;
    };
    // The last two rows set PF_HIT_ORIGINATOR. The final one also sets the ignore-root field and
    // still hits the gun, so the flag outranks the field.
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, false}, {true, true, false, false},
        {true, false, false, false},  {false, false, true, true},  {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sphere << c.ignoreRoot << c.hitOriginator);
        // A bounce factor of 0 leaves the shot where it struck, so its height alone tells whether
        // it met the gun or the plate.
        tPT* t = Template(c.hitOriginator ? tPT::PF_HIT_ORIGINATOR : 0, c.sphere, 0.0f);
        t->m_bIgnoreOriginatorRoot = c.ignoreRoot;
        gcEntity* shot = Fire(t, mVector3(50, 20, 5), mVector3(0, 0, -SPEED));
        shot->SetOriginator(gun);
        s_pTouched = nullptr;
        cLogCapture quiet;
        Step(shot);
        // The top of the ball is at 2.5 + 0.5 = 3. A ray that hits it ends at 3.0005 and a sphere
        // at 3.5; looking through it, they end on the plate at 0.0005 and 0.5.
        const float surface = c.hitsGun ? 3.0f : 0.0f;
        EXPECT_NEAR(Position(shot).z, surface + (c.sphere ? RADIUS : 0.0005f), 2e-3f);
        // The hit message names the owner of what was hit.
        EXPECT_EQ(s_pTouched, c.hitsGun ? gun : nullptr);
    }
}

TEST_F(ProjectileTest, ASphereWithoutARadiusCastsARayAndIsReportedOnce) {
    tPT* t = Template(0, true, 0.0f);
    t->m_fRadius = 0.0f;
    gcEntity* shot = Fire(t, mVector3(50, 20, 5), mVector3(0, 0, -SPEED));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // The shot is put back at the start with its full velocity, as the first step left it on
        // the plate with none and the second would have no way to travel.
        mMatrix4 start = mMatrix4::Identity();
        start[3] = mVector3(50, 20, 5);
        shot->GetModel().SetLocalToWorld(start);
        shot->GetMotion()->m_velocity = mVector3(0, 0, -SPEED);
        cLogCapture log;
        Step(shot);
        EXPECT_TRUE(log.Asserted("pTemplate->fRadius > 0.0f"));
        EXPECT_NEAR(Position(shot).z, 0.0005f, 1e-4f);
        // Each frame has its own capture, so this expects the named report in the first and its
        // absence in the second, while the assertion is logged both times.
        EXPECT_EQ(log.Contains("casts a sphere without a radius"), frame == 0);
    }
}

TEST_F(ProjectileTest, ItStaysWithoutVelocityAndHomesOnTheAttractionTarget) {
    // At 0.001 a second the step would end at x = 60.001; the exact comparison below demands that
    // such a slow shot does not move at all.
    gcEntity* still = Fire(Template(0, false), mVector3(60, 20, 5), mVector3(0.001f, 0, 0));
    Step(still);
    EXPECT_EQ(Position(still), mVector3(60, 20, 5));

    // The target sits ahead and to the left: the pull bends the path towards it.
    gcEntity* target = MakeEntity(MakeTemplate(0), "Target");
    mMatrix4 at = mMatrix4::Identity();
    at[3] = mVector3(70, 30, 5);
    target->SnapTo(at, true);
    tPT* homing = Template(0, false);
    homing->m_fHomingPull = 4.0f;
    homing->m_fHomingRate = 1.0f;
    // The target is 10 ahead and 10 to the side, at the same height, so the pull has a share along
    // y and none along z.
    gcEntity* shot = Fire(homing, mVector3(60, 20, 5), mVector3(SPEED, 0, 0));
    shot->GetMotion()->m_hAttractionTarget = target;
    Step(shot);
    // The pull is h/2 to h along the way to the target, for a second.
    const mVector3 v = shot->GetMotion()->m_velocity;
    EXPECT_GE(v.y, 2.0f - 1e-4f);
    EXPECT_LE(v.y, 4.0f + 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // On the node itself there is no direction to pull along.
    tPT* again = Template(0, false);
    again->m_fHomingPull = 4.0f;
    again->m_fHomingRate = 1.0f;
    // A second at speed 10 brings the shot from x = 60 to the target's own place at 70, where the
    // direction has no length. An x velocity still at 10 shows that no pull was applied; one taken
    // from the start of the step would have pointed along x and raised it.
    gcEntity* onTarget = Fire(again, mVector3(60, 30, 5), mVector3(SPEED, 0, 0));
    onTarget->GetMotion()->m_hAttractionTarget = target;
    Step(onTarget);
    EXPECT_NEAR(onTarget->GetMotion()->m_velocity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(onTarget->GetMotion()->m_velocity.x, SPEED, 1e-4f);
}

TEST_F(ProjectileTest, TheNetworkStateSnapsTheReaderAndKeepsItsVelocity) {
    gcEntity* from = Fire(Template(0, false), mVector3(61.5f, -20.25f, 5), mVector3(3, -4.5f, 1));
    // Starts at the origin and at rest, so the place and velocity compared below can have come
    // only from the stream.
    gcEntity* to = Fire(Template(0, false), mVector3(0, 0, 0), mVector3(0, 0, 0));
    mMatrix4 turned = mMatrix4::Identity();
    turned.SetHeadingPitchRoll(90.0f, 0.0f, 0.0f);
    turned[3] = Position(from);
    from->SnapTo(turned, false);
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    from->GetPrimaryController()->WriteNetState(writer, false);
    writer.GetNumBytes();
    cBitStreamReader reader(buffer, sizeof(buffer));
    to->GetPrimaryController()->ReadNetState(reader, false);
    // The reader must stop exactly where the writer did; state that followed in the same stream
    // would otherwise be read out of step.
    EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
    EXPECT_EQ(Position(to), mVector3(61.5f, -20.25f, 5));
    EXPECT_EQ(to->GetMotion()->m_velocity, mVector3(3, -4.5f, 1));
    mMatrix4 now;
    to->GetLocalToWorld(now);
    // An unturned matrix has (0, 1, 0) in row 1, so comparing its x and y tells whether the
    // heading was carried along with the place.
    EXPECT_NEAR(now[1].x, turned[1].x, 1e-4f);
    EXPECT_NEAR(now[1].y, turned[1].y, 1e-4f);
}

}  // namespace
