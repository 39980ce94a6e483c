// Fuzz target: sky, sky piece, dynamic light, projector and shadow template and decal system records
// over hostile bytes. The first byte chooses the class (modulo six: sky, sky geom template, light,
// projector and shadow templates, decal system); the rest is the record behind an object-file
// header. A sky that reads is initialised (by its read) and culled into a list, copied and
// destroyed; a template that reads makes its geom, which is culled; a decal system is aged and
// culled. Invariants: no crash, no hang, no read outside the file.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/emodels/esky.h"
#include "eengine/emodels/eskygeomtemplate.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "fuzzinput.h"
#include "fuzzsprite.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("sky", "sky.obj");
    return s_path;
}

bool SetUp() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    eSky::Type();
    eSkyGeomTemplate::Type();
    eDynamicLightTemplate::Type();
    eDynamicLight::Type();
    eProjectorTemplate::Type();
    eProjector::Type();
    eShadowTemplate::Type();
    eShadow::Type();
    eDecalSystem::Type();
    return FuzzStartNullVideo();
}

bool ReadRecord(cBase& object, cStaticMemPool& pool) {
    cFile in;
    Check(in.Open(ScratchPath().c_str()));
    const bool ok = object.Read(in, &pool);
    in.Close(false);
    return ok;
}

// A fresh list (1.5 MB: kept off the stack).
eCameraBins& Bins() {
    static eCameraBins* s_pBins = new eCameraBins(eCameraBins::ALL_BINS & ~0x08u, nullptr);
    s_pBins->~eCameraBins();
    return *new (s_pBins) eCameraBins(eCameraBins::ALL_BINS & ~0x08u, nullptr);
}

int NextStamp() {
    static int s_nStamp = 0;
    return ++s_nStamp;
}

void Cull(eGeom& geom, eCamera& camera) {
    geom.Cull(NextStamp(), &camera, nullptr, &Bins(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
}

void RunSky(cStaticMemPool& pool) {
    auto* sky = FuzzMake<eSky>(pool);
    if (ReadRecord(*sky, pool)) {
        eCamera camera;
        sky->Cull(NextStamp(), &camera, nullptr, &Bins());
        auto* copy = FuzzMake<eSky>(pool);
        copy->CopyFrom(sky);
        FuzzDestroy(pool, copy);
    }
    FuzzDestroy(pool, sky);
}

template <class T>
void RunTemplate(cStaticMemPool& pool) {
    auto* settings = FuzzMake<T>(pool);
    if (ReadRecord(*settings, pool)) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&pool, nullptr, settings, &slot);
        Check(slot != nullptr);
        eCamera camera;
        Cull(*slot, camera);
        delete slot;
    }
    FuzzDestroy(pool, settings);
}

void RunDecals(cStaticMemPool& pool) {
    auto* decals = FuzzMake<eDecalSystem>(pool);
    if (ReadRecord(*decals, pool)) {
        decals->Update(cTime(6000));
        eCamera camera;
        Cull(*decals, camera);
    }
    FuzzDestroy(pool, decals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bVideo = SetUp();
    Check(s_bVideo);
    if (size < 1 || size > 0x10000) return 0;
    Check(WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1));
    static cStaticMemPool s_pool("FuzzSky", 0x400000, 0);
    switch (data[0] % 6) {
        case 0:
            RunSky(s_pool);
            break;
        case 1: {
            auto* piece = FuzzMake<eSkyGeomTemplate>(s_pool);
            ReadRecord(*piece, s_pool);
            FuzzDestroy(s_pool, piece);
            break;
        }
        case 2:
            RunTemplate<eDynamicLightTemplate>(s_pool);
            break;
        case 3:
            RunTemplate<eProjectorTemplate>(s_pool);
            break;
        case 4:
            RunTemplate<eShadowTemplate>(s_pool);
            break;
        default:
            RunDecals(s_pool);
    }
    return 0;
}
