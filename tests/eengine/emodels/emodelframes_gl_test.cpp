// Whole model frames through the OpenGL backend: a skinned bar bent by an animation and filled with
// the shadow-fill colour, whose covered pixels are exactly those inside its triangles as projected
// here, and the golden scenes of skinned, textured and outlined characters and shadow volumes,
// and of a room whose static model has two levels of detail, drawn through the world cull.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "eanimationbuilder.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/eshadowfillmodelmtl.h"
#include "eengine/erender/eshadowvolumemodelmtl.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/eworld.h"
#include "etexturewriter.h"
#include "meshdrawkit.h"
#include "platform/d3d9png.h"
#include "roombuilder.h"

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
constexpr uint32_t BACKGROUND = 0xFF203040u;

class ModelFrames : public cMeshDrawTest, public ::testing::WithParamInterface<cMeshPath> {
protected:
    void SetUp() override {
        cMeshDrawTest::SetUp();
        PlatD3D9SetBackend("gl");
        StartPath(GetParam().options);
        // The stenciling target takes the current viewport's size.
        const eViewport viewport{0, 0, WIDTH, HEIGHT};
        m_camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        mMatrix4 eye = mMatrix4::Identity();
        eye.m_pos = mVector3(0.0f, -3.5f, 0.3f);
        m_camera.SetCameraToWorld(eye, true);
        // Scenes take the lock themselves.
        eVideoPlatform::Lock(false);
    }
    void TearDown() override {
        eVideoPlatform::Lock(true);
        cMeshDrawTest::TearDown();
    }

    // Root, then bone 0 at the origin and bone 1 at z = 1 above it.
    static void AddBar(eMeshBuilder& builder) {
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddNode(0, mMatrix4::Identity(), "Lower");
        mMatrix4 upper = mMatrix4::Identity();
        upper.m_pos = mVector3(0.0f, 0.0f, 1.0f);
        builder.AddNode(1, upper, "Upper");
        builder.SetSkin(1, 2);
        builder.SetMaterials(1, 3.0f);
    }
    // Two frames holding the upper bone turned 90 degrees about y at its joint.
    eAnimation* Bend() {
        eAnimationBuilder builder(3, 2, cTime(30));
        eNodePose pose;
        pose.rotation.SetAxisAngle(mVector3(0, 1, 0), 90.0f);
        pose.translation = mVector3(0, 0, 1);
        builder.SetPose(0, 2, pose);
        builder.SetPose(1, 2, pose);
        eAnimation* bend = builder.Build(m_kit->Pool());
        bend->SetName("Bend");
        m_kit->Adopt(bend);
        m_kit->Register(bend);
        return bend;
    }
    // A model of the chunk on the bar's bones playing the bend, updated and culled, so that the
    // cull skins it (and extrudes its shadow when the builder has one).
    eDynamicModel* BentModel(const cChunk::Dynamic& chunk, const std::vector<eMaterial*>& materials,
                             const eMeshBuilder& builder, const eMorphWeights* morphs = nullptr) {
        eDynamicMesh* mesh = m_kit->Mesh(builder);
        EXPECT_TRUE(cChunk::Attach(*mesh, chunk, File("bar.chunk").c_str()));
        eDynamicModel* model = DynamicModel(mesh, materials);
        EXPECT_GT(model->PlayAnimation(cHandleT<eAnimation>(Bend()), cTime()).GetTicks(), 0);
        model->Update(200.0f);
        if (morphs) model->SetMorphWeights(*morphs);
        eCameraBins bins(0x01, nullptr);
        eVideoPlatform::Lock(true);
        model->Cull(1, &m_camera, &m_camera.GetWorldFrustum(), &bins, mFrustum::CLIP_START, 0, nullptr, 1.0f);
        eVideoPlatform::Lock(false);
        EXPECT_GT(model->GetSkinnedSurfaceCount(), 0);
        return model;
    }
    eDynamicModel* BentBar(eModelMtl* material) {
        eMeshBuilder builder;
        AddBar(builder);
        return BentModel(Ribbon(), {material}, builder);
    }

