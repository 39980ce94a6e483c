// Particle system templates and systems: the records with their old versions and clamps, the update
// rules (emission, death, pauses, durations, instancing, local space), closed forms of the motion,
// colour and fades, a run-then-hash scene, and the quads that culling and drawing produce.
#include "eengine/emodels/eparticlesystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamerabins.h"
#include "effecttestkit.h"

namespace {

using Tmpl = eParticleSystemTemplate;

// Xors each byte in before multiplying, as FNV-1a does. The running hash is passed in and
// returned, so calls can be chained and their order counts.
uint64_t Fnv(uint64_t h, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}
template <class T>
uint64_t FnvValue(uint64_t h, const T& value) {
    return Fnv(h, &value, sizeof(value));
}
uint64_t HashVector(uint64_t h, const mVector3& v) {
    h = FnvValue(h, v.x);
    h = FnvValue(h, v.y);
    return FnvValue(h, v.z);
}
// Every field of every live particle, in slot order.
uint64_t HashParticles(const eParticleSystem& system, uint64_t h = 0xCBF29CE484222325ull) {
    const cArray<eParticle>& pool = system.GetParticles();
    // Only the first m_nCount slots are live. Slots behind them may still hold values of dead
    // particles, which must not affect the hash.
    for (int i = 0; i < system.GetState().m_nCount; ++i) {
        const eParticle& p = pool[i];
        h = HashVector(h, p.m_position);
        h = HashVector(h, p.m_velocity);
        h = FnvValue(h, p.m_fSize);
        h = FnvValue(h, p.m_age.GetTicks());
        h = FnvValue(h, p.m_lifetime.GetTicks());
        h = FnvValue(h, p.m_fRotationSpeed);
        h = FnvValue(h, p.m_fRotation);
        h = FnvValue(h, p.m_color.GetPacked());
        h = FnvValue(h, p.m_nFrame);
    }
    return FnvValue(h, system.GetState().m_nCount);
}

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z);
    return m;
}

// The settings of a version-9 record in its order; older versions leave out what they lack.
void WriteSettings(cWriteBlock& b, const Tmpl& t, uint32_t version) {
    // Field order and field types are the file format here, since nothing in the stream names a
    // setting. A setting written out of place would shift everything after it.
    b << t.m_bLocal << t.m_bInstanced << t.m_nMaxParticles << t.m_emissionDuration << t.m_vSpawnBox
      << t.m_hMaterial << t.m_bAnimatedFrames << t.m_bRandomStartFrame << t.m_nFrameColumns << t.m_nFrameRows
      << t.m_nFrameRate << t.m_nFirstFrame << t.m_nLastFrame << t.m_nOrientation << t.m_bRotateToVelocity
      << t.m_fReservedAngle << t.m_fStretchFactor << t.m_fMinStretch << t.m_fMaxStretch << t.m_lifetime
      << t.m_fLifetimeVariance << t.m_nEmissionRate << t.m_fRateVariance << t.m_fHeadingSpread
      << t.m_fPitchSpread << t.m_fGravityFactor << t.m_fWindFactor << t.m_fStartSpeed << t.m_fSpeedVariance
      << t.m_fEndSpeed << t.m_fMaxSpeed << t.m_bRandomStartRotation << t.m_fRotationSpeed
      << t.m_fRotationSpeedVariance << t.m_nRotationDirection << t.m_pulsePeriod << t.m_pulseRamp
      << t.m_startColor << t.m_endColor << t.m_fStartSize << t.m_fSizeVariance << t.m_fEndSize;
    // Version 5 has no width factor; a reader has to leave the default of 1 in place and go
    // straight on to the fade times.
    if (version >= 6) b << t.m_fWidthFactor;
    b << t.m_fadeInTime << t.m_fadeOutTime << t.m_bJitter << t.m_vJitterAmount << t.m_jitterInterval
      << t.m_bAttractor << t.m_fAttractorStrength << t.m_vAttractorPosition;
}

// Every setting as text, for comparing two templates field by field.
std::vector<std::pair<const char*, std::string>> Settings(const Tmpl& t) {
    // Floats become text with six decimals, so differences below about a millionth don't show.
    // Test values have to differ from the defaults by more than that.
    auto f = [](float v) { return std::to_string(v); };
    auto u = [](uint64_t v) { return std::to_string(v); };
    auto v3 = [&](const mVector3& v) { return f(v.x) + "," + f(v.y) + "," + f(v.z); };
    auto tm = [&](cTime time) { return u(uint32_t(time.GetTicks())); };
    // A new setting has to be added here, in SetAwayFromDefaults and in WriteSettings, or the
    // round trip won't notice that it gets lost. The material counts only as present or absent, so
    // a test that cares which one it is must compare the pointers.
    return {{"instanced", u(t.m_bInstanced)},
            {"local", u(t.m_bLocal)},
            {"max particles", u(t.m_nMaxParticles)},
            {"duration", tm(t.m_emissionDuration)},
            {"spawn box", v3(t.m_vSpawnBox)},
            {"gravity", f(t.m_fGravityFactor)},
            {"wind", f(t.m_fWindFactor)},
            {"material", u(t.m_hMaterial.Get() != nullptr)},
            {"animated", u(t.m_bAnimatedFrames)},
            {"random frame", u(t.m_bRandomStartFrame)},
            {"columns", u(t.m_nFrameColumns)},
            {"rows", u(t.m_nFrameRows)},
            {"frame rate", u(t.m_nFrameRate)},
            {"first frame", u(t.m_nFirstFrame)},
            {"last frame", u(t.m_nLastFrame)},
            {"attractor", u(t.m_bAttractor)},
            {"attractor strength", f(t.m_fAttractorStrength)},
            {"attractor position", v3(t.m_vAttractorPosition)},
            {"orientation", u(t.m_nOrientation)},
            {"rotate to velocity", u(t.m_bRotateToVelocity)},
            {"reserved angle", f(t.m_fReservedAngle)},
            {"stretch", f(t.m_fStretchFactor)},
            {"min stretch", f(t.m_fMinStretch)},
            {"max stretch", f(t.m_fMaxStretch)},
            {"lifetime", tm(t.m_lifetime)},
            {"lifetime variance", f(t.m_fLifetimeVariance)},
            {"rate", u(t.m_nEmissionRate)},
            {"rate variance", f(t.m_fRateVariance)},
            {"heading spread", f(t.m_fHeadingSpread)},
            {"pitch spread", f(t.m_fPitchSpread)},
            {"start speed", f(t.m_fStartSpeed)},
            {"end speed", f(t.m_fEndSpeed)},
            {"speed variance", f(t.m_fSpeedVariance)},
            {"max speed", f(t.m_fMaxSpeed)},
            {"random rotation", u(t.m_bRandomStartRotation)},
            {"rotation speed", f(t.m_fRotationSpeed)},
            {"rotation variance", f(t.m_fRotationSpeedVariance)},
            {"rotation direction", u(t.m_nRotationDirection)},
            {"pulse period", tm(t.m_pulsePeriod)},
            {"pulse ramp", tm(t.m_pulseRamp)},
            {"start colour", u(t.m_startColor.GetPacked())},
            {"end colour", u(t.m_endColor.GetPacked())},
            {"start size", f(t.m_fStartSize)},
            {"end size", f(t.m_fEndSize)},
            {"size variance", f(t.m_fSizeVariance)},
            {"width factor", f(t.m_fWidthFactor)},
            {"fade in", tm(t.m_fadeInTime)},
            {"fade out", tm(t.m_fadeOutTime)},
            {"jitter", u(t.m_bJitter)},
            {"jitter amount", v3(t.m_vJitterAmount)},
            {"jitter interval", tm(t.m_jitterInterval)}};
}

