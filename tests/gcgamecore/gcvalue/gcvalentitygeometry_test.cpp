// The geometric entity values: aim directions with lead, lob and offsets; distances, components,
// world positions and the height over a built nav mesh; screen positions and sizes for a known
// camera; and where an entity stands on its path.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "common/logcapture.h"
#include "eengine/ebase/eviewport.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/navtestworld.h"
#include "entityvaluetest.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gccamerascope.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcvalue/gcvalentitydirection.h"
#include "gcgamecore/gcvalue/gcvalentitydistance.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"
#include "gcgamecore/gcvalue/gcvalentitypathdirection.h"
#include "gcgamecore/gcvalue/gcvalentitypathdistance.h"
#include "gcgamecore/gcvalue/gcvalentityscreenvalue.h"

namespace {

namespace H = gcValEntityHelper;

// Puts small models, points, paths and a nav mesh at hand-picked places and checks the entity
// values against angles and lengths that can be worked out on paper, or against the engine
// function for the same problem. Turned builds the placements, Armed makes an entity with a child
// node, and Place moves it, so that one value can be executed again after each move. Angles are in
// degrees: at heading 0 forward is +y, positive headings turn left towards -x, and +z is up. Most
// expected numbers rest on these conventions.
mMatrix4 Turned(float heading, float pitch, float roll, const mVector3& at) {
    mMatrix4 m = mMatrix4::Identity();
    m.SetHeadingPitchRoll(heading, pitch, roll);
    m.m_pos = at;
    return m;
}

class EntityGeometryTest : public EntityValueTest {
protected:
    // An entity of one test controller whose model has "root" and "Muzzle", 1 along y and turned
    // 90 degrees to the left of the root.
    gcEntity* Armed(const char* name, const mMatrix4& at) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "root");
        // The node's transform is relative to the root, so its heading adds to the entity's and
        // its offset turns with it.
        builder.AddNode(0, Turned(90.0f, 0.0f, 0.0f, mVector3(0.0f, 1.0f, 0.0f)), "Muzzle");
        builder.SetMaterials(0, 1.0f);
        gcEntityTemplate* entityTemplate = MakeTemplate(1);
        // The template comes from the fixture's model kit, which lives as long as the test.
        entityTemplate->m_hGeomTemplate =
            cHandleT<eGeomTemplate>(m_models.MakeTemplate(m_models.BuildMesh(builder)));
        gcEntity* entity = MakeEntity(entityTemplate, name);
        Place(entity, at);
        return entity;
    }
    static void Place(gcEntity* entity, const mMatrix4& at) {
        entity->GetModel().SetLocalToWorld(at);
        // A move is followed at once by an update with no time passing, so the values are not read
        // from a model that was only half moved.
        entity->GetModel().Update(0.0f);
    }
    template <class T>
    T& Make() {
        auto* value = New<T>();
        // The fixture keeps the value in m_values, so tests work with a reference and never delete
        // it.
        m_values.emplace_back(value);
        return *value;
    }
    ePoint* Point(const mVector3& at) {
        // The point is made by the fixture's nav world, so the pointer stays usable for the whole
        // test.
        auto* point = m_nav.Make<ePoint>("Spot");
        point->m_transform.m_pos = at;
        return point;
    }

    DynamicModelTestKit m_models;
    cNavTestWorld m_nav{"GeometryNav"};
};