    // A closed box bar 0.5 wide from z = 0 to 2 on the bar's bones (rings as in Ribbon), its corners'
    // normals pointing out along the diagonals, wound outwards by the right hand; u runs around,
    // v up. A rigid floor quad at z = -0.2 on the root when asked.
    static cChunk::Dynamic BoxBar(bool floor) {
        cChunk::SkinList list;
        const float heights[5] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
        const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
        for (int ring = 0; ring < 5; ++ring)
            for (int c = 0; c < 4; ++c) {
                cChunk::SkinVertex v;
                v.position = mVector3(corners[c][0], corners[c][1], heights[ring]);
                v.normal = mVector3(corners[c][0], corners[c][1],
                                    ring == 0   ? -0.25f
                                    : ring == 4 ? 0.25f
                                                : 0.0f);
                v.normal.Normalize();
                v.u = float(c) * 0.5f;
                v.v = heights[ring];
                v.nBones = ring == 2 ? 2 : 1;
                v.bones[0] = ring < 3 ? 0 : 1;
                v.bones[1] = 1;
                v.weights[0] = v.weights[1] = 0.5f;
                list.verts.push_back(v);
            }
        for (uint16_t ring = 0; ring < 4; ++ring)
            for (uint16_t c = 0; c < 4; ++c) {
                const uint16_t i = uint16_t(ring * 4 + c), j = uint16_t(ring * 4 + (c + 1) % 4);
                list.indices.insert(list.indices.end(),
                                    {i, j, uint16_t(j + 4), i, uint16_t(j + 4), uint16_t(i + 4)});
            }
        list.indices.insert(list.indices.end(), {0, 2, 1, 0, 3, 2, 16, 17, 18, 16, 18, 19});
        cChunk::Dynamic chunk;
        chunk.buckets[0].skinned.push_back(list);
        if (floor) {
            cChunk::RigidList ground;
            const float z = -0.2f;
            ground.verts = {{-3, -1, z, 0, 0, 1, 0, 0},
                            {3, -1, z, 0, 0, 1, 1, 0},
                            {3, 4, z, 0, 0, 1, 1, 1},
                            {-3, 4, z, 0, 0, 1, 0, 1}};
            ground.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
            chunk.buckets[0].rigid.push_back(ground);
        }
        return chunk;
    }
    // The box bar's shadow mesh: its corners, the lower two rings on bone 0 and the joint's ring
    // shared, bone 1 above.
    static bool AddBoxShadow(eMeshBuilder& builder, uint32_t material) {
        const cChunk::Dynamic chunk = BoxBar(false);
        const cChunk::SkinList& list = chunk.buckets[0].skinned[0];
        std::vector<eMeshBuilder::ShadowVertex> verts;
        for (const cChunk::SkinVertex& s : list.verts) {
            eMeshBuilder::ShadowVertex v;
            v.position = s.position;
            v.skinned = true;
            v.matrixA = s.bones[0];
            if (s.nBones == 2) {
                v.matrixB = s.bones[1];
                v.weightA = 0.5f;
            }
            verts.push_back(v);
        }
        return builder.SetShadow(verts, std::vector<int>(list.indices.begin(), list.indices.end()), material);
    }

    // A texture of texel(x, y) (A8R8G8B8), read in as the game reads one.
    eTextureMap* Texture(int size, uint32_t (*texel)(int, int)) {
        const eImageRGBA image = eImageRGBA::FromArgb(size, texel);
        eTextureMap source;
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        const std::string path = File("checker.txr");
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        auto* map = m_kit->New<eTextureMap>();
        EXPECT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(map->Read(file, m_kit->Pool()));
        file.Close();
        return map;
    }

