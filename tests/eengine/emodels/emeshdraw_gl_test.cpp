// Model drawing through the OpenGL backend: a skinned two-bone ribbon bent by the palette, skinned
// into the vertex cache and drawn by the model's Draw on both paths, against golden images, with
// the frame's draw calls and triangles counted from the fixture's lists.
#include <gtest/gtest.h>

#include <cmath>

#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "meshdrawkit.h"
#include "platform/d3d9png.h"

namespace {

class SkinnedFrames : public cMeshDrawTest, public ::testing::WithParamInterface<cMeshPath> {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        PlatD3D9SetBackend("gl");
        StartPath(GetParam().options);
        // Scenes take the lock themselves.
        eVideoPlatform::Lock(false);
    }
    void TearDown() override {
        eVideoPlatform::Lock(true);
        cMeshDrawTest::TearDown();
    }
    // Bone 1 turned 90 degrees about y around the joint at z = 1.
    static std::vector<mMatrix4> Bent() {
        std::vector<mMatrix4> palette(BONES, mMatrix4::Identity());
        mMatrix4& m = palette[1];
        m.SetAxisAngle(mVector3::UnitY(), 90.0f);
        const mVector3 pivot(0.0f, 0.0f, 1.0f);
        mVector3 turned;
        turned.Rotate(pivot, m);
        m.m_pos.Sub(pivot, turned);
        return palette;
    }
    std::vector<DWORD> Frame(eDynamicModel* model, eModelMtl* material) {
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, 0xFF203040u, 1.0f, nullptr);
        eVideoPlatform::SetAlphaBlend(false);
        eVideoPlatform::SetTransforms(&m_camera);
        material->Begin(&m_camera, nullptr);
        eVertexShader::Set(&m_camera, material->GetPlainVertexShader());
        eDrawInfo info{};
        info.m_pGeom = model;
        info.m_pMaterial = material;
        info.m_pCamera = &m_camera;
        info.m_fAlpha = 1.0f;
        info.m_nFade = 255;
        model->Draw(info);
        material->End();
        eVideoPlatform::EndScene();
        std::vector<DWORD> pixels(64 * 48);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), 64 * 4));
        back->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }
};

TEST_P(SkinnedFrames, BentRibbonGolden) {
    auto* material = m_kit->New<eOnePassModelMtl>();
    material->m_emissive = mColor(0x00303030u);
    eDynamicMesh* mesh = DynamicMesh(Ribbon());
    eDynamicModel* model = DynamicModel(mesh, {material, material});
    const std::vector<mMatrix4> palette = Bent();
    model->MorphSkin(*mesh, palette.data(), 0);
    for (int& stat : eVideo::s_nStats) stat = 0;
    const std::vector<DWORD> pixels = Frame(model, material);
    const eSkinTriList& list = mesh->GetPlatformData()->pSkinLists[0][0];
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_CALLS], 1);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES], list.nCount);
    // Something of the ribbon covers the centre column's lower half, and the bent half reaches
    // right of the joint.
    int covered = 0;
    for (DWORD p : pixels) covered += (p & 0xFFFFFFu) != 0x203040u;
    EXPECT_GT(covered, 40);
    EXPECT_TRUE(MatchesGolden(PngOf(pixels, 64, 48),
                              (std::string("meshdraw_bent_ribbon_") + GetParam().name).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Paths, SkinnedFrames, MeshPaths(), MeshPathName);

}  // namespace
