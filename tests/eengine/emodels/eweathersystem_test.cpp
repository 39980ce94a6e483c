// Weather: the cloud's placement, fall and wrap by whole cells, the wind's targets and blend, the
// particle systems it blows, the records and their clamps, the singleton, joining a world, and the
// quads a draw gathers with their fades and stretch.
#include "eengine/emodels/eweathersystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "effecttestkit.h"
#include "support/testasserts.h"

namespace {

using WTmpl = eWeatherEffectTemplate;

// Owns what the tests build: geoms from Effect and systems from System go into lists that TearDown
// deletes, so a test that deletes one itself must first take it off its list. Drawn runs the whole
// path from cull through a bin entry to the vertices written.
class WeatherTest : public cEffectTest {
protected:
    void SetUp() override {
        cEffectTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Both generators start from a fixed state, so the random positions and wind targets are
        // the same on every run.
        cRandSetState(405, 0);
        cGameRandSetState(405, 0);
        m_material = WeatherMaterial();
    }
    void TearDown() override {
        // The fixture's members outlive TearDown, so m_effectPool still exists while the objects
        // allocated from it are deleted here.
        for (eGeom* g : m_geoms) delete g;
        m_geoms.clear();
        for (eWeatherSystem* s : m_systems) delete s;
        m_systems.clear();
        m_bins.reset();
        cEffectTest::TearDown();
    }
    // Sets just the volume and the material. Tests change other fields afterwards, and the
    // particle count has to be set before Effect, because the positions are made with the
    // instance.
    WTmpl* Template(float volume = 10.0f) {
        WTmpl* t = Make<WTmpl>();
        t->m_fVolumeSize = volume;
        t->m_hMaterial = m_material;
        return t;
    }
    eWeatherEffect* Effect(WTmpl* t) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_effectPool, nullptr, t, &slot);
        m_geoms.push_back(slot);
        return static_cast<eWeatherEffect*>(slot);
    }
    // Constructing a system also makes it the one eWeatherSystem::Get returns, so calling this
    // while another system is alive raises an assert.
    eWeatherSystem* System(cMemPool* pool = nullptr) {
        void* memory = (pool ? pool : &m_effectPool)
                           ->GetAllocator()
                           ->Alloc(sizeof(eWeatherSystem), 16, "test", __LINE__);
        auto* system = new (memory) eWeatherSystem();
        m_systems.push_back(system);
        return system;
    }
    // The quads of one cull and draw through the camera (each quad's four vertices).
    std::vector<SpriteVertex> Drawn(eWeatherEffect* effect, eCamera& camera) {
        // New bins for each call keep the count to this cull alone, and the stamp goes up first
        // because a second cull with the same stamp adds no entry.
        m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        effect->Cull(++m_nStamp, &camera, nullptr, m_bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        // ASSERT macros need a function returning void, so the failure is recorded here and the
        // next line leaves before GetEntry could be called on empty bins.
        EXPECT_EQ(m_bins->GetCount(), 1);
        if (m_bins->GetCount() != 1) return {};
        // Taken before the draw, so that the result holds the vertices of this draw and none from
        // earlier ones.
        const int32_t mark = StreamMark();
        m_bins->GetEntry(0).m_pMaterial->Select(&camera, nullptr);
        effect->Draw(m_bins->GetEntry(0));
        return WrittenSince(mark);
    }
    // Vertices 0 and 3 are opposite corners of the quad, so their midpoint is the particle's
    // position.
    static mVector3 Centre(const SpriteVertex* quad) {
        return mVector3((quad[0].x + quad[3].x) * 0.5f, (quad[0].y + quad[3].y) * 0.5f,
                        (quad[0].z + quad[3].z) * 0.5f);
    }

    cStaticMemPool m_effectPool{"WeatherTest", 0x200000, 0};
    TestWeatherMtl* m_material = nullptr;
    std::vector<eGeom*> m_geoms;
    std::vector<eWeatherSystem*> m_systems;
    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
    int m_nStamp = 0;
};

