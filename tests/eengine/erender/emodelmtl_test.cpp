// Model materials on the null backend: the per-mesh constants on both paths against matrices
// computed here, the state block, the records of every class with their platform blocks, the
// preparations and their messages, and the shadow and silhouette rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/edynamiclightmodelmtl.h"
#include "eengine/erender/eextrudedshadowvolumemodelmtl.h"
#include "eengine/erender/elightemitmodelmtl.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/eperpixelglossmodelmtl.h"
#include "eengine/erender/eprojecteddynamicmtl.h"
#include "eengine/erender/eprojectedmodelmtl.h"
#include "eengine/erender/ereflectionmodelmtl.h"
#include "eengine/erender/erefractionmodelmtl.h"
#include "eengine/erender/eshadowfillmodelmtl.h"
#include "eengine/erender/eshadowvolumemodelmtl.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etwopassmodelmtl.h"
#include "modelmtltestkit.h"

namespace {

// Absolute tolerance between the engine's single-precision values and the doubles computed in
// these tests. Values that must come through unrounded, such as plain copies of a field, are
// compared with EXPECT_EQ instead.
constexpr double TOLERANCE = 1e-5;

// Turned 30 degrees about z and 10 about x, at (1, 2, 3).
mMatrix4 Turned() {
    // The rotation leaves no two axes alike and the position has three different components, so a
    // transposed matrix or a swapped row shows up as an error instead of matching by symmetry.
    mMatrix4 m;
    mVector3 forward;
    forward.SetHeading(30.0f);
    forward.z = 0.2f;
    // Setting z after the heading changes the vector's length, so it is normalised again before it
    // serves as a look direction.
    forward.Normalize();
    m.SetLookDirection(forward);
    m.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    return m;
}

// Takes one channel of a packed 0xAARRGGBB colour as 0..1: shift 16 is red, 8 green, 0 blue and 24
// alpha. For 0xFF8040C0 and shift 16 the byte is 0x80, giving 128/255, about 0.502. Callers write
// the shift as 16 - 8 * j so that j = 0, 1, 2 walks red, green, blue.
double Channel(uint32_t color, int shift) { return double((color >> shift) & 0xFF) / 255.0; }

class ModelMtlTest : public cModelMtlTest {
protected:
    // The key light in object space, diffuse and ambient as the shaders get them.
    void ExpectLight(const mMatrix4& m, uint32_t light, uint32_t emissive, const mVector3& ambient) {
        // Three registers are read at once: got[0..3] is the direction from register 29, got[4..7]
        // the diffuse from 30 and got[8..11] the ambient from 31. They hold what the last lit
        // DrawMesh left there, so the matrix and colours passed in must be those of that call.
        const std::vector<float> got = VertexConstants(29, 3);
        const double key[3] = {-0.57735, 0.57735, -0.57735};
        for (int j = 0; j < 3; ++j) {
            // The key light is fixed in world space. The dot product with row j of the matrix
            // gives its component along the mesh's own axis j, which equals applying the inverse
            // rotation because the rows are orthonormal. The unscaled matrix must be passed; a
            // scaled one would change the length of the direction.
            const double dir = key[0] * (&m[j].x)[0] + key[1] * (&m[j].x)[1] + key[2] * (&m[j].x)[2];
            EXPECT_NEAR(got[size_t(j)], dir, TOLERANCE);
            const double c = Channel(light, 16 - 8 * j);
            EXPECT_NEAR(got[4 + size_t(j)], 0.4 * c, TOLERANCE);
            // The light colour is split 0.4 to the diffuse and 0.6 to the ambient, where emissive
            // and camera ambient are added before clamping. With light 0xFF8040C0, emissive
            // 0xFF102030 and ambient (0.1, 0.2, 0.9), red is 0.301 + 0.063 + 0.1 = 0.464, while
            // blue is 0.452 + 0.188 + 0.9 = 1.54 and ends at 1.
            const double a = std::clamp(0.6 * c + Channel(emissive, 16 - 8 * j) + (&ambient.x)[j], 0.0, 1.0);
            EXPECT_NEAR(got[8 + size_t(j)], a, TOLERANCE);
        }
        EXPECT_EQ(got[3], 1.0f);
        EXPECT_EQ(got[7], 0.0f);
        EXPECT_EQ(got[11], 1.0f);
    }
};

TEST_F(ModelMtlTest, ShaderConstantsAreTheTransformsAndTheLight) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    material->m_emissive = mColor(0xFF102030u);
    m_camera.SetAmbientColor(mVector3(0.1f, 0.2f, 0.9f));
    m_geom.SetScaleAndFlags(2.0f, eGeom::GF_SCALEX | eGeom::GF_SCALEZ);
    const mMatrix4 m = Turned();
    const cMat world = MatOf(mMatrix44(m));
    // Scaling x and z by 2 and the mesh by 0.5 cancels to 1, and the unflagged y keeps 1 x 0.5 =
    // 0.5. The three factors therefore tell a missing geom scale, a missing mesh scale and a scale
    // on the wrong axis apart.
    const cMat scaled = ScaledRows(world, 1.0, 0.5, 1.0);  // the geom's scale times 0.5
    m_info.m_fAlpha = 0.75f;
    eVideoPlatform::Lock(true);
    material->DrawMesh(m_info, m, 0.5f, eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_PROJECTION,
                       mColor(0xFF8040C0u));
    const cMat view = MatOf(m_camera.GetView()), projection = MatOf(m_camera.GetProjection());
    // The matrices here multiply row vectors, while a shader register holds one column for a dot
    // product, hence the transposing. Registers 0 to 3 take the scaled world to clip space, 4 to 7
    // the scaled world to view space, 8 to 11 the same without scale, and 34 to 37 the projection.
    EXPECT_LT(MatrixError(0, Transposed(Mul(scaled, MatOf(m_camera.GetViewProjection())))), TOLERANCE);
    EXPECT_LT(MatrixError(4, Transposed(Mul(scaled, view))), TOLERANCE);
    EXPECT_LT(MatrixError(8, Transposed(Mul(world, view))), TOLERANCE);
    EXPECT_LT(MatrixError(34, Transposed(projection)), TOLERANCE);
    // The mesh's alpha arrives in the first component of register 28; the remaining three are
    // constants that do not depend on the mesh.
    EXPECT_EQ(VertexConstants(28, 1), (std::vector<float>{0.75f, 1.0f, 1.0f, 0.0f}));
    ExpectLight(m, 0xFF8040C0u, 0xFF102030u, m_camera.GetAmbientColor());

