// The standard sprite, weather, particle and trail materials on the null backend: their state
// blocks, records and generators, and the constants and fixed-function states of their drawing
// entries against values computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/erender/espritemtlset.h"
#include "eengine/erender/estandardgeomtrailmtl.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/estandardweathereffectmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexcoordgen.h"
#include "modelmtltestkit.h"
#include "support/testasserts.h"

namespace {

// Builds the standard materials, runs their set-up and drawing entries, and reads the results back
// from their state blocks and from the device. BuildPlatformData turns a material's fields into
// its state block, shaders and generator, so the tests call it after changing a field that the
// set-up uses. Drawing tests go between Lock(true) and Lock(false), and a material that was
// selected is ended before the unlock. The shader path is checked through vertex constants c0-c3
// and c23-c26, the fixed path through transforms, stage states and the texture factor. Record
// tests write several objects into one file and read them back in the same order.
constexpr double STANDARD_TOLERANCE = 1e-5;

// A placement with two unequal angles and three different offsets, so that a transposed matrix, a
// swapped axis or a lost translation changes the result.
mMatrix4 Placed() {
    mMatrix4 m = mMatrix4::Identity();
    m.SetHeadingPitchRoll(20.0f, 10.0f, 0.0f);
    m.m_pos = mVector3(1.0f, 2.0f, 0.5f);
    return m;
}

// Adds the checks shared by both paths' tests to the model material kit, which supplies the
// device, camera and pool. The comparisons work on the constants the device holds after a drawing
// entry, not on the material's fields.
class StandardMtlTest : public cModelMtlTest {
protected:
    void ExpectRegister(int reg, float x, float y, float z, float w, const char* what) {
        const std::vector<float> got = VertexConstants(reg, 1);
        EXPECT_NEAR(got[0], x, STANDARD_TOLERANCE) << what;
        EXPECT_NEAR(got[1], y, STANDARD_TOLERANCE) << what;
        EXPECT_NEAR(got[2], z, STANDARD_TOLERANCE) << what;
        EXPECT_NEAR(got[3], w, STANDARD_TOLERANCE) << what;
    }
    // c0-c3 against transpose(world x view-projection).
    void ExpectClipMatrix(const mMatrix4& world, const char* what) {
        // Positions are row vectors here, multiplied by world first and view-projection second.
        // The product is transposed because each register must hold one column for the shader's
        // dot products to give one clip coordinate each.
        const cMat want = Transposed(Mul(MatOf(mMatrix44(world)), MatOf(m_camera.GetViewProjection())));
        EXPECT_LT(MatrixError(0, want), 1e-4) << what;
    }
    template <class F>
    void WriteFile(const char* name, F&& content) {
        // A failed Create leaves only this helper, not the calling test, which would then fail at
        // its own open. The file is closed before returning so that the test can open it for
        // reading.
        cFile file;
        ASSERT_TRUE(file.Create(Path(name).c_str()));
        content(file);
        file.Close();
    }
    bool ReadInto(const char* name, cBase* object) {
        cFile file;
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        const bool ok = object->Read(file, &m_pool);
        file.Close();
        return ok;
    }
    // The two materials with a generator: mode 1 makes one, another mode deletes it, and a copy
    // owns a clone of its own (each material deletes its own; a shared one would be freed twice).
    template <class T>
    void CheckGenerators(const char* name) {
        T* material = Make<T>();
        EXPECT_EQ(material->m_pTexCoordGen, nullptr) << name;
        // The mode alone changes nothing; the generator is made or deleted when the set-up runs.
        material->m_nTexCoordMode = 1;
        material->BuildPlatformData();
        ASSERT_NE(material->m_pTexCoordGen, nullptr) << name;
        eVertexShader* generated = material->m_pVertexShader;
        // A value that marks this generator, so the copy can be told from one that was merely
        // created anew with defaults.
        material->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLV].m_fBase = 0.75f;