TEST_F(WeatherTest, PositionsFillTheCellFromTheGameGeneratorZYX) {
    WTmpl* t = Template();
    t->m_nParticleCount = 30;
    // The same state is set before the effect is created and again before the replay. The
    // comparison is exact, so one extra draw by the effect, or another axis order, would shift all
    // later values and fail.
    cGameRandSetState(9, 0);
    eWeatherEffect* effect = Effect(t);
    const float h = t->GetCellSize() * 0.5f;
    cGameRandSetState(9, 0);
    const cArray<mVector3>& p = effect->GetPositions();
    ASSERT_EQ(p.GetSize(), 30);
    for (int i = 0; i < p.GetSize(); ++i) {
        EXPECT_EQ(p[i].z, cGameRandSigned() * h);
        EXPECT_EQ(p[i].y, cGameRandSigned() * h);
        EXPECT_EQ(p[i].x, cGameRandSigned() * h);
    }
}

TEST_F(WeatherTest, StraightDownFallWrapsByWholeCells) {
    WTmpl* t = Template();
    t->m_nParticleCount = 40;
    t->m_fFallSpeed = 3.0f;
    eWeatherEffect* effect = Effect(t);
    // A copy, because Update moves the positions in place. The literal 40 has to match the
    // particle count set above.
    const std::vector<mVector3> start(&effect->GetPositions()[0], &effect->GetPositions()[0] + 40);
    const float c = t->GetCellSize(), h = c * 0.5f, dt = cTime(20).GetSeconds();
    for (int n = 1; n <= 300; ++n) {
        effect->Update(cTime(20), mVector3::Zero());
        // Compares on steps 50, 100 and so on up to 300, which leaves time for rounding errors to
        // build up between checks.
        if (n % 50) continue;
        for (int i = 0; i < 40; ++i) {
            const mVector3& p = effect->GetPositions()[i];
            // Works out the height directly from the start instead of step by step. The literal
            // 3.0 is the fall speed set above. With a cell of 10, a start at 1 and a fall of 8, 1
            // + 5 - 8 is -2; fmod keeps the sign, so the next line adds 10 to give 8, and taking
            // off the half cell leaves 3.
            double z = std::fmod(double(start[i].z) + h - n * 3.0 * dt, double(c));
            if (z < 0) z += c;
            // Looser than the x and y checks, since z gathers the float error of up to 300 steps
            // while the zero wind leaves x and y in place.
            EXPECT_NEAR(p.z, z - h, 2e-3) << n;
            EXPECT_NEAR(p.x, start[i].x, 1e-5f);
            EXPECT_NEAR(p.y, start[i].y, 1e-5f);
        }
    }
}

TEST_F(WeatherTest, ALongStepStillLandsInTheCellAndDraws) {
    WTmpl* t = Template();
    t->m_nParticleCount = 50;
    t->m_fWindFactor = 1.0f;
    t->m_fWindFactorVariance = 0.0f;
    eWeatherEffect* effect = Effect(t);
    const float c = t->GetCellSize(), h = c * 0.5f;
    effect->Update(cTime(1), mVector3(3.5f * c, -7.25f * c, 2.5f * c));
    for (int i = 0; i < 50; ++i)
        for (int k = 0; k < 3; ++k) {
            // Both ends are allowed, so a particle landing exactly on a face of the cell passes.
            EXPECT_GE(effect->GetPositions()[i][k], -h);
            EXPECT_LE(effect->GetPositions()[i][k], h);
        }
    EXPECT_FALSE(Drawn(effect, m_camera).empty());
}

