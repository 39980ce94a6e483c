// The camera: fields of view, projection depths, the view matrix, screen projection, the motion
// estimate and its guards.
#include "eengine/eworld/ecamera.h"

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"
#include "mmath/mvector2.h"

namespace {

// Vectors are rows here: floats 4 to 7 are the y row and 12 to 15 the translation, with column 2
// giving clip z and column 3 clip w. The divided depth runs from 0 at the near plane to 1 at the
// far one.
float DepthOf(eCamera& camera, float distance) {
    const mMatrix44& m = camera.GetViewProjection();
    const float* f = m.Floats();
    // The point straight ahead of the identity camera: (0, distance, 0).
    float z = distance * f[4 + 2] + f[12 + 2];
    float w = distance * f[4 + 3] + f[12 + 3];
    return z / w;
}

TEST(Camera, FieldsOfViewFollowTheWiderSide) {
    eCamera camera;
    // The 90 degrees go to the longer side and the other follows from the aspect: for 1280 x 720,
    // 2 atan(720 / 1280) = 58.7 vertical; for 480 x 640, 2 atan(480 / 640) = 73.7 horizontal.
    const struct {
        int w, h;
        float horizontal, vertical;
    } cases[] = {{1280, 720, 90.0f, 58.7f}, {480, 640, 73.7f, 90.0f}};
    for (const auto& c : cases) {
        eViewport v{0, 0, c.w, c.h};
        camera.SetViewport(&v, false);
        float h = 0, vv = 0;
        camera.ComputeFieldsOfView(90.0f, 0.1f, &h, &vv);
        EXPECT_NEAR(h, c.horizontal, 0.05f) << c.w;
        EXPECT_NEAR(vv, c.vertical, 0.05f) << c.w;
    }
}

TEST(Camera, ProjectionDepthsViewAndScreen) {
    eCamera camera;
    camera.SetPerspective(75.0f, 0.5f, 100.0f);
    camera.SetDrawDistance(100.0f);
    EXPECT_NEAR(DepthOf(camera, 0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(DepthOf(camera, 100.0f), 1.0f, 1e-5f);
    // view = inverse x A: a camera at (1, 2, 3) looking along +y sees the point 5 ahead at -z.
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    camera.SetCameraToWorld(m, true);
    const float* v = camera.GetView().Floats();
    mVector3 p(1.0f, 7.0f, 3.0f);
    float vx = p.x * v[0] + p.y * v[4] + p.z * v[8] + v[12];
    float vz = p.x * v[2] + p.y * v[6] + p.z * v[10] + v[14];
    EXPECT_NEAR(vx, 0.0f, 1e-5f);
    EXPECT_NEAR(vz, -5.0f, 1e-5f);
    mVector3 screen;
    EXPECT_TRUE(camera.ProjectToScreen(p, &screen, 640.0f, 480.0f));
    EXPECT_NEAR(screen.x, 0.0f, 1e-3f);
    // This point has y = -5, behind the camera at y = 2, so there is no screen position to report.
    EXPECT_FALSE(camera.ProjectToScreen(mVector3(1.0f, -5.0f, 3.0f), &screen, 640.0f, 480.0f));
    mVector3 world;
    camera.ScreenToWorld(mVector2{0.0f, 0.0f}, &world);
    // The centre of the screen maps to a point on the near plane: the camera's y of 2 plus 0.5
    // ahead.
    EXPECT_NEAR(world.y, 2.5f, 1e-5f);
    // The screen camera: orthographic over the viewport, no fog.
    camera.SetFog(true, 0, 0, 1);
    camera.SetScreenOrtho(nullptr);
    EXPECT_FALSE(camera.IsFogEnabled());
    eViewport rect;
    camera.GetScreenRect(&rect);
    // The rectangle is centred on the origin, so a 640 x 480 viewport starts at (-320, -240).
    EXPECT_EQ(rect, (eViewport{-320, -240, 640, 480}));
    EXPECT_FLOAT_EQ(camera.GetOrthoSize(), 640.0f);
}

TEST(Camera, SortAndScaledDistances) {
    eCamera camera;
    camera.SetPerspective(75.0f, 0.5f, 100.0f);
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    camera.SetCameraToWorld(m, true);
    // Offset from the camera by (3, 4, 0), so the distance is exactly 5.
    const mVector3 p(4.0f, 6.0f, 3.0f);
    EXPECT_NEAR(camera.GetSortDistance(p), 5.0f, 1e-5f);
    EXPECT_NEAR(camera.GetScaledDistance(p), 5.0f * camera.GetDistanceScale(), 1e-5f);
    // Orthographic cameras sort everything at 0.
    camera.SetOrthoSize(10.0f);
    EXPECT_EQ(camera.GetSortDistance(p), 0.0f);
    EXPECT_EQ(camera.GetScaledDistance(p), 0.0f);
}

TEST(Camera, MaterialOverrideSlot) {
    eCamera camera;
    EXPECT_EQ(camera.GetMaterialOverride(), -1);
    camera.SetMaterialOverride(2);
    EXPECT_EQ(camera.GetMaterialOverride(), 2);
    eCamera copy = camera;
    EXPECT_EQ(copy.GetMaterialOverride(), 2);
    camera.Reset();
    EXPECT_EQ(camera.GetMaterialOverride(), -1);
}

TEST(Camera, TrackingAndGuards) {
    eCamera camera;
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(10.0f, 0.0f, 0.0f);
    camera.SetCameraToWorld(m, false);  // suspended since the reset
    EXPECT_EQ(camera.GetVelocity().Length(), 0.0f);
    camera.ResumeTracking();
    // The jump to 10 came while tracking was suspended and left no velocity; this step from 10 to
    // 20, made after resuming, is the first to give one.
    m.m_pos = mVector3(20.0f, 0.0f, 0.0f);
    camera.SetCameraToWorld(m, false);
    EXPECT_FLOAT_EQ(camera.GetVelocity().x, 2.0f);
    cLogCapture log;
    eViewport old = camera.GetViewport();
    eViewport empty{0, 0, 0, 10};
    // A viewport without width raises the assertion, and the one set before stays in force.
    camera.SetViewport(&empty, true);
    EXPECT_TRUE(log.Asserted("m_viewport.nWidth > 0 && m_viewport.nHeight > 0"));
    EXPECT_EQ(camera.GetViewport(), old);
    eWorld world;
    camera.SetWorld(&world, nullptr);
    EXPECT_EQ(camera.GetRoom(), nullptr);  // no rooms yet
    // The camera already has a world, so setting one again without clearing it first raises the
    // assertion.
    camera.SetWorld(&world, nullptr);
    EXPECT_TRUE(log.Asserted("m_pWorld == NULL"));
}

// Each tracked pose adds three quarters of the angle between the old and new forward directions
// (of each pose's heading and pitch) to a quarter of the rate so far; a suspended pose zeroes it.
TEST(Camera, TheTurnRateFollowsEachPosesHeadingAndPitch) {
    struct tPose {
        float heading, pitch, roll;
        bool trackingOff;
    };
    const tPose poses[] = {{10.0f, 5.0f, 0.0f, false},      {40.0f, -20.0f, 30.0f, false},
                           {40.0f, -20.0f, 30.0f, false},   {-170.0f, 60.0f, 0.0f, true},
                           {175.0f, -10.0f, -90.0f, false}, {0.0f, 89.9f, 0.0f, false},
                           {-90.0f, 0.0f, 10.0f, true},     {-100.0f, 3.0f, 10.0f, false}};
    eCamera camera;
    camera.ResumeTracking();
    mMatrix4 previous = camera.GetCameraToWorld();
    float expected = 0.0f;
    for (const tPose& pose : poses) {
        mMatrix4 m = mMatrix4::Identity();
        m.SetHeadingPitchRoll(pose.heading, pose.pitch, pose.roll);
        // The position changes with each pose too, which must not show in the turn rate.
        m.m_pos = mVector3(pose.heading, 1.0f, 2.0f);
        camera.SetCameraToWorld(m, pose.trackingOff);
        // A suspended pose leaves tracking off, so it is resumed after every pose; otherwise the
        // poses that follow would not count.
        camera.ResumeTracking();
        if (pose.trackingOff) {
            expected = 0.0f;
        } else {
            mVector3 from, to, before, after;
            previous.GetAngles(from);
            m.GetAngles(to);
            // Only heading and pitch are taken from each matrix, so roll adds nothing. The third
            // pose repeats the second, so its angle is 0 and the rate falls to a quarter: 0.4
            // would become 0.1.
            before.SetHeadingPitch(from.x, from.y);
            after.SetHeadingPitch(to.x, to.y);
            expected = 0.25f * expected + 0.75f * mAcos(before.Dot(after));
        }
        EXPECT_FLOAT_EQ(camera.GetTurnRate(), expected) << pose.heading << " " << pose.pitch;
        // Also stored after a suspended pose, so the next angle is measured from that pose and not
        // from the last tracked one.
        previous = m;
    }
}

}  // namespace
