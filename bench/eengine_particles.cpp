// Particle systems and weather. The update of 10,000 live world-space particles (gravity, wind, a
// colour ramp, fade-in and fade-out, spin and growth; then with the attractor and jitter as well)
// beside Irrlicht's particle scene node holding 10,000 particles under its null driver (box
// emitter; gravity, fade-out, rotation, scale and attraction affectors), timed through OnAnimate,
// and beside a plain structure-of-arrays loop of the same arithmetic (floor). The quads of 10,000
// camera-facing rolled particles beside Irrlicht's render of its node (its billboards built into
// its buffer; the null driver draws nothing) and a memcpy of the same 960 KB (floor). And, for the
// record, a weather system's update with the draw of a 2,000-particle cloud.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "benchvideo.h"
#include "ccore/ccore.h"
#include "ccore/cmanager.h"
#include "ccore/crandom.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/erender/eweathereffectmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"

#if defined(KG_BENCH_IRRLICHT)
#include "eengine/particles_irrlicht.h"
#endif

namespace {

constexpr int PARTICLES = 10000;
constexpr int STEP_TICKS = 20;  // the game's frame

void StartVideo() { StartBenchVideo("/windowed /width 64 /height 48", true); }

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchParticles", 0x1000000, 0);
    return s_pool;
}

class BenchParticleMtl : public eParticleSystemMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void SetupDraw(eCamera*, const mMatrix4&, float, float) override {}
    void CopyFrom(const cBase* source) override { eParticleSystemMtl::CopyFrom(source); }
};

class BenchWeatherMtl : public eWeatherEffectMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void BeginWeather(eCamera*, const mMatrix4&, float, float, float, float, float) override {}
    void CopyFrom(const cBase* source) override { eWeatherEffectMtl::CopyFrom(source); }
};

template <class T>
T* Make() {
    T* object = new (Pool().GetAllocator()->Alloc(sizeof(T), alignof(T), "bench", __LINE__)) T();
    if constexpr (std::is_base_of_v<cObject, T>) {
        // In the handle table, so that the handles naming it resolve.
        static uint32_t s_nNext = 0;
        object->SetGUID(cGUID(0x42504100, ++s_nNext));
        cManager::Add(object);
    }
    return object;
}

// The weather whose wind the particles take.
eWeatherSystem* Weather() {
    static eWeatherSystem* s_pWeather = [] {
        eWeatherSystem* weather = Make<eWeatherSystem>();
        weather->m_changeInterval = cTime(600);
        weather->Initialize(&Pool(), false);
        return weather;
    }();
    return s_pWeather;
}

// 10,000 live particles that never die in the run, filled by the first update.
eParticleSystem* LiveSystem(bool steered) {
    StartVideo();
    Weather();
    eParticleSystemTemplate* t = Make<eParticleSystemTemplate>();
    t->m_nMaxParticles = PARTICLES;
    t->m_nEmissionRate = 0;
    t->m_lifetime = cTime(600 * 3600);
    t->m_fGravityFactor = 1.0f;
    t->m_fWindFactor = 0.5f;
    t->m_vSpawnBox.Set(10, 10, 10);
    t->m_startColor = mColor(0xFFFF8040u);
    t->m_endColor = mColor(0x204080FFu);
    t->m_fadeInTime = cTime(300);
    t->m_fadeOutTime = cTime(600);
    t->m_fRotationSpeed = 90.0f;
    t->m_fStartSize = 0.5f;
    t->m_fEndSize = 2.0f;
    t->m_fStartSpeed = 2.0f;
    t->m_fEndSpeed = 1.0f;
    t->m_fMaxSpeed = 50.0f;
    t->m_bAttractor = steered;
    t->m_fAttractorStrength = 0.5f;
    t->m_vAttractorPosition.Set(0, 0, 5);
    t->m_bJitter = steered;
    t->m_vJitterAmount.Set(0.05f, 0.05f, 0.05f);
    t->m_jitterInterval = cTime(40);
    t->m_hMaterial = Make<BenchParticleMtl>();
    t->Initialize(&Pool(), false);
    eGeom* slot = nullptr;
    eGeomTemplate::CreateInstance(&Pool(), nullptr, t, &slot);
    auto* system = static_cast<eParticleSystem*>(slot);
    system->Update(cTime(STEP_TICKS));
    return system;
}