// Every setting away from its default (instanced aside: it forces local and the duration).
void SetAwayFromDefaults(Tmpl& t, eMaterial* material) {
    // The values have to survive reading unchanged as well as differ from the defaults: 77
    // particles and frames 3 to 6 stay below the limits at which the reader clamps.
    t.m_bLocal = true;
    t.m_nMaxParticles = 77;
    t.m_emissionDuration = cTime(1234);
    t.m_vSpawnBox.Set(1, 2, 3);
    t.m_fGravityFactor = 0.5f;
    t.m_fWindFactor = 0.25f;
    t.m_hMaterial = material;
    t.m_bAnimatedFrames = true;
    t.m_bRandomStartFrame = true;
    t.m_nFrameColumns = 4;
    t.m_nFrameRows = 2;
    t.m_nFrameRate = 12;
    t.m_nFirstFrame = 3;
    t.m_nLastFrame = 6;
    t.m_bAttractor = true;
    t.m_fAttractorStrength = 2.5f;
    t.m_vAttractorPosition.Set(4, 5, 6);
    t.m_nOrientation = 3;
    t.m_bRotateToVelocity = true;
    t.m_fReservedAngle = 45.0f;
    t.m_fStretchFactor = 2.0f;
    t.m_fMinStretch = 0.2f;
    t.m_fMaxStretch = 7.0f;
    t.m_lifetime = cTime(900);
    t.m_fLifetimeVariance = 10.0f;
    t.m_nEmissionRate = 44;
    t.m_fRateVariance = 5.0f;
    t.m_fHeadingSpread = 30.0f;
    t.m_fPitchSpread = 20.0f;
    t.m_fStartSpeed = 3.0f;
    t.m_fEndSpeed = 4.0f;
    t.m_fSpeedVariance = 6.0f;
    t.m_fMaxSpeed = 9.0f;
    t.m_bRandomStartRotation = true;
    t.m_fRotationSpeed = 90.0f;
    t.m_fRotationSpeedVariance = 7.0f;
    t.m_nRotationDirection = 1;
    t.m_pulsePeriod = cTime(300);
    t.m_pulseRamp = cTime(60);
    t.m_startColor = mColor(0x80112233u);
    t.m_endColor = mColor(0x40445566u);
    t.m_fStartSize = 0.5f;
    t.m_fEndSize = 1.5f;
    t.m_fSizeVariance = 8.0f;
    t.m_fWidthFactor = 1.5f;
    t.m_fadeInTime = cTime(30);
    t.m_fadeOutTime = cTime(40);
    t.m_bJitter = true;
    t.m_vJitterAmount.Set(0.1f, 0.2f, 0.3f);
    t.m_jitterInterval = cTime(50);
}

// Common ground for the record, update and drawing tests. Template gives a quiet template, the
// test changes its settings, and only then does System initialize it and create an instance. Run
// advances a system, and Drawn culls and draws it and returns the vertices. Left at their
// defaults, templates hold 10 particles and emit 30 a second, which is one every 20 ticks at 600
// ticks a second; many expected counts below rest on these numbers.
class ParticleTest : public cEffectTest {
public:
    void SetUp() override {
        cEffectTest::SetUp();
        if (HasFatalFailure()) return;
        // Both random generators and the frame counter are global, so they are set for each test
        // to keep results independent of the tests that ran before.
        cRandSetState(66, 0);
        cGameRandSetState(66, 0);
        eVideo::SetFrameCounter(1);
    }
    void TearDown() override {
        // The systems were created in m_effectPool, which is destroyed before m_systems because it
        // is declared later. They have to be deleted here, while the pool exists.
        m_systems.clear();
        m_bins.reset();
        cEffectTest::TearDown();
    }
    // A template with quiet motion: no gravity, speeds 0, one spawn point.
    Tmpl* Template() {
        Tmpl* t = Make<Tmpl>();
        t->m_fStartSpeed = t->m_fEndSpeed = 0.0f;
        return t;
    }
    eParticleSystem* System(Tmpl* t, const mMatrix4& at = mMatrix4::Identity()) {
        // Settings such as the pool size and the instanced flag must be final before this call.
        // The returned pointer stays owned by m_systems, so tests must not delete it.
        t->Initialize(&m_effectPool, false);
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_effectPool, nullptr, t, &slot);
        auto* system = static_cast<eParticleSystem*>(slot);
        m_systems.emplace_back(system);
        system->SetLocalToWorld(at);
        return system;
    }
    // Gives write access to a slot of the pool. The reference names the slot and not the particle:
    // when a particle dies, the last one is moved into its place.
    static eParticle& Particle(eParticleSystem* system, int i) {
        return const_cast<eParticle&>(system->GetParticles()[i]);
    }
    // The default step of 20 ticks is a thirtieth of a second, the length of one emission interval
    // at the default rate.
    void Run(eParticleSystem* system, int updates, int ticks = 20) {
        for (int i = 0; i < updates; ++i) system->Update(cTime(ticks));
    }
    // Keeps the same bins for the whole test, so entries of several culls add up. Drawn replaces
    // them instead.
    eCameraBins& Bins() {
        if (!m_bins) m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        return *m_bins;
    }
    // The vertices of one cull and draw of the system through the camera.
    std::vector<SpriteVertex> Drawn(eParticleSystem* system, eCamera& camera) {
        // New bins and a new stamp make each call a pass of its own, so a system can be drawn
        // repeatedly and entry 0 always belongs to this call.
        m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        system->Cull(++m_nStamp, &camera, nullptr, m_bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        EXPECT_EQ(m_bins->GetCount(), 1);
        // The function returns a value, so a fatal check can't be used here. Returning no vertices
        // avoids reading a missing entry, and the callers' size checks fail.
        if (m_bins->GetCount() != 1) return {};
        // The mark is taken before the material is selected and the quads are written, so
        // WrittenSince returns just the vertices of this draw, four for each particle.
        const int32_t mark = StreamMark();
        m_bins->GetEntry(0).m_pMaterial->Select(&camera, nullptr);
        system->Draw(m_bins->GetEntry(0));
        return WrittenSince(mark);
    }

    struct Deleter {
        void operator()(eParticleSystem* s) const { delete s; }
    };
    std::vector<std::unique_ptr<eParticleSystem, Deleter>> m_systems;
    cStaticMemPool m_effectPool{"EffectTest", 0x400000, 0};
    std::unique_ptr<eCameraBins> m_bins;
    int m_nStamp = 0;
};

// ---- template records ----