TEST_F(WeatherTest, AWholeCellOfCameraMotionShiftsTheQuadsByACell) {
    WTmpl* t = Template();
    t->m_nParticleCount = 300;
    eWeatherEffect* effect = Effect(t);
    const float c = t->GetCellSize(), h = c * 0.5f;
    mMatrix4 view = mMatrix4::Identity();
    // A turned and tilted view, so that the draw box is pushed along a direction that is not one
    // of the world's axes.
    view.SetHeadingPitch(30.0f, 10.0f);
    view.m_pos.Set(0.3f, 1.1f, -0.7f);
    m_camera.SetCameraToWorld(view, true);
    const std::vector<SpriteVertex> a = Drawn(effect, m_camera);
    ASSERT_EQ(m_material->m_calls.size(), 1u);
    const mVector3 originA = m_material->m_calls[0].world.m_pos;
    // Every gathered centre lies in the draw box of the camera's cell.
    mVector3 cell;
    // The vertices are relative to the origin in the material's world matrix, so the camera has to
    // be expressed relative to it too.
    cell.Sub(view.m_pos, originA);
    mVector3 boxCentre;
    // The box is centred half the volume size ahead of the camera along view[1], its forward axis,
    // and not on the camera itself.
    boxCentre.SetAddScaled(cell, view[1], t->m_fVolumeSize * 0.5f);
    for (size_t q = 0; q + 3 < a.size(); q += 4) {
        const mVector3 p = Centre(&a[q]);
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(p[k] - boxCentre[k]), h + 1e-4f);
    }
    for (int axis = 0; axis < 3; ++axis) {
        mMatrix4 moved = view;
        // Moving by exactly one cell should change the origin by c and leave the camera's place
        // within the cell alone. That is why the relative vertices must match one by one and in
        // the same order.
        moved.m_pos[axis] += c;
        m_camera.SetCameraToWorld(moved, true);
        const std::vector<SpriteVertex> b = Drawn(effect, m_camera);
        ASSERT_EQ(b.size(), a.size()) << axis;
        const mVector3 originB = m_material->m_calls.back().world.m_pos;
        EXPECT_NEAR(originB[axis] - originA[axis], c, 1e-4f);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-4f);
            EXPECT_NEAR(a[i].y, b[i].y, 1e-4f);
            EXPECT_NEAR(a[i].z, b[i].z, 1e-4f);
        }
    }
}

TEST_F(WeatherTest, DepthFadesAndTheMaterialsValues) {
    WTmpl* t = Template(10.0f);
    t->m_nParticleCount = 1;
    t->m_fNearFadeStart = 1.0f;
    t->m_fNearFadeLength = 2.0f;
    t->m_fFarFadeLength = 2.0f;
    t->m_fParticleSize = 0.5f;
    eWeatherEffect* effect = Effect(t);
    // Alpha rises from 0 at depth 1 to full at 1 + 2 = 3, and falls from full at 10 - 2 = 8. Depth
    // 2 gives (2 - 1) / 2 = 0.5 and depth 9 gives (10 - 9) / 2 = 0.5, both 127 of 255. At depth 1
    // the quad is still drawn with alpha 0, while at 0.5 there is none.
    const struct {
        float depth;
        int alpha;  // -1: not drawn
    } cases[] = {{0.5f, -1},  {1.0f, 0},   {2.0f, 127}, {3.0f, 255},
                 {5.0f, 255}, {8.0f, 255}, {9.0f, 127}, {11.0f, -1}};
    for (const auto& c : cases) {
        effect->GetPositions()[0].Set(0.0f, c.depth, 0.0f);
        // Cleared for each case, so that the size check below counts one draw.
        m_material->m_calls.clear();
        const std::vector<SpriteVertex> v = Drawn(effect, m_camera);
        if (c.alpha < 0) {
            // Drawn still expects a bin entry here: the particle is dropped by the draw, not by
            // the cull.
            EXPECT_TRUE(v.empty()) << c.depth;
            continue;
        }
        ASSERT_EQ(v.size(), 4u) << c.depth;
        EXPECT_NEAR(int(v[0].color >> 24), c.alpha, 1) << c.depth;
        EXPECT_EQ(v[0].color & 0xFFFFFFu, 0xFFFFFFu);
        ASSERT_EQ(m_material->m_calls.size(), 1u);
        const TestWeatherMtl::Call& call = m_material->m_calls[0];
        EXPECT_EQ(call.b, 0.0f);
        EXPECT_EQ(call.c, 0.01f);
        EXPECT_EQ(call.d, 9999.99f);
        EXPECT_EQ(call.e, 10000.0f);
        EXPECT_TRUE(call.world == mMatrix4::Identity());  // the camera's cell starts at the origin
        // Quad corners p -+ U s -+ R s with R = x, U = z.
        EXPECT_NEAR(v[0].x, -0.25f, 1e-6f);
        // The particle size of 0.5 is the full width of the quad, so each corner lies 0.25 from
        // the centre.
        EXPECT_NEAR(v[0].z, -0.25f, 1e-6f);
        EXPECT_NEAR(v[3].x, 0.25f, 1e-6f);
        EXPECT_NEAR(v[3].z, 0.25f, 1e-6f);
    }
}