    // Camera-centred: drawn at the camera, while the view-space constants keep the geom's place;
    // the projection is not loaded.
    const float marker[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // Overwrites the projection that the first draw loaded. If the second draw loaded it again,
    // register 34 would no longer start with 7, so the marker turns a missing load into something
    // that can be checked.
    m_pDevice->SetVertexShaderConstantF(34, marker, 4);
    m_geom.SetGeomFlags(eGeom::GF_CAMERACENTERED, 0);
    material->DrawMesh(m_info, m, 0.5f, eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_PROJECTION,
                       mColor(0xFF8040C0u));
    cMat centred = world;
    // Row 3 is the translation. Replacing it with the camera's position, and keeping the rotation
    // and scale, is what centring on the camera means for the clip-space matrix.
    for (int c = 0; c < 3; ++c) centred[3][c] = (&m_camera.GetCameraToWorld().m_pos.x)[c];
    EXPECT_LT(MatrixError(0, Transposed(Mul(ScaledRows(centred, 1.0, 0.5, 1.0),
                                            MatOf(m_camera.GetViewProjection())))),
              TOLERANCE);
    EXPECT_LT(MatrixError(4, Transposed(Mul(scaled, view))), TOLERANCE);
    EXPECT_LT(MatrixError(8, Transposed(Mul(world, view))), TOLERANCE);
    EXPECT_EQ(VertexConstants(34, 1)[0], 7.0f);
    eVideoPlatform::Lock(false);
}

TEST_F(ModelMtlTest, AlphaReferenceUnlitFlagAndZeroLight) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    material->m_nFlags = eGeomMtl::GMF_ALPHATEST;
    material->m_emissive = mColor(0x00C08040u);
    m_camera.SetAmbientColor(mVector3(0.5f, 0.0f, 0.0f));
    const mMatrix4 m = Turned();
    eVideoPlatform::Lock(true);
    // The alpha reference shrinks with the mesh's alpha, so that a fading cut-out mesh does not
    // lose its remaining pixels to a fixed threshold. Full alpha gives 63; 0.5 gives 31.5, which
    // is truncated to 31; 0 gives 0.
    for (const auto& [alpha, reference] : {std::pair{1.0f, 63u}, std::pair{0.5f, 31u}, std::pair{0.0f, 0u}}) {
        m_info.m_fAlpha = alpha;
        material->DrawMesh(m_info, m, 1.0f, 0, mColor(0xFFFFFFFFu));
        EXPECT_EQ(RenderState(D3DRS_ALPHAREF), reference) << alpha;
    }
    // A zero light leaves the emissive and camera ambient (clamped) and a black diffuse.
    material->DrawMesh(m_info, m, 1.0f, 0, mColor(0xFF000000u));
    ExpectLight(m, 0xFF000000u, 0x00C08040u, m_camera.GetAmbientColor());
    // No lighting at all: the previous mesh's light registers stay.
    const std::vector<float> before = VertexConstants(29, 3);
    // The identity matrix and the white light differ from the turned matrix and black light of the
    // draw before, so any write to registers 29 to 31 would change them. A caller that passes
    // MESH_UNLIT must not count on those registers describing its own mesh.
    material->DrawMesh(m_info, mMatrix4::Identity(), 1.0f, eModelMtl::MESH_UNLIT, mColor(0xFFFFFFFFu));
    EXPECT_EQ(VertexConstants(29, 3), before);
    eVideoPlatform::Lock(false);
}

TEST_F(ModelMtlTest, BlendModesFillTheStateBlock) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    struct Case {
        int mode;
        DWORD src, dest, op;
    };
    // Modes 0 and 1 both give ordinary alpha blending. Mode 2 adds the source, weighted by its
    // alpha, to the target. Mode 3 keeps the factors of mode 2 but subtracts the weighted source
    // from the target, which is what REVSUBTRACT does.
    for (const Case& c : {Case{0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
                          Case{1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
                          Case{2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
                          Case{3, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT}}) {
        material->m_nBlendMode = c.mode;
        material->BuildStateBlock();
        const eStateBlock* block = material->GetStateBlock();
        EXPECT_EQ(block->GetState(eStateBlock::STATE_SRCBLEND).nValue, c.src) << c.mode;
        EXPECT_EQ(block->GetState(eStateBlock::STATE_DESTBLEND).nValue, c.dest) << c.mode;
        EXPECT_EQ(block->GetState(eStateBlock::STATE_BLENDOP).nValue, c.op) << c.mode;
    }
    cLogCapture log;
    // One past the last supported mode. The block is still built after the assertion, with the
    // same blend operation that mode 3 gave as the loop's last case, and the flags and colour set
    // here must reach it too.
    material->m_nBlendMode = 4;
    material->m_nFlags = eGeomMtl::GMF_ALPHATEST | eGeomMtl::GMF_NODEPTHWRITE;
    material->m_color = mColor(0x80FF4000u);
    material->BuildStateBlock();
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "unsupported blend mode"));
    eStateBlock* block = material->GetStateBlock();
    EXPECT_EQ(block->GetState(eStateBlock::STATE_BLENDOP).nValue, DWORD(D3DBLENDOP_REVSUBTRACT));
    EXPECT_EQ(block->GetState(eStateBlock::STATE_ALPHATESTENABLE).nValue, 1u);
    EXPECT_EQ(block->GetState(eStateBlock::STATE_ZWRITEENABLE).nValue, 0u);
    EXPECT_EQ(block->GetState(eStateBlock::STATE_ZFUNC).nValue, DWORD(D3DCMP_LESSEQUAL));
    // Stops the test here if the block's constants begin elsewhere, since the eight floats below
    // are read as registers 23 and 24. Register 24 is the material colour in the order red, green,
    // blue, alpha: 0x80FF4000 becomes 1, 64/255, 0, 128/255.
    ASSERT_EQ(block->GetVertexFirstRegister(), 23);
    const float* c = block->GetVertexConstants();
    EXPECT_EQ(std::vector<float>(c, c + 8),
              (std::vector<float>{1.0f, 1.0f / 16384.0f, 1.0f / 1024.0f, 1.0f, 1.0f, 64.0f / 255.0f, 0.0f,
                                  128.0f / 255.0f}));
}

// A full video pool leaves a material without a state block: Begin and End skip it.
TEST_F(ModelMtlTest, AMaterialWithoutAStateBlockDrawsWithoutIt) {
    // The parent pool has room for the material itself, but its child for the video pool ids has
    // 64 bytes. The allocation of the material thus succeeds while the one for its state block
    // fails.
    cStaticMemPool pool{"NoRoom", 0x4000, 0};
    cStaticMemPool full{"NoRoomVideo", 64, 0};
    pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &full);
    void* memory =
        pool.GetAllocator()->Alloc(sizeof(eOnePassModelMtl), alignof(eOnePassModelMtl), "test", __LINE__);
    // Declared outside the inner block so that the log capture covers the construction alone and
    // the material stays usable after it.
    eOnePassModelMtl* material = nullptr;
    {
        cLogCapture log;
        material = new (memory) eOnePassModelMtl;
        EXPECT_TRUE(log.Asserted("gc_bAssertFalse"));
    }
    EXPECT_EQ(material->GetStateBlock(), nullptr);
    eVideoPlatform::Lock(true);
    // Cleared after the construction and the lock, so that the count below covers Begin and End
    // and nothing from before them.
    PlatD3D9ClearCallLog(m_pDevice);
    material->Begin(&m_camera, nullptr);
    material->End();
    // The cull mode only: no block applied or restored.
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetRenderState"), 1u);
    eVideoPlatform::Lock(false);
    // Deleted by hand, because it was placed in the local pool and must be gone before that pool
    // goes out of scope.
    delete material;
}

// The counterpart of ModelMtlTest for the fixed-function path. Results are read back from the
// device's transform, light, material and texture factor, not from vertex shader constants.
class FixedModelMtlTest : public cFixedModelMtlTest {};