TEST_F(ParticleTest, TemplateRoundTripKeepsEverySetting) {
    // The group has to be installed before the material joins it below.
    InstallMaterialGroup();
    TestParticleMtl* material = static_cast<TestParticleMtl*>(nullptr);
    {
        // The material is built in pool memory and added to its group under a GUID. The record can
        // then refer to it, and reading finds this same object again, which the pointer check
        // further down confirms.
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(TestParticleMtl), 16, "test", __LINE__);
        material = new (memory) TestParticleMtl();
        cGroup* group = m_pFactory->FindGroup(material->GetType());
        ASSERT_TRUE(group && group->AddObject(material, cGUID(0x50415200, 1), false, true));
    }
    Tmpl defaults;
    Tmpl* source = Make<Tmpl>();
    SetAwayFromDefaults(*source, material);
    const auto before = Settings(defaults), written = Settings(*source);
    // Guards the test itself: a setting still at its default would compare equal after reading
    // even if the record had dropped it.
    for (size_t i = 0; i < written.size(); ++i)
        if (std::string(written[i].first) != "instanced") {
            EXPECT_NE(before[i].second, written[i].second) << written[i].first << " is still its default";
        }
    WriteRecord("tmpl.obj", [&](cFile& f) { source->Write(f); });
    Tmpl* read = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("tmpl.obj", *read));
    EXPECT_EQ(Settings(*read), written);
    EXPECT_EQ(read->GetMaterial(), material);
    EXPECT_EQ(read->m_sharedParticles.GetSize(), 0);  // not instanced: no shared pool

    Tmpl* copy = Make<Tmpl>();
    // Copies the template that was read, so CopyFrom is held to the same complete list of settings
    // as the record.
    copy->CopyFrom(read);
    EXPECT_EQ(Settings(*copy), written);
}

TEST_F(ParticleTest, InstancedTemplateReadsAsLocalForeverWithASharedPool) {
    // The source contradicts itself on purpose: instanced, yet not local and with a duration of
    // 600 ticks. After reading, the instanced flag wins, so local is on, the duration is 0 and the
    // shared pool has 12 slots, none of them live.
    Tmpl* source = Make<Tmpl>();
    source->m_bInstanced = true;
    source->m_bLocal = false;
    source->m_emissionDuration = cTime(600);
    source->m_nMaxParticles = 12;
    WriteRecord("inst.obj", [&](cFile& f) { source->Write(f); });
    Tmpl* read = Make<Tmpl>();
    ASSERT_TRUE(ReadRecord("inst.obj", *read));
    EXPECT_TRUE(read->m_bLocal);
    EXPECT_EQ(read->m_emissionDuration.GetTicks(), 0);
    EXPECT_EQ(read->m_sharedParticles.GetSize(), 12);
    EXPECT_EQ(read->m_sharedState.m_nCount, 0);
}

TEST_F(ParticleTest, OldVersionsReadAndTrailingDataIsSkipped) {
    Tmpl* source = Make<Tmpl>();
    SetAwayFromDefaults(*source, nullptr);
    const struct {
        uint32_t version;
        int extra;
        float widthFactor;
    } cases[] = {{5, 0, 1.0f}, {6, 0, 1.5f}, {7, 12, 1.5f}, {8, 8, 1.5f}};
    // Version 5 lacks the width factor and so reads 1 instead of the source's 1.5. Versions 7 and
    // 8 carry 12 and 8 more bytes at the end, which the reader has to step over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        WriteRecord("old.obj", [&](cFile& f) {
            cWriteBlock block(f, c.version);
            // The base class record goes inside the block, ahead of the particle settings. The
            // qualified call writes just that part, where a plain Write would produce the current
            // version.
            source->eDynamicGeomTemplate::Write(f);
            WriteSettings(block, *source, c.version);
            for (int i = 0; i < c.extra; ++i) block.WriteU8(0xEE);
            block.End();
        });
        Tmpl* read = Make<Tmpl>();
        ASSERT_TRUE(ReadRecord("old.obj", *read));  // and the trailer after it
        EXPECT_EQ(read->m_fWidthFactor, c.widthFactor);
        // The attractor position is the last setting written, so its z value arrives intact only
        // if every earlier field was read with the right width and order.
        EXPECT_EQ(read->m_vAttractorPosition.z, 6.0f);
        EXPECT_EQ(read->m_jitterInterval.GetTicks(), 50);
    }
}

TEST_F(ParticleTest, VersionsOutsideFiveToNineFailAndKeepTheSettings) {
    // These are the nearest versions on either side of the accepted range. The log line gives 5 as
    // the expected version for both, also for the file that is too new.
    for (uint32_t version : {4u, 10u}) {
        WriteRecord("bad.obj", [&](cFile& f) {
            cWriteBlock block(f, version);
            block.WriteU32(1);
            block.End();
        });
        Tmpl* read = Make<Tmpl>();
        // A value that is neither the default nor in the file shows that a refused record leaves
        // the template alone.
        read->m_nMaxParticles = 5;
        cLogCapture log;
        EXPECT_FALSE(ReadRecord("bad.obj", *read));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eParticleSystemTemplate]. FileVersion: [" +
                                 std::to_string(version) + "/5]"));
        EXPECT_EQ(read->m_nMaxParticles, 5u);
        EXPECT_EQ(read->m_fFarFadeStart, 250.0f);
    }
}

TEST_F(ParticleTest, DangerousCountsAndFramesAreClampedAtRead) {
    Tmpl* source = Make<Tmpl>();
    // The particle count sizes the pools, so a count taken from a damaged file has to be limited
    // before anything is allocated. One frame value lies just below 2^32 and the other moderately
    // above MAX_FRAME; both end at that limit.
    source->m_nMaxParticles = 4000000000u;
    source->m_nFirstFrame = 0xFFFFFFF0u;
    source->m_nLastFrame = 40000;
    WriteRecord("big.obj", [&](cFile& f) { source->Write(f); });
    Tmpl* read = Make<Tmpl>();
    cLogCapture log;
    ASSERT_TRUE(ReadRecord("big.obj", *read));
    EXPECT_TRUE(log.Contains("max particles 4000000000 clamped to 16384"));
    EXPECT_EQ(read->m_nMaxParticles, Tmpl::MAX_PARTICLES);
    EXPECT_EQ(read->m_nFirstFrame, Tmpl::MAX_FRAME);
    EXPECT_EQ(read->m_nLastFrame, Tmpl::MAX_FRAME);
}

TEST_F(ParticleTest, SystemRecordHoldsNoParticles) {
    Tmpl* t = Template();
    eParticleSystem* system = System(t);
    // Five updates give the system live particles first, so the empty count after reading shows
    // that they are not part of the record.
    Run(system, 5);
    WriteRecord("sys.obj", [&](cFile& f) { system->Write(f); });
    eParticleSystem read;
    EXPECT_TRUE(ReadRecord("sys.obj", read));
    EXPECT_EQ(read.GetState().m_nCount, 0);
    WriteRecord("sys2.obj", [&](cFile& f) {
        // One version above the accepted 1, with an empty body: the version alone must make the
        // read fail.
        cWriteBlock block(f, 2);
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadRecord("sys2.obj", read));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eParticleSystem]. FileVersion: [2/1]"));
}

