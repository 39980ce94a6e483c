// Fuzz target: particle and weather records over hostile bytes. The first byte's low three bits choose
// the class (modulo five: particle system template, particle system, weather effect template, weather effect,
// weather system) and the update step (its high bits); the rest is the record behind an object-file
// header. A record that reads is initialised (systems and clouds with a template of the input's, or
// a plain one), updated 20 times and drawn into a batch on the null device. Invariants: no crash, no
// hang, no read outside the file, and memory bounded by the clamped pool sizes (the particle pool
// held to 1,024 here for speed).
// Runs in CI: 600

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "eengine/erender/eweathereffectmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"

namespace {

constexpr uint32_t MAX_POOL = 1024;

class cFuzzParticleMtl : public eParticleSystemMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void SetupDraw(eCamera*, const mMatrix4&, float, float) override {}
    void CopyFrom(const cBase* source) override { eParticleSystemMtl::CopyFrom(source); }
};

class cFuzzWeatherMtl : public eWeatherEffectMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void BeginWeather(eCamera*, const mMatrix4&, float, float, float, float, float) override {}
    void CopyFrom(const cBase* source) override { eWeatherEffectMtl::CopyFrom(source); }
};

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("particles", "effect.obj");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eParticleSystemTemplate::Type();
    eParticleSystem::Type();
    eWeatherEffectTemplate::Type();
    eWeatherEffect::Type();
    eWeatherSystem::Type();
    return FuzzStartNullVideo();
}

// An entry of the camera and material, as the draw bins hand one over.
eDrawInfo Entry(eCamera* camera, eGeomMtl* material, eGeom* geom) {
    eDrawInfo entry{};
    entry.m_pCamera = camera;
    entry.m_pMaterial = material;
    entry.m_pGeom = geom;
    entry.m_nFade = 200;
    return entry;
}

template <class T>
bool ReadRecord(T& object, cStaticMemPool& pool) {
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = object.Read(in, &pool);
    in.Close(false);
    return ok;
}

// A system of the template, placed as the read one was, updated and drawn.
void RunParticles(eParticleSystemTemplate* settings, const eParticleSystem& read, cStaticMemPool& pool,
                  cTime step) {
    // Pools up to the reader's clamp are tested apart; a smaller one keeps the runs quick.
    if (settings->m_nMaxParticles > MAX_POOL) settings->m_nMaxParticles = MAX_POOL;
    settings->Initialize(&pool, false);
    eGeom* slot = nullptr;
    eGeomTemplate::CreateInstance(&pool, nullptr, settings, &slot);
    Check(slot != nullptr);
    auto* live = static_cast<eParticleSystem*>(slot);
    live->SetScaleAndFlags(read.GetScale(), eGeom::GF_SCALEXYZ);
    static cFuzzParticleMtl s_material;
    eCamera camera;
    for (int i = 0; i < 20; ++i) {
        live->Update(step);
        const eDrawInfo entry = Entry(&camera, &s_material, live);
        live->Draw(entry);
    }
    delete live;
}

void RunCloud(eWeatherEffectTemplate* settings, cStaticMemPool& pool, cTime step) {
    eGeom* slot = nullptr;
    eGeomTemplate::CreateInstance(&pool, nullptr, settings, &slot);
    Check(slot != nullptr);
    auto* cloud = static_cast<eWeatherEffect*>(slot);
    static cFuzzWeatherMtl s_material;
    eCamera camera;
    for (int i = 0; i < 20; ++i) {
        cloud->Update(step, mVector3(0.5f * float(i), -3.0f, 1.0f));
        cloud->Draw(Entry(&camera, &s_material, cloud));
    }
    delete cloud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    const int kind = (data[0] & 7) % 5;
    const cTime step((data[0] >> 3) * 7);  // 0 ticks (nothing moves) to 217

    static cStaticMemPool s_pool("FuzzParticles", 0x800000, 0);
    auto* particleSettings = FuzzMake<eParticleSystemTemplate>(s_pool);
    auto* cloudSettings = FuzzMake<eWeatherEffectTemplate>(s_pool);
    auto* system = FuzzMake<eParticleSystem>(s_pool);
    if (kind == 0 && ReadRecord(*particleSettings, s_pool))
        RunParticles(particleSettings, *system, s_pool, step);
    if (kind == 1 && ReadRecord(*system, s_pool)) RunParticles(particleSettings, *system, s_pool, step);
    if (kind == 2 && ReadRecord(*cloudSettings, s_pool)) RunCloud(cloudSettings, s_pool, step);
    if (kind == 3) {
        auto* cloud = FuzzMake<eWeatherEffect>(s_pool);
        if (ReadRecord(*cloud, s_pool)) RunCloud(cloudSettings, s_pool, step);
        FuzzDestroy(s_pool, cloud);
    }
    if (kind == 4) {
        auto* weather = FuzzMake<eWeatherSystem>(s_pool);
        if (ReadRecord(*weather, s_pool))
            for (int i = 0; i < 20; ++i) weather->Update(step);
        FuzzDestroy(s_pool, weather);
    }
    FuzzDestroy(s_pool, system);
    FuzzDestroy(s_pool, cloudSettings);
    FuzzDestroy(s_pool, particleSettings);
    return 0;
}
