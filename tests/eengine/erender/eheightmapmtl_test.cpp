// Heightmap materials: their records and platform blocks, the state block's grid constants, the
// per-patch constants and the device set-up of each member on both paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/erender/edynamiclightheightmapmtl.h"
#include "eengine/erender/eheightmapshaders_pc.h"
#include "eengine/erender/eprojectedheightmapmtl.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/estandardheightmapmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evertexshader_pc.h"
#include "mmath/mfrustum.h"
#include "mmath/mvector2.h"
#include "modelmtltestkit.h"

namespace {

class HeightmapMtlTest : public cModelMtlTest {
protected:
    // Writes the object to a scratch file and reads it back into a fresh one of the same type, so
    // whatever the tests then see came from the record or from the read itself. A failed read is
    // only an EXPECT, so the returned object may still hold its defaults.
    template <class T>
    T* RoundTrip(T* source, const char* name) {
        WriteFile(name, [&](cFile& file) { source->Write(file); });
        T* read = Make<T>();
        EXPECT_TRUE(ReadInto(name, read));
        return read;
    }
    // Fixes everything but the fade, level and geometry flag: identity transform, scale 1, patch
    // origin (-8, 4) and size 16. The constants expected in c55 follow from these numbers, so
    // change both together.
    void DrawPatch(eHeightmapMtl* material, float fade, int level = 0, bool newGeom = true) {
        material->DrawPatch(&m_camera, nullptr, mMatrix4::Identity(), 1.0f, fade, mVector2(-8.0f, 4.0f),
                            16.0f, level, nullptr, newGeom);
    }
};

class FixedHeightmapMtlTest : public HeightmapMtlTest {
protected:
    // Runs the same fixture with the fixed-function option, so the tests below look at texture
    // stages and the texture factor instead of shader constants.
    const char* Options() const override { return "/ffp"; }
};

// Gives EXPECT_EQ a vector to compare with what the kit reads back. The comparison is exact, so
// use it only for values that a float holds without rounding or that pass through unchanged.
std::vector<float> Floats(std::initializer_list<float> values) { return values; }

TEST_F(HeightmapMtlTest, RecordsReadBackAndPrepareAgain) {
    cLogCapture log;
    eTextureMap* first = Make<eTextureMap>();
    eTextureMap* second = Make<eTextureMap>();
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    standard->m_hTextures[0] = first;
    // Packed as alpha, red, green, blue: 0x80, 0xFF, 0x40, 0x20. All four differ, so a swapped
    // channel shows up in the c25 checks below.
    standard->m_color = mColor(0x80FF4020u);
    standard->m_nFlags = eGeomMtl::GMF_NODEPTHTEST;
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();
    projected->m_hTextures[0] = first;
    projected->m_hTextures[1] = second;
    projected->m_nFlags = eGeomMtl::GMF_NEVERDRAWN;
    eDynamicLightHeightmapMtl* light = Make<eDynamicLightHeightmapMtl>();
    // These are the constructor's defaults, checked before writing so that the same blend mode
    // after the round trip means something.
    EXPECT_EQ(light->m_nBlendMode, 2);
    EXPECT_EQ(light->m_nFlags, eGeomMtl::GMF_NODEPTHWRITE);

    // The texture references sit between the colour and the platform block.
    eStandardHeightmapMtl* s = RoundTrip(standard, "standard.mtl");
    EXPECT_EQ(s->m_color.GetPacked(), 0x80FF4020u);
    // The read prepared the block again from the data: colour in c25, no depth test.
    eStateBlock* block = s->GetStateBlock();
    // An ASSERT, because the lines below dereference the block.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetState(eStateBlock::STATE_ZENABLE).nValue, DWORD(D3DZB_FALSE));
    // The block's constants start at c23 with four floats a register, so c25 begins at (25 - 23) *
    // 4 = 8.
    const float* c25 = block->GetVertexConstants() + 8;
    EXPECT_FLOAT_EQ(c25[0], 1.0f);
    EXPECT_FLOAT_EQ(c25[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c25[3], 128.0f / 255.0f);
    // The programs are shared objects, so comparing pointers is enough to show that the read chose
    // the right pair.
    EXPECT_EQ(s->m_pVertexShader, eHeightmapShaders::StandardVertex());
    EXPECT_EQ(s->m_pPixelShader, eHeightmapShaders::StandardPixel());

    // The platform block present clears the never-drawn flag of the projected member.
    eProjectedHeightmapMtl* p = RoundTrip(projected, "projected.mtl");
    EXPECT_EQ(p->m_nFlags & eGeomMtl::GMF_NEVERDRAWN, 0);
    eDynamicLightHeightmapMtl* l = RoundTrip(light, "light.mtl");
    EXPECT_EQ(l->m_nBlendMode, 2);
    EXPECT_EQ(l->m_pVertexShader, eHeightmapShaders::DynamicLightVertex());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(HeightmapMtlTest, OtherVersionsAndMissingPlatformBlocks) {
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();
    projected->m_nFlags = eGeomMtl::GMF_NEVERDRAWN;
    WriteFile("old.mtl", [&](cFile& file) {
        // A standard record of version 1, then a projected one without its platform block.
        cWriteBlock old(file, 1);
        // The qualified call writes the base part alone and skips the derived class's own record,
        // which lets the test build that record by hand with the version it wants.
        standard->eHeightmapMtl::Write(file);
        old << standard->m_hTextures[0];
        old.End();
        // This record has the right version and both texture references but ends where the
        // platform block would follow.
        cWriteBlock bare(file, 1);
        projected->eHeightmapMtl::Write(file);
        bare << projected->m_hTextures[0];
        bare << projected->m_hTextures[1];
        bare.End();
    });
    cLogCapture log;
    eStandardHeightmapMtl* rejected = Make<eStandardHeightmapMtl>();
    eProjectedHeightmapMtl* bare = Make<eProjectedHeightmapMtl>();
    cFile file;
    ASSERT_TRUE(file.Open(Path("old.mtl").c_str()));
    // Both reads use the same open file in the order written. The second can only succeed if the
    // refused first read leaves the file at the start of the next record.
    EXPECT_FALSE(rejected->Read(file, &m_pool));
    // A lacking platform block does not fail the read; it raises the assertion checked below,
    // which reports the version found as 0.
    EXPECT_TRUE(bare->Read(file, &m_pool));
    file.Close();
    // The pair in brackets is the version found in the file, then the one the class expects.
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eStandardHeightmapMtl]. FileVersion: [1/2]"));
    EXPECT_TRUE(
        log.Asserted("gc_bAssertFalse",
                     "Platform read failed for object of type: [eProjectedHeightmapMtl]. FileVersion: "
                     "[0/1]"));
    // Without the block the flag stays.
    EXPECT_EQ(bare->m_nFlags & eGeomMtl::GMF_NEVERDRAWN, eGeomMtl::GMF_NEVERDRAWN);
}

TEST_F(HeightmapMtlTest, TheStateBlockHoldsTheGridFromC23) {
    eStandardHeightmapMtl* material = Make<eStandardHeightmapMtl>();
    eStateBlock* block = material->GetStateBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetVertexFirstRegister(), 23);
    // Registers c23 to c50: three of general constants, then 5 x 5 = 25 grid points from c26 on.
    ASSERT_EQ(block->GetVertexConstantCount(), 28u);
    const float* c = block->GetVertexConstants();
    // Copies one register by its number: reg(25) takes floats 8 to 11 of the block.
    const auto reg = [&](int r) { return std::vector<float>(c + 4 * (r - 23), c + 4 * (r - 22)); };
    // Exact comparison works here because these fractions have powers of two below the line. The
    // last value is the square of the first: 1/128 * 1/128 = 1/16384.
    EXPECT_EQ(reg(23), Floats({1.0f / 128.0f, 255.5f, 1.0f, 1.0f / 16384.0f}));
    EXPECT_EQ(reg(24), Floats({0.0f, 1.0f, 4.0f, 0.0f}));
    EXPECT_EQ(reg(25), Floats({1.0f, 1.0f, 1.0f, 1.0f}));
    // The first grid point is at (0, 0). Its texture coordinates would be (0, 1), but at the
    // border they are pulled in by 1/256; the last point, c50, shows the same inset at the
    // opposite corner.
    EXPECT_EQ(reg(26), Floats({0.0f, 0.0f, 1.0f / 256.0f, 255.0f / 256.0f}));
    EXPECT_EQ(reg(50), Floats({1.0f, 1.0f, 255.0f / 256.0f, 1.0f / 256.0f}));
    // Row 1, column 2: (2/4, 1/4, u 2/4, v 1 - 1/4).
    EXPECT_EQ(reg(26 + 5 + 2), Floats({0.5f, 0.25f, 0.5f, 0.75f}));
    // The default states: depth test and writes, less-or-equal, source-alpha blending.
    EXPECT_EQ(block->GetState(eStateBlock::STATE_ZFUNC).nValue, DWORD(D3DCMP_LESSEQUAL));
    EXPECT_EQ(block->GetState(eStateBlock::STATE_SRCBLEND).nValue, DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(block->GetState(eStateBlock::STATE_DESTBLEND).nValue, DWORD(D3DBLEND_INVSRCALPHA));
}

TEST_F(HeightmapMtlTest, PatchConstantsOnTheShaderPath) {
    // The lock is held until the matching call at the end. Keep to EXPECT in between, since a
    // failing ASSERT would return early and leave the lock held.
    eVideoPlatform::Lock(true);
    m_camera.SetAmbientColor(mVector3(0.25f, 0.5f, 0.75f));
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    eDynamicLightHeightmapMtl* light = Make<eDynamicLightHeightmapMtl>();
    light->m_color = mColor(0xFF804020u);
    // Writing the colour field does not by itself reach the prepared platform data, so the block
    // is prepared again.
    light->PrepareForPlatform();
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();

    standard->Begin(&m_camera, nullptr);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    DrawPatch(standard, 0.25f, 2);
    // Patch origin x and y, then the patch size, as passed by DrawPatch.
    EXPECT_EQ(VertexConstants(55, 1), Floats({-8.0f, 4.0f, 16.0f, 1.0f}));
    // Level 2 repeats the texture four times a patch.
    EXPECT_EQ(VertexConstants(56, 2), Floats({4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f}));
    // c58 takes the camera's ambient colour, and c59 starts with the fade of 0.25.
    EXPECT_EQ(VertexConstants(58, 2), Floats({0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 1.0f, 1.0f, 0.0f}));
    // The standard pass leaves its colour alone when fading: the fade travels in c59 and c25 stays
    // white.
    EXPECT_EQ(VertexConstants(25, 1), Floats({1.0f, 1.0f, 1.0f, 1.0f}));
    // c0-c3: the local-to-clip matrix, transposed.
    EXPECT_LT(MatrixError(0, Transposed(MatOf(m_camera.GetViewProjection()))), 1e-5);
    standard->End();

    // The light pass fades its colour's alpha into c25 at every patch, transforms and all; the
    // fade scales the alpha as a float, never through a byte.
    light->Begin(&m_camera, nullptr);
    // Clears what Begin logged, so that the count below covers the patch alone.
    PlatD3D9ClearCallLog(m_pDevice);
    DrawPatch(light, 0.5f, 0, false);
    const std::vector<float> c25 = VertexConstants(25, 1);
    EXPECT_FLOAT_EQ(c25[0], 128.0f / 255.0f);
    // Alpha 0xFF is 1, times 0.5 gives exactly 0.5. Going through a byte would give 127/255 or
    // 128/255, and neither equals 0.5.
    EXPECT_EQ(c25[3], 0.5f);
    EXPECT_GE(PlatD3D9CountCalls(m_pDevice, "SetVertexShaderConstantF"), 3u);
    light->End();

    // The projected pass adds no ambient.
    projected->Begin(&m_camera, nullptr);
    DrawPatch(projected, 1.0f);
    // The camera still has the ambient colour set above, so zeros here come from the material and
    // not from a dark camera.
    EXPECT_EQ(VertexConstants(58, 1), Floats({0.0f, 0.0f, 0.0f, 0.0f}));
    projected->End();
    eVideoPlatform::Lock(false);
}

TEST_F(HeightmapMtlTest, TheProjectedPassFadesPastTheProjectionsNearPlane) {
    // A projector at z = 10 looking down: near plane z = 9 facing down; the fade runs from 3 to 5
    // beyond it, in world units.
    mFrustum local, world;
    // The near distance is 1 and the far one 5, which puts the near plane at 10 - 1 = 9 once the
    // frustum is turned down and moved.
    local.SetOrtho(1.0f, 5.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    mMatrix4 down;
    down.SetHeadingPitch(0.0f, -90.0f);
    down.m_pos.Set(0.0f, 0.0f, 10.0f, 1.0f);
    world.Transform(local, down);
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();
    mMatrix4 at = mMatrix4::Identity();
    // Height 2 and the scale 2 passed to DrawPatch make the local and world units differ, so a
    // plane left in the wrong space gives wrong distances.
    at.m_pos.Set(0.0f, 0.0f, 2.0f, 1.0f);
    eVideoPlatform::Lock(true);
    projected->Begin(&m_camera, nullptr);
    // No projection yet: nothing fades.
    ResetProjectionState();
    projected->DrawPatch(&m_camera, nullptr, at, 2.0f, 1.0f, mVector2(0.0f, 0.0f), 4.0f, 0, nullptr, true);
    // Two registers: c60 holds the plane in the first four floats, c61 the slope and offset of the
    // fade in the next two.
    std::vector<float> c60 = VertexConstants(60, 2);
    // Slope 0 and offset 1 give a fade of 1 at any distance.
    EXPECT_EQ(c60[4], 0.0f);
    EXPECT_EQ(c60[5], 1.0f);
    SetProjectionState(world, 3.0f, 5.0f);
    projected->DrawPatch(&m_camera, nullptr, at, 2.0f, 1.0f, mVector2(0.0f, 0.0f), 4.0f, 0, nullptr, true);
    c60 = VertexConstants(60, 2);
    projected->End();
    eVideoPlatform::Lock(false);
    // A program position p (the heightmap's scale 2 still to apply) lies at world z = 2 + 2 p.z.
    for (float pz : {0.0f, 1.0f, -0.5f, -2.0f}) {
        const float distance = 9.0f - (2.0f + 2.0f * pz);
        // Evaluates the plane by hand as the program would. The x and y values are arbitrary: the
        // plane faces straight down, so they must add nothing. The result is in unscaled units,
        // hence half the world distance.
        const float got = c60[0] * 0.5f + c60[1] * -1.5f + c60[2] * pz - c60[3];
        EXPECT_NEAR(got, distance / 2.0f, 1e-4f) << pz;
        // The fade is 1 at world distance 3 and 0 at 5, or 1.5 and 2.5 in program units. For p.z =
        // 1 the world height is 4, the distance 5, the plane value 2.5 and the fade 0.
        const float fade = std::clamp(got * c60[4] + c60[5], 0.0f, 1.0f);
        EXPECT_NEAR(fade, std::clamp((5.0f - distance) / 2.0f, 0.0f, 1.0f), 1e-4f) << pz;
    }
    // The projection state outlives the material, so it is reset for whatever runs next.
    ResetProjectionState();
}

TEST_F(HeightmapMtlTest, DoubleSidedMaterialsDrawWithoutCulling) {
    eVideoPlatform::Lock(true);
    // The casts give the list one element type, which the three unrelated pointer types would not
    // deduce.
    for (eHeightmapMtl* material : {static_cast<eHeightmapMtl*>(Make<eStandardHeightmapMtl>()),
                                    static_cast<eHeightmapMtl*>(Make<eDynamicLightHeightmapMtl>()),
                                    static_cast<eHeightmapMtl*>(Make<eProjectedHeightmapMtl>())}) {
        // Set before Begin, which is where the cull mode is chosen.
        material->m_nDoubleSided = 1;
        material->Begin(&m_camera, nullptr);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE)) << material->GetType()->GetTypeName();
        material->End();
    }
    eVideoPlatform::Lock(false);
}

TEST_F(FixedHeightmapMtlTest, TheFixedPathUsesStagesAndTheTextureFactor) {
    eVideoPlatform::Lock(true);
    eStandardHeightmapMtl* standard = Make<eStandardHeightmapMtl>();
    standard->m_color = mColor(0xFF102030u);
    eDynamicLightHeightmapMtl* light = Make<eDynamicLightHeightmapMtl>();
    eProjectedHeightmapMtl* projected = Make<eProjectedHeightmapMtl>();

    standard->Begin(&m_camera, nullptr);
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE2X));
    // A disabled stage ends the cascade, so the standard pass uses stages 0 and 1 only.
    EXPECT_EQ(StageState(2, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    // The heightmap's texture reads the patch coordinates four times over, as g.xy x 4 does.
    EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT2));
    PlatD3D9ClearCallLog(m_pDevice);
    DrawPatch(standard, 0.5f);
    // No shader constants at all: the patch is described by the transforms and the texture factor.
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetVertexShaderConstantF"), 0u);
    EXPECT_EQ(PlatD3D9CountCalls(m_pDevice, "SetTransform"), 2u);  // world, and stage 0's level
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR) & 0x00FFFFFFu, 0x102030u);
    // The fade goes into the factor's top byte: 255 * 0.5 = 127.5, so the tolerance of 1 accepts
    // rounding either way.
    EXPECT_NEAR(double(RenderState(D3DRS_TEXTUREFACTOR) >> 24), 127.5, 1.0);
    standard->End();
    // End puts stage 1 back to its own coordinate set without a transform; otherwise later draws
    // would inherit the repeated patch coordinates.
    EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));

    light->Begin(&m_camera, nullptr);
    // The light pass combines with its colour in stage 0 and stops there.
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), DWORD(D3DTA_TFACTOR));
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    DrawPatch(light, 0.5f);
    EXPECT_NEAR(double(RenderState(D3DRS_TEXTUREFACTOR) >> 24), 127.5, 1.0);
    light->End();

    projected->Begin(&m_camera, nullptr);
    // Stage 0 only passes the texture factor on; the texture comes in at stage 1.
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), DWORD(D3DTA_TFACTOR));
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), DWORD(D3DTA_TEXTURE));
    projected->End();
    eVideoPlatform::Lock(false);
}

TEST(HeightmapShaders, EveryProgramIsAVersionedStream) {
    ASSERT_EQ(eHeightmapShaders::GetStreamCount(), 6u);
    for (size_t i = 0; i < eHeightmapShaders::GetStreamCount(); ++i) {
        size_t count = 0;
        const DWORD* tokens = eHeightmapShaders::GetStream(i, &count);
        ASSERT_NE(tokens, nullptr);
        // The first three streams are vertex programs and the rest pixel programs. The tokens are
        // Direct3D's version marks for vs_1_1 and ps_1_1, and each stream closes with the end
        // token 0x0000FFFF.
        EXPECT_EQ(tokens[0], i < 3 ? 0xFFFE0101u : 0xFFFF0101u) << i;
        EXPECT_EQ(tokens[count - 1], 0x0000FFFFu) << i;
    }
    EXPECT_EQ(eHeightmapShaders::StandardVertex()->GetFormat(), 3);
    // One past the last index answers null, and the count pointer may then be null too.
    EXPECT_EQ(eHeightmapShaders::GetStream(6, nullptr), nullptr);
}

}  // namespace
