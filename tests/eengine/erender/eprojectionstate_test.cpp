// The projection texture matrix against an independent construction, the mapping of a
// projector's centre, edges and depth, and the projection state.
#include "eengine/erender/eprojectionstate.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>

#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"

namespace {

// Compares ComputeProjectionMatrix with a second derivation that never reads the mFrustum.
// RandomProjector draws plain sizes and angles, feeds them to the frustum and keeps them in
// Projector, and Reference rebuilds the matrix from those numbers with glm in double precision.
// The first test compares all sixteen entries, the second sends world points through TextureOf and
// looks at where they land. The last test covers the state that SetProjectionState stores. The
// generators have fixed seeds and are drawn from in sequence, so an added draw changes every later
// case.
constexpr double PROJECTION_TOLERANCE = 1e-4;

// Holds the same projector twice: the frustum goes to the code under test, the plain numbers to
// ClipMatrix. Orthographic cases fill width and height, perspective ones hfov and vfov in degrees;
// the unused pair stays 0.
struct Projector {
    mMatrix4 toWorld;
    mFrustum frustum;
    bool ortho = false;
    float width = 0, height = 0, hfov = 0, vfov = 0, nearDist = 0, farDist = 0;
};

mMatrix4 RandomFrame(std::mt19937& rng) {
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), pitch(-80.0f, 80.0f), pos(-20.0f, 20.0f);
    mMatrix4 m;
    m.SetHeadingPitchRoll(angle(rng), pitch(rng), angle(rng));
    m.m_pos.Set(pos(rng), pos(rng), pos(rng), 1.0f);
    // Keeps the frame affine: w is 0 for the three axes and 1 for the position set above.
    for (int i = 0; i < 3; ++i) m.m_rows[i].w = 0.0f;
    return m;
}

Projector RandomProjector(std::mt19937& rng, bool ortho) {
    std::uniform_real_distribution<float> size(0.5f, 20.0f), fov(10.0f, 120.0f), dist(0.1f, 5.0f);
    Projector p;
    p.toWorld = RandomFrame(rng);
    p.ortho = ortho;
    p.nearDist = dist(rng);
    // The smallest size is 0.5, so the far plane lies beyond the near one and the depth range is
    // never empty.
    p.farDist = p.nearDist + size(rng);
    if (ortho) {
        p.width = size(rng);
        p.height = size(rng);
        p.frustum.SetOrtho(p.nearDist, p.farDist, -p.width / 2, p.width / 2, p.height / 2, -p.height / 2);
    } else {
        p.hfov = fov(rng);
        p.vfov = fov(rng);
        p.frustum.SetPerspective(p.hfov, p.vfov, p.nearDist, p.farDist);
    }
    return p;
}

// Drops w and widens to double. The callers use row 1 as forward, row 2 as up and row 3 as
// position.
glm::dvec3 Row(const mMatrix4& m, int i) { return {m[i].x, m[i].y, m[i].z}; }

// World to the frame's device camera space: right, up, and forward along -z.
glm::dmat4 LookFrom(const mMatrix4& frame) {
    glm::dvec3 eye = Row(frame, 3);
    return glm::lookAt(eye, eye + Row(frame, 1), Row(frame, 2));
}

// The projector's clip matrix, its depth output replaced by the texture divisor: the clip w
// (the distance ahead) in perspective, 1 for orthographic.
glm::dmat4 ClipMatrix(const Projector& p) {
    glm::dmat4 clip;
    if (p.ortho) {
        double w = p.width / 2.0, h = p.height / 2.0;
        clip = glm::ortho(-w, w, -h, h, double(p.nearDist), double(p.farDist));
        // glm indexes the column first, so this overwrites the z output's row with 0, 0, 0, 1: z
        // becomes 1 for a point with w = 1.
        for (int c = 0; c < 4; ++c) clip[c][2] = c == 3 ? 1.0f : 0.0f;
    } else {
        // Half the width of the near plane: an hfov of 90 degrees at a near distance of 2 gives 2
        // * tan(45) = 2.
        double r = p.nearDist * std::tan(glm::radians(p.hfov / 2.0));
        double t = p.nearDist * std::tan(glm::radians(p.vfov / 2.0));
        clip = glm::frustum(-r, r, -t, t, double(p.nearDist), double(p.farDist));
        for (int c = 0; c < 4; ++c) clip[c][2] = clip[c][3];
    }
    return clip;
}