TEST_F(FixedModelMtlTest, TheWorldTransformAndTheDirectionalLight) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    material->m_emissive = mColor(0xFF102030u);
    material->m_color = mColor(0x80FFFFFFu);
    m_camera.SetAmbientColor(mVector3(0.1f, 0.2f, 0.9f));
    m_geom.SetScaleAndFlags(2.0f, eGeom::GF_SCALEY);
    const mMatrix4 m = Turned();
    m_info.m_fAlpha = 0.5f;
    eVideoPlatform::Lock(true);
    material->DrawMesh(m_info, m, 0.5f, eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED,
                       mColor(0xFF8040C0u));
    // The position scale is the shader path's only.
    D3DMATRIX transform;
    m_pDevice->GetTransform(D3DTS_WORLD, &transform);
    // The y row is scaled by the geom's 2 alone. Had the 0.5 passed to DrawMesh been applied here
    // as well, the factors would be 0.5, 1, 0.5.
    const cMat want = ScaledRows(MatOf(mMatrix44(m)), 1.0, 2.0, 1.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(transform.m[r][c], want[r][c], TOLERANCE);
    D3DLIGHT9 light{};
    m_pDevice->GetLight(0, &light);
    BOOL enabled = FALSE;
    m_pDevice->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    const double key[3] = {-0.57735, 0.57735, -0.57735};
    const float direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    const float diffuse[3] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b};
    D3DMATERIAL9 surface{};
    m_pDevice->GetMaterial(&surface);
    const float emissive[3] = {surface.Emissive.r, surface.Emissive.g, surface.Emissive.b};
    for (int j = 0; j < 3; ++j) {
        // In world space: the device turns the normals by the world transform.
        EXPECT_NEAR(direction[j], key[j], TOLERANCE);
        const double c = Channel(0xFF8040C0u, 16 - 8 * j);
        // Packed colours: each channel truncated to whole 1/255 steps.
        EXPECT_NEAR(diffuse[j], std::floor(0.4 * c * 255.0 + 1e-4) / 255.0, TOLERANCE);
        const double a =
            std::min(0.6 * c + Channel(0xFF102030u, 16 - 8 * j) + (&m_camera.GetAmbientColor().x)[j], 1.0);
        // The fixed path has no ambient register, so the ambient share of the light travels in the
        // material's emissive colour. Red is 76.8 + 16 + 25.5 = 118.3 in 1/255 steps and is stored
        // as 118; blue exceeds 1 and is capped.
        EXPECT_NEAR(emissive[j], std::floor(a * 255.0 + 1e-4) / 255.0, TOLERANCE);
    }
    // The texture factor is the material colour with its alpha multiplied by the mesh's alpha:
    // 0x80 x 0.5 = 0x40, with the white left as it is.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x40FFFFFFu);

    // Without bit 2: unlit, the emissive colour and the camera ambient only.
    material->DrawMesh(m_info, m, 1.0f, 0, mColor(0xFF8040C0u));
    m_pDevice->GetLightEnable(0, &enabled);
    EXPECT_FALSE(enabled);
    m_pDevice->GetMaterial(&surface);
    // Without the light's share, red is 16 + 25.5 = 41.5 steps, stored as 41. Blue is 48/255 +
    // 0.9, above 1, and is capped.
    EXPECT_NEAR(surface.Emissive.r, std::floor((16.0 / 255.0 + 0.1) * 255.0) / 255.0, TOLERANCE);
    EXPECT_NEAR(surface.Emissive.b, 1.0, TOLERANCE);
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x40FFFFFFu);

    // No lighting at all: nothing of the light is touched.
    PlatD3D9ClearCallLog(m_pDevice);
    // Both flags are passed on purpose: MESH_UNLIT must win over MESH_LIGHT_FIXED.
    material->DrawMesh(m_info, m, 1.0f, eModelMtl::MESH_UNLIT | eModelMtl::MESH_LIGHT_FIXED,
                       mColor(0xFFFFFFFFu));
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetLight") + PlatD3D9CountCalls(m_pDevice, "LightEnable") +
                  PlatD3D9CountCalls(m_pDevice, "SetMaterial"),
              0u);
    eVideoPlatform::Lock(false);
}

// Records -------------------------------------------------------------------------------------

class ModelMtlRecordTest : public ModelMtlTest {
protected:
    eTexCoordGen* Generator(cBase* owner) {
        return static_cast<eTexCoordGen*>(cNewObject<eTexCoordGen>(&m_pool, owner));
    }
};

TEST_F(ModelMtlRecordTest, EveryClassReadsBackWhatItWrites) {
    // Captures from the first write to the last read, so that the check for an empty assertion
    // list covers both directions.
    cLogCapture log;
    eTextureMap* texture = Make<eTextureMap>();
    eOnePassModelMtl* one = Make<eOnePassModelMtl>();
    one->m_hTextures[0] = texture;
    one->m_color = mColor(0x11223344u);
    one->m_emissive = mColor(0x55667788u);
    one->m_nLayer = 3;
    one->m_nTexCoordMode = eOnePassModelMtl::TEXCOORD_GENERATED;
    // Preparation creates the generator for this mode. It has to run after the mode is set and
    // before the wave below is written, or m_pTexCoordGen would still be null.
    one->PrepareForPlatform();
    one->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase = 0.25f;
    auto* settings = static_cast<cTestXboxSettings*>(cNewObject<cTestXboxSettings>(&m_pool, one));
    // With filling switched off the settings leave the shaders alone, so the material that reads
    // this record back must end up with its own one-pass program, not a replacement.
    settings->m_bFill = false;
    one->m_pXboxSettings = settings;
    eTwoPassModelMtl* two = Make<eTwoPassModelMtl>();
    two->m_hTextures[1] = texture;
    two->m_nTexCoordMode = eTwoPassModelMtl::TEXCOORD_BOTH;
    two->m_nCombineMode = eTwoPassModelMtl::COMBINE_ADDITIVE;
    two->m_texCoordGen0.m_waves[eTexCoordGen::WAVE_ROTATION].m_fBase = 0.5f;
    two->m_texCoordGen1.m_waves[eTexCoordGen::WAVE_SCROLLV].m_fBase = 0.125f;
    two->m_layerColor = mColor(0x80402010u);
    eShadowFillModelMtl* fill = Make<eShadowFillModelMtl>();
    fill->m_color = mColor(0xFF203040u);
    eShadowVolumeModelMtl* volume = Make<eShadowVolumeModelMtl>();
    volume->m_bCullBackFaces = false;
    // Written as a flag; the layer itself is worked out when the record is read, which is why the
    // copy is checked for NEXT_LAYER and not for this flag.
    volume->m_bFirstLayer = false;
    eExtrudedShadowVolumeModelMtl* extruded = Make<eExtrudedShadowVolumeModelMtl>();
    eSilhouetteModelMtl* outline = Make<eSilhouetteModelMtl>();
    outline->m_hTextures[0] = texture;
    outline->m_fNearWidth = 0.01f;
    outline->m_fFarDistance = 9.0f;
    eModelMtlSet* set = Make<eModelMtlSet>();
    set->m_materials.Add(one);
    set->m_materials.Add(outline);
    WriteFile("all.mtl", [&](cFile& file) {
        for (const cBase* object :
             std::initializer_list<const cBase*>{one, two, fill, volume, extruded, outline, set})
            object->Write(file);
    });

    auto* one2 = Make<eOnePassModelMtl>();
    auto* two2 = Make<eTwoPassModelMtl>();
    auto* fill2 = Make<eShadowFillModelMtl>();
    auto* volume2 = Make<eShadowVolumeModelMtl>();
    auto* extruded2 = Make<eExtrudedShadowVolumeModelMtl>();
    auto* outline2 = Make<eSilhouetteModelMtl>();
    auto* set2 = Make<eModelMtlSet>();
    cFile file;
    ASSERT_TRUE(file.Open(Path("all.mtl").c_str()));
    // Each Read continues where the one before stopped and fills an object that already exists.
    // The list must therefore name the same classes in the same order as the writing loop above.
    for (cBase* object : std::initializer_list<cBase*>{one2, two2, fill2, volume2, extruded2, outline2, set2})
        EXPECT_TRUE(object->Read(file, &m_pool)) << object->GetType()->GetTypeName();
    file.Close();
    EXPECT_TRUE(log.Assertions().empty());

    EXPECT_EQ(one2->m_color.GetPacked(), 0x11223344u);
    EXPECT_EQ(one2->m_emissive.GetPacked(), 0x55667788u);
    EXPECT_EQ(one2->m_nLayer, 3);
    ASSERT_NE(one2->m_pTexCoordGen, nullptr);
    EXPECT_EQ(one2->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase, 0.25f);
    ASSERT_NE(one2->m_pXboxSettings, nullptr);
    EXPECT_FALSE(static_cast<cTestXboxSettings*>(one2->m_pXboxSettings)->m_bFill);
    // The first argument matches the generated texcoord mode. It can be right only if the mode was
    // read before the shaders were chosen, so this also checks that reading ends with the
    // preparation.
    EXPECT_EQ(one2->m_pVertexShader, eModelShaders::OnePassVertex(1, 1));
    EXPECT_EQ(two2->m_nTexCoordMode, 2u);
    EXPECT_EQ(two2->m_texCoordGen0.m_waves[eTexCoordGen::WAVE_ROTATION].m_fBase, 0.5f);
    EXPECT_EQ(two2->m_texCoordGen1.m_waves[eTexCoordGen::WAVE_SCROLLV].m_fBase, 0.125f);
    EXPECT_EQ(two2->m_layerColor.GetPacked(), 0x80402010u);
    // The test did not set a blend mode on the written material. The 2 comes from the additive
    // combine mode, from which the preparation derives the blending.
    EXPECT_EQ(two2->m_nBlendMode, 2);
    EXPECT_EQ(fill2->m_color.GetPacked(), 0xFF203040u);
    EXPECT_FALSE(volume2->m_bCullBackFaces);
    EXPECT_EQ(volume2->m_nLayer, eShadowVolumeModelMtl::NEXT_LAYER);
    EXPECT_EQ(volume2->m_nBinBits & eShadowVolumeModelMtl::BIN_SHADOW_VOLUMES, 0x40);
    EXPECT_EQ(extruded2->m_nLayer, eShadowVolumeModelMtl::FIRST_LAYER);
    EXPECT_EQ(extruded2->m_pVertexShader, eModelShaders::ExtrudedShadowVertex());
    // The extruded volume uses one program in both shader fields, unlike the one-pass material,
    // whose two fields take different variants.
    EXPECT_EQ(extruded2->m_pPlainVertexShader, eModelShaders::ExtrudedShadowVertex());
    EXPECT_EQ(outline2->m_fNearWidth, 0.01f);
    EXPECT_EQ(outline2->m_fFarDistance, 9.0f);
    EXPECT_EQ(outline2->m_nBinBits & eSilhouetteModelMtl::BIN_SILHOUETTES, 0x20);
    EXPECT_EQ(set2->m_materials.GetSize(), 2);
}