TEST_F(WeatherTest, AtMostTwoThousandQuadsAreGathered) {
    WTmpl* t = Template(1.0f);
    t->m_nParticleCount = 5000;  // set in code; a file's is clamped at read
    t->m_fFarFadeLength = 0.0f;
    eWeatherEffect* effect = Effect(t);
    EXPECT_EQ(effect->GetPositions().GetSize(), 2000);
    // Just an upper bound, because particles outside the fade range write no quad.
    EXPECT_LE(Drawn(effect, m_camera).size(), 4u * 2000);

    // One past the limit, the smallest count that must be clamped. Write stores it unchanged, so
    // the clamp seen below comes from the read.
    t->m_nParticleCount = 2001;
    WriteRecord("cloud.obj", [&](cFile& f) { t->Write(f); });
    WTmpl* read = Make<WTmpl>();
    cLogCapture log;
    ASSERT_TRUE(ReadRecord("cloud.obj", *read));
    EXPECT_TRUE(log.Contains("particle count 2001 clamped to 2000"));
    EXPECT_EQ(read->m_nParticleCount, 2000u);
    // A field besides the count is compared to show that the clamp leaves the rest of the record
    // intact.
    EXPECT_EQ(read->m_fVolumeSize, 1.0f);
    EXPECT_EQ(read->GetMaterial(), nullptr);  // no group resolves it
}

TEST_F(WeatherTest, StretchFollowsTheCameraMotionUpToTheLimit) {
    WTmpl* t = Template();
    t->m_nParticleCount = 1;
    t->m_bStretch = true;
    t->m_fFallSpeed = 0.0f;
    eWeatherEffect* effect = Effect(t);
    effect->GetPositions()[0].Set(0.0f, 4.0f, 0.0f);
    m_camera.SetCameraToWorld(mMatrix4::Identity(), false);
    m_camera.SetCameraToWorld(mMatrix4::Identity(), false);
    const struct {
        float step, limit, start, full;
    } cases[] = {{0.5f, 100.0f, 2.5f, 10.0f}, {5.0f, 20.0f, 2.5f, 10.0f}, {0.1f, 100.0f, 20.0f, 30.0f}};
    for (const auto& c : cases) {
        // Changed after the effect was created: the draw reads the stretch values from the
        // template each time.
        t->m_fStretchLimit = c.limit;
        t->m_fStretchStart = c.start;
        t->m_fStretchFull = c.full;
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos.Set(c.step, 0, 0);  // the camera moves along x, so the cell stays
        eCamera camera;
        // A new camera is placed twice, so its velocity comes from this one step and carries
        // nothing over from the previous case.
        camera.SetCameraToWorld(mMatrix4::Identity(), false);
        camera.SetCameraToWorld(at, false);
        mVector3 v;
        v.SetScaled(camera.GetVelocity(), t->m_fStretchScale);
        const float length = v.Length();
        const std::vector<SpriteVertex> quad = Drawn(effect, camera);
        ASSERT_EQ(quad.size(), 4u);
        // Vertex 1 - vertex 0 = 2 s R.
        const float s = t->m_fParticleSize * 0.5f;
        // Dividing by the unstretched width gives the stretch factor, where 1 means no stretch.
        const float rx = (quad[1].x - quad[0].x) / (2 * s);
        // From the full length on, the factor is the motion's length cut at the limit, so a length
        // of 50 with a limit of 20 gives 20. Lengths between start and full are blended and not
        // compared here.
        if (length >= c.full) {
            EXPECT_NEAR(rx, std::min(length, c.limit), 1e-3f) << c.step;
        } else if (length <= c.start) {
            EXPECT_NEAR(rx, 1.0f, 1e-5f) << c.step;
        }
    }
}

