// The water filter drawn by the OpenGL backend into a 128 x 128 target: a box standing on the water
// seen from above, its reflection texture drawn by the first pass and a blue overlay blended over
// it by the second.
#include <gtest/gtest.h>

#include <vector>

#include "boxtestgeom.h"
#include "ccore/cstaticmempool.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/ewaterfilter.h"
#include "eengine/eworld/eworld.h"
#include "platform/d3d9png.h"
#include "roombuilder.h"
#include "screenfxtestkit.h"

namespace {

constexpr int SIZE = 128;
constexpr uint32_t SKY = 0xFF203040u;

class WaterFilterFrameTest : public cScreenFrameTest {
protected:
    const char* ScreenSize() const override { return "/width 128 /height 128"; }

    void SetUp() override {
        cScreenFrameTest::SetUp();
        if (HasFatalFailure()) return;
        m_pRoom = m_rooms.AddBox(mBox(mVector3(-20, -20, -2), mVector3(20, 20, 8)));
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        mMatrix4 turned;
        mVector3 forward;
        forward.SetHeading(30.0f);
        turned.SetLookDirection(forward);
        turned.m_pos = mVector3(0, 4, 1);
        m_box.Place(&m_world, mVector3(1, 1, 1), turned);
        eGeom::UpdateAll();
        const eViewport viewport{0, 0, SIZE, SIZE};
        m_camera.SetViewport(&viewport, true);
        mFrustum frustum;
        frustum.SetPerspective(70.0f, 70.0f, 0.1f, 30.0f);
        m_camera.SetFrustum(frustum);
        mMatrix4 eye;
        eye.SetLookAt(mVector3(0.5f, -2.0f, 3.0f), mVector3(0.0f, 5.0f, -1.0f), mVector3(0, 0, 1));
        m_camera.SetCameraToWorld(eye, true);
        m_camera.SetWorld(&m_world, m_pRoom);
    }

    cStaticMemPool m_roomPool{"WaterRooms", 0x10000, 0};
    eWorld m_world;
    cRoomBuilder m_rooms{m_roomPool};
    eRoom* m_pRoom = nullptr;
    TestBoxGeom m_box;
    eCamera m_camera;
};

TEST_P(WaterFilterFrameTest, TheWaterShowsTheBoxsReflectionUnderItsOverlay) {
    eReflectionTexture* reflection = Make<eReflectionTexture>();
    reflection->m_hRenderTarget = MakeTarget(SIZE, SIZE, true);
    reflection->m_clearColor = mColor(SKY);
    eWaterFilter filter;
    filter.m_hMaterial = Material(reflection);
    filter.m_hOverlayMaterial = Material(Texture(Solid(4, 4, 0x1060C060u), "overlay"));
    eRenderTarget* water = MakeTarget(SIZE, SIZE, true);
    // The ripples move with the video clock, which earlier tests of the process advanced.
    const cTime clock = eVideo::GetVideoTime();
    eVideo::SetVideoTime(cTime(0));
    eVideoPlatform::BeginScene();
    filter.Apply(water->GetHandle(), &m_camera, &m_world);
    eMaterial::EndCurrent();
    eVideoPlatform::EndScene();
    eVideo::SetVideoTime(clock);
    const std::vector<DWORD> texels = Texels(water);
    // The box's faces show through: some texels differ from the sky under the overlay.
    int box = 0;
    for (DWORD t : texels) box += Difference(t, texels[0]) > 40;
    EXPECT_GT(box, 50);
    EXPECT_TRUE(MatchesGolden(PngOf(texels, SIZE, SIZE), "water_filter"));
}

INSTANTIATE_TEST_SUITE_P(Paths, WaterFilterFrameTest, DrawPaths(), DrawPathName);

}  // namespace