TEST_F(ModelMtlRecordTest, BadVersionsAndPlatformBlocks) {
    eOnePassModelMtl* source = Make<eOnePassModelMtl>();
    source->SetName("Rock");
    source->m_color = mColor(0xFF00FF00u);
    WriteFile("bad.mtl", [&](cFile& file) {
        // An eModelMtl block of version 2 inside a good one-pass block.
        cWriteBlock outer(file, 5);
        cWriteBlock model(file, 2);
        source->eGeomMtl::Write(file);
        model.WriteU32(1);
        model.WriteU32(2);
        model.End();
        outer.End();
        // A one-pass record whose platform block is of version 1 and whose generator is missing.
        cWriteBlock one(file, 5);
        source->eModelMtl::Write(file);
        one << source->m_hTextures[0];
        // Mode 1 asks for generated coordinates, and the -1 that follows is an empty object
        // reference in the generator's place. Reading has to cope with a mode that promises an
        // object the record does not have.
        one.WriteU32(1);
        one.WriteInt(-1);
        cWriteBlock platform(file, 1);
        platform.WriteInt(-1);
        platform.End();
        one.End();
    });
    cLogCapture log;
    eOnePassModelMtl* bad = Make<eOnePassModelMtl>();
    eOnePassModelMtl* old = Make<eOnePassModelMtl>();
    cFile file;
    ASSERT_TRUE(file.Open(Path("bad.mtl").c_str()));
    // The failing record comes first to show that a failed read does not spoil the next: the
    // second object still finds the start of its own block in the same file.
    EXPECT_FALSE(bad->Read(file, &m_pool));
    EXPECT_TRUE(old->Read(file, &m_pool));
    file.Close();
    // The pair in the message is the version in the file, then the version the code knows: 2
    // against 1 here, and 1 against 2 for the platform block below. A wrong platform version is
    // reported but does not make the read fail.
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eModelMtl]. FileVersion: [2/1]"));
    EXPECT_TRUE(
        log.Asserted("gc_bAssertFalse",
                     "Platform read failed for object of type: [eOnePassModelMtl]. FileVersion: [1/2]"));
    // The newer eModelMtl block is reported by the block reader too.
    EXPECT_TRUE(log.Asserted("nVersion <= nCodeVersion"));
    // The two assertions are the platform block's and the block reader's, so the failed read of
    // the eModelMtl block is logged without asserting on its own.
    EXPECT_EQ(log.Assertions().size(), 2u);
    // The rest of the read stands; mode 1 without a generator gets a default one, an identity.
    EXPECT_EQ(old->m_color.GetPacked(), 0xFF00FF00u);
    EXPECT_EQ(old->GetName(), std::string("Rock"));
    ASSERT_NE(old->m_pTexCoordGen, nullptr);
    // The warning names the material, so the name must have been read before the default generator
    // is made and examined.
    EXPECT_TRUE(
        log.Contains("Performance warning: OnePassModelMtl [Rock] uses texcoord gen that is identity!"));
}

// A generator slot of another class, or a settings slot that is not settings, fails the read.
TEST_F(ModelMtlRecordTest, OwnedObjectsOfAnotherClassFailTheRead) {
    eTwoPassModelMtl* two = Make<eTwoPassModelMtl>();  // a class that is neither
    eOnePassModelMtl* source = Make<eOnePassModelMtl>();
    WriteFile("owned.mtl", [&](cFile& file) {
        // Two records, each with one wrong object: slot 0 puts it where the generator belongs,
        // slot 1 where the platform block keeps the settings. The other place holds the empty
        // reference -1, so each failure has a single cause.
        for (int slot = 0; slot < 2; ++slot) {
            cWriteBlock one(file, 5);
            source->eModelMtl::Write(file);
            one << source->m_hTextures[0];
            // Mode 0 needs no generator, yet a wrong object in its place must still fail the read.
            one.WriteU32(0);
            if (slot == 0)
                one.WriteObjectRef(two);
            else
                one.WriteInt(-1);
            cWriteBlock platform(file, 2);
            if (slot == 1)
                platform.WriteObjectRef(source);
            else
                platform.WriteInt(-1);
            platform.End();
            one.End();
        }
    });
    cLogCapture log;
    eOnePassModelMtl* target = Make<eOnePassModelMtl>();
    cFile file;
    ASSERT_TRUE(file.Open(Path("owned.mtl").c_str()));
    EXPECT_FALSE(target->Read(file, &m_pool));
    EXPECT_FALSE(target->Read(file, &m_pool));
    file.Close();
    // A rejected object must not stay attached; otherwise the material would later use it as a
    // class that it is not.
    EXPECT_EQ(target->m_pTexCoordGen, nullptr);
    EXPECT_EQ(target->m_pXboxSettings, nullptr);
    // Both versions in the message are 5, which shows that the reads failed on the contents and
    // not on the version.
    EXPECT_EQ(log.Count("Read failed for object of type: [eOnePassModelMtl]. FileVersion: [5/5]"), 2);
}