    // One draw of a frame: the model's bucket with the material.
    struct Pass {
        eModelMtl* material;
        int bucket;
    };
    // The passes into a cleared back buffer, which is read back; or, with stencil, into the
    // stenciling target, which is.
    std::vector<DWORD> Frame(eDynamicModel* model, eModelMtl* material) {
        return Frame(model, {{material, 0}});
    }
    std::vector<DWORD> Frame(eDynamicModel* model, const std::vector<Pass>& passes, bool stencil = false,
                             uint32_t background = BACKGROUND) {
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, background, 1.0f, nullptr);
        if (stencil) eVideoPlatform::ClearStencil(false);
        eVideoPlatform::SetAlphaBlend(false);
        eVideoPlatform::SetTransforms(&m_camera);
        for (const Pass& pass : passes) {
            pass.material->Begin(&m_camera, nullptr);
            eVertexShader::Set(&m_camera, pass.material->GetPlainVertexShader());
            eDrawInfo info{};
            info.m_pGeom = model;
            info.m_pMaterial = pass.material;
            info.m_pCamera = &m_camera;
            info.m_nSubIndex = uint16_t(pass.bucket);
            info.m_fAlpha = 1.0f;
            info.m_nFade = 255;
            info.m_nDepth = 20;
            model->Draw(info);
            pass.material->End();
        }
        std::vector<DWORD> pixels(WIDTH * HEIGHT);
        IDirect3DSurface9* surface = nullptr;
        if (stencil) {
            IDirect3DTexture9* target = nullptr;
            uint16_t width = 0, height = 0;
            eVideoPlatform::GetStencilTarget(&target, &width, &height);
            EXPECT_EQ(width, WIDTH);
            EXPECT_EQ(height, HEIGHT);
            if (target && width == WIDTH && height == HEIGHT) target->GetSurfaceLevel(0, &surface);
            eVideoPlatform::EndScene();
        } else {
            eVideoPlatform::EndScene();
            eVideoPlatform::Lock(true);
            eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
            eVideoPlatform::Lock(false);
        }
        eVideoPlatform::Lock(true);
        EXPECT_TRUE(surface && PlatD3D9ReadSurface(surface, pixels.data(), WIDTH * 4));
        if (surface) surface->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }
    // Pixels other than the background.
    static int Covered(const std::vector<DWORD>& pixels, uint32_t background = BACKGROUND) {
        int covered = 0;
        for (DWORD p : pixels) covered += (p & 0xFFFFFFu) != (background & 0xFFFFFFu);
        return covered;
    }
    void ExpectGolden(const std::vector<DWORD>& pixels, const char* name) {
        EXPECT_TRUE(
            MatchesGolden(PngOf(pixels, WIDTH, HEIGHT), (std::string(name) + "_" + GetParam().name).c_str()));
    }

    // A model-space point through the camera to window coordinates (pixel centres on whole
    // numbers, y down), in double precision.
    std::array<double, 2> Project(const double p[3]) {
        const mMatrix44& vp = m_camera.GetViewProjection();
        double clip[4];
        for (int j = 0; j < 4; ++j) {
            clip[j] = vp[3][j];
            for (int i = 0; i < 3; ++i) clip[j] += p[i] * double(vp[i][j]);
        }
        return {(clip[0] / clip[3] + 1.0) * 0.5 * WIDTH, (1.0 - clip[1] / clip[3]) * 0.5 * HEIGHT};
    }
};

// The oracle's triangles in window coordinates.
using cWindowTriangle = std::array<std::array<double, 2>, 3>;