        T* copy = Make<T>();
        copy->CopyFrom(material);
        ASSERT_NE(copy->m_pTexCoordGen, nullptr) << name;
        EXPECT_NE(copy->m_pTexCoordGen, material->m_pTexCoordGen) << name;
        EXPECT_EQ(copy->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLV].m_fBase, 0.75f) << name;
        // The clone must live in the copy's pool and not the source's, or its life would depend on
        // a pool the copy does not belong to.
        EXPECT_EQ(cMemPool::GetPool(copy->m_pTexCoordGen), cMemPool::GetPool(copy)) << name;

        material->m_nTexCoordMode = 0;
        material->BuildPlatformData();
        EXPECT_EQ(material->m_pTexCoordGen, nullptr) << name;
        // The set-up chooses the vertex shader by mode as well, so dropping the generator must
        // also drop the shader that went with it.
        EXPECT_NE(material->m_pVertexShader, generated) << name;
        EXPECT_NE(copy->m_pTexCoordGen, nullptr) << name << ": the copy keeps its own";
    }
    // Reads the value stored in the material's own block, which exists without the material being
    // selected; RenderState, by contrast, asks the device. The block must not be null.
    static uint32_t State(const eMaterial& material, int state) {
        return material.GetStateBlock()->GetState(state).nValue;
    }
};

// The same kit started with the /ffp option, which makes the materials draw through fixed-function
// states instead of shader constants.
class FixedStandardMtlTest : public StandardMtlTest {
protected:
    const char* Options() const override { return "/ffp"; }
};