TEST_F(EntityGeometryTest, DirectionOfTheNodeItselfAndItsRoll) {
    gcEntity* crate = Armed("Crate", Turned(30.0f, 0.0f, 20.0f, mVector3(1.0f, 2.0f, 0.0f)));
    auto& direction = Make<gcValEntityDirection>();
    Fix(direction.m_Source, crate);
    direction.m_SourceNode = cName("Muzzle");
    // The crate's 30 plus the node's 90. The roll of 20 tilts the node's forward direction but
    // leaves its heading alone.
    EXPECT_NEAR(direction.Execute(), 120.0f, 1e-3f);
    direction.m_bRelative = true;
    // Measured against itself, the node's heading is 0 however the crate is turned, even with some
    // pitch and roll.
    for (float heading : {-150.0f, 0.0f, 75.0f}) {
        Place(crate, Turned(heading, 10.0f, 5.0f, mVector3::Zero()));
        EXPECT_NEAR(direction.Execute(), 0.0f, 1e-3f) << heading;
    }

    // The roll needs no target: a missing one is never asked for.
    Place(crate, Turned(30.0f, 0.0f, 20.0f, mVector3::Zero()));
    direction.m_bRelative = false;
    direction.m_SourceNode = cName();
    direction.m_nOutput = gcValEntityDirection::OUTPUT_ROLL;
    direction.m_nTarget = gcValEntityDirection::TARGET_ENTITY;
    // The target is an entity that does not exist; asking for it would leave a line in the log,
    // which has to stay empty.
    Fix(direction.m_TargetEntity, nullptr);
    cLogCapture log;
    EXPECT_NEAR(direction.Execute(), 20.0f, 1e-3f);
    EXPECT_TRUE(log.Lines().empty());

    // The down vector: 0.0 with a missing target, 0.0 and -90.0 without a physics controller.
    for (uint32_t output :
         {gcValEntityDirection::OUTPUT_DOWN_HEADING, gcValEntityDirection::OUTPUT_DOWN_PITCH}) {
        direction.m_nOutput = output;
        direction.m_nTarget = gcValEntityDirection::TARGET_ENTITY;
        // The missing target decides the result before the down vector is considered, so the pitch
        // gives 0 here too.
        EXPECT_EQ(direction.Execute(), 0.0f) << output;
        direction.m_nTarget = gcValEntityDirection::TARGET_NONE;
        // Without a physics controller down is straight down: pitch -90, with a heading of 0.
        EXPECT_EQ(direction.Execute(), output == gcValEntityDirection::OUTPUT_DOWN_HEADING ? 0.0f : -90.0f);
    }
}