TEST_F(ModelMtlRecordTest, SettingsReplaceTheShadersOrAreReported) {
    eOnePassModelMtl* one = Make<eOnePassModelMtl>();
    one->SetName("Shiny");
    auto* settings = static_cast<cTestXboxSettings*>(cNewObject<cTestXboxSettings>(&m_pool, one));
    one->m_pXboxSettings = settings;
    // The settings are still as created, and in that state they replace the material's own shaders
    // during the preparation.
    one->PrepareForPlatform();
    EXPECT_EQ(one->m_pVertexShader, ePassThroughShader::GetVertexShader());
    EXPECT_EQ(one->m_pPixelShader, ePassThroughShader::GetPixelShader());
    // Changed after the preparation and before the clone and the writing, so both records carry
    // settings that neither fill in shaders nor count as configured.
    settings->m_bFill = false;
    settings->m_bConfigured = false;
    eTwoPassModelMtl* two = Make<eTwoPassModelMtl>();
    two->SetName("Dull");
    two->m_pXboxSettings = static_cast<cTestXboxSettings*>(settings->Clone(&m_pool, two));
    WriteFile("settings.mtl", [&](cFile& file) {
        one->Write(file);
        two->Write(file);
    });
    cLogCapture log;
    eOnePassModelMtl* one2 = Make<eOnePassModelMtl>();
    eTwoPassModelMtl* two2 = Make<eTwoPassModelMtl>();
    cFile file;
    ASSERT_TRUE(file.Open(Path("settings.mtl").c_str()));
    // Settings that are not configured are reported in the log, but they are no reason for the
    // read to fail.
    EXPECT_TRUE(one2->Read(file, &m_pool));
    EXPECT_TRUE(two2->Read(file, &m_pool));
    file.Close();
    for (const char* name : {"Shiny", "Dull"})
        EXPECT_TRUE(log.Contains(std::string("Material [") + name +
                                 "] uses xbox settings type [Test Xbox Settings], but it is not configured "
                                 "correctly. Please remove the xbox settings or configure it correctly."));
    // Kept, and the material's own programs stand.
    ASSERT_NE(one2->m_pXboxSettings, nullptr);
    EXPECT_EQ(one2->m_pVertexShader, eModelShaders::OnePassVertex(0, 1));
    EXPECT_EQ(two2->m_pPlainVertexShader, eModelShaders::TwoPassVertex(0, 2));
}

TEST_F(ModelMtlRecordTest, OnePassModesAndCopies) {
    eOnePassModelMtl* generated = Make<eOnePassModelMtl>();
    generated->SetName("Water");
    generated->m_nTexCoordMode = 1;
    generated->PrepareForPlatform();
    ASSERT_NE(generated->m_pTexCoordGen, nullptr);
    generated->m_pXboxSettings =
        static_cast<cTestXboxSettings*>(cNewObject<cTestXboxSettings>(&m_pool, generated));
    // A copy from itself keeps what it owns.
    eTexCoordGen* own = generated->m_pTexCoordGen;
    generated->CopyFrom(generated);
    EXPECT_EQ(generated->m_pTexCoordGen, own);
    ASSERT_NE(generated->m_pXboxSettings, nullptr);
    // A copy clones the generator and the settings.
    eOnePassModelMtl* copy = Make<eOnePassModelMtl>();
    copy->CopyFrom(generated);
    ASSERT_NE(copy->m_pTexCoordGen, nullptr);
    // Each material must own a generator of its own. With a shared one, a change to one material
    // would show in the other, and the generator could be released twice.
    EXPECT_NE(copy->m_pTexCoordGen, own);
    ASSERT_NE(copy->m_pXboxSettings, nullptr);
    EXPECT_NE(copy->m_pXboxSettings, generated->m_pXboxSettings);
    EXPECT_EQ(copy->m_pTexCoordGen->GetOwner(), copy);
    // Mode 0 by copy, then by read, has no generator.
    eOnePassModelMtl* plain = Make<eOnePassModelMtl>();
    copy->CopyFrom(plain);
    EXPECT_EQ(copy->m_pTexCoordGen, nullptr);
    EXPECT_EQ(copy->m_pXboxSettings, nullptr);
    WriteFile("plain.mtl", [&](cFile& file) { plain->Write(file); });
    // Read into the material that still has a generator, so the record of a mode 0 material has to
    // remove what the target held before.
    EXPECT_TRUE(ReadInto("plain.mtl", generated));
    EXPECT_EQ(generated->m_pTexCoordGen, nullptr);
    // A mode out of range reads as 0.
    cLogCapture log;
    plain->SetName("Odd");
    plain->m_nTexCoordMode = 7;
    plain->PrepareForPlatform();
    // The field itself is corrected, not just the choice of shader, so a later write or copy
    // carries the valid mode.
    EXPECT_EQ(plain->m_nTexCoordMode, 0u);
    EXPECT_EQ(plain->m_pPlainVertexShader, eModelShaders::OnePassVertex(0, 2));
    EXPECT_TRUE(log.Contains("OnePassModelMtl [Odd] has unknown texcoord mode [7]; drawn with mode 0"));
}

TEST_F(ModelMtlRecordTest, TwoPassPreparations) {
    cLogCapture log;
    eTwoPassModelMtl* two = Make<eTwoPassModelMtl>();
    two->SetName("Layers");
    struct Case {
        uint32_t combine;
        int blend;
        int program;
    };
    // Each row gives a combine mode, the blend mode it must lead to and the pixel program. Modes
    // 0, 1 and 2 have programs of their own; 3 falls back to program 0 with a message, and 4 uses
    // program 0 with blend mode 2.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 0, 2}, Case{3, 0, 0}, Case{4, 2, 0}}) {
        // Set to a value that none of the rows expects, so that the result must come from the
        // preparation and cannot be left over from the previous round.
        two->m_nBlendMode = 3;
        two->m_nCombineMode = c.combine;
        two->PrepareForPlatform();
        EXPECT_EQ(two->m_nBlendMode, c.blend) << c.combine;
        EXPECT_EQ(two->m_pPixelShader, eModelShaders::TwoPassPixel(c.program)) << c.combine;
    }
    two->m_nCombineMode = 3;
    two->PrepareForPlatform();
    // One message from the loop's row for mode 3 and one from the preparation just above: it is
    // repeated at each preparation.
    EXPECT_EQ(log.Count("AlphaModulate not yet supported for TwoPass"), 2);
    // Both modes are out of range at once; each is reported and reset to 0 independently of the
    // other.
    two->m_nTexCoordMode = 4;
    two->m_nCombineMode = 9;
    two->PrepareForPlatform();
    EXPECT_EQ(two->m_nTexCoordMode, 0u);
    EXPECT_EQ(two->m_nCombineMode, 0u);
    EXPECT_EQ(two->m_pVertexShader, eModelShaders::TwoPassVertex(0, 1));
    EXPECT_TRUE(log.Contains("TwoPassModelMtl [Layers] has unknown texcoord mode [4]; drawn with mode 0"));
    EXPECT_TRUE(log.Contains("TwoPassModelMtl [Layers] has unknown combine mode [9]; drawn with mode 0"));
    // Both generators are identities in mode 2: two warnings.
    two->m_nTexCoordMode = 2;
    WriteFile("two.mtl", [&](cFile& file) { two->Write(file); });
    // Drops the messages of the earlier preparations, so the count of two covers this read alone.
    log.Clear();
    EXPECT_TRUE(ReadInto("two.mtl", two));
    EXPECT_EQ(log.Count("Performance warning: TwoPassModelMtl [Layers] uses texcoord gen that is identity!"),
              2);
    // A copy onto itself keeps the settings.
    two->m_pXboxSettings = static_cast<cTestXboxSettings*>(cNewObject<cTestXboxSettings>(&m_pool, two));
    eMaterialXboxSettings* own = two->m_pXboxSettings;
    two->CopyFrom(two);
    EXPECT_EQ(two->m_pXboxSettings, own);
    // The unknown modes, the unsupported combine mode and the identity generators are messages in
    // the log, not assertions.
    EXPECT_TRUE(log.Assertions().empty());
}