// ---- update rules ----

TEST_F(ParticleTest, UpdateEdgeCases) {
    // Each case builds its own template and system through the fixture it is handed. A fatal check
    // inside a lambda leaves only that lambda, so the remaining cases still run, and the trace
    // below adds the case's text to its failures.
    const struct Case {
        const char* what;
        std::function<void(ParticleTest&)> run;
    } cases[] = {
        {"rate 0 keeps the pool full",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             // Rate 0 means that free slots are filled at once, not that nothing is emitted. The
             // count has to be 10 after every update, so a slot freed by a death must be filled
             // again within that same update.
             t->m_nEmissionRate = 0;
             eParticleSystem* s = f.System(t);
             for (int i = 0; i < 200; ++i) {
                 s->Update(cTime(20));
                 ASSERT_EQ(s->GetState().m_nCount, 10) << i;
             }
         }},
        {"lifetime 0 stays full",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             // Lifetime 0 means that a particle never dies. At 600 a second one is due each tick,
             // so 200 ticks are plenty to fill the 10 slots, and the count must then hold for 1000
             // updates.
             t->m_lifetime = cTime();
             t->m_nEmissionRate = 600;
             eParticleSystem* s = f.System(t);
             f.Run(s, 10);
             for (int i = 0; i < 1000; ++i) {
                 s->Update(cTime(20));
                 ASSERT_EQ(s->GetState().m_nCount, 10) << i;
             }
         }},
        {"a 0-tick update changes nothing",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             // The particles have speed here, so a step that wrongly took some time would move
             // them and change the hash.
             t->m_fStartSpeed = t->m_fEndSpeed = 1.0f;
             eParticleSystem* s = f.System(t);
             f.Run(s, 30);
             ASSERT_GT(s->GetState().m_nCount, 0);
             const uint64_t h = HashParticles(*s);
             s->Update(cTime(0));
             EXPECT_EQ(HashParticles(*s), h);
             EXPECT_EQ(s->GetRadius(), -1.0f);
         }},
        {"a resume emits no burst",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             t->m_lifetime = cTime();
             // The pool is much larger than the number emitted, so a burst couldn't hide behind a
             // pool that is already full.
             t->m_nMaxParticles = 1000;
             eParticleSystem* s = f.System(t);
             f.Run(s, 30);
             const int before = s->GetState().m_nCount;
             // The first argument holds the flags to set and the second those to clear, so this
             // call pauses and the later one resumes.
             s->SetParticleFlags(eParticleSystemState::PSF_PAUSED, 0);
             // The pause lasts 6000 ticks, in which 300 particles would have been due. None of
             // them may be made up for afterwards: the next 20 ticks allow one at most.
             f.Run(s, 300);
             EXPECT_EQ(s->GetState().m_nCount, before);
             s->SetParticleFlags(0, eParticleSystemState::PSF_PAUSED);
             s->Update(cTime(20));
             EXPECT_LE(s->GetState().m_nCount - before, 1);
         }},
        {"the duration ends emission, the particles live on",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             t->m_lifetime = cTime();
             t->m_nMaxParticles = 1000;
             // 600 ticks are exactly the 30 updates that follow. Since no particle dies, the count
             // after 60 further updates can change only if emission went on.
             t->m_emissionDuration = cTime(600);
             eParticleSystem* s = f.System(t);
             f.Run(s, 30);
             const int emitted = s->GetState().m_nCount;
             EXPECT_NEAR(emitted, 28, 1);  // the first interval ends in update 2, the duration at 30
             f.Run(s, 60);
             EXPECT_EQ(s->GetState().m_nCount, emitted);
         }},
        {"a dying slot takes the last particle, advanced by the same step",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             t->m_lifetime = cTime();
             t->m_nEmissionRate = 0;
             t->m_nMaxParticles = 3;
             // Equal start and end speeds, with the maximum at the same value, keep the velocity
             // constant, so the position after one step can be predicted exactly.
             t->m_fStartSpeed = t->m_fEndSpeed = t->m_fMaxSpeed = 1.0f;
             eParticleSystem* s = f.System(t);
             s->Update(cTime(20));
             // Pausing stops emission but not motion or ageing. Without it, rate 0 would fill the
             // freed slot again and the count would not drop to 2.
             s->SetParticleFlags(eParticleSystemState::PSF_PAUSED, 0);
             eParticle& first = Particle(s, 0);
             // The age reaches the lifetime in the very next step, so slot 0 dies in that update.
             first.m_lifetime = cTime(first.m_age.GetTicks() + 20);
             // A copy and not a reference, because slot 2 is no longer live after the update.
             const eParticle last = Particle(s, 2);
             s->Update(cTime(20));
             ASSERT_EQ(s->GetState().m_nCount, 2);
             const eParticle& moved = Particle(s, 0);
             // The moved particle has to be advanced once: 0 ticks would mean that the move
             // skipped it, and 40 that it was stepped both before and after the move.
             EXPECT_EQ(moved.m_age.GetTicks(), last.m_age.GetTicks() + 20);
             mVector3 expected;
             expected.SetAddScaled(last.m_position, last.m_velocity, cTime(20).GetSeconds());
             EXPECT_TRUE(moved.m_position.ApproxEqual(expected, 1e-6f));
         }},
        {"rotations stay in [0, 360)",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             t->m_lifetime = cTime();
             // A 7-tick step turns the particle by about 1167 degrees, more than three full turns,
             // so taking 360 off once would not bring it back into range.
             t->m_fRotationSpeed = 100000.0f;
             t->m_bRandomStartRotation = true;
             eParticleSystem* s = f.System(t);
             for (int i = 0; i < 10000; ++i) {
                 s->Update(cTime(7));
                 for (int k = 0; k < s->GetState().m_nCount; ++k) {
                     const float r = s->GetParticles()[k].m_fRotation;
                     ASSERT_TRUE(r >= 0.0f && r < 360.0f) << r;
                 }
             }
         }},
        {"a local system carries its particles, a world one leaves them",
         [](ParticleTest& f) {
             for (bool local : {true, false}) {
                 Tmpl* t = f.Template();
                 t->m_bLocal = local;
                 t->m_lifetime = cTime();
                 t->m_vSpawnBox.Set(2, 2, 2);
                 eParticleSystem* s = f.System(t, At(1, 2, 3));
                 f.Run(s, 20);
                 auto world = [&](int i) {
                     mVector3 p = s->GetParticles()[i].m_position;
                     // A local system stores positions relative to itself, so they have to pass
                     // through its matrix before the two kinds can be compared in world space.
                     if (local) p.Transform(p, s->GetLocalToWorld());
                     return p;
                 };
                 std::vector<mVector3> before;
                 for (int i = 0; i < s->GetState().m_nCount; ++i) before.push_back(world(i));
                 s->SetLocalToWorld(At(6, 2, 3));
                 s->Update(cTime(20));
                 // The update may have added particles, so only those recorded before the move are
                 // compared. Their slots stay the same because nothing dies.
                 for (int i = 0; i < int(before.size()); ++i) {
                     mVector3 d;
                     d.Sub(world(i), before[i]);
                     EXPECT_NEAR(d.x, local ? 5.0f : 0.0f, 1e-5f) << local;
                     EXPECT_NEAR(d.y, 0.0f, 1e-5f);
                 }
             }
         }},
        {"instances of one template advance its pool once a frame",
         [](ParticleTest& f) {
             Tmpl* t = f.Template();
             t->m_bInstanced = true;
             eParticleSystem* a = f.System(t);
             eParticleSystem* b = f.System(t, At(10, 0, 0));
             // The shared pool advances on the first update in a new frame. The second instance's
             // update with the same counter must add nothing, so the age is 20 ticks and not 40;
             // counter 6 then allows one more step.
             eVideo::SetFrameCounter(5);
             a->Update(cTime(20));
             b->Update(cTime(20));
             EXPECT_EQ(t->m_sharedState.m_age.GetTicks(), 20);
             eVideo::SetFrameCounter(6);
             a->Update(cTime(20));
             b->Update(cTime(20));
             EXPECT_EQ(t->m_sharedState.m_age.GetTicks(), 40);
             // Compares addresses: both instances must hand out the template's one pool and not
             // equal copies of it.
             EXPECT_EQ(&a->GetParticles(), &b->GetParticles());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run(*this);
    }
}