TEST_F(StandardMtlTest, NewMaterialsBlendAndTakeTheirDepthStates) {
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    eStandardWeatherEffectMtl* weather = Make<eStandardWeatherEffectMtl>();
    eStandardParticleSystemMtl* particles = Make<eStandardParticleSystemMtl>();
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    EXPECT_EQ(sprite->m_nSpriteFlags, 0x18u);
    EXPECT_EQ(weather->m_nFlags, eGeomMtl::GMF_NODEPTHWRITE);
    EXPECT_EQ(particles->m_nFlags, eGeomMtl::GMF_NODEPTHWRITE);
    EXPECT_EQ(trail->m_nFlags, 0);
    // The sprite neither tests nor writes depth. Weather and particles carry the no-depth-write
    // flag and so only test, while the trail has no flags and does both.
    const struct {
        const char* name;
        eMaterial* material;
        uint32_t zEnable, zWrite, zFunc;
    } cases[] = {
        {"sprite", sprite, D3DZB_FALSE, FALSE, D3DCMP_LESS},
        {"weather", weather, D3DZB_TRUE, FALSE, D3DCMP_LESSEQUAL},
        {"particles", particles, D3DZB_TRUE, FALSE, D3DCMP_LESSEQUAL},
        {"trail", trail, D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL},
    };
    for (const auto& c : cases) {
        // Fatal, because State below would dereference a null block.
        ASSERT_NE(c.material->GetStateBlock(), nullptr) << c.name;
        EXPECT_EQ(State(*c.material, eStateBlock::STATE_ZENABLE), c.zEnable) << c.name;
        EXPECT_EQ(State(*c.material, eStateBlock::STATE_ZWRITEENABLE), c.zWrite) << c.name;
        EXPECT_EQ(State(*c.material, eStateBlock::STATE_ZFUNC), c.zFunc) << c.name;
        EXPECT_EQ(State(*c.material, eStateBlock::STATE_ALPHATESTENABLE), 0u) << c.name;
        EXPECT_EQ(State(*c.material, eStateBlock::STATE_SRCBLEND), uint32_t(D3DBLEND_SRCALPHA)) << c.name;
        EXPECT_EQ(State(*c.material, eStateBlock::STATE_DESTBLEND), uint32_t(D3DBLEND_INVSRCALPHA)) << c.name;
        EXPECT_NE(c.material->m_pVertexShader, nullptr) << c.name;
        EXPECT_NE(c.material->m_pPixelShader, nullptr) << c.name;
    }
    EXPECT_EQ(sprite->GetStateBlock()->GetVertexConstantCount(), 0u) << "the sprite loads c23 per draw";

    // The colour reaches c23 of the geom materials' blocks as red, green, blue, alpha.
    for (eGeomMtl* material : {static_cast<eGeomMtl*>(weather), static_cast<eGeomMtl*>(particles),
                               static_cast<eGeomMtl*>(trail)}) {
        // The colour is set through the concrete class, and the set-up is run again because the
        // block keeps its own converted copy of it.
        if (auto* p = DynamicCast<eStandardParticleSystemMtl>(material)) {
            p->m_color = mColor(0x40C08020u);
            p->BuildPlatformData();
        } else if (auto* w = DynamicCast<eStandardWeatherEffectMtl>(material)) {
            w->m_color = mColor(0x40C08020u);
            w->BuildPlatformData();
        } else if (auto* t = DynamicCast<eStandardGeomTrailMtl>(material)) {
            t->m_color = mColor(0x40C08020u);
            t->BuildPlatformData();
        }
        eStateBlock* block = material->GetStateBlock();
        ASSERT_EQ(block->GetVertexConstantCount(), 1u);
        EXPECT_EQ(block->GetVertexFirstRegister(), 23);
        const float* c = block->GetVertexConstants();
        // Packed colours are alpha, red, green, blue from the top byte down, so 0x40C08020 has red
        // 0xC0 and alpha 0x40; in the register alpha comes last.
        EXPECT_NEAR(c[0], 0xC0 / 255.0, STANDARD_TOLERANCE);
        EXPECT_NEAR(c[1], 0x80 / 255.0, STANDARD_TOLERANCE);
        EXPECT_NEAR(c[2], 0x20 / 255.0, STANDARD_TOLERANCE);
        EXPECT_NEAR(c[3], 0x40 / 255.0, STANDARD_TOLERANCE);
    }

    // Flags and blend modes are taken again by the set-up.
    particles->m_nFlags = eGeomMtl::GMF_ALPHATEST | eGeomMtl::GMF_NODEPTHTEST;
    particles->m_nBlendMode = 2;
    particles->BuildPlatformData();
    EXPECT_EQ(State(*particles, eStateBlock::STATE_ALPHATESTENABLE), 1u);
    EXPECT_EQ(State(*particles, eStateBlock::STATE_ZENABLE), uint32_t(D3DZB_FALSE));
    EXPECT_EQ(State(*particles, eStateBlock::STATE_ZWRITEENABLE), uint32_t(TRUE));
    EXPECT_EQ(State(*particles, eStateBlock::STATE_DESTBLEND), uint32_t(D3DBLEND_ONE));
}

TEST_F(StandardMtlTest, BadBlendModesAndMissingVideoPoolsAreReported) {
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    sprite->m_nBlendMode = 7;
    EXPECT_ASSERTS(sprite->BuildPlatformData(), "unsupported blend mode");
    EXPECT_EQ(State(*sprite, eStateBlock::STATE_SRCBLEND), uint32_t(D3DBLEND_SRCALPHA)) << "left as it was";

    cStaticMemPool bare{"Bare", 0x4000, 0};
    // The capture has to be in place before the material is constructed, since the constructor
    // itself looks for the video pool and asserts.
    cLogCapture log;
    auto* lonely = new (bare.GetAllocator()->Alloc(sizeof(eStandardParticleSystemMtl), 16, "test", __LINE__))
        eStandardParticleSystemMtl;
    EXPECT_TRUE(log.Asserted("pVideoPool != NULL"));
    EXPECT_NE(lonely->GetStateBlock(), nullptr) << "made in the material's own pool instead";
    // Deleted while its pool still exists; bare is a local and goes at the end of the test.
    delete lonely;
}

