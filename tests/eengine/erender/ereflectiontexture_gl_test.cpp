// The reflection texture drawn by the OpenGL backend on both paths and read back from its target:
// a box standing on a mirrored floor in a room, culled from the world by the mirrored camera. The
// image must be the box mirrored in the floor as the drawing camera sees it: the same box drawn
// upside down below the floor without a mirror, and the golden image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boxtestgeom.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "platform/d3d9png.h"
#include "rendertargettestkit.h"
#include "roombuilder.h"

namespace {

constexpr int MIRROR_W = 96, MIRROR_H = 64;
constexpr uint32_t CLEAR = 0xFF203040u;
// The reflection pass's bin; the floor is drawn in another one only.
constexpr uint32_t REFLECTION_BIN = 8;

class ReflectionImageTest : public cGLRenderTargetTest {
protected:
    const char* ScreenSize() const override { return "/width 96 /height 64"; }

    void SetUp() override {
        cRenderTargetTest::SetUp();
        if (HasFatalFailure()) return;
        m_pRoom = m_rooms.AddBox(mBox(mVector3(-10, -10, 0), mVector3(10, 10, 6)));
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        // A 2 x 2 x 2 box on the floor, turned so that two of its sides face the camera.
        m_box.Place(&m_world, mVector3(1, 1, 1), Turned(mVector3(0, 0, 1)));
        // The floor: a slab whose top is the mirror's plane, in a bin the reflection leaves out.
        m_floor.Place(&m_world, mVector3(6, 6, 0.05f), Turned(mVector3(0, 0, -0.05f)));
        m_floor.SetBins(0x01);
        eGeom::UpdateAll();
        const eViewport viewport{0, 0, MIRROR_W, MIRROR_H};
        m_camera.SetViewport(&viewport, true);
        mMatrix4 eye;
        eye.SetLookAt(mVector3(1.5f, -5.0f, 2.5f), mVector3(0.0f, 0.0f, -0.5f), mVector3(0, 0, 1));
        m_camera.SetCameraToWorld(eye, true);
        m_camera.SetWorld(&m_world, m_pRoom);
        TestDynamicGeom::s_drawn.clear();
    }

    // Turned 30 degrees about z, at the point.
    static mMatrix4 Turned(const mVector3& at) {
        mMatrix4 m;
        mVector3 forward;
        forward.SetHeading(30.0f);
        m.SetLookDirection(forward);
        m.m_pos = at;
        return m;
    }

    static int Count(const std::vector<DWORD>& texels, uint32_t color) {
        int n = 0;
        for (DWORD t : texels) n += (t & 0xFFFFFFu) == (color & 0xFFFFFFu);
        return n;
    }

    cStaticMemPool m_roomPool{"ReflectionRooms", 0x10000, 0};
    eWorld m_world;
    cRoomBuilder m_rooms{m_roomPool};
    eRoom* m_pRoom = nullptr;
    TestBoxGeom m_box;
    TestBoxGeom m_floor;
    eCamera m_camera;
};

TEST_P(ReflectionImageTest, TheTargetShowsTheBoxMirroredInTheFloor) {
    eRenderTarget* mirror = MakeTarget(MIRROR_W, MIRROR_H, true);
    eReflectionTexture* reflection = Make<eReflectionTexture>();
    reflection->m_hRenderTarget = mirror;
    reflection->m_clearColor = mColor(CLEAR);
    eVideoPlatform::BeginScene();
    reflection->Bind(0, &m_camera, &m_world);
    eVideoPlatform::EndScene();
    const std::vector<DWORD> reflected = Texels(mirror);
    // Only the box was drawn, once: the floor's bin is not the reflection's.
    ASSERT_EQ(TestDynamicGeom::s_drawn.size(), 1u);
    EXPECT_EQ(TestDynamicGeom::s_drawn[0].m_pGeom, &m_box);
    TestDynamicGeom::s_drawn.clear();

    // The same box without a mirror, standing upside down below the floor: its top face down.
    TestBoxGeom below;
    below.Place(nullptr, m_box.m_halfSize, Turned(mVector3(0, 0, -1)));
    std::swap(below.m_faceColors[TestBoxGeom::FACE_TOP], below.m_faceColors[TestBoxGeom::FACE_BOTTOM]);
    eRenderTarget* reference = MakeTarget(MIRROR_W, MIRROR_H, true);
    auto bins = std::make_unique<eCameraBins>(REFLECTION_BIN, nullptr);
    below.Cull(0, &m_camera, &m_camera.GetWorldFrustum(), bins.get(), mFrustum::CLIP_START, 0, nullptr, 1.0f);
    eVideoPlatform::BeginScene();
    reference->Select(cHandle(), true, true, CLEAR, nullptr);
    eCameraBinsDraw::Draw(*bins, true);
    reference->Deselect();
    eVideoPlatform::EndScene();
    const std::vector<DWORD> upsideDown = Texels(reference);

    // The mirror shows the box's bottom, never its top, as the box turned over does.
    EXPECT_GT(Count(reflected, m_box.m_faceColors[TestBoxGeom::FACE_BOTTOM]), 50);
    EXPECT_EQ(Count(reflected, m_box.m_faceColors[TestBoxGeom::FACE_TOP]), 0);
    EXPECT_GT(Count(reflected, CLEAR), 0);
    EXPECT_TRUE(ImagesMatch(PngOf(reflected, MIRROR_W, MIRROR_H), PngOf(upsideDown, MIRROR_W, MIRROR_H)));
    EXPECT_TRUE(MatchesGolden(PngOf(reflected, MIRROR_W, MIRROR_H), "reflection_box"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ReflectionImageTest, DrawPaths(), DrawPathName);

}  // namespace