glm::dmat4 Reference(const mMatrix4& cameraToWorld, const Projector& p) {
    glm::dmat4 bias(1.0);
    // Maps clip -1..1 to texture 0..1 with y turned over: the top edge, y = 1, becomes -0.5 + 0.5
    // = 0. The offsets multiply w, so they still hold after the perspective divide.
    bias[0][0] = 0.5f;
    bias[1][1] = -0.5f;
    bias[3][0] = 0.5f;
    bias[3][1] = 0.5f;
    // Read from the right: camera space back to world, into the projector's space, to clip, then
    // to texture coordinates.
    glm::dmat4 m = bias * ClipMatrix(p) * LookFrom(p.toWorld) * glm::inverse(LookFrom(cameraToWorld));
    if (p.ortho)
        for (int c = 0; c < 4; ++c) m[c][2] = c == 3 ? 1.0f : 0.0f;
    return m;
}

// t = p * m for the device camera-space image of a world point.
glm::dvec4 TextureOf(const mMatrix44& m, const mMatrix4& cameraToWorld, const glm::dvec3& world) {
    glm::dvec4 device = LookFrom(cameraToWorld) * glm::dvec4(world, 1.0);
    // Column-major glm storage of m's transpose is m's row-major storage.
    return glm::dmat4(glm::make_mat4(m.Floats())) * device;
}

TEST(ProjectionMatrix, MatchesAnIndependentConstruction) {
    std::mt19937 rng(69);
    for (int i = 0; i < 1000; ++i) {
        mMatrix4 camera = RandomFrame(rng);
        Projector p = RandomProjector(rng, i % 2 == 0);
        mMatrix44 m;
        ComputeProjectionMatrix(m, camera, p.toWorld, p.frustum, p.ortho);
        glm::dmat4 expected = Reference(camera, p);
        const float* got = m.Floats();
        const double* want = glm::value_ptr(expected);
        // The tolerance is absolute for entries up to 1 and relative above that: an entry of 50
        // may be off by 0.005.
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(got[k], want[k], PROJECTION_TOLERANCE * std::max(1.0, std::fabs(want[k])))
                << "case " << i << " entry " << k << (p.ortho ? " ortho" : " perspective");
    }
}

TEST(ProjectionMatrix, CentreTopEdgeAndDivisor) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        bool ortho = i % 2 == 0;
        mMatrix4 camera = RandomFrame(rng);
        Projector p = RandomProjector(rng, ortho);
        mMatrix44 m;
        ComputeProjectionMatrix(m, camera, p.toWorld, p.frustum, ortho);
        double ahead = (p.nearDist + p.farDist) / 2.0;
        // The perspective edge widens with distance: near 1, far 3 and a vfov of 90 degrees give
        // ahead = 2 and halfUp = 2.
        double halfUp = ortho ? p.height / 2.0 : ahead * std::tan(glm::radians(p.vfov / 2.0));
        glm::dvec3 centre = Row(p.toWorld, 3) + Row(p.toWorld, 1) * ahead;
        glm::dvec3 top = centre + Row(p.toWorld, 2) * halfUp;
        glm::dvec4 c = TextureOf(m, camera, centre), t = TextureOf(m, camera, top);
        // The division is by z, where the matrix puts its divisor, not by w.
        EXPECT_NEAR(c.x / c.z, 0.5f, 1e-3f) << i;
        EXPECT_NEAR(c.y / c.z, 0.5f, 1e-3f) << i;
        EXPECT_NEAR(t.x / t.z, 0.5f, 1e-3f) << i;
        EXPECT_NEAR(t.y / t.z, 0.0f, 1e-3f) << i;
        EXPECT_NEAR(c.z, ortho ? 1.0f : ahead, 1e-3 * std::max(1.0, ahead)) << i;
        EXPECT_NEAR(t.z, ortho ? 1.0f : ahead, 1e-3 * std::max(1.0, ahead)) << i;
    }
}

TEST(ProjectionState, KeepsTheNearPlaneAndTheFadeDistances) {
    mFrustum local, world;
    local.SetOrtho(1.0f, 9.0f, -2.0f, 2.0f, 2.0f, -2.0f);
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos.Set(0.0f, 10.0f, 0.0f, 1.0f);
    world.Transform(local, at);
    SetProjectionState(world, 5.0f, 9.0f);
    const eProjectionState& state = GetProjectionState();
    // The frame sits at y = 10 and looks along y, so a near distance of 1 puts the plane at y =
    // 11, with positive distances on the far side.
    EXPECT_NEAR(state.m_plane.GetDistance(mVector3(0.0f, 11.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_GT(state.m_plane.GetDistance(mVector3(0.0f, 15.0f, 0.0f)), 0.0f);
    EXPECT_EQ(state.m_fFadeStart, 5.0f);
    EXPECT_EQ(state.m_fFadeEnd, 9.0f);
    ResetProjectionState();
    EXPECT_EQ(GetProjectionState().m_fFadeEnd, 0.0f);
    EXPECT_EQ(GetProjectionState().m_plane.GetNormal().x, 0.0f);
}

}  // namespace
