// The water filter: its record's versions, the mesh's centre, alphas and projected coordinates
// (against a projection built here with glm), the two passes and what is put back when the dynamic
// stream refuses the mesh.
#include "eengine/erender/ewaterfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "ccore/cprofileblock.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "common/logcapture.h"
#include "eengine/erender/ereflectiontexture.h"
#include "screenfxtestkit.h"
#include "support/testasserts.h"

namespace {

// Far plane of the test lens. The outermost mesh vertices are expected this far from the mesh's
// centre, so the position and alpha checks both depend on it.
constexpr float FAR_DISTANCE = 100.0f;

// Gives each test a filter with two recording materials and a 32 x 32 output, under a camera at
// height 10 that looks 45 degrees down along +y. Tests change one of these at a time, so a failure
// points at that input.
class WaterFilterTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        if (HasFatalFailure()) return;
        m_pFilter = &m_filter;
        m_pFilter->m_hMaterial = m_pFirst = MakeMaterial(nullptr);
        m_pFilter->m_hOverlayMaterial = m_pSecond = MakeMaterial(nullptr);
        m_pFilter->m_hOutput = m_pTarget = MakeTarget(32, 32);
        Place(mVector3(1.0f, 2.0f, 10.0f), mVector3(0.0f, 1.0f, -1.0f));
    }
    // The camera at the point looking along the direction, with a 90 x 60 degree lens.
    void Place(const mVector3& eye, const mVector3& look) {
        // The lens is set before the pose, and the direction is copied because Normalize works in
        // place on a vector the caller passed as const.
        mFrustum frustum;
        frustum.SetPerspective(90.0f, 60.0f, 0.5f, FAR_DISTANCE);
        m_camera.SetFrustum(frustum);
        mMatrix4 m;
        mVector3 direction = look;
        direction.Normalize();
        m.SetLookDirection(direction);
        m.m_pos = eye;
        m_camera.SetCameraToWorld(m, true);
    }
    // The color is packed with alpha in its top byte, so the result lies in 0..255.
    static uint32_t Alpha(const eWaterFilter::Vertex& v) { return v.color >> 24; }
    // Calls of the profile site, 0 when it never ran.
    static int64_t ProfiledCalls(const char* name) {
        // A group with the right name but no block does not end the search; the walk goes on to
        // the next group.
        for (cProfileGroup* g = cProfileGroup::GetFirst(); g; g = g->GetNext())
            if (std::strcmp(g->GetName(), name) == 0)
                if (const cProfileBlock* block = g->FindBlock(nullptr)) return block->GetRun().m_nCalls;
        return 0;
    }

    eCamera m_camera;
    eWaterFilter m_filter;
    eWaterFilter* m_pFilter = nullptr;
    // Both materials log their draws in m_calls, which is how the tests tell which passes ran and
    // with what color, camera and alpha.
    TestSpriteMtl* m_pFirst = nullptr;
    TestSpriteMtl* m_pSecond = nullptr;
    eRenderTarget* m_pTarget = nullptr;
    eWaterFilter::Mesh m_mesh;
};

TEST_F(WaterFilterTest, RecordsOfEachVersionKeepTheDefaultsTheyLack) {
    m_pFilter->m_hOutput = nullptr;
    for (uint32_t version = 1; version <= eWaterFilter::VERSION; ++version) {
        SCOPED_TRACE(version);
        WriteRecord("water", [&](cFile& f) {
            cWriteBlock block(f, version);
            m_pFilter->eTextureFilter::Write(f);
            cHandle().Write(block);
            cHandle().Write(block);
            // Each version appends one float to the layout before it, so the order is fixed. A
            // version 3 record holds 2.0 and 0.25, and its offset must stay at the default 0. The
            // written values differ from the defaults 1, 0 and 0, so a skipped read shows up.
            if (version >= 2) block.WriteFloat(2.0f);
            if (version >= 3) block.WriteFloat(0.25f);
            if (version >= 4) block.WriteFloat(0.125f);
            block.End();
        });
        eWaterFilter read;
        ASSERT_TRUE(ReadRecord("water", read));
        EXPECT_EQ(read.m_fAlphaPower, version >= 2 ? 2.0f : 1.0f);
        EXPECT_EQ(read.m_fAlphaBias, version >= 3 ? 0.25f : 0.0f);
        EXPECT_EQ(read.m_fAlphaOffset, version >= 4 ? 0.125f : 0.0f);
    }
    WriteRecord("water5", [&](cFile& f) {
        cWriteBlock block(f, 5);
        block.End();
    });
    // The capture has to exist before the read, since the refusal is reported while reading.
    cLogCapture log;
    eWaterFilter read;
    EXPECT_FALSE(ReadRecord("water5", read));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eWaterFilter]. FileVersion: [5/1]"));
}