TEST_F(StandardMtlTest, RecordsReadBackWithTheirPlatformBlocks) {
    eTextureMap* texture = Make<eTextureMap>();
    eTextureMap* second = Make<eTextureMap>();
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    sprite->m_hTextures[0] = texture;
    sprite->m_hTextures[1] = second;
    sprite->m_nSpriteFlags = 0x01;
    sprite->m_color = mColor(0x80FF4020u);
    sprite->m_nTexCoordMode = eStandardSpriteMtl::TEXCOORD_GENERATED;
    // The generator does not exist until the set-up has run in the generated mode, so its waves
    // can only be set after this call. The trail below follows the same order.
    sprite->BuildPlatformData();
    sprite->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase = 0.25f;
    eStandardWeatherEffectMtl* weather = Make<eStandardWeatherEffectMtl>();
    weather->m_hTextures[0] = texture;
    weather->m_color = mColor(0x11223344u);
    eStandardParticleSystemMtl* particles = Make<eStandardParticleSystemMtl>();
    particles->m_hTextures[0] = second;
    particles->m_nLayer = 4;
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    trail->m_hTextures[0] = texture;
    trail->m_color = mColor(0x55667788u);
    trail->m_nTexCoordMode = eStandardGeomTrailMtl::TEXCOORD_GENERATED;
    trail->BuildPlatformData();
    trail->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_ROTATION].m_fBase = 0.5f;
    eSpriteMtlSet* set = Make<eSpriteMtlSet>();
    set->m_materials.Add(sprite);

    // This order is the layout of the file. The records are read one after another from a single
    // stream, so the copies must be listed by class in the same order.
    cBase* sources[] = {sprite, weather, particles, trail, set};
    WriteFile("standard.mtl", [&](cFile& file) {
        for (cBase* source : sources) source->Write(file);
    });
    // Started before the reads so that a platform block a reader did not expect would be caught as
    // an assertion.
    cLogCapture log;
    eStandardSpriteMtl* sprite2 = Make<eStandardSpriteMtl>();
    eStandardWeatherEffectMtl* weather2 = Make<eStandardWeatherEffectMtl>();
    eStandardParticleSystemMtl* particles2 = Make<eStandardParticleSystemMtl>();
    eStandardGeomTrailMtl* trail2 = Make<eStandardGeomTrailMtl>();
    eSpriteMtlSet* set2 = Make<eSpriteMtlSet>();
    cBase* copies[] = {sprite2, weather2, particles2, trail2, set2};
    cFile file;
    ASSERT_TRUE(file.Open(Path("standard.mtl").c_str()));
    for (cBase* copy : copies) EXPECT_TRUE(copy->Read(file, &m_pool)) << copy->GetType()->GetTypeName();
    file.Close();
    EXPECT_TRUE(log.Assertions().empty()) << "every record carries the platform block its reader expects";
    // The handles are references (resolved by the pack loader); the fields after them read in place.

    EXPECT_EQ(sprite2->m_nSpriteFlags, 0x01u);
    EXPECT_EQ(sprite2->m_color.GetPacked(), 0x80FF4020u);
    ASSERT_NE(sprite2->m_pTexCoordGen, nullptr);
    EXPECT_EQ(sprite2->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase, 0.25f);
    EXPECT_EQ(State(*sprite2, eStateBlock::STATE_ALPHATESTENABLE), 1u) << "prepared after the read";
    EXPECT_EQ(weather2->m_color.GetPacked(), 0x11223344u);
    // The source's colour was set without running its set-up again, yet the copy's first constant
    // is red, 0x22 / 255: reading prepares the block from the colour field.
    EXPECT_NEAR(weather2->GetStateBlock()->GetVertexConstants()[0], 0x22 / 255.0, STANDARD_TOLERANCE);
    EXPECT_EQ(particles2->m_nLayer, 4);
    EXPECT_EQ(trail2->m_color.GetPacked(), 0x55667788u);
    ASSERT_NE(trail2->m_pTexCoordGen, nullptr);
    EXPECT_EQ(trail2->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_ROTATION].m_fBase, 0.5f);
    // Two materials in the same mode hold the same shader object, so shaders are shared and not
    // made per material.
    EXPECT_EQ(trail2->m_pVertexShader, trail->m_pVertexShader);
    EXPECT_EQ(set2->m_materials.GetSize(), 1);
}