TEST_F(ParticleTest, EmissionKeepsTheLeftoverAtEveryFrameLength) {
    for (int ticks : {20, 10, 7}) {
        Tmpl* t = Template();
        t->m_lifetime = cTime();
        t->m_nMaxParticles = 1000;
        eParticleSystem* s = System(t);
        // One particle is due every 20 ticks. With 7-tick updates, 857 of them cover 5999 ticks
        // and 299 intervals. If the remainder were dropped at each emission, one would appear
        // every third update, about 285 in all, which is outside the tolerance.
        Run(s, 6000 / ticks, ticks);
        EXPECT_NEAR(s->GetState().m_nCount, 300, 1) << ticks << "-tick updates";
    }
}

TEST_F(ParticleTest, ALongUpdateCountsOnlyTheFreeSlots) {
    Tmpl* t = Template();
    t->m_lifetime = cTime();
    t->m_nMaxParticles = 100;
    t->m_nEmissionRate = 1000;
    t->m_fRateVariance = 100.0f;  // intervals may vary down to nothing
    eParticleSystem* s = System(t);
    // At 1000 a second, ten minutes owe 600000 particles, while the pool takes 100. As the varied
    // intervals can shrink to nothing, the work has to be bounded by the free slots and not by the
    // time that passed.
    s->Update(cTime(600 * 600));  // ten minutes
    EXPECT_EQ(s->GetState().m_nCount, 100);
    // The emission clock has caught up with the system's age, so the particles that found no slot
    // are forgotten and do not come out later as a burst.
    EXPECT_EQ(s->GetState().m_emissionClock.GetTicks(), s->GetState().m_age.GetTicks());
}

TEST_F(ParticleTest, AttractorOnlyMovesForWorldSystems) {
    // Kind 0 is a world system, 1 a local and 2 an instanced one.
    for (int kind = 0; kind < 3; ++kind) {
        Tmpl* t = Template();
        t->m_bLocal = kind == 1;
        t->m_bInstanced = kind == 2;
        t->m_vAttractorPosition.Set(1, 1, 1);
        eParticleSystem* s = System(t, At(10, 0, 0));
        cLogCapture log;
        s->SetAttractorPosition(mVector3(20, 0, 0));
        if (kind == 0) {
            // The attractor is given in world space and stored relative to the system: 20 less the
            // system's x of 10 leaves 10.
            EXPECT_TRUE(s->GetState().m_attractorPosition.ApproxEqual(mVector3(10, 0, 0), 1e-6f));
            EXPECT_FALSE(log.Contains("must not be instanced"));
        } else {
            EXPECT_TRUE(log.Contains(
                "To set attractor position on particle systems, the system must not be instanced or local!"));
            // The refused call leaves the value that came from the template.
            EXPECT_TRUE(s->GetState().m_attractorPosition.ApproxEqual(mVector3(1, 1, 1), 1e-6f));
        }
    }
}

TEST_F(ParticleTest, RandomStartFrameWithFirstAboveLastIsReported) {
    Tmpl* t = Template();
    t->m_bRandomStartFrame = true;
    t->m_nFirstFrame = 5;
    t->m_nLastFrame = 2;
    // Rate 0 spawns the whole pool in the single update below, so each of its particles has drawn
    // a start frame.
    t->m_nEmissionRate = 0;
    eParticleSystem* s = System(t);
    cLogCapture log;
    s->Update(cTime(20));
    EXPECT_TRUE(log.Contains("RandIntRange requires low to be less than high"));
    // The reversed range is logged, yet the frames drawn still lie between the two limits.
    for (int i = 0; i < s->GetState().m_nCount; ++i) {
        EXPECT_GE(s->GetParticles()[i].m_nFrame, 2);
        EXPECT_LE(s->GetParticles()[i].m_nFrame, 5);
    }
}

// ---- closed forms ----

TEST_F(ParticleTest, MotionColourSizeAndSpinFollowClosedForms) {
    Tmpl* t = Template();
    t->m_nMaxParticles = 1;
    t->m_nEmissionRate = 0;
    t->m_fGravityFactor = 1.0f;
    // Without spread, particles leave straight along the system's y axis. Motion along y then
    // shows the speed alone and motion along z gravity alone.
    t->m_fHeadingSpread = t->m_fPitchSpread = 0.0f;
    t->m_fStartSpeed = t->m_fEndSpeed = 2.0f;
    // Gravity adds about 65 units a second over the 200 steps, so the limit has to be far above
    // that or it would bend the curve.
    t->m_fMaxSpeed = 1000.0f;
    t->m_lifetime = cTime(6000);
    t->m_nRotationDirection = Tmpl::ROTATE_KEEP;
    t->m_fRotationSpeed = 30.0f;
    t->m_startColor = mColor(0xFF000000u);
    t->m_endColor = mColor(0xFFFFFFFFu);
    t->m_fStartSize = 1.0f;
    t->m_fEndSize = 3.0f;
    eParticleSystem* s = System(t, At(1, 2, 3));
    // The new particle leaves this update with age 0, so after n more steps its age is n x 20
    // ticks.
    s->Update(cTime(20));  // spawns
    const int ticks = 20;
    const float dt = cTime(ticks).GetSeconds();
    for (int n = 1; n <= 200; ++n) {
        s->Update(cTime(ticks));
        const eParticle& p = s->GetParticles()[0];
        // Velocity is stepped before position, so step k falls by k times 9.8 dt squared and the
        // sum is n(n + 1) / 2 of these. The first step alone falls 9.8 / 900, about 0.011; the
        // exact parabola would give half of that.
        const double g = -9.8 * dt * dt * n * (n + 1) / 2.0;
        EXPECT_NEAR(p.m_position.y, 2.0 + n * dt * 2.0, 1e-4 * (2.0 + n * dt * 2.0));
        EXPECT_NEAR(p.m_position.z, 3.0 + g, 1e-4 * std::fabs(3.0 + g) + 1e-5);
        const float age = float(n * ticks) / 6000.0f;
        // Size is taken after the step, unlike the colour below. At n = 150 the age is half the
        // lifetime and the size is 2.
        EXPECT_NEAR(p.m_fSize, 1.0f + 2.0f * age, 1e-4f);
        EXPECT_NEAR(p.m_fRotation, std::fmod(30.0f * n * dt, 360.0f), 1e-2f);
        const float colourAge = float((n - 1) * ticks) / 6000.0f;  // the colour is taken before the step
        EXPECT_NEAR(float(p.m_color.GetPacked() & 0xFF), colourAge * 255.0f, 1.0f) << n;
    }
}