TEST_F(WaterFilterTest, TheMeshLiesOnTheReflectionPlaneUnderTheCamera) {
    eReflectionTexture* mirror = Make<eReflectionTexture>();
    mirror->m_fPlaneD = 3.0f;
    const struct {
        eTexture* texture;
        float height;
    } cases[] = {{mirror, 3.0f}, {MakeTexture(8, 8), 0.0f}, {nullptr, 0.0f}};
    // The height comes from the first texture of the first material: a reflection texture gives
    // its m_fPlaneD, here 3, while a plain texture or none gives 0.
    for (const auto& c : cases) {
        m_pFirst->m_hTextures[0] = c.texture;
        m_pFilter->BuildMesh(m_camera, 0.0f, m_mesh);
        const eWaterFilter::Mesh& mesh = m_mesh;
        EXPECT_FLOAT_EQ(mesh[0][0].position.x, 1.0f);
        EXPECT_FLOAT_EQ(mesh[0][0].position.y, 2.0f);
        for (int i = 0; i <= eWaterFilter::RINGS; ++i)
            for (int j = 0; j <= eWaterFilter::STEPS; ++j) ASSERT_FLOAT_EQ(mesh[i][j].position.z, c.height);
        // Ring 0 heads along +y, ring 4 along +x; the last step reaches the far distance.
        EXPECT_NEAR(mesh[0][eWaterFilter::STEPS].position.y, 2.0f + FAR_DISTANCE, 1e-3f);
        // The distance is measured along the water from the point below the eye, not from the eye
        // itself: x is 1 + 100 = 101 whatever the height of the plane.
        EXPECT_NEAR(mesh[4][eWaterFilter::STEPS].position.x, 1.0f + FAR_DISTANCE, 1e-3f);
        // The closing ring repeats the first (compared by value: a vector's fourth lane is not data).
        for (int j = 0; j <= eWaterFilter::STEPS; ++j) {
            // Index RINGS is a stored copy, not a wrap to 0. The comparison is exact because even
            // a small difference would open a seam where the mesh closes.
            const eWaterFilter::Vertex& last = mesh[eWaterFilter::RINGS][j];
            const eWaterFilter::Vertex& first = mesh[0][j];
            EXPECT_TRUE(last.position.x == first.position.x && last.position.y == first.position.y &&
                        last.position.z == first.position.z && last.uv.x == first.uv.x &&
                        last.uv.y == first.uv.y && last.color == first.color)
                << j;
        }
    }
}