TEST_F(StandardMtlTest, VersionsAndPlatformBlocksAreChecked) {
    eStandardParticleSystemMtl* source = Make<eStandardParticleSystemMtl>();
    source->m_color = mColor(0xFF00FF00u);
    // All three records share one file, so the later reads also show that a refused record leaves
    // the stream at the start of the next one.
    WriteFile("versions.mtl", [&](cFile& file) {
        cWriteBlock sprite(file, 1);  // a sprite record of version 1
        sprite.End();
        cWriteBlock trail(file, 3);  // a trail record of version 3
        trail.End();
        // A particle record whose platform block is of version 0: reported, the read stands.
        cWriteBlock particles(file, 1);
        // The particle record by hand: the parent class's record, the texture handle, then the
        // nested platform block. The colour belongs to the parent's part, which is why it survives
        // a bad platform block.
        source->eParticleSystemMtl::Write(file);
        particles << source->m_hTextures[0];
        cWriteBlock platform(file, 0);
        platform.End();
        particles.End();
    });
    cLogCapture log;
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    eStandardParticleSystemMtl* particles = Make<eStandardParticleSystemMtl>();
    cFile file;
    ASSERT_TRUE(file.Open(Path("versions.mtl").c_str()));
    // An unknown version of the record itself fails the read; an unknown version of the platform
    // block inside it asserts but still returns true.
    EXPECT_FALSE(sprite->Read(file, &m_pool));
    EXPECT_FALSE(trail->Read(file, &m_pool));
    EXPECT_TRUE(particles->Read(file, &m_pool));
    file.Close();
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eStandardSpriteMtl]. FileVersion: [1/2]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eStandardGeomTrailMtl]. FileVersion: [3/2]"));
    EXPECT_TRUE(log.Asserted(
        "gc_bAssertFalse",
        "Platform read failed for object of type: [eStandardParticleSystemMtl]. FileVersion: [0/1]"));
    EXPECT_EQ(particles->m_color.GetPacked(), 0xFF00FF00u);
}

TEST_F(StandardMtlTest, GeneratorsFollowTheModeAndCopiesCloneThem) {
    CheckGenerators<eStandardSpriteMtl>("sprite");
    CheckGenerators<eStandardGeomTrailMtl>("trail");

    // A record of mode 1 without a generator reads with a new one, and mode 0 loses it.
    eStandardGeomTrailMtl* source = Make<eStandardGeomTrailMtl>();
    WriteFile("modes.mtl", [&](cFile& file) {
        source->m_nTexCoordMode = 1;
        source->Write(file);  // no generator: the set-up has not run since the mode changed
        source->m_nTexCoordMode = 0;
        // With mode 0 the set-up settles the source without a generator; mode 1 and a second run
        // then give it one, and the last change of mode is left without a set-up so that the
        // generator is still there when written.
        source->BuildPlatformData();
        source->m_nTexCoordMode = 1;
        source->BuildPlatformData();
        source->m_nTexCoordMode = 0;
        source->Write(file);  // mode 0 with a generator
    });
    eStandardGeomTrailMtl* first = Make<eStandardGeomTrailMtl>();
    eStandardGeomTrailMtl* second = Make<eStandardGeomTrailMtl>();
    // The second reader starts out with a generator, so finding none afterwards proves that
    // reading a mode 0 record deletes it.
    second->m_nTexCoordMode = 1;
    second->BuildPlatformData();
    cFile file;
    ASSERT_TRUE(file.Open(Path("modes.mtl").c_str()));
    EXPECT_TRUE(first->Read(file, &m_pool));
    EXPECT_TRUE(second->Read(file, &m_pool));
    file.Close();
    EXPECT_NE(first->m_pTexCoordGen, nullptr);
    EXPECT_EQ(second->m_pTexCoordGen, nullptr);
}