void BM_ParticleUpdate(benchmark::State& state) {
    static eParticleSystem* s_plain = LiveSystem(false);
    static eParticleSystem* s_steered = LiveSystem(true);
    eParticleSystem* system = state.range(0) ? s_steered : s_plain;
    if (system->GetState().m_nCount != PARTICLES) state.SkipWithError("not 10,000 live particles");
    for (auto _ : state) system->Update(cTime(STEP_TICKS));
    state.SetItemsProcessed(int64_t(state.iterations()) * PARTICLES);
}
BENCHMARK(BM_ParticleUpdate)->Arg(0)->Arg(1)->ArgName("attractor_jitter")->Unit(benchmark::kMicrosecond);

// The floor: the same step over flat arrays, one pass, no pool, no draws.
struct SoA {
    std::vector<float> px, py, pz, vx, vy, vz, size, rot, rotSpeed, age, life;
    std::vector<uint32_t> color;
    explicit SoA(int n)
        : px(n),
          py(n),
          pz(n),
          vx(n, 0.5f),
          vy(n, 1.0f),
          vz(n, 1.5f),
          size(n, 0.5f),
          rot(n),
          rotSpeed(n, 90.0f),
          age(n),
          life(n, 3600.0f),
          color(n, 0xFFFF8040u) {
        for (int i = 0; i < n; ++i) px[i] = float(i % 100), py[i] = float(i / 100), pz[i] = 0.0f;
    }
};

void BM_ParticleUpdateFloor(benchmark::State& state) {
    SoA s(PARTICLES);
    const float t = STEP_TICKS / 600.0f, ax = 0.4f, ay = 0.2f, az = -9.8f, maxSpeed = 50.0f;
    const float startC[4] = {1.0f, 1.0f, 0.5f, 0.25f}, endC[4] = {0.125f, 0.25f, 0.5f, 1.0f};
    for (auto _ : state) {
        for (int i = 0; i < PARTICLES; ++i) {
            const float inv = 1.0f / s.life[i], f = s.age[i] * inv, d = t * inv;
            float c[4];
            for (int k = 0; k < 4; ++k) c[k] = startC[k] + (endC[k] - startC[k]) * f;
            const float fadeIn = s.age[i] < 0.5f ? s.age[i] * 2.0f : 1.0f;
            const float fadeOut = s.age[i] > s.life[i] - 1.0f ? s.life[i] - s.age[i] : 1.0f;
            const uint32_t a = uint32_t(c[0] * fadeIn * fadeOut * 255.0f);
            s.color[i] =
                a << 24 | uint32_t(c[1] * 255) << 16 | uint32_t(c[2] * 255) << 8 | uint32_t(c[3] * 255);
            float vx = s.vx[i] + ax * t, vy = s.vy[i] + ay * t, vz = s.vz[i] + az * t;
            const float speed = std::sqrt(vx * vx + vy * vy + vz * vz);
            float target = speed - d;
            target = target < 0.0f ? 0.0f : target > maxSpeed ? maxSpeed : target;
            const float k = speed > 0.0f ? target / speed : 0.0f;
            vx *= k, vy *= k, vz *= k;
            s.vx[i] = vx, s.vy[i] = vy, s.vz[i] = vz;
            s.px[i] += vx * t, s.py[i] += vy * t, s.pz[i] += vz * t;
            float r = s.rot[i] + s.rotSpeed[i] * t;
            if (r >= 360.0f) r -= 360.0f;
            s.rot[i] = r;
            s.size[i] += 1.5f * d;
            s.age[i] += t;
        }
        benchmark::DoNotOptimize(s.px.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PARTICLES);
}
BENCHMARK(BM_ParticleUpdateFloor)->Unit(benchmark::kMicrosecond);

// Quads of 10,000 camera-facing particles, each rolled by its rotation.
void BM_ParticleQuads(benchmark::State& state) {
    static eParticleSystem* s_system = LiveSystem(false);
    eCamera camera;
    BenchParticleMtl material;
    eDrawInfo entry{};
    entry.m_pCamera = &camera;
    entry.m_pMaterial = &material;
    entry.m_nFade = 255;
    const auto* settings = s_system->GetSettings();
    const eParticle* particles = &s_system->GetParticles()[0];
    for (auto _ : state) {
        state.PauseTiming();
        eVideo::EndFrame(cTime());  // a fresh stream for each batch of 40,000 vertices
        state.ResumeTiming();
        ePrimBuilder builder;
        if (!s_system->BuildQuads(builder, entry, *settings, particles, PARTICLES, mColor(0xFFFFFFFFu)))
            state.SkipWithError("no room");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PARTICLES * 96);
}
BENCHMARK(BM_ParticleQuads)->Unit(benchmark::kMicrosecond);

void BM_ParticleQuadsFloor(benchmark::State& state) {
    std::vector<uint8_t> source(size_t(PARTICLES) * 96, 0x5A), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PARTICLES * 96);
}
BENCHMARK(BM_ParticleQuadsFloor)->Unit(benchmark::kMicrosecond);