TEST_F(WaterFilterTest, SteepViewsAreOpaqueAndGrazingOnesClear) {
    // The tiny y keeps a horizontal part in an almost vertical look.
    Place(mVector3(0.0f, 0.0f, 10.0f), mVector3(0.0f, 0.001f, -1.0f));
    m_pFilter->BuildMesh(m_camera, 0.0f, m_mesh);
    // The centre is straight below the eye, so its cosine is 1 and the alpha is full. In the next
    // check the cosine is about 0.0995, and 0.0995 * 255 = 25.37 is cut to 25, not rounded.
    EXPECT_EQ(Alpha((m_mesh)[0][0]), 255u);
    // 10 above water at 100 away: the cosine is 10 / sqrt(10100).
    EXPECT_EQ(Alpha((m_mesh)[3][eWaterFilter::STEPS]), uint32_t(10.0f / std::sqrt(10100.0f) * 255.0f));
    // Equal neighbours are allowed, as close cosines can fall on the same byte value.
    for (int j = 1; j <= eWaterFilter::STEPS; ++j)
        EXPECT_LE(Alpha((m_mesh)[0][j]), Alpha((m_mesh)[0][j - 1]));
    // Bias, power and offset, clamped to 0..1.
    const struct {
        float power, bias, offset, cosine, alpha;
    } cases[] = {{1, 0, 0, 0.5f, 0.5f},      {2, 0, 0, 0.5f, 0.25f},    {1, 0.25f, 0, 0.5f, 0.75f},
                 {1, 0, 0.25f, 0.5f, 0.25f}, {1, 0.75f, 0, 0.5f, 1.0f}, {1, 0, 0.75f, 0.5f, 0.0f},
                 {0.5f, -1, 0, 0.5f, 0.0f}};
    // Bias is added and offset subtracted: cosine 0.5 with bias 0.25 gives 0.75, with offset 0.25
    // gives 0.25, and power 2 gives 0.25. In the last row cosine plus bias is -0.5, whose square
    // root is not a number, yet the alpha must come out as 0.
    for (const auto& c : cases) {
        m_pFilter->m_fAlphaPower = c.power, m_pFilter->m_fAlphaBias = c.bias,
        m_pFilter->m_fAlphaOffset = c.offset;
        EXPECT_FLOAT_EQ(m_pFilter->GetAlpha(c.cosine), c.alpha)
            << c.power << " " << c.bias << " " << c.offset;
    }
}

TEST_F(WaterFilterTest, AtTimeZeroTheCoordinatesAreThePureProjection) {
    // The same eye and direction as in SetUp; the two must change together.
    const glm::vec3 eye(1, 2, 10), forward = glm::normalize(glm::vec3(0, 1, -1));
    // The double cross product yields an up vector perpendicular to the look: for (0, 0.707,
    // -0.707) it is (0, 0.5, 0.5).
    const glm::mat4 view =
        glm::lookAt(eye, eye + forward, glm::cross(glm::cross(forward, glm::vec3(0, 0, 1)), forward));
    // Tangents of half the 90 and 60 degree lens angles, 1 and about 0.577.
    const float tx = std::tan(glm::radians(45.0f)), ty = std::tan(glm::radians(30.0f));
    for (float time : {0.0f, 1.5f}) {
        m_pFilter->BuildMesh(m_camera, time, m_mesh);
        float largest = 0.0f;
        for (int i = 0; i < eWaterFilter::RINGS; ++i)
            for (int j = 0; j <= eWaterFilter::STEPS; j += 5) {
                const eWaterFilter::Vertex& v = (m_mesh)[i][j];
                // In glm's view space the camera looks along -z, so -c.z is the depth in front of
                // it.
                const glm::vec4 c = view * glm::vec4(v.position.x, v.position.y, v.position.z, 1.0f);
                if (-c.z < 0.5f) continue;  // behind the camera or in its plane
                // Maps the view to 0..1 with the vertical axis flipped: a point on the upper edge
                // has c.y = -c.z * ty and gets 0. Points outside the view go beyond the range; the
                // mesh centre, 7.07 deep and 7.07 below the axis, gets 0.5 + 0.866 = 1.366.
                const float u = 0.5f + 0.5f * c.x / (-c.z * tx), w = 0.5f - 0.5f * c.y / (-c.z * ty);
                const float off = std::fmax(std::fabs(v.uv.x - u), std::fabs(v.uv.y - w));
                if (time == 0.0f) {
                    ASSERT_NEAR(v.uv.x, u, 1e-4f) << i << " " << j;
                    ASSERT_NEAR(v.uv.y, w, 1e-4f) << i << " " << j;
                }
                largest = std::fmax(largest, off);
            }
        if (time > 0.0f) {
            EXPECT_GT(largest, 1e-3f);  // the ripples move the coordinates
            // The ripples may shift a coordinate by about 0.01; the extra 0.0001 matches the
            // tolerance used at time 0.
            EXPECT_LE(largest, 0.0101f);
        }
    }
    // The mesh centre below a level camera lies in the camera's plane: its divisor is held off 0.
    Place(mVector3(0, 0, 5), mVector3(0, 1, 0));
    m_pFilter->BuildMesh(m_camera, 0.0f, m_mesh);
    EXPECT_TRUE(std::isfinite((m_mesh)[0][0].uv.x) && std::isfinite((m_mesh)[0][0].uv.y));
}