// 1 inside, 0 outside, -1 within a thousandth of a pixel of an edge.
int Coverage(const std::vector<cWindowTriangle>& triangles, double x, double y) {
    bool inside = false;
    for (const cWindowTriangle& t : triangles) {
        const double area =
            (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]);
        if (std::fabs(area) < 1e-9) continue;
        bool in = true;
        for (int i = 0; i < 3; ++i) {
            const auto& a = t[size_t(i)];
            const auto& b = t[size_t((i + 1) % 3)];
            const double e = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) * (area > 0 ? 1 : -1);
            const double distance = e / std::hypot(b[0] - a[0], b[1] - a[1]);
            if (std::fabs(distance) < 1e-3) return -1;
            if (distance < 0) in = false;
        }
        inside = inside || in;
    }
    return inside ? 1 : 0;
}

class ModelCoverage : public ModelFrames {};

// The shadow-fill colour lands exactly on the pixels whose centres the bent bar's triangles hold:
// the animation's palette, the skinning, the packed vertices and the shader's dequantisation all
// have to agree with the brute-force transform for that.
TEST_P(ModelCoverage, BentBarFillsExactlyItsProjectedTriangles) {
    auto* fill = m_kit->New<eShadowFillModelMtl>();
    fill->m_color = mColor(0xFFE0B010u);
    fill->PrepareForPlatform();
    eDynamicModel* model = BentBar(fill);
    // The palette bends the upper bone about y at its joint, the lower one stays (within the
    // animation keys' 1/16384).
    std::vector<mMatrix4> palette(2, mMatrix4::Identity());
    palette[1].SetAxisAngle(mVector3::UnitY(), 90.0f);
    const mVector3 joint(0.0f, 0.0f, 1.0f);
    mVector3 turned;
    turned.Rotate(joint, palette[1]);
    palette[1].m_pos.Sub(joint, turned);
    ASSERT_EQ(model->GetLastPalette().GetSize(), 2);
    for (int l = 0; l < 2; ++l)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(model->GetLastPalette()[l][r][c], palette[size_t(l)][r][c], 1e-4) << l << r << c;

    for (int& stat : eVideo::s_nStats) stat = 0;
    const std::vector<DWORD> pixels = Frame(model, fill);
    const eDynamicMeshPCData& data = *model->GetMesh()->GetPlatformData();
    const eSkinTriList& list = data.pSkinLists[0][0];
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_CALLS], 1);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES], list.nCount);

    // The oracle: the stored vertices through the palette. What the cache holds is within one
    // position unit of it, and those exact packed positions go through the camera here.
    const double scale = model->GetMesh()->GetPositionScale();
    const std::vector<Expected> want =
        Oracle(data, data.pSkinVerts + list.nFirstSkinVert, palette, 1.0 / scale);
    const std::vector<Expected> got = Skinned(model->GetSkinHandle(0), list.nSkinVerts, scale);
    ASSERT_EQ(got.size(), want.size());
    std::vector<std::array<double, 2>> window;
    for (size_t i = 0; i < got.size(); ++i) {
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[i].p[c], want[i].p[c], 1.0 / scale + 2e-4) << i;
        window.push_back(Project(got[i].p));
    }
    std::vector<cWindowTriangle> triangles;
    const uint16_t* indices = data.pIndices + list.nStartIndex;
    for (int t = 0; t < list.nCount; ++t)
        triangles.push_back({window[indices[3 * t]], window[indices[3 * t + 1]], window[indices[3 * t + 2]]});

    int covered = 0, checked = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const int inside = Coverage(triangles, x, y);
            if (inside < 0) continue;
            ++checked;
            covered += inside;
            const bool filled = pixels[size_t(y * WIDTH + x)] == 0xFFE0B010u;
            EXPECT_EQ(filled, inside == 1) << "at " << x << ", " << y;
        }
    EXPECT_GT(covered, 150);
    EXPECT_GT(checked, WIDTH * HEIGHT - 40);
}

INSTANTIATE_TEST_SUITE_P(Paths, ModelCoverage, ::testing::Values(cMeshPath{"", "Shaders"}), MeshPathName);

class ModelGoldens : public ModelFrames {};