// For the record: the wind's update and the draw of a 2,000-particle cloud.
void BM_WeatherUpdateAndDraw(benchmark::State& state) {
    StartVideo();
    eWeatherEffectTemplate* cloudSettings = Make<eWeatherEffectTemplate>();
    cloudSettings->m_nParticleCount = 2000;
    cloudSettings->m_fFarFadeLength = 0.0f;
    cloudSettings->m_hMaterial = Make<BenchWeatherMtl>();
    eWeatherSystem* weather = Weather();
    weather->m_templates.SetSize(1, cHandleT<eWeatherEffectTemplate>());
    weather->m_templates[0] = cloudSettings;
    weather->Initialize(&Pool(), false);
    eCamera camera;
    eDrawInfo entry{};
    entry.m_pCamera = &camera;
    entry.m_pMaterial = DynamicCast<eGeomMtl>(cloudSettings->GetMaterial());
    entry.m_nFade = 255;
    eWeatherEffect* cloud = weather->GetEffect(0);
    if (!cloud || !entry.m_pMaterial) {
        state.SkipWithError("no cloud");
        return;
    }
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->BeginScene();
    eVertexShader::Set(&camera, ePassThroughShader::GetVertexShader());  // the 24-byte vertex's declaration
    for (auto _ : state) {
        if (eVertexBuffer::GetStream(0).nPosition + 4 * 2000 >= eVertexBuffer::GetStream(0).nCapacity) {
            state.PauseTiming();
            device->EndScene();
            eVideo::EndFrame(cTime());  // a fresh stream
            device->BeginScene();
            state.ResumeTiming();
        }
        weather->Update(cTime(STEP_TICKS));
        cloud->Draw(entry);
    }
    device->EndScene();
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_WeatherUpdateAndDraw)->Unit(benchmark::kMicrosecond);

#if defined(KG_BENCH_IRRLICHT)
// Irrlicht's node holds 10,000 particles after its set-up (in its own file: its headers and ours
// cannot meet in one).
void BM_IrrlichtParticleAnimate(benchmark::State& state) {
    IrrlichtParticlesSetUp(PARTICLES);
    for (auto _ : state) IrrlichtParticlesAnimate(33);
    state.SetItemsProcessed(int64_t(state.iterations()) * PARTICLES);
}
BENCHMARK(BM_IrrlichtParticleAnimate)->Unit(benchmark::kMicrosecond);

void BM_IrrlichtParticleRender(benchmark::State& state) {
    IrrlichtParticlesSetUp(PARTICLES);
    for (auto _ : state) IrrlichtParticlesRender();
    state.SetBytesProcessed(int64_t(state.iterations()) * PARTICLES * 96);
}
BENCHMARK(BM_IrrlichtParticleRender)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