TEST_F(WeatherTest, CullAddsOneFadedEntryOrNone) {
    WTmpl* t = Template();
    eWeatherEffect* effect = Effect(t);
    eCameraBins bins(eCameraBins::ALL_BINS, nullptr);
    auto cull = [&](int stamp, int redraw = 0, float fade = 1.0f) {
        effect->Cull(stamp, &m_camera, nullptr, &bins, mFrustum::CLIP_INSIDE, redraw, nullptr, fade);
    };
    const uint32_t flags = eCameraBins::GetRenderFlags();
    // Clears the weather bit alone. The flags are shared by all bins, so they are put back right
    // after this cull.
    eCameraBins::SetRenderFlags(flags & ~eWeatherEffect::RENDER_WEATHER);
    cull(1);
    eCameraBins::SetRenderFlags(flags);
    // A nonzero redraw argument adds no entry either. Each refusal uses its own stamp, so a
    // repeated stamp cannot be the reason for it.
    cull(2, 1);
    EXPECT_EQ(bins.GetCount(), 0);
    m_camera.SetWeatherAmount(0.5f);
    // The weather amount and the fade multiply: 0.5 * 0.8 = 0.4, stored as 102 of 255. The next
    // cull repeats stamp 3 with a fade of 1 and must neither add an entry nor change this one.
    cull(3, 0, 0.8f);
    cull(3);
    ASSERT_EQ(bins.GetCount(), 1);
    EXPECT_EQ(bins.GetEntry(0).m_nFade, uint8_t(0.4f * 255.0f));
    EXPECT_EQ(bins.GetEntry(0).m_nDepth, 0);
    t->m_hMaterial = nullptr;
    cull(4);
    EXPECT_EQ(bins.GetCount(), 1);
}

// ---- the wind ----

TEST_F(WeatherTest, FirstWindIsTheConfiguredOneAndBlendsTowardsItsTarget) {
    eWeatherSystem* system = System();
    system->m_fWindHeading = 30.0f;
    system->m_fWindPitch = -20.0f;
    system->m_fWindStrengthVariance = 40.0f;
    // Far longer than the 300 updates of 20 ticks below, 6000 ticks in all, so one target holds
    // for the whole test.
    system->m_changeInterval = cTime(600 * 600);
    system->Initialize(&m_effectPool, false);
    mVector3 expected;
    expected.SetHeadingPitch(30.0f, -20.0f);
    EXPECT_TRUE(system->GetWindDirection().ApproxEqual(expected, 1e-6f));
    EXPECT_EQ(system->GetCurrentStrength(), 5.0f);
    mVector3 wind;
    system->GetWind(wind);
    expected.Scale(5.0f);
    EXPECT_TRUE(wind.ApproxEqual(expected, 1e-5f));

    // The first update picks the target and already blends towards it, so the target is read after
    // it and the loop counts from 2.
    system->Update(cTime(20));
    const float target = system->GetTargetStrength();
    for (int n = 2; n <= 300; ++n) {
        system->Update(cTime(20));
        // Each update closes 2 percent of the gap, leaving 0.98 to the power n of it. With a
        // target of 15, two updates give 15 - 10 * 0.9604 = 5.396.
        EXPECT_NEAR(system->GetCurrentStrength(), target + (5.0f - target) * std::pow(0.98, n), 1e-5) << n;
        EXPECT_EQ(system->GetTargetStrength(), target);
        EXPECT_NEAR(system->GetWindDirection().Length(), 1.0f, 1e-5f);
    }
}