// Shadows and silhouettes ---------------------------------------------------------------------

TEST_F(ModelMtlTest, SilhouetteWidthFollowsTheDepth) {
    eSilhouetteModelMtl* outline = Make<eSilhouetteModelMtl>();
    // The entry's depth field holds depth x 5, truncated (0.5 is 2).
    for (const auto& [field, width] :
         {std::pair{0, 0.002f}, std::pair{2, 0.002f}, std::pair{25, 0.015f}, std::pair{100, 0.015f},
          std::pair{14, 0.015f - 0.013f * 2.2f / 4.5f}}) {
        m_info.m_nDepth = static_cast<int16_t>(field);
        EXPECT_NEAR(outline->GetOffset(m_info), width, 1e-6) << field;
    }
    // Equal distances give the near width.
    outline->m_fFarDistance = outline->m_fNearDistance;
    EXPECT_EQ(outline->GetOffset(m_info), 0.002f);
    // A copy leaves the target's distances and widths.
    eSilhouetteModelMtl* target = Make<eSilhouetteModelMtl>();
    // Unlike the default, so that a copied near width would be noticed. The source's far distance
    // was moved above for the same reason, and the target must still have 5.
    target->m_fNearWidth = 0.5f;
    outline->m_color = mColor(0xFF0000FFu);
    target->CopyFrom(outline);
    EXPECT_EQ(target->m_color.GetPacked(), 0xFF0000FFu);
    EXPECT_EQ(target->m_fNearWidth, 0.5f);
    EXPECT_EQ(target->m_fFarDistance, 5.0f);
    // The width and the projection go to the shaders.
    eVideoPlatform::Lock(true);
    m_info.m_nDepth = 100;
    target->DrawMesh(m_info, mMatrix4::Identity(), 1.0f, eModelMtl::MESH_LOAD_TRANSFORMS,
                     mColor(0xFFFFFFFFu));
    // Depth 100 / 5 = 20 is past the far distance, so the far width is used, repeated in all four
    // components of the register.
    EXPECT_EQ(VertexConstants(33, 1), (std::vector<float>(4, 0.015f)));
    // MESH_PROJECTION is not among the flags passed: the silhouette material loads the projection
    // on its own account.
    EXPECT_LT(MatrixError(34, Transposed(MatOf(m_camera.GetProjection()))), TOLERANCE);
    eVideoPlatform::Lock(false);
}

TEST_F(ModelMtlTest, ShadowVolumesDrawIntoTheStencilingTarget) {
    eShadowVolumeModelMtl* volume = Make<eShadowVolumeModelMtl>();
    EXPECT_EQ(volume->m_nFlags, 0x4A);
    EXPECT_EQ(volume->m_nLayer, 4);
    EXPECT_EQ(volume->GetStateBlock()->GetState(eStateBlock::STATE_ZWRITEENABLE).nValue, 0u);
    eVideoPlatform::Lock(true);
    IDirect3DSurface9* backBuffer = nullptr;
    // GetRenderTarget adds a reference to the surface it returns, which the Release near the end
    // of the test gives back.
    m_pDevice->GetRenderTarget(0, &backBuffer);
    PlatD3D9ClearCallLog(m_pDevice);
    volume->Begin(&m_camera, nullptr);
    // Begin sets the depth test after the state block: GREATER passes where the volume lies behind
    // what the depth buffer already holds. End must return it to LESSEQUAL, or the materials drawn
    // next would be tested the wrong way round.
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), DWORD(D3DCMP_GREATER));
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_NE(CurrentTarget(), backBuffer);
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "Clear"), 0u);  // not cleared
    volume->DrawMesh(m_info, mMatrix4::Identity(), 1.0f, 0, mColor(0xFFFFFFFFu));
    // Register 31 is where ExpectLight finds the ambient colour. The volume must leave it at zero,
    // fourth component included, even though the mesh is drawn with a white light.
    EXPECT_EQ(VertexConstants(31, 1), (std::vector<float>(4, 0.0f)));
    volume->End();
    EXPECT_EQ(CurrentTarget(), backBuffer);
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), DWORD(D3DCMP_LESSEQUAL));
    // Turning this off swaps the culling to the opposite winding; it does not draw both sides.
    volume->m_bCullBackFaces = false;
    volume->Begin(&m_camera, nullptr);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    volume->End();
    backBuffer->Release();
    eVideoPlatform::Lock(false);
}

// A second layer of volumes, read from its record, sorts after the first and adds to the stenciling
// target that the first began: one clear of that target for the run (its begin and its fill).
TEST_F(ModelMtlTest, TheNextLayerOfVolumesFollowsTheFirst) {
    eShadowVolumeModelMtl* first = Make<eShadowVolumeModelMtl>();
    eShadowVolumeModelMtl* next = Make<eShadowVolumeModelMtl>();
    next->m_bFirstLayer = false;
    cFile file;
    ASSERT_TRUE(file.Create(Path("next.mtl").c_str()));
    // Writing and reading the material back is what turns the cleared flag into a layer: 5, one
    // after the first layer's 4.
    next->Write(file);
    file.Close();
    ASSERT_TRUE(file.Open(Path("next.mtl").c_str()));
    ASSERT_TRUE(next->Read(file, &m_pool));
    file.Close();
    EXPECT_EQ(next->m_nLayer, 5);
    eCameraBins bins(0x7F, nullptr);
    bins.AddCamera(&m_camera, 0);
    TestDynamicGeom geoms[3];
    // The later layer is submitted first, so the order found below can only come from the sorting
    // and not from the order of submission.
    eGeomMtl* order[3] = {next, first, first};
    for (int i = 0; i < 3; ++i) {
        geoms[i].Initialize(nullptr, true);
        ASSERT_NE(bins.AddDrawInfo(order[i], nullptr, 0x7F, 0, &m_camera, &geoms[i], 0, 1.0f, 1.0f, 1.0f),
                  nullptr);
    }
    // The list is static and shared by the tests that draw these geoms, so it is emptied before
    // use and again at the end.
    TestDynamicGeom::s_drawn.clear();
    eVideoPlatform::BeginScene();
    PlatD3D9ClearCallLog(m_pDevice);
    eCameraBinsDraw::Draw(bins, true);
    // Clearing for each volume, or again when the second layer begins, would raise this count and
    // wipe out what the first layer had added.
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "Clear"), 2u);
    eVideoPlatform::EndScene();
    ASSERT_EQ(TestDynamicGeom::s_drawn.size(), 3u);
    EXPECT_EQ(TestDynamicGeom::s_drawn[0].GetLayer(), 4);
    // The material submitted first is drawn last.
    EXPECT_EQ(TestDynamicGeom::s_drawn[2].m_pMaterial, next);
    EXPECT_EQ(TestDynamicGeom::s_drawn[2].GetLayer(), 5);
    TestDynamicGeom::s_drawn.clear();
}