TEST_F(WaterFilterTest, BothPassesDrawWhiteOneBatchInsideTheProfileScope) {
    cProfiler::StartCapture(
        1 << 20, [](uint32_t) {}, 0);
    cProfiler::NextFrame();
    // The stream mark and the cleared call log are taken right before Apply, so the counts below
    // cover it alone.
    const int32_t mark = StreamMark();
    ClearCalls();
    m_pFilter->Apply(cHandle(), &m_camera, nullptr);
    // Read before ResetCapture, while the captured frame's counts are still in place.
    EXPECT_EQ(ProfiledCalls("eWaterFilter"), 1);
    cProfiler::ResetCapture();
    ASSERT_EQ(m_pFirst->m_calls.size(), 1u);
    ASSERT_EQ(m_pSecond->m_calls.size(), 1u);
    for (const TestSpriteMtl* m : {m_pFirst, m_pSecond}) {
        EXPECT_EQ(m->m_calls[0].color, 0xFFFFFFFFu);
        EXPECT_EQ(m->m_calls[0].camera, &m_camera);
        EXPECT_EQ(m->m_calls[0].alpha, 1.0f);
    }
    // Apply leaves the overlay material current, so ending it is up to the caller.
    EXPECT_EQ(eMaterial::GetCurrent(), m_pSecond);
    // Four vertices per quad, and the stream advances for one mesh only: the second pass draws the
    // vertices of the first again.
    EXPECT_EQ(StreamMark() - mark, 4 * eWaterFilter::QUADS);  // one batch, drawn twice
    EXPECT_EQ(Calls("DrawPrimitive") + Calls("DrawIndexedPrimitive"), 2u);
    EXPECT_FALSE(m_pTarget->IsSelected());
}

// On the fixed-function path, where the camera's transforms are device calls.
class WaterFilterFixedTest : public WaterFilterTest {
protected:
    const char* CommandLine() const override { return "/width 64 /height 48 /ffp"; }
};

TEST_F(WaterFilterFixedTest, ARefusedMeshSkipsBothPassesAndStillRestores) {
    ASSERT_FALSE(eVideoPlatform::HasVertexShaders());
    // Armed after SetUp, so that the lock that fails is the one Apply makes for the mesh and not
    // one made during setup.
    ASSERT_TRUE(PlatD3D9FailNext("Lock", D3DERR_INVALIDCALL));
    ClearCalls();
    EXPECT_ASSERTS(m_pFilter->Apply(cHandle(), &m_camera, nullptr), "pVertexData != NULL");
    EXPECT_TRUE(m_pFirst->m_calls.empty());
    EXPECT_TRUE(m_pSecond->m_calls.empty());
    EXPECT_FALSE(m_pTarget->IsSelected());
    EXPECT_GT(Calls("SetTransform"), 0u);  // the camera's transforms came back
    // Failure injection outlives the fixture's objects, so it is cleared for the tests that
    // follow.
    PlatD3D9ClearFailures();
}

TEST_F(WaterFilterTest, NothingIsDrawnWithoutCameraMaterialsOrATargetOutput) {
    ClearCalls();
    m_pFilter->Apply(cHandle(), nullptr, nullptr);
    m_pFilter->m_hOverlayMaterial = nullptr;
    // With only the overlay missing, the first pass is skipped too, although its own material is
    // set.
    m_pFilter->Apply(cHandle(), &m_camera, nullptr);
    EXPECT_TRUE(m_pFirst->m_calls.empty());
    // The overlay goes back so that the output is the only thing wrong in the last call: a texture
    // map that is not a render target.
    m_pFilter->m_hOverlayMaterial = m_pSecond;
    eTextureMap* map = MakeTexture(8, 8);
    EXPECT_ASSERTS(m_pFilter->Apply(map->GetHandle(), &m_camera, nullptr),
                   "hOutput->IsA( eRenderTarget::Type( ) )");
    EXPECT_TRUE(m_pFirst->m_calls.empty());
}

}  // namespace