TEST_F(WeatherTest, TargetsAreDrawnEachUpdateAtIntervalZeroAndNeverBelowTheStrength) {
    eWeatherSystem* system = System();
    system->m_fWindStrengthVariance = 80.0f;
    system->Initialize(&m_effectPool, false);
    mVector3 last = system->GetTargetDirection();
    for (int i = 0; i < 10000; ++i) {
        system->Update(cTime(20));
        // The variance only ever adds to the configured strength, which is therefore the lower
        // bound.
        EXPECT_GE(system->GetTargetStrength(), system->m_fWindStrength);
        if (i < 100) {
            EXPECT_FALSE(system->GetTargetDirection() == last) << i;
            last = system->GetTargetDirection();
        }
    }
}

TEST_F(WeatherTest, WindBlowsParticleSystemsThatTakeIt) {
    eWeatherSystem* system = System();
    system->m_fWindHeadingRange = system->m_fWindPitchRange = 0.0f;
    system->m_changeInterval = cTime(600 * 600);
    system->Initialize(&m_effectPool, false);
    auto* t = Make<eParticleSystemTemplate>();
    // With no speed of its own and a high speed cap, the particle's velocity changes by the wind
    // alone.
    t->m_fWindFactor = 1.0f;
    t->m_fStartSpeed = t->m_fEndSpeed = 0.0f;
    t->m_fMaxSpeed = 1000.0f;
    t->m_lifetime = cTime();
    t->m_nMaxParticles = 1;
    t->m_nEmissionRate = 0;
    eGeom* slot = nullptr;
    t->Initialize(&m_effectPool, false);
    eGeomTemplate::CreateInstance(&m_effectPool, nullptr, t, &slot);
    m_geoms.push_back(slot);
    auto* particles = static_cast<eParticleSystem*>(slot);
    particles->Update(cTime(20));
    mVector3 before = particles->GetParticles()[0].m_velocity;
    for (int i = 0; i < 20; ++i) {
        // The system goes first and its wind is read before the particles move, so both sides use
        // the same wind. Nothing passes the system to the particles; they find it themselves.
        system->Update(cTime(20));
        mVector3 wind;
        system->GetWind(wind);
        particles->Update(cTime(20));
        const mVector3& v = particles->GetParticles()[0].m_velocity;
        mVector3 expected;
        // Wind acts as an acceleration: each step adds wind times seconds to the previous
        // velocity.
        expected.SetAddScaled(before, wind, cTime(20).GetSeconds());
        EXPECT_TRUE(v.ApproxEqual(expected, 1e-4f)) << i;
        before = v;
    }
}

// ---- records, singleton and world ----