// A skinned, morphed, textured character with a one-pass material: the box bar bent at its joint,
// its top ring widened by a morph target, under a checker.
TEST_P(ModelGoldens, TexturedCharacter) {
    auto* skin = m_kit->New<eOnePassModelMtl>();
    skin->m_hTextures[0] = Texture(8, [](int x, int y) { return ((x + y) & 1) ? 0xFFE0C040u : 0xFF4060E0u; });
    skin->m_emissive = mColor(0x00303030u);
    skin->PrepareForPlatform();
    cChunk::Dynamic chunk = BoxBar(false);
    cChunk::MorphTarget widen;
    widen.fScale = 1.0f / 1024.0f;
    for (uint16_t c = 16; c < 20; ++c) {
        const mVector3& p = chunk.buckets[0].skinned[0].verts[c].position;
        widen.deltas.push_back({c, {int16_t(p.x > 0 ? 150 : -150), int16_t(p.y > 0 ? 150 : -150), 0}});
    }
    chunk.buckets[0].morphs.push_back(widen);
    eMeshBuilder builder;
    AddBar(builder);
    eMorphWeights morphs;
    morphs.m_nMask = 1;
    morphs.m_fValues[0] = 1.0f;
    eDynamicModel* model = BentModel(chunk, {skin}, builder, &morphs);
    for (int& stat : eVideo::s_nStats) stat = 0;
    const std::vector<DWORD> pixels = Frame(model, skin);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_CALLS], 1);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_TRIANGLES], 36);
    EXPECT_GT(Covered(pixels), 150);
    ExpectGolden(pixels, "modelframes_character");
}

// The outline: the silhouette material's pass around the bent box bar (on the fixed path the
// model pushes the skinned vertices out itself, into the alternate cache).
TEST_P(ModelGoldens, SilhouetteOutline) {
    auto* body = m_kit->New<eOnePassModelMtl>();
    body->m_hTextures[0] = Texture(4, [](int, int) { return 0xFFE0A060u; });
    body->PrepareForPlatform();
    auto* outline = m_kit->New<eSilhouetteModelMtl>();
    outline->m_hTextures[0] = Texture(4, [](int, int) { return 0xFFFFFFFFu; });
    outline->m_color = mColor(0xFF100818u);
    outline->m_fNearWidth = outline->m_fFarWidth = 0.08f;
    outline->PrepareForPlatform();
    // What reading the material's platform block sets.
    outline->m_nBinBits |= eSilhouetteModelMtl::BIN_SILHOUETTES;
    eMeshBuilder builder;
    AddBar(builder);
    eDynamicModel* model = BentModel(BoxBar(false), {body}, builder);
    const std::vector<DWORD> plain = Frame(model, {{body, 0}}, false, 0xFFC0D0E0u);
    const std::vector<DWORD> pixels = Frame(model, {{body, 0}, {outline, 0}}, false, 0xFFC0D0E0u);
    // The outline grows the shape and darkens its rim.
    EXPECT_GT(Covered(pixels, 0xFFC0D0E0u), Covered(plain, 0xFFC0D0E0u) + 20);
    int dark = 0;
    for (DWORD p : pixels) dark += (p >> 16 & 0xFF) < 0x30;
    EXPECT_GT(dark, 20);
    ExpectGolden(pixels, "modelframes_silhouette");
}