TEST_F(FixedModelMtlTest, ShadowVolumesReadWithoutShadersAreNeverDrawn) {
    eShadowVolumeModelMtl* volume = Make<eShadowVolumeModelMtl>();
    EXPECT_EQ(volume->m_nFlags & eGeomMtl::GMF_NEVERDRAWN, 0);  // a new one is
    cFile file;
    ASSERT_TRUE(file.Create(Path("volume.mtl").c_str()));
    volume->Write(file);
    file.Close();
    ASSERT_TRUE(file.Open(Path("volume.mtl").c_str()));
    ASSERT_TRUE(volume->Read(file, &m_pool));
    file.Close();
    // Reading adds the flag to those the constructor sets and keeps the others.
    EXPECT_EQ(volume->m_nFlags, 0x4A | eGeomMtl::GMF_NEVERDRAWN);
    eCameraBins bins(0x7F, nullptr);
    // A null result means that no draw entry was made: the bins turn the material away at
    // submission, so nothing has to be skipped while drawing.
    EXPECT_EQ(bins.AddDrawInfo(volume, nullptr, 0x7F, 0, &m_camera, &m_geom, 0, 1.0f, 1.0f, 1.0f), nullptr);
}

// Every program passes the token checker.
TEST(ModelShaders, EveryProgramParses) {
    // Adding or removing a program means changing this number. It stops the test before the loop,
    // which could otherwise pass while a program is missing from the table.
    ASSERT_EQ(eModelShaders::GetStreamCount(), 37u);
    for (size_t i = 0; i < eModelShaders::GetStreamCount(); ++i) {
        size_t count = 0;
        const DWORD* tokens = eModelShaders::GetStream(i, &count);
        // 0x0000FFFF is the Direct3D end token. The reported count includes it, so it must be the
        // last element; a wrong length would show here before the stream is disassembled.
        EXPECT_EQ(tokens[count - 1], 0x0000FFFFu) << i;
        std::string text;
        EXPECT_TRUE(PlatD3D9Disassemble(tokens, &text)) << i;
    }
}

}  // namespace

namespace {

// A texture that records the stages it is bound to.
class cStageTexture : public eTexture {
public:
    // Appends the stage as a digit and does not call the base class, so a texture bound to stages
    // 0 and 1 in turn reads "01" and one that was not bound stays empty.
    void Bind(int stage, eCamera*, eWorld*) override { m_stages += char('0' + stage); }
    void CopyFrom(const cBase* source) override { eTexture::CopyFrom(source); }
    std::string m_stages;
};

// One row per material set-up. The modes are read for kinds 0 and 1, and doubleSided for kind 0;
// the other kinds are used as constructed, and their rows leave these fields at zero.
struct cFixedCase {
    const char* name;
    int kind;  // 0 one-pass, 1 two-pass, 2 shadow fill, 3 shadow volume, 4 extruded, 5 silhouette
    uint32_t mode;
    uint32_t combine;
    bool doubleSided;
    std::vector<std::string> stageLines;  // "stage, state, value" of SetTextureStageState
    DWORD cull;
    std::string boundStages;  // of the first texture, then the second
};

class FixedSetUpTest : public cFixedModelMtlTest, public ::testing::WithParamInterface<cFixedCase> {
protected:
    void SetUp() override {
        cFixedModelMtlTest::SetUp();
        // The textures get different GUIDs and are registered with the manager before any material
        // refers to them, so the two handles cannot lead to the same texture.
        m_first.SetGUID(cGUID(0x53540000, 1));
        m_second.SetGUID(cGUID(0x53540000, 2));
        cManager::Add(&m_first);
        cManager::Add(&m_second);
    }
    eModelMtl* MakeCase(const cFixedCase& c) {
        switch (c.kind) {
            case 0: {
                auto* m = Make<eOnePassModelMtl>();
                m->m_nTexCoordMode = c.mode;
                m->m_nDoubleSided = c.doubleSided ? 1 : 0;
                // The mode was changed after construction, so the preparation must run again to
                // bring what depends on it into line.
                m->PrepareForPlatform();
                return m;
            }
            case 1: {
                auto* m = Make<eTwoPassModelMtl>();
                m->m_nTexCoordMode = c.mode;
                m->m_nCombineMode = c.combine;
                m->PrepareForPlatform();
                return m;
            }
            case 2:
                return Make<eShadowFillModelMtl>();
            case 3:
                return Make<eShadowVolumeModelMtl>();
            case 4:
                return Make<eExtrudedShadowVolumeModelMtl>();
            default:
                return Make<eSilhouetteModelMtl>();
        }
    }
    cStageTexture m_first, m_second;
};

TEST_P(FixedSetUpTest, StagesTransformsAndCulling) {
    const cFixedCase& c = GetParam();
    cLogCapture log;
    eModelMtl* material = MakeCase(c);
    material->m_hTextures[0] = &m_first;
    material->m_hTextures[1] = &m_second;
    eVideoPlatform::Lock(true);
    // Whatever a previous material left in stage 1.
    m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
    PlatD3D9SetCallLog(m_pDevice, TRUE);
    // Empties the log after the deliberate change above, so that only the calls of Begin are
    // searched.
    PlatD3D9ClearCallLog(m_pDevice);
    material->Begin(&m_camera, nullptr);
    const std::string calls = PlatD3D9GetCallLog(m_pDevice);
    // The search includes the closing bracket and the line end, since otherwise "1, 1, 1" would
    // also be found inside "1, 1, 13". It checks that a call was made, not its place in the
    // sequence.
    for (const std::string& line : c.stageLines)
        EXPECT_NE(calls.find("SetTextureStageState(" + line + ")\n"), std::string::npos) << line;
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), c.cull);
    EXPECT_EQ(m_first.m_stages + "/" + m_second.m_stages, c.boundStages);
    // A generated layer's transform carries the translation in row 2 as well.
    for (DWORD stage = 0; stage < 2; ++stage) {
        // A two-component coordinate enters the fixed-function transform as (u, v, 1, 0), so row 2
        // is what moves it and row 3 is multiplied by zero. Stages with another count, such as the
        // sphere map's, are left out.
        if (StageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS) != D3DTTFF_COUNT2) continue;
        D3DMATRIX m;
        m_pDevice->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
        EXPECT_EQ(m.m[2][0], m.m[3][0]);
        EXPECT_EQ(m.m[2][1], m.m[3][1]);
    }
    material->End();
    eVideoPlatform::Lock(false);
    EXPECT_TRUE(log.Assertions().empty());
}