TEST_F(WeatherTest, RecordsOfOtherVersionsFail) {
    // Covers versions both older and newer than the expected one; either must be refused. In the
    // messages the file's version comes first.
    const struct {
        uint32_t version;
        cBase* object;
        const char* message;
    } cases[] = {
        {3, Make<WTmpl>(), "Read failed for object of type: [eWeatherEffectTemplate]. FileVersion: [3/4]"},
        {1, System(), "Read failed for object of type: [eWeatherSystem]. FileVersion: [1/2]"},
        {2, new eWeatherEffect(), "Read failed for object of type: [eWeatherEffect]. FileVersion: [2/1]"},
    };
    // The bare effect comes from plain new, so it is handed to the list that TearDown deletes. The
    // other two objects already have owners.
    m_geoms.push_back(static_cast<eGeom*>(cases[2].object));
    for (const auto& c : cases) {
        WriteRecord("bad.obj", [&](cFile& f) {
            cWriteBlock block(f, c.version);
            block.WriteU32(0);
            block.End();
        });
        // A new capture for each case, so an earlier message cannot satisfy a later check.
        cLogCapture log;
        EXPECT_FALSE(ReadRecord("bad.obj", *c.object));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
}

TEST_F(WeatherTest, SystemRecordMakesItsCloudsAndBoundsItsCount) {
    InstallMaterialGroup();
    m_pFactory->AddGroup<eGeomTemplateGroup>(&m_pool);
    auto* cloud = new (m_pool.GetAllocator()->Alloc(sizeof(WTmpl), 16, "test", __LINE__)) WTmpl();
    cGroup* group = m_pFactory->FindGroup(cloud->GetType());
    // The cloud needs an identity in a registered group, since the record stores references that
    // are looked up again on reading.
    ASSERT_TRUE(group && group->AddObject(cloud, cGUID(0x57455400, 1), false, true));
    eWeatherSystem* source = System();
    source->m_templates.SetSize(2, cHandleT<WTmpl>());
    source->m_templates[0] = cloud;
    // The same template twice must still give two separate clouds.
    source->m_templates[1] = cloud;
    source->m_fWindStrength = 7.0f;
    source->m_changeInterval = cTime(1234);
    WriteRecord("weather.obj", [&](cFile& f) { source->Write(f); });
    // Taken off the list and deleted before the next System call, because a second live system
    // would raise the singleton's assert.
    m_systems.pop_back();
    delete source;
    eWeatherSystem* read = System(&m_pool);  // the pool whose factory resolves the references
    ASSERT_TRUE(ReadRecord("weather.obj", *read));
    EXPECT_EQ(read->m_fWindStrength, 7.0f);
    EXPECT_EQ(read->m_changeInterval.GetTicks(), 1234);
    ASSERT_EQ(read->GetEffectCount(), 2);
    ASSERT_TRUE(read->GetEffect(0) && read->GetEffect(1));
    EXPECT_EQ(read->GetEffect(0)->GetTemplate(), cloud);
    EXPECT_EQ(read->GetEffect(1)->GetPositions().GetSize(), 500);

    // A count the block cannot hold is refused before anything is allocated.
    WriteRecord("huge.obj", [&](cFile& f) {
        // The block holds nothing but the count, four bytes that claim a billion entries.
        cWriteBlock block(f, 2);
        block.WriteU32(1000000000u);
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadRecord("huge.obj", *read));
    EXPECT_TRUE(log.Contains("Corrupt array count [1000000000]"));
}

TEST_F(WeatherTest, ASecondSystemReplacesTheFirstAndOutlivesIt) {
    eWeatherSystem* first = System();
    EXPECT_EQ(eWeatherSystem::Get(), first);
    eWeatherSystem* second = nullptr;
    // The assert reports the clash but construction goes on, and the new system takes over as the
    // singleton.
    EXPECT_ASSERTS(second = System(), "s_pWeatherSystem == NULL");
    EXPECT_EQ(eWeatherSystem::Get(), second);
    m_systems.erase(m_systems.begin());
    // Deleting the replaced system must not clear the pointer, which by now belongs to the second
    // one.
    delete first;
    EXPECT_EQ(eWeatherSystem::Get(), second);
    m_systems.clear();
    delete second;
    EXPECT_EQ(eWeatherSystem::Get(), nullptr);
}

TEST_F(WeatherTest, CloudsJoinTheWorldsBinCameraCentred) {
    eWeatherSystem* system = System();
    // The templates have to be in place before Initialize, which makes one cloud from each.
    system->m_templates.SetSize(1, cHandleT<WTmpl>());
    system->m_templates[0] = Template();
    system->Initialize(&m_effectPool, false);
    eWorld world;
    system->AddToWorld(&world);
    eWeatherEffect* effect = system->GetEffect(0);
    EXPECT_EQ(effect->GetWorld(), &world);
    EXPECT_EQ(world.GetFirstBinGeom(eWeatherSystem::WORLD_BIN), effect);
    EXPECT_TRUE(effect->GetGeomFlags() & eGeom::GF_CAMERACENTERED);
    // The world is a local and is destroyed before TearDown deletes the system, so the clouds have
    // to leave it here.
    system->RemoveFromWorld();
    EXPECT_EQ(effect->GetWorld(), nullptr);
    EXPECT_EQ(world.GetFirstBinGeom(eWeatherSystem::WORLD_BIN), nullptr);
}

}  // namespace