// The bent bar's shadow volume over a floor, marked in the stenciling target behind the floor's
// depth.
TEST_P(ModelGoldens, ShadowVolume) {
    if (!Shaders()) GTEST_SKIP() << "shadow-volume materials are never drawn without shaders";
    auto* body = m_kit->New<eOnePassModelMtl>();
    body->m_hTextures[0] = Texture(4, [](int, int) { return 0xFF808080u; });
    body->PrepareForPlatform();
    auto* volume = m_kit->New<eShadowVolumeModelMtl>();
    volume->m_color = mColor(0xFF40A0C0u);
    volume->PrepareForPlatform();
    eMeshBuilder builder;
    AddBar(builder);
    builder.SetMaterials(2, 3.0f);
    ASSERT_TRUE(AddBoxShadow(builder, 1));
    eDynamicModel* model = BentModel(BoxBar(true), {body, volume}, builder);
    ASSERT_GT(model->GetShadowBatch().nCount, 0);
    const std::vector<DWORD> texels = Frame(model, {{body, 0}, {volume, 1}}, true, 0xFF000000u);
    int marked = 0;
    for (DWORD t : texels) marked += (t & 0xFFFFFFu) == 0x40A0C0u;
    EXPECT_GT(marked, 30);
    EXPECT_LT(marked, WIDTH * HEIGHT / 2);
    ExpectGolden(texels, "modelframes_shadow_volume");
}

INSTANTIATE_TEST_SUITE_P(Paths, ModelGoldens, MeshPaths(), MeshPathName);

// A room whose own static model is a wall panel of two levels: near, a two by two checker of the
// two materials; far, one quad of the first material. The world culls it from the camera's room
// and the bins draw it.
class RoomFrames : public ModelFrames {
protected:
    static constexpr float NEAR_LEVEL = 8.0f;

    void TearDown() override {
        // The rooms own the model; they go before the templates and meshes.
        m_rooms.reset();
        ModelFrames::TearDown();
    }

    // A quad on the plane y = 0 from (x0, z0) to (x1, z1), the texture once over it; both windings,
    // so that any cull mode keeps one.
    static cChunk::StaticList Panel(float x0, float z0, float x1, float z1, uint16_t material) {
        cChunk::StaticList list;
        list.verts = {Vert(x0, 0, z0, 0, 0), Vert(x1, 0, z0, 1, 0), Vert(x0, 0, z1, 0, 1),
                      Vert(x1, 0, z1, 1, 1)};
        list.indices = {0, 2, 1, 1, 2, 3, 0, 1, 2, 1, 3, 2};
        list.nMaterial = material;
        return list;
    }
    static mBox PanelBox(float x0, float z0, float x1, float z1) {
        return mBox(mVector3(x0, 0.0f, z0), mVector3(x1, 0.1f, z1));
    }

    // The room, its model's template registered, in the world; the camera placed in it.
    void BuildRoom() {
        auto* first = m_kit->New<eOnePassModelMtl>();
        first->m_hTextures[0] = Texture(4, [](int, int) { return 0xFFE0A060u; });
        first->PrepareForPlatform();
        auto* second = m_kit->New<eOnePassModelMtl>();
        second->m_hTextures[0] = Texture(4, [](int, int) { return 0xFF4080C0u; });
        second->PrepareForPlatform();
        cChunk::Static chunk;
        std::vector<std::vector<mBox>> levels(2);
        for (int i = 0; i < 4; ++i) {
            const float x0 = float(i % 2) - 1.0f, z0 = float(i / 2) + 0.5f;
            chunk.lists.push_back(Panel(x0, z0, x0 + 1.0f, z0 + 1.0f, uint16_t((i + i / 2) % 2)));
            levels[0].push_back(PanelBox(x0, z0, x0 + 1.0f, z0 + 1.0f));
        }
        chunk.lists.push_back(Panel(-1.0f, 0.5f, 1.0f, 2.5f, 0));
        levels[1].push_back(PanelBox(-1.0f, 0.5f, 1.0f, 2.5f));
        eStaticMesh* mesh = StaticMesh(chunk, levels);
        mesh->m_fRadius = 2.0f;
        eModelMtlSet* set = m_kit->MaterialSet({first, second});
        eStaticModelTemplate* t = eMeshBuilder::BuildStaticModel(m_kit->Pool(), mesh, set, nullptr);
        m_kit->Register(t);
        m_kit->Adopt(t);
        ASSERT_EQ(t->m_lodDistances.GetSize(), 2);
        t->m_lodDistances[0] = NEAR_LEVEL;
        t->m_lodDistances[1] = 100.0f;

        m_room = m_rooms->AddBox(mBox(mVector3(-8, -20, -1), mVector3(8, 8, 6)));
        m_room->SetFrame(mMatrix4::Identity());
        m_room->SetMeshTemplate(t->GetHandle());
        m_room->Initialize(m_kit->Pool(), false);
        ASSERT_NE(m_room->GetModel(), nullptr);
        m_rooms->Finish();
        m_rooms->AddToWorld(m_world);
        eGeom::UpdateAll();
        m_camera.SetWorld(&m_world, m_room);
    }