TEST_F(EntityGeometryTest, AMissingSourceNodeIsReportedByItsBuiltName) {
    gcEntity* crate = Armed("Crate", Turned(30.0f, 0.0f, 0.0f, mVector3::Zero()));
    auto& direction = Make<gcValEntityDirection>();
    Fix(direction.m_Source, crate);
    direction.m_SourceNode = cName("Muzzle");
    // The index is appended to the name without decimals, so the model is searched for Muzzle2,
    // which it does not have.
    direction.m_SourceIndex.Set(Number(&direction, 2.0f));
    cLogCapture log;
    // 30 and not 120: after the report the aim falls back to the entity itself instead of to the
    // node called Muzzle.
    EXPECT_NEAR(direction.Execute(), 30.0f, 1e-3f);  // the model's own transform
    EXPECT_TRUE(log.Contains("ValEntityDirection: Source node name not found on model: [Muzzle2]"));
    EXPECT_EQ(log.Lines().size(), 1u);
    direction.m_SourceNode = cName();
    direction.m_SourceIndex.Set(nullptr);
    // With no name there is nothing to look for, so the log keeps its single line.
    direction.Execute();
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(EntityGeometryTest, LeadLobAndOffsetAims) {
    gcEntity* gun = Armed("Gun", Turned(0.0f, 0.0f, 0.0f, mVector3::Zero()));
    gcEntity* target = Armed("Target", Turned(0.0f, 0.0f, 0.0f, mVector3(0.0f, 10.0f, 0.0f)));
    target->SetVelocity(mVector3(2.0f, 0.0f, 0.0f));
    auto& direction = Make<gcValEntityDirection>();
    Fix(direction.m_Source, gun);
    Fix(direction.m_TargetEntity, target);
    direction.m_nTarget = gcValEntityDirection::TARGET_ENTITY;
    // The speed is set before lead is switched on; the first check shows that by itself it does
    // not bend the aim.
    direction.m_Speed.Set(Number(&direction, 5.0f));
    EXPECT_NEAR(direction.Execute(), 0.0f, 1e-3f);
    direction.m_bLead = 1;
    mVector3 meet;
    // By hand: 5t must equal the distance to (2t, 10), so 25t*t = 100 + 4t*t and t is about 2.18.
    // They meet near x = 4.36, at a heading of about -23.6.
    gcEntity::ComputeInterceptPoint(mVector3::Zero(), mVector3::Zero(), mVector3(0.0f, 10.0f, 0.0f),
                                    mVector3(2.0f, 0.0f, 0.0f), 5.0f, meet);
    ASSERT_LT(meet.x, -0.1f + 10.0f);
    EXPECT_NEAR(direction.Execute(), H::Heading(meet), 1e-3f);
    // Right is negative, so this catches a lead taken to the wrong side even if the helper shared
    // the mistake.
    EXPECT_LT(direction.Execute(), -1.0f);  // ahead of the target, to its right

    // Lobbed at a point under the map's gravity: the pitch the ballistic computation gives, the
    // heading kept.
    std::unique_ptr<gcMap> map(New<gcMap>());
    // A lob only makes sense if gravity pulls down.
    ASSERT_LT(map->GetGravity().z, 0.0f);
    auto& lob = Make<gcValEntityDirection>();
    Fix(lob.m_Source, gun);
    lob.m_nTarget = gcValEntityDirection::TARGET_POINT;
    // Ten units to the left and level with the gun: a straight aim would have heading 90 and pitch
    // 0.
    lob.m_TargetPoint.m_Helper.m_hObject = Point(mVector3(-10.0f, 0.0f, 0.0f));
    lob.m_Speed.Set(Number(&lob, 20.0f));
    lob.m_GravityScale.Set(Number(&lob, 1.0f));
    // The arguments repeat the value's settings: source, target, speed 20 and gravity scale 1.
    const float pitch = gcEntity::ComputeBallisticDirection(mVector3::Zero(), mVector3(-10.0f, 0.0f, 0.0f),
                                                            20.0f, 1.0f, false, false);
    // If the helper returned 0, the comparison below would pass for a plain straight aim too.
    ASSERT_GT(pitch, 1.0f);
    lob.m_nOutput = gcValEntityDirection::OUTPUT_PITCH;
    EXPECT_NEAR(lob.Execute(), pitch, 1e-3f);
    lob.m_nOutput = gcValEntityDirection::OUTPUT_HEADING;
    // Lobbing raises the pitch only.
    EXPECT_NEAR(lob.Execute(), 90.0f, 1e-3f);

    // The circle around the target: angle 0 is r above it, 90 to the left of the line of sight.
    direction.m_bLead = 0;
    direction.m_nOffset = gcValEntityDirection::OFFSET_CIRCLE;
    direction.m_OffsetAmount.Set(Number(&direction, 2.0f));
    direction.m_OffsetAngle.Set(Number(&direction, 0.0f));
    direction.m_nOutput = gcValEntityDirection::OUTPUT_PITCH;
    // 2 up over 10 ahead gives about 11.3 degrees.
    EXPECT_NEAR(direction.Execute(), mAtan2(2.0f, 10.0f), 1e-3f);
    direction.m_OffsetAngle.Set(Number(&direction, 90.0f));
    direction.m_nOutput = gcValEntityDirection::OUTPUT_HEADING;
    // The same 2 units, now to the left, turn up as a heading of +11.3 instead of a pitch.
    EXPECT_NEAR(direction.Execute(), mAtan2(2.0f, 10.0f), 1e-3f);
    // A target at the node, or straight overhead: the aim keeps a zero side and stays finite.
    Place(target, Turned(0.0f, 0.0f, 0.0f, mVector3(0.0f, 0.0f, 0.0f)));
    // The line of sight has no length here, so dividing by it would give a value that is not
    // finite.
    EXPECT_TRUE(std::isfinite(direction.Execute()));
    Place(target, Turned(0.0f, 0.0f, 0.0f, mVector3(0.0f, 0.0f, 5.0f)));
    direction.m_nOutput = gcValEntityDirection::OUTPUT_PITCH;
    // Seen straight up, the line of sight has no side direction, so the offset of 2 drops out.
    // With it the pitch would be about 68.2, from 5 up and 2 across.
    EXPECT_NEAR(direction.Execute(), 90.0f, 1e-3f);
}

TEST_F(EntityGeometryTest, DistancesComponentsAndWorldPositions) {
    // Heading 90: the entity's forward is -x; Muzzle sits at (-1, 0, 0) and faces +y.
    gcEntity* crate = Armed("Crate", Turned(90.0f, 0.0f, 0.0f, mVector3::Zero()));
    auto& distance = Make<gcValEntityDistance>();
    Fix(distance.m_Source, crate);
    distance.m_SourceNode = cName("Muzzle");
    distance.m_nTarget = gcValEntityDistance::TARGET_POINT;
    // From Muzzle at (-1, 0, 0) to this point is (-4, 0, 3), a length of 5. The first rows of the
    // table follow from that.
    distance.m_TargetPoint.m_Helper.m_hObject = Point(mVector3(-5.0f, 0.0f, 3.0f));
    // Axis 0 gives -4, or 16 squared; axis 3 is the full length; axes 4 and 6 give the size of x
    // and z without the sign; 9 is no axis and gives 0.
    const struct {
        int32_t axis;
        bool squared, relative;
        float expected;
    } cases[] = {
        {0, false, false, -4.0f},
        {0, true, false, 16.0f},
        {2, false, false, 3.0f},
        {3, false, false, 5.0f},
        {3, true, false, 25.0f},
        {4, false, false, 4.0f},
        {6, false, false, 3.0f},
        {9, false, false, 0.0f},
        // Relative: in the entity's frame (ahead 4, up 3), not the node's.
        {1, false, true, 4.0f},
        {0, false, true, 0.0f},
    };
    for (const auto& c : cases) {
        distance.m_nAxis = c.axis;
        distance.m_bSquared = c.squared;
        // The two relative rows tell the frames apart: the crate faces -x, so the point is 4 ahead
        // and 0 to the side. In the node's frame, a quarter turn further, those two would trade
        // places.
        distance.m_bRelative = c.relative;
        EXPECT_NEAR(distance.Execute(), c.expected, 1e-3f) << c.axis << c.squared << c.relative;
    }
    // World positions ignore axis, squared and relative; the stored name picks the node.
    distance.m_nTarget = gcValEntityDistance::TARGET_WORLD_X;
    // An axis that would have counted for a point target, with m_bRelative still true from the
    // last row; neither may affect the result.
    distance.m_nAxis = 1;
    EXPECT_NEAR(distance.Execute(), -1.0f, 1e-3f);
    // Without a node name the entity's own origin is used, which is at 0.
    distance.m_SourceNode = cName();
    EXPECT_NEAR(distance.Execute(), 0.0f, 1e-3f);
}

TEST_F(EntityGeometryTest, HeightOverTheNavMesh) {
    // One cell of 8 units starting at (-4, -4), so the crate at the origin stands over the middle
    // of it.
    eNavMesh* mesh = m_nav.Mesh("Floor", eNavMeshBuilder::Grid(mVector3(-4.0f, -4.0f, 0.0f), 1, 1, 8.0f));
    ASSERT_NE(mesh, nullptr);
    // The mesh takes part only while it is active; switching it off further down makes it
    // disappear from the search.
    mesh->SetActive(true);
    gcEntity* crate = Armed("Crate", Turned(0.0f, 0.0f, 0.0f, mVector3(0.0f, 0.0f, 2.0f)));
    auto& distance = Make<gcValEntityDistance>();
    Fix(distance.m_Source, crate);
    distance.m_nTarget = gcValEntityDistance::TARGET_NAV_HEIGHT;
    // Measured from the entity to the mesh, 0 - 2, so a floor below comes out negative.
    EXPECT_NEAR(distance.Execute(), -2.0f, 1e-3f);
    distance.m_bSquared = true;
    EXPECT_NEAR(distance.Execute(), 4.0f, 1e-3f);
    mesh->SetActive(false);
    // -1 marks that no mesh was found. Squaring is still on and must not turn it into 1.
    EXPECT_EQ(distance.Execute(), -1.0f);
}

TEST_F(EntityGeometryTest, ScreenValuesOfAKnownCamera) {
    gcEntity* crate = Armed("Crate", Turned(0.0f, 0.0f, 0.0f, mVector3(0.0f, 10.0f, 0.0f)));
    // The radius is taken from the model, so the sizes expected below do not depend on how the
    // mesh is built.
    const float radius = crate->GetGeom()->GetScaledRadius();
    ASSERT_GT(radius, 0.0f);
    auto& screen = Make<gcValEntityScreenValue>();
    Fix(screen.m_Entity, crate);
    screen.m_Camera.m_nCamera = gcDesiredCamera::CAMERA_CURRENT;
    {
        // No camera is current yet. The capture keeps any messages from these calls out of the
        // test output; its lines are not checked.
        cLogCapture quiet;
        for (uint32_t output = 0; output <= 4; ++output) {
            screen.m_nOutput = output;
            EXPECT_EQ(screen.Execute(), -1.0f) << output;
        }
    }
    screen.m_nOutput = gcValEntityScreenValue::OUTPUT_RADIUS;
    // The radius comes from the entity alone, so it works without a camera.
    EXPECT_EQ(screen.Execute(), radius);

    gcCamera camera;
    eCamera& view = camera.GetView();
    const eViewport viewport{0, 0, 640, 480};
    view.SetViewport(&viewport, true);
    mFrustum frustum;
    // Half the angles are 45 and 30 degrees, which is where the 1.0 and the mTan(30.0f) in the
    // expected sizes come from.
    frustum.SetPerspective(90.0f, 60.0f, 0.1f, 100.0f);
    view.SetFrustum(frustum);
    view.SetCameraToWorld(mMatrix4::Identity(), true);
    // Makes the camera current for the rest of the test. Declared after the camera, it is undone
    // before the camera is destroyed.
    const gcCameraScope current(&camera);
    screen.m_nOutput = gcValEntityScreenValue::OUTPUT_WIDTH;
    // At distance 10 the view is 2 * 10 * tan 45 = 20 wide, so a diameter of 2r covers 640 * 2r /
    // 20 = 64r pixels.
    EXPECT_NEAR(screen.Execute(), 640.0f * radius / 1.0f / 10.0f, 1e-2f);
    screen.m_nOutput = gcValEntityScreenValue::OUTPUT_HEIGHT;
    EXPECT_NEAR(screen.Execute(), 480.0f * radius / mTan(30.0f) / 10.0f, 1e-2f);
    // Straight ahead is the screen's centre, in front and on screen; the temps take it.
    screen.m_nOutput = 0;
    EXPECT_NEAR(screen.Execute(), 0.0f, 1e-3f);
    screen.m_nOutput = gcValEntityScreenValue::OUTPUT_ON_SCREEN;
    // The temps start at 9 so that the zeros below can only have been written by the call.
    m_frame.fTemps[0] = m_frame.fTemps[1] = 9.0f;
    EXPECT_EQ(screen.Execute(), 1.0f);
    EXPECT_NEAR(m_frame.fTemps[0], 0.0f, 1e-3f);
    EXPECT_NEAR(m_frame.fTemps[1], 0.0f, 1e-3f);
    Place(crate, Turned(0.0f, 0.0f, 0.0f, mVector3(0.0f, -10.0f, 0.0f)));
    EXPECT_EQ(screen.Execute(), 0.0f);  // behind the camera
    // A camera at the point sees no size.
    Place(crate, Turned(0.0f, 0.0f, 0.0f, mVector3::Zero()));
    screen.m_nOutput = gcValEntityScreenValue::OUTPUT_WIDTH;
    EXPECT_EQ(screen.Execute(), -1.0f);
}

TEST_F(EntityGeometryTest, PathValuesNeedAControllerAndAPath) {
    std::unique_ptr<gcMap> map(New<gcMap>());
    // Made without Armed, from a plain template, so it has no controller that could follow a path.
    gcEntity* bare = MakeEntity(MakeObject<gcEntityTemplate>("Bare"), "Bare");
    gcEntity* walker = Armed("Walker", Turned(0.0f, 0.0f, 0.0f, mVector3::Zero()));
    auto& direction = Make<gcValEntityPathDirection>();
    auto& distance = Make<gcValEntityPathDistance>();
    Fix(direction.m_Entity, bare);
    Fix(distance.m_Entity, bare);
    {
        cLogCapture log;
        EXPECT_EQ(direction.Execute(), 0.0f);
        EXPECT_EQ(distance.Execute(), -1.0f);
        // One message from each of the two values. Their failure results differ: 0 for the
        // direction, -1 for the distance.
        EXPECT_EQ(
            log.Count("Entity [Bare] needs to have an active primary controller in order to follow paths"),
            2);
        Fix(direction.m_Entity, walker);
        Fix(distance.m_Entity, walker);
        // Walker has a controller but no path yet, which gives the same results with a different
        // message.
        EXPECT_EQ(direction.Execute(), 0.0f);
        EXPECT_EQ(distance.Execute(), -1.0f);
        EXPECT_EQ(log.Count("Entity [Walker] is not currently following a path"), 2);
    }

    ePath* empty = m_nav.Make<ePath>("Empty");
    gcEntityMotion* motion = walker->GetMotion();
    // A path without points has no place to measure to, so the distance stays -1 although a path
    // is set.
    motion->m_pathFollower.m_hPath = empty;
    EXPECT_EQ(distance.Execute(), -1.0f);

    ePath* path = m_nav.Make<ePath>("Route");
    for (const mVector3& p :
         {mVector3(-3.0f, 4.0f, 0.0f), mVector3(0.0f, 8.0f, 0.0f), mVector3(0.0f, 12.0f, 0.0f)})
        path->AddPoint(p, 0.0f);
    // The lengths are not relied on while points are being added; they are brought up to date
    // before the follower gets the path.
    path->RecomputeLengths();
    motion->m_pathFollower.m_hPath = path;
    // Parameter 0 is the first point of the path.
    motion->m_pathFollower.m_fParam = 0.0f;
    EXPECT_NEAR(direction.Execute(), mAtan2(3.0f, 4.0f), 1e-3f);
    EXPECT_NEAR(distance.Execute(), 5.0f, 1e-3f);
    // From here the parameter comes from m_Param instead of the follower, and output 2 returns it
    // after clamping.
    distance.m_nParamSource = gcValEntityPathDistance::PARAM_VALUE;
    distance.m_nOutput = 2;
    const struct {
        float value, expected;
    } clamps[] = {{-1.0f, 0.0f}, {1.5f, 1.5f}, {5.0f, 2.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : clamps) {
        distance.m_Param.Set(Number(&distance, c.value));
        EXPECT_EQ(distance.Execute(), c.expected) << c.value;
    }
    // An output number that is not known gives -1.
    distance.m_nOutput = 9;
    EXPECT_EQ(distance.Execute(), -1.0f);
}

TEST_F(EntityGeometryTest, EditorTexts) {
    gcEntity* crate = Crate();
    gcEntity* barrel = MakeEntity(MakeObject<gcEntityTemplate>("Other"), "Barrel");
    auto& direction = Make<gcValEntityDirection>();
    Fix(direction.m_Source, crate);
    direction.m_SourceNode = cName("Muzzle");
    direction.m_SourceIndex.Set(Number(&direction, 2.0f));
    direction.m_nTarget = gcValEntityDirection::TARGET_CAMERA;
    direction.m_TargetCamera.m_nCamera = gcDesiredCamera::CAMERA_CURRENT;
    direction.m_bRelative = true;
    // The editor text prints the index as 2.000, unlike the node lookup, which builds Muzzle2 from
    // the same number.
    EXPECT_EQ(Text(direction), "Crate.Muzzle2.000.Relative?\?\?To( Camera[ ?\?\?.Camera ] )");
    direction.m_nTarget = gcValEntityDirection::TARGET_NONE;
    direction.m_bRelative = false;
    EXPECT_EQ(Text(direction), "Crate.Muzzle2.000.?\?\?");

    auto& distance = Make<gcValEntityDistance>();
    Fix(distance.m_Source, crate);
    Fix(distance.m_TargetEntity, barrel);
    distance.m_nAxis = 0;
    // Both the squaring and the axis letter show up in the name of the distance.
    distance.m_bSquared = true;
    EXPECT_EQ(Text(distance), "Crate.ToDistanceSquaredX( Barrel )");
    distance.m_nTarget = 6;
    distance.m_nAxis = 3;
    EXPECT_EQ(Text(distance), "Crate.WorldPositionZ( )(  )");
    distance.m_nTarget = gcValEntityDistance::TARGET_NAV_HEIGHT;
    distance.m_bSquared = false;
    distance.m_bRelative = true;
    EXPECT_EQ(Text(distance), "Crate.RelativeToDistance( HeightOverNavMesh )");
    distance.m_nAxis = 7;
    EXPECT_EQ(Text(distance), "CrateHeightOverNavMesh )");
}

}  // namespace