// The numbers are the values of the Direct3D 9 enumerations. State 1 is the colour operation, 2
// and 3 its arguments, 4 the alpha operation, 11 the coordinate index and 24 the transform flags.
// Thus "1, 1, 7" adds in stage 1, "1, 24, 2" transforms two coordinates there, and "2, 1, 1"
// disables stage 2, which ends the chain.
const cFixedCase FIXED_CASES[] = {
    {"OnePassMesh",
     0,
     0,
     0,
     false,
     {"0, 1, 4", "0, 2, 0", "0, 3, 3", "1, 1, 4", "1, 2, 1", "1, 3, 2", "2, 1, 1", "1, 24, 0", "1, 11, 0"},
     D3DCULL_CW,
     "1/"},
    {"OnePassGenerated", 0, 1, 0, false, {"1, 24, 2", "1, 11, 0"}, D3DCULL_CW, "1/"},
    {"OnePassSphereMap", 0, 2, 0, true, {"1, 24, 3", "1, 11, 65536"}, D3DCULL_NONE, "1/"},
    {"TwoPassAdd",
     1,
     0,
     0,
     false,
     {"0, 1, 4", "0, 2, 0", "0, 3, 2", "1, 1, 7", "1, 4, 2", "1, 2, 1", "1, 3, 2", "2, 1, 1", "0, 24, 0",
      "1, 24, 2"},
     D3DCULL_CW,
     "0/1"},
    {"TwoPassBlend", 1, 1, 1, false, {"1, 1, 13", "0, 24, 2", "0, 11, 0", "1, 24, 0"}, D3DCULL_CW, "0/1"},
    {"TwoPassSubtract", 1, 2, 2, false, {"1, 1, 10", "0, 24, 2", "1, 24, 2"}, D3DCULL_CW, "0/1"},
    {"TwoPassAlphaModulate",
     1,
     3,
     3,
     false,
     {"1, 1, 7", "0, 24, 0", "1, 24, 3", "1, 11, 65536"},
     D3DCULL_CW,
     "0/1"},
    {"TwoPassAdditive", 1, 0, 4, false, {"1, 1, 7"}, D3DCULL_CW, "0/1"},
    {"ShadowFill", 2, 0, 0, false, {"0, 1, 4", "0, 2, 0", "0, 3, 3", "1, 1, 1"}, D3DCULL_CW, "/"},
    {"ShadowVolume", 3, 0, 0, false, {"0, 1, 3", "0, 3, 3", "1, 1, 1"}, D3DCULL_CW, "/"},
    {"ExtrudedShadowVolume", 4, 0, 0, false, {"0, 1, 3", "0, 3, 3", "1, 1, 1"}, D3DCULL_CW, "/"},
    {"Silhouette",
     5,
     0,
     0,
     false,
     {"0, 1, 4", "0, 3, 3", "1, 1, 4", "1, 2, 1", "1, 3, 2", "2, 1, 1"},
     D3DCULL_CCW,
     "1/"},
};

INSTANTIATE_TEST_SUITE_P(Materials, FixedSetUpTest, ::testing::ValuesIn(FIXED_CASES),
                         [](const ::testing::TestParamInfo<cFixedCase>& info) {
                             // The names become part of the test names, so they must be unique and
                             // use letters, digits and underscores, as GoogleTest requires.
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// The model-material fuzz target's seeds are these records: the class's index, then the object
// file after its header. KG_UPDATE_SEEDS=1 rewrites them; otherwise they must still match.
TEST_F(ModelMtlRecordTest, FuzzSeedsAreTheClassesOwnRecords) {
    eTextureMap* texture = Make<eTextureMap>();
    texture->SetName("Seed");
    auto* one = Make<eOnePassModelMtl>();
    one->m_nTexCoordMode = eOnePassModelMtl::TEXCOORD_GENERATED;
    // The one-pass material needs the preparation to get its generator into the record. The
    // two-pass material below holds its generators as members and can be written without it.
    one->PrepareForPlatform();
    one->m_hTextures[0] = texture;
    auto* two = Make<eTwoPassModelMtl>();
    two->m_nTexCoordMode = eTwoPassModelMtl::TEXCOORD_BOTH;
    two->m_nCombineMode = eTwoPassModelMtl::COMBINE_BLEND;
    auto* volume = Make<eShadowVolumeModelMtl>();
    volume->m_bFirstLayer = false;
    auto* outline = Make<eSilhouetteModelMtl>();
    outline->m_hTextures[0] = texture;
    auto* set = Make<eModelMtlSet>();
    set->m_materials.Add(one);
    auto* emit = Make<eLightEmitModelMtl>();
    emit->m_hTextures[0] = texture;
    auto* reflection = Make<eReflectionModelMtl>();
    reflection->m_nCombineMode = eViewTextureModelMtl::COMBINE_ADDITIVE;
    auto* refraction = Make<eRefractionModelMtl>();
    // Created with the refraction material as its owner and attached as its settings, so this seed
    // also covers a settings object nested in the platform block.
    auto* specular =
        static_cast<ePerPixelSpecularModelMtl*>(cNewObject<ePerPixelSpecularModelMtl>(&m_pool, refraction));
    specular->m_hTextureA = texture;
    refraction->m_pXboxSettings = specular;
    auto* dynamic = Make<eProjectedDynamicMtl>();
    dynamic->m_hTextures[0] = texture;
    // The position in this table is the class index written into the seed, so the order must agree
    // with the fuzz target. A new class belongs at the end: inserting one would shift the index of
    // those after it and invalidate their seeds.
    const std::pair<const char*, cBase*> seeds[] = {{"onepass", one},
                                                    {"twopass", two},
                                                    {"shadowfill", Make<eShadowFillModelMtl>()},
                                                    {"shadowvolume", volume},
                                                    {"extruded", Make<eExtrudedShadowVolumeModelMtl>()},
                                                    {"silhouette", outline},
                                                    {"set", set},
                                                    {"lightemit", emit},
                                                    {"dynamiclight", Make<eDynamicLightModelMtl>()},
                                                    {"projected", Make<eProjectedModelMtl>()},
                                                    {"reflection", reflection},
                                                    {"refraction", refraction},
                                                    {"projecteddynamic", dynamic}};
    const std::string corpus = std::string(KG_GOLDEN_DIR) + "/../../fuzz/corpus/eengine_modelmtl/";
    for (size_t i = 0; i < std::size(seeds); ++i) {
        WriteFile("seed.mtl", [&](cFile& file) { seeds[i].second->Write(file); });
        std::FILE* f = std::fopen(Path("seed.mtl").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // The class index is the first byte, for example 5 for the silhouette, and the record's
        // bytes are appended after it.
        std::string bytes(1, char(i));
        std::fseek(f, 8, SEEK_SET);  // the object-file header
        // The character is kept in an int so that a byte of 0xFF in the record is not taken for
        // the end of the file.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(char(c));
        std::fclose(f);
        ExpectSeed(corpus + seeds[i].first, bytes);
    }
}

}  // namespace

namespace {

// Callback for ForEach: the last argument carries the address of the caller's vector, which must
// stay alive for the whole visit. Objects are recorded in the order visited, without removing
// duplicates.
bool Collect(cBase*, cBase* object, uintptr_t user) {
    reinterpret_cast<std::vector<cBase*>*>(user)->push_back(object);
    return true;
}

// A visit reaches the owned generator and settings, and the two-pass material's generators.
TEST_F(ModelMtlRecordTest, VisitsReachWhatTheMaterialsOwn) {
    auto* one = Make<eOnePassModelMtl>();
    one->m_nTexCoordMode = eOnePassModelMtl::TEXCOORD_GENERATED;
    one->PrepareForPlatform();
    one->m_pXboxSettings = static_cast<cTestXboxSettings*>(cNewObject<cTestXboxSettings>(&m_pool, one));
    std::vector<cBase*> seen;
    one->ForEach(0, nullptr, &Collect, reinterpret_cast<uintptr_t>(&seen), 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), one->m_pTexCoordGen), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), one->m_pXboxSettings), seen.end());
    auto* two = Make<eTwoPassModelMtl>();
    seen.clear();
    two->ForEach(0, nullptr, &Collect, reinterpret_cast<uintptr_t>(&seen), 0);
    // The two-pass material's generators are members and not separate allocations, so the visit
    // must report their addresses inside the material.
    EXPECT_NE(std::find(seen.begin(), seen.end(), &two->m_texCoordGen0), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &two->m_texCoordGen1), seen.end());
}

}  // namespace