    // The frame from a camera at distance along -y from the panel's centre.
    std::vector<DWORD> FrameFrom(float distance, int& entries) {
        mMatrix4 eye = mMatrix4::Identity();
        eye.m_pos = mVector3(0.0f, -distance, 1.5f);
        m_camera.SetCameraToWorld(eye, true);
        eCameraBins bins(0x01, nullptr);
        eVideoPlatform::Lock(true);
        m_world.Cull(&m_camera, &m_camera.GetWorldFrustum(), eye.m_pos, &bins, 0, nullptr, 1.0f);
        eVideoPlatform::Lock(false);
        entries = bins.GetCount();
        for (int& stat : eVideo::s_nStats) stat = 0;
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, BACKGROUND, 1.0f, nullptr);
        eVideoPlatform::SetAlphaBlend(false);
        eVideoPlatform::SetTransforms(&m_camera);
        eCameraBinsDraw::InvalidateLastGeom();
        eCameraBinsDraw::Draw(bins, true);
        eVideoPlatform::EndScene();
        std::vector<DWORD> pixels(WIDTH * HEIGHT);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* surface = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
        EXPECT_TRUE(surface && PlatD3D9ReadSurface(surface, pixels.data(), WIDTH * 4));
        if (surface) surface->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }
    // Pixels of the first material (more red than blue) or the second (more blue), the background
    // left out; lighting may shade either.
    static int Count(const std::vector<DWORD>& pixels, bool second) {
        int n = 0;
        for (DWORD p : pixels) {
            const int r = int(p >> 16 & 0xFF), b = int(p & 0xFF);
            if ((p & 0xFFFFFFu) != (BACKGROUND & 0xFFFFFFu)) n += second ? b > r : r > b;
        }
        return n;
    }

    cStaticMemPool m_roomPool{"ModelFrameRooms", 0x10000, 0};
    eWorld m_world;
    std::unique_ptr<cRoomBuilder> m_rooms = std::make_unique<cRoomBuilder>(m_roomPool);
    eRoom* m_room = nullptr;
};

// Near, the first level's four lists draw the checker; far, the second level's one list draws the
// panel in the first material alone.
TEST_P(RoomFrames, TwoLevelRoomNearAndFar) {
    BuildRoom();
    ASSERT_FALSE(HasFatalFailure());
    int entries = 0;
    const std::vector<DWORD> nearFrame = FrameFrom(4.0f, entries);
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_CALLS], 4);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_STATIC_TRIANGLES], 16);
    const int nearFirst = Count(nearFrame, false), nearSecond = Count(nearFrame, true);
    EXPECT_GT(nearSecond, 100);
    EXPECT_NEAR(nearFirst, nearSecond, nearSecond / 5);
    ExpectGolden(nearFrame, "modelframes_room_near");

    const std::vector<DWORD> farFrame = FrameFrom(2.0f * NEAR_LEVEL, entries);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_CALLS], 1);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_STATIC_TRIANGLES], 4);
    EXPECT_EQ(Count(farFrame, true), 0);
    EXPECT_GT(Count(farFrame, false), 30);
    ExpectGolden(farFrame, "modelframes_room_far");
}

INSTANTIATE_TEST_SUITE_P(Paths, RoomFrames, MeshPaths(), MeshPathName);

}  // namespace
