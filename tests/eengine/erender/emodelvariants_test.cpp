// The model material variants: their records, versions and platform blocks, the light and projected
// materials' per-mesh constants, the view-texture materials' blend, stages and constants, and the
// per-pixel specular settings.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cnewobject.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/erender/edynamiclightmodelmtl.h"
#include "eengine/erender/elightemitmodelmtl.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/eperpixelglossmodelmtl.h"
#include "eengine/erender/eprojecteddynamicmtl.h"
#include "eengine/erender/eprojectedmodelmtl.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/ereflectionmodelmtl.h"
#include "eengine/erender/erefractionmodelmtl.h"
#include "eengine/erender/etexturemap.h"
#include "mmath/mfrustum.h"
#include "modelmtltestkit.h"

namespace {

// Tests here build a material, write it to a file, and read it into a fresh object to see which
// fields and shader programs come back. Bytes and ReadBytes are the two halves of that trip and
// share one file name, so a record is held in memory between them, where SetVersion can alter it
// before it is read. The later tests skip the file: they call Begin or DrawMesh on a material and
// compare the vertex constants or device states left behind with values worked out by hand. Those
// reads sit inside a Lock(true) and Lock(false) pair, and before End where Begin was called.
class VariantTest : public cModelMtlTest {
protected:
    std::vector<uint8_t> Bytes(const cBase& object) {
        cFile file;
        EXPECT_TRUE(file.Create(Path("v.mtl").c_str()));
        object.Write(file);
        // The file is closed before the stream below opens it by name; until then written data
        // might still sit in a buffer and the returned record could be short.
        file.Close();
        std::ifstream in(Path("v.mtl"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the result of Read instead of expecting success, because the version tests need to
    // see it fail. A file that does not open is reported here as a test failure.
    bool ReadBytes(const std::vector<uint8_t>& bytes, cBase& object) {
        {
            // The inner scope destroys the stream, which flushes and closes it before cFile opens
            // the same path. Truncation keeps the tail of a longer earlier record from staying
            // behind a shorter one.
            std::ofstream out(Path("v.mtl"), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        cFile file;
        EXPECT_TRUE(file.Open(Path("v.mtl").c_str()));
        const bool ok = object.Read(file, &m_pool);
        file.Close();
        return ok;
    }
    // The result is a new object from Make, so a field that matches the source came through the
    // record or was already the default; the tests therefore mostly set values that differ from a
    // fresh material. A failed read is reported under the type name, and the object is still
    // returned.
    template <class T>
    T* RoundTrip(const T& object) {
        T* read = Make<T>();
        EXPECT_TRUE(ReadBytes(Bytes(object), *read)) << object.GetType()->GetTypeName();
        return read;
    }
    // The version of the outer block, or of the last block nested in it (the platform block).
    static void SetVersion(std::vector<uint8_t>& bytes, bool platform, uint32_t version) {
        // The size of the buffer stands for "no block found". A block header is taken as four 0xBB
        // bytes, four more bytes, then the version, so the loop needs twelve bytes left and steps
        // by four, which relies on headers starting at multiples of four. With headers at 0 and
        // 24, the outer version is at 8 and the platform version at 32.
        size_t at = bytes.size();
        for (size_t i = 0; i + 12 <= bytes.size(); i += 4)
            if (bytes[i] == 0xBB && bytes[i + 1] == 0xBB && bytes[i + 2] == 0xBB && bytes[i + 3] == 0xBB) {
                // For the platform block later matches keep replacing earlier ones, so the last
                // header wins; for the outer block the first match ends the search.
                if (at == bytes.size() || platform) at = i;
                if (!platform) break;
            }
        // A fatal assertion leaves only this helper, not the calling test, but it does stop the
        // write below from going past the end of the buffer.
        ASSERT_LT(at, bytes.size());
        std::memcpy(&bytes[at + 8], &version, 4);
    }
    float VertexConstant(int index, int lane) {
        eVideoPlatform::Lock(true);
        const float value = VertexConstants(index, 1)[size_t(lane)];
        eVideoPlatform::Lock(false);
        return value;
    }
};

// Runs the same helpers with the /ffp option, where the result is read from render and texture
// stage states instead of vertex constants.
class FixedVariantTest : public VariantTest {
protected:
    const char* Options() const override { return "/ffp"; }
};

TEST_F(VariantTest, EveryVariantReadsBackWhatItWrites) {
    cLogCapture log;
    eTextureMap* texture = Make<eTextureMap>();
    eTextureMap* other = Make<eTextureMap>();
    auto* emit = Make<eLightEmitModelMtl>();
    emit->m_hTextures[0] = texture;
    emit->m_fEmitScale = 2.5f;
    emit->m_emitColor = mColor(0x80C04020u);
    auto* light = Make<eDynamicLightModelMtl>();
    light->m_color = mColor(0xFF102030u);
    auto* projected = Make<eProjectedModelMtl>();
    projected->m_hTextures[0] = texture;
    projected->m_hTextures[1] = other;
    auto* dynamic = Make<eProjectedDynamicMtl>();
    dynamic->m_hTextures[0] = texture;
    dynamic->m_color = mColor(0x7F112233u);
    auto* reflection = Make<eReflectionModelMtl>();
    reflection->m_hTextures[1] = other;
    reflection->m_nTexCoordMode = eViewTextureModelMtl::TEXCOORD_VIEW_FIRST;
    reflection->m_nCombineMode = eViewTextureModelMtl::COMBINE_SUBTRACT;
    reflection->m_texCoordGen.m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase = 0.25f;
    reflection->m_layerColor = mColor(0x40302010u);
    auto* refraction = Make<eRefractionModelMtl>();
    refraction->m_fRefraction = 0.5f;
    refraction->m_nCombineMode = eViewTextureModelMtl::COMBINE_BLEND;
    // Both textures are set because settings with only the first one do not count as configured,
    // as a later test shows, and this test expects no assertions and complete settings.
    auto* specular =
        static_cast<ePerPixelSpecularModelMtl*>(cNewObject<ePerPixelSpecularModelMtl>(&m_pool, refraction));
    specular->m_hTextureA = texture;
    specular->m_hTextureB = other;
    refraction->m_pXboxSettings = specular;

    auto* emit2 = RoundTrip(*emit);
    EXPECT_EQ(emit2->m_fEmitScale, 2.5f);
    EXPECT_EQ(emit2->m_emitColor.GetPacked(), 0x80C04020u);
    // Programs are compared by address with what eModelShaders hands out, so a material must hold
    // the shared program for its mode and not merely an equivalent one.
    EXPECT_EQ(emit2->m_pVertexShader, eModelShaders::OnePassVertex(0, 1));
    auto* light2 = RoundTrip(*light);
    EXPECT_EQ(light2->m_color.GetPacked(), 0xFF102030u);
    // The test never set the blend mode or the depth flag, so these two come from the material
    // class itself.
    EXPECT_EQ(light2->m_nBlendMode, 2);
    EXPECT_TRUE(light2->m_nFlags & eGeomMtl::GMF_NODEPTHWRITE);
    EXPECT_EQ(light2->m_pPlainVertexShader, eModelShaders::DynamicLightVertex(eModelShaders::FORMAT_PLAIN));
    auto* projected2 = RoundTrip(*projected);
    EXPECT_EQ(projected2->m_pVertexShader, eModelShaders::ProjectedVertex(eModelShaders::FORMAT_COLORED));
    auto* dynamic2 = RoundTrip(*dynamic);
    EXPECT_EQ(dynamic2->m_color.GetPacked(), 0x7F112233u);
    EXPECT_EQ(dynamic2->m_pVertexShader, eModelShaders::ProjectedDynamicVertex());
    auto* reflection2 = RoundTrip(*reflection);
    EXPECT_EQ(reflection2->m_nTexCoordMode, 0u);
    // The stored mode also decides the pixel program: the value 2 here is COMBINE_SUBTRACT, and
    // the subtract program is expected three lines further on.
    EXPECT_EQ(reflection2->m_nCombineMode, 2u);
    EXPECT_EQ(reflection2->m_texCoordGen.m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase, 0.25f);
    EXPECT_EQ(reflection2->m_layerColor.GetPacked(), 0x40302010u);
    EXPECT_EQ(reflection2->m_pPixelShader, eModelShaders::TwoPassPixel(eModelShaders::TWOPASS_SUBTRACT));
    EXPECT_EQ(reflection2->m_pVertexShader, eModelShaders::ViewTextureVertex(false, 0, 1));
    auto* refraction2 = RoundTrip(*refraction);
    EXPECT_EQ(refraction2->m_fRefraction, 0.5f);
    // Fatal, since the next line dereferences the pointer.
    ASSERT_NE(refraction2->m_pXboxSettings, nullptr);
    EXPECT_TRUE(refraction2->m_pXboxSettings->IsA(ePerPixelSpecularModelMtl::Type()));
    // The settings supply nothing here: the refraction keeps its own programs.
    EXPECT_EQ(refraction2->m_pVertexShader, eModelShaders::ViewTextureVertex(true, 1, 1));
    EXPECT_EQ(refraction2->m_pPixelShader, eModelShaders::TwoPassPixel(eModelShaders::TWOPASS_BLEND));
    EXPECT_TRUE(log.Assertions().empty());

    // Copies and visits take the generator and a clone of the settings.
    auto* copy = Make<eRefractionModelMtl>();
    // The source is the object that was read, so this also shows that settings restored from a
    // record can be copied. The pointers must differ: with a shared pointer, a change to one
    // material's settings would reach the other.
    copy->CopyFrom(refraction2);
    ASSERT_NE(copy->m_pXboxSettings, nullptr);
    EXPECT_NE(copy->m_pXboxSettings, refraction2->m_pXboxSettings);
    EXPECT_EQ(copy->m_fRefraction, 0.5f);
    int visited = 0;
    copy->ForEach(
        1, nullptr,
        [](cBase*, cBase*, uintptr_t count) -> bool { return ++*reinterpret_cast<int*>(count), true; },
        reinterpret_cast<uintptr_t>(&visited), 0);
    // A lower bound, so that a further visited child does not break the test.
    EXPECT_GE(visited, 2);
}

TEST_F(VariantTest, VersionsAndPlatformBlocks) {
    const struct {
        // A factory rather than an object, because each row needs a separate source and separate
        // targets; a target that had already been through a failed read would blur the next
        // result.
        std::function<cBase*()> make;
        const char* name;
        // A platform version of 0 marks a kind whose platform block is not tested.
        uint32_t version, platformVersion;
    } kinds[] = {
        {[this] { return Make<eDynamicLightModelMtl>(); }, "eDynamicLightModelMtl", 1, 1},
        {[this] { return Make<eProjectedModelMtl>(); }, "eProjectedModelMtl", 1, 1},
        {[this] { return Make<eProjectedDynamicMtl>(); }, "eProjectedDynamicMtl", 2, 1},
        {[this] { return Make<eReflectionModelMtl>(); }, "eReflectionModelMtl", 2, 1},
        {[this] { return Make<eRefractionModelMtl>(); }, "eRefractionModelMtl", 3, 2},
        {[this] { return Make<eLightEmitModelMtl>(); }, "eLightEmitModelMtl", 3, 0},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        cBase* source = kind.make();
        std::vector<uint8_t> bytes = Bytes(*source);
        cLogCapture log;
        std::vector<uint8_t> newer = bytes;
        // One above the current version must be refused. For the refraction material the record
        // says 4 and the log must show [4/3]; for the projected dynamic material it says 3 and the
        // log must show [3/1].
        SetVersion(newer, false, kind.version + 1);
        // The projected dynamic material shows its oldest readable version, 1, as every class does.
        const uint32_t oldest = std::strcmp(kind.name, "eProjectedDynamicMtl") == 0 ? 1 : kind.version;
        cBase* target = kind.make();
        EXPECT_FALSE(ReadBytes(newer, *target));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [" + std::string(kind.name) +
                                 "]. FileVersion: [" + std::to_string(kind.version + 1) + "/" +
                                 std::to_string(oldest) + "]"));
        // Going on with 0 would also wrap the unsigned subtraction below to 4294967295.
        if (kind.platformVersion == 0) continue;
        log.Clear();
        std::vector<uint8_t> old = bytes;
        // One below the current platform version: 1 for the refraction material and 0 for the
        // other kinds that get this far.
        const uint32_t bad = kind.platformVersion - 1;
        SetVersion(old, true, bad);
        // Unlike an outer mismatch, a wrong platform version does not make Read fail. It returns
        // true and raises an assertion, so both have to be checked.
        EXPECT_TRUE(ReadBytes(old, *kind.make()));
        EXPECT_TRUE(log.Asserted(
            "gc_bAssertFalse",
            ("Platform read failed for object of type: [" + std::string(kind.name) + "]. FileVersion: [" +
             std::to_string(bad) + "/" + std::to_string(kind.platformVersion) + "]")
                .c_str()));
    }
}

TEST_F(VariantTest, AVersionOneProjectedDynamicRecordKeepsWhite) {
    auto* source = Make<eProjectedDynamicMtl>();
    source->m_hTextures[0] = Make<eTextureMap>();
    cFile file;
    ASSERT_TRUE(file.Create(Path("d.mtl").c_str()));
    {
        cWriteBlock block(file, 1);
        // The qualified call writes just the base class part. The virtual Write would put down a
        // whole current record, colour included, inside this hand-made block.
        source->eGeomMtl::Write(file);
        block << source->m_hTextures[0];
        cWriteBlock platform(file, 1);
        // The nested block is empty and is ended before the outer one, which keeps it inside the
        // outer block's extent.
        platform.End();
        block.End();
    }
    file.Close();
    auto* read = Make<eProjectedDynamicMtl>();
    ASSERT_TRUE(file.Open(Path("d.mtl").c_str()));
    EXPECT_TRUE(read->Read(file, &m_pool));
    file.Close();
    // The record holds no colour, so white has to come from the reading side.
    EXPECT_EQ(read->m_color.GetPacked(), 0xFFFFFFFFu);
}

TEST_F(VariantTest, AnUnresolvedSpecularTextureIsReportedByItsOwner) {
    auto* refraction = Make<eRefractionModelMtl>();
    refraction->SetName("Glass");
    auto* specular =
        static_cast<ePerPixelSpecularModelMtl*>(cNewObject<ePerPixelSpecularModelMtl>(&m_pool, refraction));
    specular->m_hTextureA = Make<eTextureMap>();
    refraction->m_pXboxSettings = specular;
    // Texture B is left unset, which is enough to make the settings incomplete.
    EXPECT_FALSE(specular->IsConfigured());
    cLogCapture log;
    // The returned object is not needed, as the log is the subject. RoundTrip also expects the
    // read to succeed, so incomplete settings are reported without the record being rejected.
    RoundTrip(*refraction);
    EXPECT_TRUE(
        log.Contains("Material [Glass] uses xbox settings type [Per Pixel Specular], but it is not "
                     "configured correctly. Please remove the xbox settings or configure it correctly."));
}

TEST_F(VariantTest, CombineModeThreeAloneIsAdditive) {
    auto* reflection = Make<eReflectionModelMtl>();
    reflection->m_nCombineMode = eViewTextureModelMtl::COMBINE_ADDITIVE;
    auto* additive = RoundTrip(*reflection);
    // The source never set its blend mode, so 2 follows from the combine mode.
    EXPECT_EQ(additive->m_nBlendMode, 2);
    EXPECT_EQ(additive->m_pPixelShader, eModelShaders::TwoPassPixel(eModelShaders::TWOPASS_ADD));
    // A stored additive blend gives way to combine mode 0.
    reflection->m_nCombineMode = eViewTextureModelMtl::COMBINE_ADD;
    // The same source is written again, now with a blend mode that contradicts its combine mode.
    // Reading must give 0, so the combine mode has the last word.
    reflection->m_nBlendMode = 2;
    auto* plain = RoundTrip(*reflection);
    EXPECT_EQ(plain->m_nBlendMode, 0);
}

// A read coordinate mode the material does not know leaves it without vertex programs, though
// the mode it was made with had them.
TEST_F(VariantTest, AnUnknownCoordinateModeHasNoVertexPrograms) {
    auto* reflection = Make<eReflectionModelMtl>();
    ASSERT_NE(reflection->m_pVertexShader, nullptr);
    // Lies past the last known mode, so no table entry can match it. The read is still expected to
    // succeed; just the programs are missing.
    reflection->m_nTexCoordMode = eViewTextureModelMtl::NUM_TEXCOORD_MODES + 3;
    auto* read = Make<eReflectionModelMtl>();
    ASSERT_TRUE(ReadBytes(Bytes(*reflection), *read));
    EXPECT_EQ(read->m_pVertexShader, nullptr);
    EXPECT_EQ(read->m_pPlainVertexShader, nullptr);
}

TEST_F(VariantTest, RefractionLoadsItsRatioAndTheCameraProjection) {
    // A ratio of 1 gives 1 in both lanes and could hide a missing division or square. A ratio of
    // 0.5 must give 2 and 4, which tells the reciprocal from its square.
    for (float ratio : {1.0f, 0.5f}) {
        auto* refraction = Make<eRefractionModelMtl>();
        refraction->m_fRefraction = ratio;
        eVideoPlatform::Lock(true);
        refraction->Begin(&m_camera, nullptr);
        const std::vector<float> c25 = VertexConstants(25, 1);
        const std::vector<float> rows = VertexConstants(18, 4);
        // Read between Begin and End, while the material's own stage state is in force.
        const DWORD projected = StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS);
        refraction->End();
        eVideoPlatform::Lock(false);
        EXPECT_FLOAT_EQ(c25[0], 1.0f / ratio);
        EXPECT_FLOAT_EQ(c25[1], 1.0f / (ratio * ratio));
        EXPECT_EQ(projected, DWORD(D3DTTFF_PROJECTED));
        mMatrix44 expected;
        // The same camera matrix is passed twice, so the expected projection is that of the camera
        // onto its own view.
        ComputeProjectionMatrix(expected, m_camera.GetCameraToWorld(), m_camera.GetCameraToWorld(),
                                m_camera.GetFrustum(), false);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(rows[size_t(r) * 4 + c], (&expected[c].x)[r], 1e-5f);
    }
}

TEST_F(VariantTest, TheProjectedModelFadesFromTheNearPlaneInMeshUnits) {
    // A projector at z = 10 looking down: near plane z = 9 facing down; fade from 3 to 5 beyond it.
    mFrustum local, world;
    local.SetOrtho(1.0f, 5.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    mMatrix4 down;
    down.SetHeadingPitch(0.0f, -90.0f);
    down.m_pos.Set(0.0f, 0.0f, 10.0f, 1.0f);
    world.Transform(local, down);
    // This state is set without any material in hand and would outlive the test, hence the reset
    // at the end.
    SetProjectionState(world, 3.0f, 5.0f);
    auto* projected = Make<eProjectedModelMtl>();
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos.Set(0.0f, 0.0f, 2.0f, 1.0f);
    eVideoPlatform::Lock(true);
    // The mesh offset of 2 and scale of 2 are both unlike the defaults, so a plane left in world
    // units would give wrong distances.
    projected->DrawMesh(m_info, at, 2.0f, eModelMtl::MESH_LOAD_TRANSFORMS, mColor(0xFFFFFFFFu));
    const std::vector<float> c60 = VertexConstants(60, 2);
    const std::vector<float> c31 = VertexConstants(31, 1);
    eVideoPlatform::Lock(false);
    // A mesh point p (units of 2) at world z = 2 + 2 p.z: n . p - d is the distance below the near
    // plane over 2.
    for (float pz : {0.0f, 1.0f, -2.0f}) {
        // For pz = 0 the point is at world z = 2, so the distance is 7 and the plane must give 3.5
        // in mesh units. For pz = 1 it is at 4, with distance 5 and 2.5 in mesh units, just where
        // the fade reaches 0.
        const float distance = 9.0f - (2.0f + 2.0f * pz);
        const float got = c60[2] * pz - c60[3];
        EXPECT_NEAR(got, distance / 2.0f, 1e-4f) << pz;
        // The second register holds a factor and an offset for the distance in mesh units. As the
        // world distance is twice that value, the expected fade amounts to 2.5 minus it, clamped
        // to 0 and 1.
        const float fade = std::clamp(got * c60[4] + c60[5], 0.0f, 1.0f);
        EXPECT_NEAR(fade, std::clamp((5.0f - distance) / 2.0f, 0.0f, 1.0f), 1e-4f) << pz;
    }
    EXPECT_EQ(c31[0] + c31[1] + c31[2], 0.0f);
    ResetProjectionState();
}

TEST_F(VariantTest, TheDynamicLightColoursByTheMaterialWithTheAlpha) {
    auto* light = Make<eDynamicLightModelMtl>();
    light->m_color = mColor(0xFF336699u);
    m_info.m_fAlpha = 0.5f;
    eVideoPlatform::Lock(true);
    light->DrawMesh(m_info, mMatrix4::Identity(), 1.0f, 0, mColor(0xFFFFFFFFu));
    const std::vector<float> c24 = VertexConstants(24, 1);
    eVideoPlatform::Lock(false);
    // Lane 2 is blue, 0x99 or 153, which gives 0.6. The alpha tolerance is wider because half of
    // 255 is no whole byte: 127 gives 0.498 and 128 gives 0.502.
    EXPECT_NEAR(c24[2], 0x99 / 255.0f, 1e-5f);
    EXPECT_NEAR(c24[3], 0.5f, 1e-2f);
}

TEST_F(FixedVariantTest, TheDynamicLightDrawsUnlitByTheTextureFactor) {
    auto* light = Make<eDynamicLightModelMtl>();
    light->m_color = mColor(0xFF336699u);
    m_info.m_fAlpha = 0.5f;
    eVideoPlatform::Lock(true);
    // Clearing the log first limits the counts below to calls made by Begin and DrawMesh.
    PlatD3D9ClearCallLog(m_pDevice);
    light->Begin(&m_camera, nullptr);
    light->DrawMesh(m_info, mMatrix4::Identity(), 1.0f, 0, mColor(0xFFFFFFFFu));
    const UINT lightCalls = PlatD3D9CountCalls(m_pDevice, "SetLight") +
                            PlatD3D9CountCalls(m_pDevice, "LightEnable") +
                            PlatD3D9CountCalls(m_pDevice, "SetMaterial");
    const DWORD factor = RenderState(D3DRS_TEXTUREFACTOR);
    const DWORD arg = StageState(0, D3DTSS_COLORARG2);
    light->End();
    eVideoPlatform::Lock(false);
    EXPECT_EQ(lightCalls, 0u);
    EXPECT_EQ(factor & 0x00FFFFFFu, 0x336699u);
    // The factor stores alpha as a byte, so 0.5 may become 127 or 128, and the tolerance of 1
    // admits both. The colour bytes are compared exactly.
    EXPECT_NEAR(double(factor >> 24), 127.5, 1.0);
    EXPECT_EQ(arg, DWORD(D3DTA_TFACTOR));
}

}  // namespace