TEST_F(StandardMtlTest, WeatherRampsFadeOverTheirRanges) {
    eStandardWeatherEffectMtl* weather = Make<eStandardWeatherEffectMtl>();
    eVideoPlatform::Lock(true);
    // Each ramp is distance times x plus y. Fading out from 10 to 20 gives a slope of -1/10 and an
    // offset of 20/10: at 10 that is -1 + 2 = 1, at 20 it is -2 + 2 = 0. Fading in from 0 to 2 has
    // slope 1/2 and offset 0.
    weather->BeginWeather(&m_camera, Placed(), 0.5f, 0.0f, 2.0f, 10.0f, 20.0f);
    ExpectClipMatrix(Placed(), "weather");
    ExpectRegister(24, 0.5f, 1.0f, 1.0f, 0.0f, "c24");
    ExpectRegister(25, -0.1f, 2.0f, 0.0f, 0.0f, "out from 10 to 20");
    ExpectRegister(26, 0.5f, 0.0f, 0.0f, 0.0f, "in from 0 to 2: 1 at 2, 0 at 0");
    // Empty ranges do not fade (and do not divide by zero).
    weather->BeginWeather(&m_camera, Placed(), 1.0f, 3.0f, 3.0f, 7.0f, 7.0f);
    ExpectRegister(25, 0.0f, 1.0f, 0.0f, 0.0f, "empty fade-out");
    ExpectRegister(26, 0.0f, 1.0f, 0.0f, 0.0f, "empty fade-in");
    eVideoPlatform::Lock(false);
}

TEST_F(StandardMtlTest, SpritesLoadTheTransformAndTheTintedColour) {
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    sprite->m_color = mColor(0x80FF8040u);
    eVideoPlatform::Lock(true);
    sprite->Select(&m_camera, nullptr);
    sprite->BeginSprite(&m_camera, Placed(), mColor(0xFF4080FFu), 0.25f);
    ExpectClipMatrix(Placed(), "sprite");
    ExpectRegister(24, 0.25f, 1.0f, 1.0f, 0.0f, "c24");
    // The product is taken per channel in whole numbers and rounded down: green is 0x80 * 0x80 /
    // 255 = 64. Red and blue also come to 64 and alpha to 128. The separate 0.25 is not multiplied
    // in here; it goes to c24.
    ExpectRegister(23, 0x40 / 255.0f, (0x80 * 0x80 / 255) / 255.0f, (0xFF * 0x40 / 255) / 255.0f,
                   (0xFF * 0x80 / 255) / 255.0f, "colour x m_color");
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), uint32_t(D3DZB_FALSE));
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), uint32_t(FALSE));
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), uint32_t(D3DCULL_NONE));
    // Without a camera the quads are placed on the screen.
    eCamera screen;
    // A second camera set to the screen projection supplies the expected matrix, so the null
    // camera case is held to the same placement.
    screen.SetScreenOrtho(nullptr);
    sprite->BeginSprite(nullptr, Placed(), mColor(0xFFFFFFFFu), 1.0f);
    const cMat want = Transposed(Mul(MatOf(mMatrix44(Placed())), MatOf(screen.GetViewProjection())));
    EXPECT_LT(MatrixError(0, want), 1e-4);
    eMaterial::EndCurrent();
    eVideoPlatform::Lock(false);
}