TEST_F(ParticleTest, FadesAndPulseFollowTheAge) {
    Tmpl* t = Template();
    t->m_lifetime = cTime(1000);
    t->m_fadeInTime = cTime(100);
    t->m_fadeOutTime = cTime(200);
    Tmpl* pulsed = Template();
    pulsed->m_lifetime = cTime();
    pulsed->m_pulsePeriod = cTime(100);
    pulsed->m_pulseRamp = cTime(40);
    // The fade-out counts back from the end of life: at age 900, 100 of its 200 ticks remain, so
    // alpha is 0.5. The pulse repeats every two periods, here 200 ticks: up over 40, on until 100,
    // down over 40, then off. Age 330 is 130 into the second round, 30 ticks into the way down,
    // which leaves 0.25.
    const struct {
        Tmpl* settings;
        int age;
        float alpha;
    } cases[] = {
        {t, 0, 0.0f},         {t, 50, 0.5f},       {t, 100, 1.0f},      {t, 500, 1.0f},
        {t, 900, 0.5f},       {t, 1000, 0.0f},     {pulsed, 10, 0.25f}, {pulsed, 60, 1.0f},
        {pulsed, 110, 0.75f}, {pulsed, 160, 0.0f}, {pulsed, 220, 0.5f}, {pulsed, 330, 0.25f},
    };
    for (const auto& c : cases) {
        eParticle p;
        p.m_lifetime = c.settings->m_lifetime;
        p.m_age = cTime(c.age);
        // The colour is computed from the age before the step, so this one-tick update shows the
        // alpha of exactly the age set above. UpdateParticle is static and needs no system.
        eParticleSystem::UpdateParticle(p, *c.settings, mMatrix4::Identity(), cTime(1), mVector3::Zero(),
                                        false, mVector3::Zero());
        EXPECT_NEAR(float(p.m_color.GetPacked() >> 24), c.alpha * 255.0f, 1.0f) << c.age;
    }
}

TEST_F(ParticleTest, SpeedStopsAtTheMaximumAndTheAttractorPulls) {
    Tmpl* t = Template();
    t->m_fStartSpeed = 1.0f;
    // The end speed is far above the maximum, so the particle keeps being pushed to accelerate and
    // only the limit can hold it at 3.
    t->m_fEndSpeed = 100.0f;
    t->m_fMaxSpeed = 3.0f;
    eParticle p;
    p.m_velocity.Set(1, 0, 0);
    p.m_lifetime = cTime(600);
    for (int i = 0; i < 20; ++i)
        eParticleSystem::UpdateParticle(p, *t, mMatrix4::Identity(), cTime(20), mVector3::Zero(), false,
                                        mVector3::Zero());
    EXPECT_FLOAT_EQ(p.m_velocity.Length(), 3.0f);

    Tmpl* pulled = Template();
    pulled->m_bAttractor = true;
    pulled->m_fAttractorStrength = 1.0f;
    pulled->m_fMaxSpeed = 5.0f;
    eParticle rest;
    // The particle starts at rest, so it has no direction of its own to accelerate along. The pull
    // has to come from the attractor's position, the last argument, and acts along x alone.
    eParticleSystem::UpdateParticle(rest, *pulled, mMatrix4::Identity(), cTime(20), mVector3::Zero(), false,
                                    mVector3(10, 0, 0));
    EXPECT_GT(rest.m_velocity.x, 0.0f);
    EXPECT_EQ(rest.m_velocity.y, 0.0f);
    EXPECT_EQ(rest.m_velocity.z, 0.0f);
}

// ---- determinism ----

class ParticleSceneTest : public ParticleTest {
protected:
    // Runs a weather system and three particle systems, one world, one local and one instanced,
    // for 600 frames and folds the result into one hash. Most settings that vary at random are
    // switched on so that many random draws count. The generators are seeded before anything is
    // created, and the update order is the same in each run, because all objects draw from the
    // same sequences.
    uint64_t Scene(uint32_t seed) {
        cRandSetState(seed, 0);
        cGameRandSetState(seed, 0);
        auto* weatherTemplate = Make<eWeatherEffectTemplate>();
        weatherTemplate->m_nParticleCount = 50;
        // The weather system is not kept in m_systems, so Scene deletes it itself once its
        // positions are hashed. The particle systems stay in the pool until TearDown, so the pool
        // has to hold those of several runs.
        auto* weather = new (m_effectPool.GetAllocator()->Alloc(sizeof(eWeatherSystem), 16, "test", __LINE__))
            eWeatherSystem();
        weather->m_templates.SetSize(1, cHandleT<eWeatherEffectTemplate>());
        weather->m_templates[0] = weatherTemplate;
        weather->m_changeInterval = cTime(100);
        weather->m_fWindStrengthVariance = 50.0f;
        weather->Initialize(&m_effectPool, false);
        std::vector<eParticleSystem*> systems;
        for (int kind = 0; kind < 3; ++kind) {
            Tmpl* t = Make<Tmpl>();
            t->m_bLocal = kind == 1;
            t->m_bInstanced = kind == 2;
            t->m_nMaxParticles = 40;
            t->m_vSpawnBox.Set(1, 2, 3);
            t->m_fGravityFactor = 0.3f;
            t->m_fWindFactor = 1.0f;
            t->m_fLifetimeVariance = 20.0f;
            t->m_fRateVariance = 30.0f;
            t->m_fSpeedVariance = 40.0f;
            t->m_fRotationSpeed = 90.0f;
            t->m_fRotationSpeedVariance = 50.0f;
            t->m_bRandomStartRotation = true;
            t->m_fSizeVariance = 25.0f;
            t->m_fEndSpeed = 2.0f;
            t->m_fMaxSpeed = 4.0f;
            t->m_bRandomStartFrame = true;
            t->m_nLastFrame = 7;
            t->m_bJitter = true;
            t->m_vJitterAmount.Set(0.1f, 0.2f, 0.3f);
            t->m_jitterInterval = cTime(30);
            t->m_bAttractor = true;
            t->m_fAttractorStrength = 0.5f;
            t->m_vAttractorPosition.Set(3, 0, 1);
            t->m_fadeInTime = cTime(60);
            t->m_fadeOutTime = cTime(60);
            t->m_endColor = mColor(0x80FF8040u);
            systems.push_back(System(t, At(float(kind) * 5, 1, 0)));
        }
        for (int frame = 0; frame < 600; ++frame) {
            // The instanced system advances only when the counter changes. Starting at 2 makes the
            // first frame differ from the 1 set in SetUp.
            eVideo::SetFrameCounter(frame + 2);
            weather->Update(cTime(20));
            for (eParticleSystem* s : systems) s->Update(cTime(20));
        }
        uint64_t h = 0xCBF29CE484222325ull;
        // The hash of one system is the start value for the next, so a difference in any of them
        // reaches the final value.
        for (eParticleSystem* s : systems) h = HashParticles(*s, h);
        const cArray<mVector3>& cloud = weather->GetEffect(0)->GetPositions();
        for (int i = 0; i < cloud.GetSize(); ++i) h = HashVector(h, cloud[i]);
        delete weather;
        return h;
    }
};

TEST_F(ParticleSceneTest, ASceneHashesTheSameFromTheSameSeeds) {
    const uint64_t first = Scene(1234);
    EXPECT_EQ(Scene(1234), first);
    // Without this check, a scene that ignored the random generators would pass the comparison
    // above as well.
    EXPECT_NE(Scene(4321), first);
}

// ---- culling and drawing ----

class ParticleDrawTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        m_material = ParticleMaterial();
    }
    // One particle that appears in the first update and never dies, so a system of this template
    // yields exactly one quad.
    Tmpl* Drawable() {
        Tmpl* t = Template();
        t->m_hMaterial = m_material;
        t->m_lifetime = cTime();
        t->m_nMaxParticles = 1;
        t->m_nEmissionRate = 0;
        return t;
    }
    // One particle of the system at p, with the size and rotation.
    eParticleSystem* One(Tmpl* t, const mVector3& at, float size, float rotation = 0.0f) {
        eParticleSystem* s = System(t);
        // The update exists only to spawn the particle; all values that matter for drawing are
        // then overwritten. Drawn runs no further update, so they reach the vertices as set here.
        s->Update(cTime(1));
        eParticle& p = Particle(s, 0);
        p.m_position = at;
        p.m_fSize = size;
        p.m_fRotation = rotation;
        p.m_velocity = mVector3::Zero();
        p.m_color = mColor(0xFFFFFFFFu);
        return s;
    }
    static void ExpectAt(const SpriteVertex& v, const mVector3& p) {
        EXPECT_NEAR(v.x, p.x, 1e-5f);
        EXPECT_NEAR(v.y, p.y, 1e-5f);
        EXPECT_NEAR(v.z, p.z, 1e-5f);
    }
    TestParticleMtl* m_material = nullptr;
    eCamera m_camera;
};

TEST_F(ParticleDrawTest, UnrolledQuadSpansTheCameraAxes) {
    Tmpl* t = Drawable();
    // Size 2 with this factor gives half extents of 1.5 across and 1 up. Around (1, 5, 2) that is
    // x from -0.5 to 2.5 and z from 1 to 3. The default camera looks along y, so y stays 5.
    t->m_fWidthFactor = 1.5f;
    eParticleSystem* s = One(t, mVector3(1, 5, 2), 2.0f);
    const auto v = Drawn(s, m_camera);
    ASSERT_EQ(v.size(), 4u);
    // c - U h - R e, c - U h + R e, c + U h - R e, c + U h + R e with R = x, U = z.
    ExpectAt(v[0], mVector3(-0.5f, 5, 1));
    ExpectAt(v[1], mVector3(2.5f, 5, 1));
    ExpectAt(v[2], mVector3(-0.5f, 5, 3));
    ExpectAt(v[3], mVector3(2.5f, 5, 3));
    // Vertex 0 is the lower left corner and vertex 3 the upper right one; v runs downwards, so the
    // lower edge has v = 1.
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].v, 0.0f);
}

TEST_F(ParticleDrawTest, FramesWrapBetweenFirstAndLastWhateverTheirOrder) {
    Tmpl* forward = Drawable();
    forward->m_bAnimatedFrames = true;
    forward->m_nFrameColumns = 4;
    forward->m_nFrameRows = 2;
    forward->m_nFrameRate = 10;
    forward->m_nFirstFrame = 2;
    forward->m_nLastFrame = 5;
    Tmpl* backward = Drawable();
    backward->CopyFrom(forward);
    // The same range with its ends swapped must give the same frames as the forward one.
    backward->m_nFirstFrame = 5;
    backward->m_nLastFrame = 2;
    const struct {
        int ticks;
        int frame;
    } cases[] = {{0, 2}, {60, 3}, {120, 4}, {180, 5}, {240, 2}, {300, 3}, {600 * 10, 2}};
    for (const auto& c : cases) {
        eParticle p;
        p.m_nFrame = 2;
        p.m_age = cTime(c.ticks);
        const mVector2 a = eParticleSystem::GetFrameUV(p, *forward, 0.25f, 0.5f);
        const mVector2 b = eParticleSystem::GetFrameUV(p, *backward, 0.25f, 0.5f);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        // The cell is the frame split by the column count: frame 5 of 4 columns is column 1 of row
        // 1, so its corner is at (0.25, 0.5).
        EXPECT_EQ(a.x, float(c.frame % 4) * 0.25f) << c.ticks;
        EXPECT_EQ(a.y, float(c.frame / 4) * 0.5f) << c.ticks;
    }
    // No columns or rows, or frames near 2^32, divide or overflow nothing.
    Tmpl* hostile = Drawable();
    hostile->m_nFrameColumns = 0;
    hostile->m_nFrameRows = 0;
    hostile->m_nFirstFrame = 0xFFFFFFFFu;
    hostile->m_nLastFrame = 0;
    hostile->m_nFrameRate = 0xFFFFFFFFu;
    eParticle p;
    p.m_age = cTime(0x7FFFFFFF);
    const mVector2 uv = eParticleSystem::GetFrameUV(p, *hostile, 1.0f, 1.0f);
    // Any frame then lies in the first column, and with a cell height of 1 the v value is the row
    // itself, so it can't exceed the highest frame allowed.
    EXPECT_TRUE(uv.x == 0.0f && uv.y >= 0.0f && uv.y <= float(Tmpl::MAX_FRAME));
}