TEST_F(StandardMtlTest, GeomBatchesLoadTheirTransformAlphaAndScale) {
    eStandardParticleSystemMtl* particles = Make<eStandardParticleSystemMtl>();
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    eVideoPlatform::Lock(true);
    for (eGeomMtl* material : {static_cast<eGeomMtl*>(particles), static_cast<eGeomMtl*>(trail)}) {
        const char* name = material->GetType()->GetTypeName();
        material->Select(&m_camera, nullptr);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), uint32_t(D3DCULL_CW)) << name;
        // On the shader path the scale of 2 travels in c24.y beside the alpha, and the matrix in
        // c0-c3 stays unscaled.
        eGeomTrailMtl::SetupRibbonDraw(material, &m_camera, Placed(), 2.0f, 0.5f);
        ExpectClipMatrix(Placed(), name);
        ExpectRegister(24, 0.5f, 2.0f, 1.0f, 0.0f, name);
        eMaterial::EndCurrent();
    }
    // No set-up follows this change: the culling is decided each time the material is selected.
    trail->m_nDoubleSided = 1;
    trail->Select(&m_camera, nullptr);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), uint32_t(D3DCULL_NONE)) << "double-sided";
    eMaterial::EndCurrent();
    eVideoPlatform::Lock(false);
}

TEST_F(FixedStandardMtlTest, TheFixedPathTakesTheWorldTransformAndTextureFactor) {
    eStandardParticleSystemMtl* particles = Make<eStandardParticleSystemMtl>();
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    sprite->m_color = mColor(0xFF808080u);
    eStandardWeatherEffectMtl* weather = Make<eStandardWeatherEffectMtl>();
    eVideoPlatform::Lock(true);
    particles->Select(&m_camera, nullptr);
    // Stage 0 takes the texture factor as its second colour argument, stage 1 takes its own
    // texture, and the disabled stage 2 ends the chain.
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), uint32_t(D3DTA_TFACTOR));
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), uint32_t(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(2, D3DTSS_COLOROP), uint32_t(D3DTOP_DISABLE));
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), uint32_t(D3DTTFF_DISABLE));
    particles->SetupDraw(&m_camera, Placed(), 2.0f, 0.5f);
    D3DMATRIX world;
    m_pDevice->GetTransform(D3DTS_WORLD, &world);
    // With no shader to apply it, the scale has to be part of the world matrix. Only the three
    // axis rows are multiplied; scaling the fourth would move the object.
    const cMat want = ScaledRows(MatOf(mMatrix44(Placed())), 2.0, 2.0, 2.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(world.m[r][c], want[r][c], 1e-5) << r << c;
    // 255 * 0.5 = 127.5 is cut to 127, or 0x7F, while the colour channels stay white.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x7FFFFFFFu) << "white, its alpha halved";

    sprite->Select(&m_camera, nullptr);
    sprite->BeginSprite(&m_camera, Placed(), mColor(0xFFFF4000u), 0.5f);
    // The tint comes first: red 0xFF * 0x80 / 255 = 0x80, green 0x40 * 0x80 / 255 = 0x20, blue 0.
    // Alpha is then 255 * 0.5, cut to 0x7F.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x7F802000u) << "tinted, then its alpha scaled";
    weather->Select(&m_camera, nullptr);
    weather->BeginWeather(&m_camera, Placed(), 0.25f, 0.0f, 1.0f, 5.0f, 6.0f);
    // 255 * 0.25 = 63.75 is cut to 63, or 0x3F.
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x3FFFFFFFu);
    eMaterial::EndCurrent();
    eVideoPlatform::Lock(false);
}