TEST_F(ParticleDrawTest, FlatQuadsStayLevelAndUprightOnesStayVertical) {
    Tmpl* flat = Drawable();
    flat->m_nOrientation = Tmpl::ORIENT_FLAT;
    Tmpl* upright = Drawable();
    upright->m_nOrientation = Tmpl::ORIENT_UPRIGHT;
    // The 30 degrees turn the flat quad about the vertical, so its four corners must still share
    // the height 1.5.
    eParticleSystem* a = One(flat, mVector3(0, 4, 1.5f), 2.0f, 30.0f);
    eParticleSystem* b = One(upright, mVector3(0, 4, 1.5f), 2.0f);
    // Some of these headings look away from the particle. It is drawn all the same, because Drawn
    // passes CLIP_INSIDE to Cull and so skips the frustum test.
    for (float heading : {0.0f, 40.0f, 130.0f})
        for (float pitch : {0.0f, -35.0f, 70.0f}) {
            mMatrix4 view = mMatrix4::Identity();
            view.SetHeadingPitch(heading, pitch);
            m_camera.SetCameraToWorld(view, true);
            for (const SpriteVertex& v : Drawn(a, m_camera)) EXPECT_NEAR(v.z, 1.5f, 1e-5f);
            const auto q = Drawn(b, m_camera);
            ASSERT_EQ(q.size(), 4u);
            // The side edges (vertex 0 to 2, 1 to 3) run along world z.
            EXPECT_NEAR(q[2].x - q[0].x, 0.0f, 1e-5f);
            EXPECT_NEAR(q[2].y - q[0].y, 0.0f, 1e-5f);
            EXPECT_NEAR(q[2].z - q[0].z, 2.0f, 1e-5f);
            EXPECT_NEAR(q[3].x - q[1].x, 0.0f, 1e-5f);
            EXPECT_NEAR(q[3].y - q[1].y, 0.0f, 1e-5f);
        }
}

TEST_F(ParticleDrawTest, StretchedParticleAtRestUsesTheCameraAxes) {
    // The two sizes lie on either side of a limit: at size 1 the quad reaches 0.5 sideways, while
    // at size 6 the half size is 3 but the reach stops at 1. The quad extends from the particle to
    // one side only, so vertices 1 and 3 stay at x = 0.
    for (float size : {1.0f, 6.0f}) {
        Tmpl* t = Drawable();
        t->m_nOrientation = Tmpl::ORIENT_STRETCHED;
        eParticleSystem* s = One(t, mVector3(0, 3, 0), size);
        const auto v = Drawn(s, m_camera);
        ASSERT_EQ(v.size(), 4u);
        const float h = size * 0.5f, reach = std::min(h, 1.0f);
        ExpectAt(v[0], mVector3(reach, 3, -h));
        ExpectAt(v[1], mVector3(0, 3, -h));
        ExpectAt(v[2], mVector3(reach, 3, h));
        ExpectAt(v[3], mVector3(0, 3, h));
    }
}

TEST_F(ParticleDrawTest, TintingParentColoursTheQuads) {
    Tmpl* t = Drawable();
    eParticleSystem* parent = System(Drawable());
    eParticleSystem* child = One(t, mVector3(0, 3, 0), 1.0f);
    // The parent is coloured before the first draw, so the white quad shows that a parent's colour
    // alone does nothing; it takes the flag set further down.
    parent->SetColor(mColor(0xFFFF0000u));
    parent->AddChild(child, -1);
    const auto plain = Drawn(child, m_camera);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].color, 0xFFFFFFFFu);
    parent->SetDynamicFlags(eDynamicGeom::DGF_TINTCHILDREN, 0);
    const auto tinted = Drawn(child, m_camera);
    ASSERT_EQ(tinted.size(), 4u);
    // The child's own colour is white, so tinting leaves exactly the parent's red.
    for (const SpriteVertex& v : tinted) EXPECT_EQ(v.color, 0xFFFF0000u);
}

TEST_F(ParticleDrawTest, CullingAddsOneSortedEntryOrNone) {
    Tmpl* t = Drawable();
    eParticleSystem* s = One(t, mVector3(0, 3, 0), 1.0f);
    s->SetLocalToWorld(At(0, 10, 0));
    // The same bins serve all culls of this test, so the count shows which of them added an entry.
    // Each new cull takes a higher stamp, as a repeated one would be skipped for that reason and
    // prove nothing.
    eCameraBins& bins = Bins();
    auto cull = [&](int stamp, int redraw = 0) {
        s->Cull(stamp, &m_camera, nullptr, &bins, mFrustum::CLIP_INSIDE, redraw, nullptr, 1.0f);
    };
    const uint32_t flags = eCameraBins::GetRenderFlags();
    // The render flags are shared by all bins, so they are put back right after the cull, before
    // any check could leave the test early.
    eCameraBins::SetRenderFlags(flags & ~eParticleSystem::RENDER_PARTICLES);
    cull(1);
    eCameraBins::SetRenderFlags(flags);
    EXPECT_EQ(bins.GetCount(), 0);
    cull(2);
    cull(2);  // the same pass again
    ASSERT_EQ(bins.GetCount(), 1);
    EXPECT_TRUE(bins.GetEntry(0).m_nKey & eParticleSystem::DRAW_FLAGS);
    // Depth is measured to the system's origin at y = 10 and not to its particle, which stayed at
    // y = 3 in world space and would give 15.
    EXPECT_EQ(bins.GetEntry(0).m_nDepth, 50);  // 10 units, depth x 5
    cull(3, 1);                                // a redraw pass
    // Fully faded systems are not drawn. The count below is still 1, which covers both this cull
    // and the redraw pass before it.
    s->SetFade(0.0f);
    cull(4);
    s->SetFade(1.0f);
    EXPECT_EQ(bins.GetCount(), 1);

    m_camera.SetOrthoSize(20.0f);
    cull(5);
    ASSERT_EQ(bins.GetCount(), 2);
    // Under an orthographic camera the entry gets depth 0, although the system has not moved.
    EXPECT_EQ(bins.GetEntry(1).m_nDepth, 0);

    // A material that went away, and no template, add nothing.
    auto* gone =
        new (m_pool.GetAllocator()->Alloc(sizeof(TestParticleMtl), 16, "test", __LINE__)) TestParticleMtl();
    gone->SetGUID(cGUID(0x50415201, 7));
    cManager::Add(gone);
    t->m_hMaterial = gone;
    // The template's handle outlives the material it refers to. Culling has to notice that there
    // is nothing left to draw with instead of adding an entry without a material.
    delete gone;
    cull(6);
    eParticleSystem bare;
    bare.Cull(7, &m_camera, nullptr, &bins, mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
    EXPECT_EQ(bins.GetCount(), 2);
}

TEST_F(ParticleDrawTest, MaterialReceivesTheDrawMatrixScaleAndAlpha) {
    for (bool local : {false, true}) {
        // Both rounds share one material, so calls recorded in the first would spoil the count in
        // the second.
        m_material->m_calls.clear();
        Tmpl* t = Drawable();
        t->m_bLocal = local;
        eParticleSystem* s = One(t, mVector3(0, 1, 0), 1.0f);
        s->SetLocalToWorld(At(2, 3, 4));
        s->SetScaleAndFlags(2.5f, eGeom::GF_SCALEXYZ);
        ASSERT_EQ(Drawn(s, m_camera).size(), 4u);
        ASSERT_EQ(m_material->m_calls.size(), 1u);
        const TestParticleMtl::Call& call = m_material->m_calls[0];
        EXPECT_EQ(call.camera, &m_camera);
        EXPECT_EQ(call.scale, 2.5f);
        EXPECT_EQ(call.alpha, 1.0f);
        // Particles of a world system are already stored in world space, so the material gets the
        // identity; only a local system passes its own matrix. Using it for both would move world
        // particles twice.
        mMatrix4 expected = local ? At(2, 3, 4) : mMatrix4::Identity();
        EXPECT_TRUE(call.localToWorld == expected) << local;
    }
}

}  // namespace