TEST_F(FixedStandardMtlTest, GeneratedTrailCoordinatesUseTheSecondStageTransform) {
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    trail->m_nTexCoordMode = 1;
    trail->BuildPlatformData();
    trail->m_pTexCoordGen->m_nMode = eTexCoordGen::MODE_TRANSFORM;
    trail->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase = 0.25f;
    trail->m_pTexCoordGen->m_waves[eTexCoordGen::WAVE_SCROLLV].m_fBase = 0.5f;
    mMatrix44 expected(mMatrix4::Identity());
    // Evaluated at the same global time that the selection uses; if the clock moved between the
    // two, the matrices could differ.
    trail->m_pTexCoordGen->Evaluate(eTexCoordGen::s_globalTime, expected);
    eVideoPlatform::Lock(true);
    trail->Select(&m_camera, nullptr);
    D3DMATRIX m;
    m_pDevice->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 1), &m);
    // Direct3D treats a two-component coordinate as (u, v, 1), so the scroll must sit in the third
    // row of the texture matrix, although the generator puts it in the fourth.
    EXPECT_FLOAT_EQ(m.m[2][0], expected[3].x);
    EXPECT_FLOAT_EQ(m.m[2][1], expected[3].y);
    EXPECT_FLOAT_EQ(m.m[0][0], expected[0].x);
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), uint32_t(D3DTTFF_COUNT2));
    // The second stage transforms coordinate set 0, so the trail's vertices need no second set.
    EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 0u);
    eMaterial::EndCurrent();
    trail->m_nTexCoordMode = 0;
    trail->BuildPlatformData();
    trail->Select(&m_camera, nullptr);
    // Selecting in the plain mode has to switch the transform off again, or the device would go on
    // applying the earlier matrix.
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), uint32_t(D3DTTFF_DISABLE));
    eMaterial::EndCurrent();
    eVideoPlatform::Lock(false);
}

// The effect-material fuzz target's seeds are these records: the class's index, then the object
// file after its header. KG_UPDATE_SEEDS=1 rewrites them; otherwise they must still match.
TEST_F(StandardMtlTest, FuzzSeedsAreTheClassesOwnRecords) {
    eTextureMap* texture = Make<eTextureMap>();
    texture->SetName("Seed");
    auto* sprite = Make<eStandardSpriteMtl>();
    sprite->m_hTextures[0] = texture;
    // The generated mode and the set-up put a generator into the sprite's record, so the seed
    // covers that part of the format too; the trail is treated alike.
    sprite->m_nTexCoordMode = 1;
    sprite->BuildPlatformData();
    auto* trail = Make<eStandardGeomTrailMtl>();
    trail->m_nTexCoordMode = 1;
    trail->BuildPlatformData();
    auto* set = Make<eSpriteMtlSet>();
    set->m_materials.Add(sprite);
    const struct {
        const char* name;
        // Becomes the first byte of the seed, so it has to agree with the fuzz target's own
        // numbering; the set is 5, not the next number after the trail.
        uint8_t kind;  // the target's class index
        cBase* object;
    } seeds[] = {{"sprite", 0, sprite},
                 {"weather", 1, Make<eStandardWeatherEffectMtl>()},
                 {"particles", 2, Make<eStandardParticleSystemMtl>()},
                 {"trail", 3, trail},
                 {"set", 5, set}};
    const std::string corpus = std::string(KG_GOLDEN_DIR) + "/../../fuzz/corpus/eengine_effectmtl/";
    const char* update = std::getenv("KG_UPDATE_SEEDS");
    for (size_t i = 0; i < std::size(seeds); ++i) {
        WriteFile("seed.mtl", [&](cFile& file) { seeds[i].object->Write(file); });
        std::FILE* f = std::fopen(Path("seed.mtl").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string bytes(1, char(seeds[i].kind));
        // The header is skipped because a seed holds only the class index and the record itself.
        std::fseek(f, 8, SEEK_SET);  // the object-file header
        // The character is kept as an int so that a 0xFF byte in the record is not taken for the
        // end of the file.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(char(c));
        std::fclose(f);
        const std::string path = corpus + seeds[i].name;
        if (update && std::string(update) == "1") {
            f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr) << path;
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            // An updating run writes the seeds and compares nothing.
            continue;
        }
        f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::string stored;
        for (int c; (c = std::fgetc(f)) != EOF;) stored.push_back(char(c));
        std::fclose(f);
        // Compared byte for byte, so any change to what these classes write fails here until the
        // seeds are rewritten.
        EXPECT_EQ(stored, bytes) << seeds[i].name;
    }
}

}  // namespace
